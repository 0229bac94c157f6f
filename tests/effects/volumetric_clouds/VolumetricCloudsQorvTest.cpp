// The clouds feature: creation, the per-camera show/hide decision, the global keyword, the
// hand-over to the passes and the queue.

#include "effects/volumetric_clouds/VolumetricCloudsAmbientPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsShadowsPass.h"
#include "tests/effects/volumetric_clouds/CloudsTestSupport.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::render;
using effects::VolumetricClouds;
using effects::VolumetricCloudsQorv;

namespace {

constexpr const char* kKeyword = "VOLUMETRIC_CLOUDS";

// The feature gets a bare pointer to the fixture's material. As a member of the derived class it
// is destroyed before that material, but after TearDown has already removed the runtime and reset
// the globals.
class CloudsFeatureTest : public clouds_test::CloudsFixture {
 public:
  void SetUp() override {
    CloudsFixture::SetUp();
    feature.material = material.get();
  }
  // Names of the queued passes, in queue order.
  std::vector<std::string> queued() const {
    std::vector<std::string> names;
    for (const ScriptableRenderPass* p : renderer.active_render_pass_queue()) names.push_back(p->name());
    return names;
  }
  VolumetricCloudsQorv feature;
};

// These must match the names the passes report, since the expected queues below are compared by
// name and in order.
const std::string kClouds = "Volumetric Clouds";
const std::string kAmbient = "Volumetric Clouds Ambient Probe";
const std::string kShadows = "Volumetric Clouds Shadows";

// Fields are written directly here, not through the setters, so create() itself has to bring the
// scale into range: 0.0 arrives at the pass as 0.25.
TEST_F(CloudsFeatureTest, CreationMakesThePassesAtTheirEventsWithTheCreationSettings) {
  feature.upscaleMode = VolumetricCloudsQorv::CloudsUpscaleMode::Bilateral;
  feature.resolutionScale = 0.0f;  // editor data out of range
  feature.ambientProbe = VolumetricCloudsQorv::CloudsAmbientMode::Static;
  feature.create();
  ASSERT_NE(feature.volumetricCloudsPass(), nullptr);
  ASSERT_NE(feature.volumetricCloudsAmbientPass(), nullptr);
  ASSERT_NE(feature.volumetricCloudsShadowsPass(), nullptr);
  EXPECT_EQ(feature.name(), "Volumetric Clouds Qorv");

  const auto& clouds = *feature.volumetricCloudsPass();
  // The events do not follow the queue order: the ambient pass has 449, one before the clouds at
  // 450, yet the per-camera test expects it queued after them.
  EXPECT_EQ(clouds.pass_event, 450);
  EXPECT_EQ(feature.volumetricCloudsAmbientPass()->pass_event, 449);
  EXPECT_EQ(feature.volumetricCloudsShadowsPass()->pass_event, 0);
  EXPECT_EQ(clouds.name(), kClouds);
  EXPECT_EQ(feature.volumetricCloudsAmbientPass()->name(), kAmbient);
  EXPECT_EQ(feature.volumetricCloudsShadowsPass()->name(), kShadows);
  EXPECT_EQ(clouds.upscaleMode, VolumetricCloudsQorv::CloudsUpscaleMode::Bilateral) << "from the first frame";
  EXPECT_FLOAT_EQ(clouds.resolutionScale, 0.25f) << "a zero scale would make empty targets";
  EXPECT_FALSE(clouds.dynamicAmbientProbe);
  EXPECT_EQ(clouds.cloudsMaterial.get(), material.get());
  EXPECT_EQ(clouds.prevTotalTime, -1.0f);
  EXPECT_EQ(clouds.windVector, Vec2(0.0f));

  // A second creation keeps the passes and hands over the creation-time settings again; the
  // material they were made with stays.
  VolumetricCloudsQorv::VolumetricCloudsPass* first = feature.volumetricCloudsPass();
  // Both materials use the clouds shader, so the second would be acceptable too; the pass keeps
  // the first because it already exists when create() runs again. The scale of 1.0, by contrast,
  // does reach the existing pass.
  auto other = Material::create(shader, "Other clouds");
  feature.material = other.get();
  feature.resolutionScale = 1.0f;
  feature.create();
  EXPECT_EQ(feature.volumetricCloudsPass(), first);
  EXPECT_FLOAT_EQ(first->resolutionScale, 1.0f);
  EXPECT_EQ(first->cloudsMaterial.get(), material.get());
}

// The expected keyword is active && state && (!debugView || renderingDebugger). For instance, an
// open debug view with state and active set gives off, and setting renderingDebugger as well turns
// it back on.
TEST_F(CloudsFeatureTest, CreationSwitchesTheKeywordByVisibilityAndActivity) {
  struct Case {
    const char* what;
    bool state, debugView, renderingDebugger, active;
    bool keyword;
  };
  const Case cases[] = {
      {"visible and active", true, false, false, true, true},
      {"feature inactive", true, false, false, false, false},
      {"clouds off", false, false, false, true, false},
      {"debug view open", true, true, false, true, false},
      {"debug view open, kept for the debugger", true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh feature per row makes create() run as a first creation, with no passes left from the
    // row before.
    VolumetricCloudsQorv f;
    f.material = material.get();
    f.renderingDebugger = c.renderingDebugger;
    f.set_active(c.active);
    stackClouds().state.set_value(c.state);
    RenderPipelineSettings::current().debug_view_open = c.debugView;
    // Starts from the opposite of the expected value, so a create() that did not write the keyword
    // would fail in either direction.
    ShaderGlobals::set_keyword(kKeyword, !c.keyword);
    f.create();
    EXPECT_EQ(ShaderGlobals::is_keyword_enabled(kKeyword), c.keyword);
  }
}

// Runs three unusable materials against both keyword values. Starting from on as well as off shows
// that the keyword is left alone, not merely set to a fixed value.
TEST_F(CloudsFeatureTest, ForeignOrMissingMaterialMakesNothingAndLeavesTheKeyword) {
  auto foreign = Material::create(Shader::find("Hidden/Blit"), "Not clouds");
  auto shaderless = Material::create(nullptr, "No shader");
  // With the clouds visible, a working feature would switch the keyword on, so a keyword that
  // stays off is due to the material alone.
  stackClouds().state.set_value(true);
  // The cast gives the list one element type; a plain nullptr next to Material pointers would not
  // deduce.
  for (Material* m : {static_cast<Material*>(nullptr), foreign.get(), shaderless.get()}) {
    for (bool keyword : {false, true}) {
      VolumetricCloudsQorv f;
      f.material = m;
      ShaderGlobals::set_keyword(kKeyword, keyword);
      f.create();
      EXPECT_EQ(f.volumetricCloudsPass(), nullptr);
      EXPECT_EQ(f.volumetricCloudsAmbientPass(), nullptr);
      EXPECT_EQ(f.volumetricCloudsShadowsPass(), nullptr);
      EXPECT_EQ(ShaderGlobals::is_keyword_enabled(kKeyword), keyword);
      RenderingData d = rendering(CameraType::Game);
      f.add_render_passes(renderer, d);
      EXPECT_TRUE(renderer.active_render_pass_queue().empty()) << "a feature created without passes stays inert";
      EXPECT_EQ(ShaderGlobals::is_keyword_enabled(kKeyword), keyword);
      f.dispose();
    }
  }
}

// The keyword follows visibility alone, while the queue also depends on camera type, shadows,
// cookie support and ambient mode. That is why a preview camera expects the keyword on with an
// empty queue.
TEST_F(CloudsFeatureTest, PerCameraDecisionKeywordAndQueue) {
  struct Case {
    const char* what;
    std::function<void(CloudsFeatureTest&)> setup;
    CameraType camera = CameraType::Game;
    bool keyword;
    std::vector<std::string> queue;
  };
  // Shared by the rows that need shadows; rows that skip it expect no shadows pass, because the
  // stack is reset before each row.
  const auto shadowsOn = [](CloudsFeatureTest& t) { t.stackClouds().shadows.set_value(true); };
  const std::vector<Case> cases = {
      {"visible, game camera, shadows with cookies, dynamic ambient", shadowsOn, CameraType::Game, true,
       {kClouds, kShadows, kAmbient}},
      {"scene-view camera", shadowsOn, CameraType::SceneView, true, {kClouds, kShadows, kAmbient}},
      {"shadows off", [](CloudsFeatureTest&) {}, CameraType::Game, true, {kClouds, kAmbient}},
      {"light cookies unsupported",
       [&](CloudsFeatureTest& t) {
         shadowsOn(t);
         // This changes the current pipeline asset in place. The next row expects shadows again,
         // so it relies on reset_globals() restoring cookie support.
         QualitySettings::current().current_pipeline_asset()->supports_light_cookies = false;
       },
       CameraType::Game, true, {kClouds, kAmbient}},
      {"static ambient",
       [&](CloudsFeatureTest& t) {
         shadowsOn(t);
         // The ambient pass already exists at this point, so its absence from the queue shows that
         // the mode is read again for each camera.
         t.feature.ambientProbe = VolumetricCloudsQorv::CloudsAmbientMode::Static;
       },
       CameraType::Game, true, {kClouds, kShadows}},
      {"debug view open", [](CloudsFeatureTest&) { RenderPipelineSettings::current().debug_view_open = true; },
       CameraType::Game, false, {}},
      {"debug view open, kept for the debugger",
       [](CloudsFeatureTest& t) {
         RenderPipelineSettings::current().debug_view_open = true;
         t.feature.renderingDebugger = true;
       },
       CameraType::Game, true, {kClouds, kAmbient}},
      {"clouds off", [](CloudsFeatureTest& t) { t.stackClouds().state.set_value(false); }, CameraType::Game, false,
       {}},
      {"clouds off with the debugger on",
       [](CloudsFeatureTest& t) {
         // The debugger flag lifts only the hiding caused by the debug view; with state false the
         // clouds stay hidden.
         t.stackClouds().state.set_value(false);
         RenderPipelineSettings::current().debug_view_open = true;
         t.feature.renderingDebugger = true;
       },
       CameraType::Game, false, {}},
      {"preview camera: keyword on, no pass", shadowsOn, CameraType::Preview, true, {}},
      {"reflection camera without reflectionProbe", shadowsOn, CameraType::Reflection, true, {}},
      {"reflection camera with reflectionProbe: no ambient cube",
       [&](CloudsFeatureTest& t) {
         shadowsOn(t);
         // The ambient mode is still Dynamic here, so it is the reflection camera that drops the
         // ambient pass, while clouds and shadows stay queued.
         t.feature.reflectionProbe = true;
       },
       CameraType::Reflection, true, {kClouds, kShadows}},
      {"a game camera is not a reflection case", [](CloudsFeatureTest& t) { t.feature.reflectionProbe = true; },
       CameraType::Game, true, {kClouds, kAmbient}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The feature, stack and globals are shared by the rows, so each row first returns to a
    // baseline: clouds on, dynamic ambient, both feature flags off. Without this, a row's shadows
    // or debug view would leak into the next.
    reset_globals();
    stack().reset();
    stackClouds().state.set_value(true);
    feature.renderingDebugger = false;
    feature.reflectionProbe = false;
    feature.ambientProbe = VolumetricCloudsQorv::CloudsAmbientMode::Dynamic;
    feature.create();
    // Runs after create(), so whatever the row changes can take effect only through
    // add_render_passes().
    c.setup(*this);
    // create() has just written the keyword itself; overwriting it with the wrong value makes the
    // check below depend on add_render_passes() alone.
    ShaderGlobals::set_keyword(kKeyword, !c.keyword);
    renderer.clear();
    RenderingData d = rendering(c.camera);
    feature.add_render_passes(renderer, d);
    EXPECT_EQ(ShaderGlobals::is_keyword_enabled(kKeyword), c.keyword);
    EXPECT_EQ(queued(), c.queue);
  }
}

// The two blocks contrast two outcomes: without settings the keyword is actively switched off,
// while without a material the call returns with the keyword untouched.
TEST_F(CloudsFeatureTest, NoCloudSettingsOrNoMaterialPerCamera) {
  feature.create();
  stackClouds().state.set_value(true);
  {
    SCOPED_TRACE("a stack without clouds settings hides the clouds");
    ShaderGlobals::enable_keyword(kKeyword);
    RenderingData d = rendering(CameraType::Game);
    // rendering() has filled in the fixture's stack; removing it leaves the feature no settings to
    // read.
    d.volume_stack = nullptr;
    feature.add_render_passes(renderer, d);
    EXPECT_FALSE(ShaderGlobals::is_keyword_enabled(kKeyword));
    EXPECT_TRUE(renderer.active_render_pass_queue().empty());
  }
  {
    SCOPED_TRACE("the material gone: nothing changes");
    material.reset();
    // State is still true, so a feature that went on to its visibility decision would turn this
    // back on.
    ShaderGlobals::disable_keyword(kKeyword);
    RenderingData d = rendering(CameraType::Game);
    feature.add_render_passes(renderer, d);
    EXPECT_FALSE(ShaderGlobals::is_keyword_enabled(kKeyword));
    EXPECT_TRUE(renderer.active_render_pass_queue().empty());
  }
}

// The pass writes depth when either option asks for it: outputDepth || depthTexture, so {false,
// true} gives true. outputToSceneDepth follows depthTexture alone.
TEST_F(CloudsFeatureTest, PerCameraHandOver) {
  struct Case {
    bool outputDepth, depthTexture;
    bool passOutputDepth;
  };
  const Case cases[] = {{true, false, true}, {false, false, false}, {false, true, true}, {true, true, true}};
  feature.create();
  stackClouds().state.set_value(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "outputDepth " << c.outputDepth << ", depthTexture " << c.depthTexture);
    feature.outputDepth = c.outputDepth;
    feature.depthTexture = c.depthTexture;
    feature.preferredRenderMode = VolumetricCloudsQorv::CloudsRenderMode::BlitTexture;
    feature.resetOnStart = false;
    feature.sunAttenuation = true;
    feature.ambientProbe = VolumetricCloudsQorv::CloudsAmbientMode::Static;
    // Set after create(), so the pass must still hold the Bilinear it was created with.
    feature.upscaleMode = VolumetricCloudsQorv::CloudsUpscaleMode::Bilateral;  // creation only
    auto& pass = *feature.volumetricCloudsPass();
    // Set to true beforehand so that the false expected below proves the hand-over cleared it.
    pass.hasAtmosphericScattering = true;
    RenderingData d = rendering(CameraType::Game);
    feature.add_render_passes(renderer, d);
    // Compares addresses: the pass must point at the stack's own settings, not at a copy.
    EXPECT_EQ(pass.cloudsVolume, &stackClouds());
    EXPECT_EQ(pass.colorAdjustments, stack().get<ColorAdjustments>());
    EXPECT_EQ(feature.volumetricCloudsShadowsPass()->cloudsVolume, &stackClouds());
    EXPECT_EQ(pass.outputDepth, c.passOutputDepth);
    EXPECT_EQ(pass.outputToSceneDepth, c.depthTexture);
    EXPECT_EQ(pass.renderMode, VolumetricCloudsQorv::CloudsRenderMode::BlitTexture);
    EXPECT_FALSE(pass.resetWindOnStart);
    EXPECT_TRUE(pass.sunAttenuation);
    EXPECT_FALSE(pass.dynamicAmbientProbe);
    EXPECT_FALSE(pass.hasAtmosphericScattering);
    EXPECT_EQ(pass.upscaleMode, VolumetricCloudsQorv::CloudsUpscaleMode::Bilinear);
    renderer.clear();
  }
}

// The setter limits the scale to 0.25 to 1.0 without create() being called: 0.1 and -1.0 are
// stored as 0.25, 2.0 as 1.0, and 0.6 is kept. The material setter ignores null and materials on
// another shader, keeping the previous one, and accepts a different material on the clouds shader.
TEST_F(CloudsFeatureTest, PropertiesClampTheScaleAndRefuseForeignMaterials) {
  const std::pair<float, float> scales[] = {{0.1f, 0.25f}, {2.0f, 1.0f}, {0.6f, 0.6f}, {-1.0f, 0.25f}};
  for (const auto& [given, stored] : scales) {
    feature.SetResolutionScale(given);
    EXPECT_FLOAT_EQ(feature.ResolutionScale(), stored) << given;
  }
  auto foreign = Material::create(Shader::find("Hidden/Blit"), "Not clouds");
  feature.SetCloudsMaterial(foreign.get());
  EXPECT_EQ(feature.CloudsMaterial(), material.get());
  feature.SetCloudsMaterial(nullptr);
  EXPECT_EQ(feature.CloudsMaterial(), material.get());
  auto other = Material::create(shader, "Other clouds");
  feature.SetCloudsMaterial(other.get());
  EXPECT_EQ(feature.CloudsMaterial(), other.get());
}

TEST_F(CloudsFeatureTest, DisposalLeavesKeywordAndMaterial) {
  // Must come before create(), which reads the state to decide the keyword that the assertion
  // below needs on.
  stackClouds().state.set_value(true);
  feature.create();
  ASSERT_TRUE(ShaderGlobals::is_keyword_enabled(kKeyword));
  feature.dispose();
  EXPECT_TRUE(ShaderGlobals::is_keyword_enabled(kKeyword)) << "the sky probe keeps compositing clouds";
  EXPECT_EQ(feature.CloudsMaterial(), material.get());
  feature.dispose();  // a second disposal is harmless
}

}  // namespace
