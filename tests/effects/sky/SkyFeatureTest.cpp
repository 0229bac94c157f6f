// The sky feature and its passes without a GPU: what each camera gets queued, the keywords and
// render settings it leaves, the constants it uploads, the table schedule, the fog constants,
// the probe and the cleanup, read back from what the passes recorded on both paths.

#include "SkyHarness.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture.h"

namespace effects::test {
namespace {

using Env = VisualEnvironment;

// These names are compared as whole strings with the recorded queue, the graph pass names and the
// begin and end log lines, so a pass renamed in the feature fails here until its constant is
// changed too.
constexpr const char* kSetup = "Setup Physically Based Sky";
constexpr const char* kPrecompute = "Precompute Physically Based Sky";
constexpr const char* kProbe = "Update Environment Reflection";
constexpr const char* kScattering = "Opaque Atmospheric Scattering";
constexpr const char* kCleanup = "Cleanup Physically Based Sky";
constexpr const char* kDynamic = "VISUAL_ENVIRONMENT_DYNAMIC_SKY";
constexpr const char* kLowRes = "ATMOSPHERIC_SCATTERING_LOW_RES";

// The clouds shader by its name; a stand-in with that name where the clouds have no shader yet.
std::shared_ptr<Shader> clouds_shader() {
  if (auto s = Shader::find("Hidden/Sky/VolumetricClouds")) return s;
  return ShaderLibrary::global().add_source(
      "@shader Hidden/Sky/VolumetricClouds\n@pass A\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n", "clouds stand-in");
}

class SkyFeatureTest : public ::testing::Test {
 protected:
  // Each test starts from a newly built harness and a created feature, so no test relies on the
  // materials or tables of another.
  void SetUp() override { fresh(); }
  // A new scene and feature (the old runtime goes first: runtimes end in reverse order).
  void fresh(Material* clouds = nullptr) {
    h.reset();
    h = std::make_unique<SkyHarness>();
    // The clouds material is assigned before create(), so the feature holds it from its first
    // set-up on and not just from the first frame.
    h->feature->m_VolumetricCloudsMaterial = clouds;
    h->feature->create();
  }
  void TearDown() override { h.reset(); }
  // The two material getters ask the feature on every call. After a recreation they return the new
  // material, where a pointer saved earlier would name the destroyed one.
  Material* sky_material() const { return h->feature->PBRSkyMaterial(); }
  Material* lut_material() const { return h->feature->PBRSkyLUTMaterial(); }
  // Globals are shared state outside the harness. These helpers read the value left by the last
  // upload, whichever path or direct pass call made it.
  static Vec4 global_vector(const char* name) { return ShaderGlobals::get_vector(shader_property_id(name)); }
  static float global_float(const char* name) { return ShaderGlobals::get_float(shader_property_id(name)); }
  std::unique_ptr<SkyHarness> h;
};

// ---- the feature's per-camera step -------------------------------------------------------------

TEST_F(SkyFeatureTest, EachCameraGetsThePassesItsSettingsAskFor) {
  // A row fixes the camera, the sky type, the settings and the ambient mode, then names the exact
  // queue and the state of the dynamic sky keyword. Fields are filled by position, so the rows
  // must keep this order.
  struct Case {
    const char* what;
    CameraType camera;
    int sky_type;
    bool scattering;
    bool fog;
    Env::SkyAmbientMode ambient;
    bool skybox;
    std::vector<std::string> queue;
    bool dynamic_keyword;
  };
  using M = Env::SkyAmbientMode;
  // Two results are easy to miss. A reflection camera gets neither the probe nor the scattering
  // pass although both are asked for, and Dynamic ambient without any skybox queues no probe and
  // turns the keyword off. Wherever the queue is not empty, the cleanup pass ends it.
  const std::vector<Case> cases = {
      {"preview camera", CameraType::Preview, 4, true, true, M::Dynamic, true, {}, true},
      {"reflection camera with the physical sky", CameraType::Reflection, 4, true, true, M::Dynamic, true,
       {kSetup, kPrecompute, kCleanup}, false},
      {"no physical sky, fog, static ambient", CameraType::Game, 0, true, true, M::Static, true, {kScattering, kCleanup}, false},
      {"physical sky without scattering or fog", CameraType::Game, 4, false, false, M::Static, true,
       {kSetup, kPrecompute, kCleanup}, false},
      {"physical sky, dynamic ambient", CameraType::Game, 4, true, false, M::Dynamic, true,
       {kSetup, kPrecompute, kProbe, kScattering, kCleanup}, true},
      {"scene view like a game camera", CameraType::SceneView, 4, true, true, M::Dynamic, true,
       {kSetup, kPrecompute, kProbe, kScattering, kCleanup}, true},
      {"dynamic ambient without a skybox", CameraType::Game, 0, true, false, M::Dynamic, false, {kCleanup}, false},
      {"custom sky type", CameraType::Game, 5, true, false, M::Static, true, {kCleanup}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a new harness per row, the skybox, the keywords and the tables of the previous row
    // would carry over into the next one.
    fresh();
    h->camera->camera_type = c.camera;
    h->set_sky_type(c.sky_type);
    SkyHarness::set(h->pbr->atmosphericScattering, c.scattering);
    h->set_fog(c.fog);
    h->set_ambient(c.ambient);
    // Both sources of a skybox have to go, because a remaining fallback could be installed by the
    // feature for sky type 0 and the row would no longer test a missing skybox.
    if (!c.skybox) {
      h->feature->m_FallbackSkyMaterial = nullptr;
      RenderSettings::current().skybox = nullptr;
    }
    ShaderGlobals::enable_keyword(kDynamic);  // a preview camera must leave it as it was
    Material* skybox_before = RenderSettings::current().skybox.get();
    const SkyFrame f = h->frame(false);
    // Comparing the whole vector checks the order, the absence of other passes and the absence of
    // duplicates in one step.
    EXPECT_EQ(f.queue, c.queue);
    EXPECT_EQ(ShaderGlobals::is_keyword_enabled(kDynamic), c.dynamic_keyword);
    if (c.camera == CameraType::Preview) {
      EXPECT_EQ(RenderSettings::current().skybox.get(), skybox_before);
    }
    // The precomputation material follows the quality always, the sky material only with its sky.
    if (c.camera != CameraType::Preview) {
      EXPECT_TRUE(h->feature->PBRSkyLUTMaterial()->is_keyword_enabled(kLowRes));
      EXPECT_EQ(h->feature->PBRSkyMaterial()->is_keyword_enabled(kLowRes), c.sky_type == 4);
    }
  }
}

// The frames form one sequence on a single harness, because the feature's memory of the previous
// sky type is what is tested. Reordering the steps changes which frame counts as the switch.
TEST_F(SkyFeatureTest, SkyboxFollowsTheSkyTypeButKeepsWhatCodeSetsAfterASwitch) {
  h->frame(false);
  EXPECT_EQ(RenderSettings::current().skybox.get(), sky_material());
  h->frame(false);
  EXPECT_EQ(RenderSettings::current().skybox.get(), sky_material()) << "the physical sky overrides every frame";

  h->set_sky_type(0);
  h->frame(false);
  EXPECT_EQ(RenderSettings::current().skybox.get(), h->fallback.get()) << "the switch applies the fallback once";
  // The sky type stays 0 from here to the next frame, so there is no new switch and the feature
  // must keep the material assigned by hand.
  auto chosen = Material::create(Shader::find("Skybox/Procedural"), "chosen by the game");
  RenderSettings::current().skybox = chosen.get();
  h->frame(false);
  EXPECT_EQ(RenderSettings::current().skybox.get(), chosen.get());

  auto custom = Material::create(Shader::find("Skybox/Procedural"), "custom");
  h->set_sky_type(5);
  SkyHarness::set(h->env->customSkyMaterial, Ref<Material>(custom.get()));
  h->frame(false);
  EXPECT_EQ(RenderSettings::current().skybox.get(), custom.get());
}

// The first frame has to run in Dynamic mode so that there is a custom reflection to clear. The
// reset belongs to the change of mode, so the test runs one frame for the change and one after it.
TEST_F(SkyFeatureTest, LeavingTheDynamicAmbientModeClearsTheReflectionOnce) {
  h->frame(false);
  RenderSettings& rs = RenderSettings::current();
  ASSERT_EQ(rs.default_reflection_mode, DefaultReflectionMode::Custom);
  ASSERT_NE(rs.custom_reflection.get(), nullptr);
  h->set_ambient(Env::SkyAmbientMode::Static);
  h->frame(false);
  EXPECT_EQ(rs.default_reflection_mode, DefaultReflectionMode::Skybox);
  EXPECT_EQ(rs.custom_reflection.get(), nullptr);
  // Custom is put back by hand as a marker. If the feature reset the reflection on every Static
  // frame and not just on the change, the next frame would turn it into Skybox again.
  rs.default_reflection_mode = DefaultReflectionMode::Custom;
  h->frame(false);
  EXPECT_EQ(rs.default_reflection_mode, DefaultReflectionMode::Custom) << "nothing is reset on later frames";
}

TEST_F(SkyFeatureTest, CreationChecksTheShadersAndAnInactiveFeaturePicksTheSkybox) {
  // A shader that is not the one the name finds leaves the feature inert.
  auto inert = std::make_unique<Sky>();
  // Only the sky shader is wrong here, while the table shader is the right one. One mismatch is
  // enough to leave the feature without materials and passes.
  inert->m_Shader = Shader::find("Skybox/Procedural");
  inert->m_LutShader = Shader::find(Sky::k_PbrSkyLutShaderName);
  RenderSettings::current().skybox = h->fallback.get();
  inert->create();
  EXPECT_EQ(inert->PBRSkyMaterial(), nullptr);
  EXPECT_EQ(inert->prePass(), nullptr);
  // The renderer and the camera data are complete, so the empty queue comes from the failed shader
  // check and not from missing input.
  PlaceholderRenderer r;
  RenderingData data;
  data.camera_data = h->camera_data();
  data.volume_stack = h->stack.get();
  inert->add_render_passes(r, data);
  EXPECT_TRUE(r.active_render_pass_queue().empty());
  EXPECT_EQ(RenderSettings::current().skybox.get(), h->fallback.get());

  // Switched off at creation: the custom material for an active sky type 5, else the fallback,
  // even when that is none. The current stack is the one the feature reads.
  auto custom = Material::create(Shader::find("Skybox/Procedural"), "custom");
  struct Case {
    int sky_type;
    Material* custom;
    Material* fallback;
    Material* expected;
  };
  // The rows separate the conditions: type 5 with a custom material picks it, type 5 without one
  // uses the fallback, and type 0 ignores the custom material even though it is set. With type 0
  // and no fallback the skybox becomes null and does not keep its old value.
  for (const Case& c : {Case{5, custom.get(), h->fallback.get(), custom.get()},
                        Case{5, nullptr, h->fallback.get(), h->fallback.get()},
                        Case{0, custom.get(), h->fallback.get(), h->fallback.get()},
                        Case{0, custom.get(), nullptr, nullptr}}) {
    SCOPED_TRACE(c.sky_type);
    h->set_sky_type(c.sky_type);
    SkyHarness::set(h->env->customSkyMaterial, Ref<Material>(c.custom));
    // create() takes the sky type from the current stack, so the values set just above must be
    // blended into that stack first. Without this update the feature would decide on the previous
    // row's values.
    h->manager->update(h->manager->default_stack(), h->camera->transform().position());
    Sky off;
    off.m_Shader = Shader::find(Sky::k_PbrSkyShaderName);
    off.m_LutShader = Shader::find(Sky::k_PbrSkyLutShaderName);
    off.m_FallbackSkyMaterial = c.fallback;
    // The feature must be inactive before create() runs, since the skybox choice tested here
    // belongs to creation in the switched-off state.
    off.set_active(false);
    // What a Dynamic run would leave behind is planted here: the Custom reflection mode and the
    // enabled keyword. The checks after create() then show that creation itself resets them.
    RenderSettings::current().custom_reflection = Ref<Texture>();
    RenderSettings::current().default_reflection_mode = DefaultReflectionMode::Custom;
    ShaderGlobals::enable_keyword(kDynamic);
    off.create();
    EXPECT_EQ(RenderSettings::current().skybox.get(), c.expected);
    EXPECT_EQ(RenderSettings::current().default_reflection_mode, DefaultReflectionMode::Skybox);
    EXPECT_FALSE(ShaderGlobals::is_keyword_enabled(kDynamic));
    EXPECT_EQ(off.PBRSkyMaterial(), nullptr);
  }
}

// One Dynamic frame first gives the feature something to clean up: its own material as the skybox,
// a published reflection and stored hashes. The sky type is unchanged after disposal, so the last
// frame must rebuild the tables because of the reset hashes.
TEST_F(SkyFeatureTest, DisposalLeavesNothingDanglingAndRecreationRecomputes) {
  h->frame(false);
  RenderSettings& rs = RenderSettings::current();
  ASSERT_EQ(rs.skybox.get(), sky_material());
  ASSERT_NE(rs.custom_reflection.get(), nullptr);
  // A Ref reads as null once its object is destroyed, so keeping one here observes the destruction
  // without keeping the material alive.
  const Ref<Material> old_sky(sky_material());

  h->feature->dispose();
  EXPECT_EQ(rs.skybox.get(), h->fallback.get()) << "the skybox falls back instead of reading as none";
  EXPECT_EQ(rs.custom_reflection.get(), nullptr);
  EXPECT_EQ(rs.default_reflection_mode, DefaultReflectionMode::Skybox);
  EXPECT_EQ(old_sky.get(), nullptr) << "the sky material is destroyed";
  // The pass object outlives dispose(), and so would its stored hashes. Zeroing them makes the
  // next frame see a difference and fill the new tables, where a kept hash could match and leave
  // them uncomputed.
  EXPECT_EQ(h->feature->skyViewLUTPass()->m_LastPrecomputationParamHash, 0);
  EXPECT_EQ(h->feature->skyViewLUTPass()->m_LastLutDataHash, 0);

  h->feature->create();
  const SkyFrame f = h->frame(false);
  // Pass 2 runs once per depth slice and the tables are 16 slices deep at this quality, so 16
  // blits mean one complete recomputation.
  EXPECT_EQ(f.count("blit Physically Based Sky Precomputation pass 2"), 16) << "the tables are recomputed";
}

// Calling create() a second time without dispose() keeps the pass objects but replaces both
// materials. Everything that refers to a material, the skybox and the passes alike, must then be
// pointed at the new pair, or it would refer to a destroyed object.
TEST_F(SkyFeatureTest, RecreationReplacesTheMaterialPairAndRepointsTheSkybox) {
  h->frame(false);
  // Both references are taken before the second create(), as the getters return the new materials
  // afterwards.
  const Ref<Material> first_sky(sky_material()), first_lut(lut_material());
  Sky::PBSkyPrePass* pre = h->feature->prePass();
  h->feature->create();
  EXPECT_EQ(h->feature->prePass(), pre) << "passes are made once";
  EXPECT_EQ(first_sky.get(), nullptr);
  EXPECT_EQ(first_lut.get(), nullptr);
  EXPECT_NE(sky_material(), nullptr);
  EXPECT_EQ(RenderSettings::current().skybox.get(), sky_material());
  EXPECT_EQ(pre->material.get(), sky_material());
  EXPECT_EQ(h->feature->skyViewLUTPass()->lutMaterial.get(), lut_material());
  EXPECT_EQ(h->feature->atmosphericScatteringPass()->lutMaterial.get(), lut_material());
}

// Storing and validating are separate steps: the setter takes a material with any shader, and
// ValidateCloudsMaterial() returns null unless the shader is the clouds one. Code that wants to
// draw clouds has to use the validated result.
TEST_F(SkyFeatureTest, TheCloudsMaterialCountsOnlyWithTheCloudsShader) {
  EXPECT_EQ(h->feature->ValidateCloudsMaterial(), nullptr);
  auto other = Material::create(Shader::find("Skybox/Procedural"), "not clouds");
  h->feature->SetCloudsMaterial(other.get());
  EXPECT_EQ(h->feature->CloudsMaterial(), other.get()) << "the property stores any material";
  EXPECT_EQ(h->feature->ValidateCloudsMaterial(), nullptr);
  auto clouds = Material::create(clouds_shader(), "clouds");
  h->feature->SetCloudsMaterial(clouds.get());
  EXPECT_EQ(h->feature->ValidateCloudsMaterial(), clouds.get());
}

// ---- the set-up pass ------------------------------------------------------------------------------

TEST_F(SkyFeatureTest, MainLightRuleFollowsShadowsAndTheDesignatedSun) {
  Object* o = h->rt->world().create_object("Main");
  Light* main = o->add_component<Light>();
  main->transform().set_forward({0, -1, 0});
  Light* sun = h->sun;
  struct Case {
    const char* what;
    LightType type;
    LightShadows shadows;
    int sun_state;  // 0 none designated, 1 active, 2 designated but disabled
    bool sun_directional;
    Light* expected;
    // The default of 0 points at the single visible light pushed in the loop. The last two rows
    // override it with -1 and 7 to cover both sides of the valid range.
    int index = 0;
  };
  const std::vector<Case> cases = {
      {"directional with shadows", LightType::Directional, LightShadows::Hard, 1, true, main},
      {"no shadows, no designated sun", LightType::Directional, LightShadows::None, 0, true, nullptr},
      {"no shadows, designated sun active (even a point light)", LightType::Directional, LightShadows::None, 1, false, sun},
      {"no shadows, designated sun disabled", LightType::Directional, LightShadows::None, 2, true, main},
      {"not directional", LightType::Spot, LightShadows::Hard, 1, true, sun},
      {"no main light", LightType::Directional, LightShadows::Hard, 1, true, sun, -1},
      {"an index past the visible lights", LightType::Directional, LightShadows::Hard, 1, true, sun, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main->type = c.type;
    main->shadows = c.shadows;
    sun->type = c.sun_directional ? LightType::Directional : LightType::Point;
    sun->set_enabled(c.sun_state != 2);
    RenderSettings::current().sun = c.sun_state == 0 ? nullptr : sun;
    LightingData l;
    l.visible_lights.push_back({main, main->type, main->final_color()});
    l.main_light_index = c.index;
    log::Capture capture;
    EXPECT_EQ(Sky::PBSkyPrePass::GetMainLight(l), c.expected);
  }
}

// The position used for rendering is kept at least one metre above the ground, while the altitude
// in _PlanetUpAltitude.w keeps the true height. A camera at 0.25 m therefore gives a position at R
// + 1 but an altitude of 0.25.
TEST_F(SkyFeatureTest, PlanetSpaceCameraIsLiftedToOneMetre) {
  Sky::PBSkyPrePass& pre = *h->feature->prePass();
  pre.pbrSky = h->pbr;
  VisualEnvironment env;
  pre.visualEnvironment = &env;
  const float R = env.GetPlanetRadius();
  struct Case {
    const char* what;
    Env::RenderingSpace space;
    Vec3 camera;
    Vec3 position_ps;
    Vec4 up_altitude;
  };
  // At the planet centre the offset has zero length, so there is no direction to lift along, and
  // position and up must be zero vectors. A plain normalisation would give NaN, which fails the
  // near checks. In camera space the camera's own coordinates are ignored: {4, 123, 9} still gives
  // {0, R + 1, 0}.
  const std::vector<Case> cases = {
      {"0.25 m above the ground", Env::RenderingSpace::World, {5, 0.25f, 3}, {5, R + 1.0f, 3}, {0, 1, 0, 0.25f}},
      {"at the planet centre", Env::RenderingSpace::World, {0, -R, 0}, {0, 0, 0}, {0, 0, 0, 0}},
      {"camera space", Env::RenderingSpace::Camera, {4, 123, 9}, {0, R + 1.0f, 0}, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env.renderingSpace.set_value(c.space);
    CameraData cam = h->camera_data();
    // cam is a copy, so the harness camera keeps its place and the next row starts from the same
    // data.
    cam.world_space_camera_pos = c.camera;
    pre.UpdateMaterialProperties(nullptr, cam, *sky_material());
    const Vec4 p = global_vector("_PBRSkyCameraPosPS");
    const Vec4 ua = global_vector("_PlanetUpAltitude");
    EXPECT_NEAR(p.x, c.position_ps.x, 1e-3f);
    EXPECT_NEAR(p.y, c.position_ps.y, 0.5f);  // a float radius resolves half a metre
    EXPECT_NEAR(p.z, c.position_ps.z, 1e-3f);
    // The lengths are compared as well as the components, since the distance from the centre is
    // what the one-metre lift changes.
    EXPECT_NEAR(glm::length(Vec3(p)) - glm::length(c.position_ps), 0.0f, 0.5f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ua[i], c.up_altitude[i], 1e-6f);
    EXPECT_NEAR(ua.w, c.up_altitude.w, 0.5f);
  }
  // The unlifted altitude is exact where the planet is at the world's default centre.
  CameraData cam = h->camera_data();
  cam.world_space_camera_pos = {0, 0.25f, 0};
  env.renderingSpace.set_value(Env::RenderingSpace::World);
  pre.UpdateMaterialProperties(nullptr, cam, *sky_material());
  EXPECT_FLOAT_EQ(global_vector("_PlanetUpAltitude").w, 0.25f);
}

// The pass is called directly with its settings pointers filled in by hand, without a frame. Both
// pointers must be set before UpdateMaterialProperties(), which reads the planet and the sky
// settings through them.
TEST_F(SkyFeatureTest, UploadCarriesTheSettingsAndTheSunDisk) {
  Sky::PBSkyPrePass& pre = *h->feature->prePass();
  pre.pbrSky = h->pbr;
  VisualEnvironment env;
  pre.visualEnvironment = &env;
  PhysicallyBasedSky& s = *h->pbr;
  struct Case {
    float g, shift;
    float phase_constant, k, scale;
  };
  // The phase constant equals 3 / (8 pi) * (1 - g^2) / (2 + g^2): g = 0 gives 0.0597, and g = 0.8
  // gives 0.1194 * 0.36 / 2.64 = 0.0163. The scale equals 1 / (e^k - 1), so k = 1 gives 0.582. A
  // shift of zero leaves k at 1e-5 and not at 0, which keeps the scale finite at 99999.5.
  for (const Case& c : {Case{0.0f, 0.1f, 0.059683103f, 1.0f, 0.5819767f}, Case{0.8f, 0.0f, 0.016277207f, 1e-5f, 99999.5f}}) {
    s.aerosolAnisotropy.set_value(c.g);
    s.horizonZenithShift.set_value(c.shift);
    pre.UpdateMaterialProperties(nullptr, h->camera_data(), *sky_material());
    EXPECT_NEAR(global_float("_AerosolPhasePartConstant"), c.phase_constant, 1e-6f);
    EXPECT_FLOAT_EQ(global_float("_HorizonZenithShiftPower"), c.k);
    // The tolerance is relative, about 10 for the second row. For a tiny k, e^k - 1 keeps few
    // correct digits in float, so a fixed small tolerance would fail there.
    EXPECT_NEAR(global_float("_HorizonZenithShiftScale"), c.scale, c.scale * 1e-4f);
  }
  s.planetRotation.set_value({0, 90, 0});
  // Camera space is chosen for this second half, and the check below expects LOCAL_SKY to be off
  // in it.
  env.renderingSpace.set_value(Env::RenderingSpace::Camera);
  h->sun->color = {0.5f, 1.0f, 1.0f, 1.0f};
  h->sun->intensity = 2.0f;
  pre.UpdateMaterialProperties(h->sun, h->camera_data(), *sky_material());
  Material& m = *sky_material();
  const float R = env.GetPlanetRadius(), H = s.GetMaximumAltitude();
  EXPECT_FLOAT_EQ(m.get_float(shader_property_id("_AtmosphericDepth")), H);
  EXPECT_FLOAT_EQ(global_float("_AtmosphericRadius"), R + H);
  EXPECT_EQ(m.get_vector(shader_property_id("_GroundAlbedo_PlanetRadius")).w, R);
  EXPECT_FALSE(m.is_keyword_enabled("LOCAL_SKY"));
  const Mat4 planet = m.get_matrix(shader_property_id("_PlanetRotation"));
  const Mat4 rotation = glm::mat4_cast(math::euler(Vec3(0, 90, 0)));
  for (int r = 0; r < 3; ++r) {
    // glm matrices are indexed by column first, so planet[0] is the whole first column. Negating
    // that one column mirrors the x axis, while the second column must stay as the rotation gives
    // it.
    EXPECT_FLOAT_EQ(planet[0][r], -rotation[0][r]) << "the first column is negated";
    EXPECT_FLOAT_EQ(planet[1][r], rotation[1][r]);
  }
  // The sun disk: linear colour x intensity x pi, without the atmosphere.
  const float lin = gamma_to_linear(0.5f);
  const Vec4 color = global_vector("_CelestialBody_Color");
  EXPECT_NEAR(color.x, lin * 2.0f * 3.1415927f, 1e-5f);
  EXPECT_NEAR(color.y, 2.0f * 3.1415927f, 1e-5f);
  const Vec4 surface = m.get_vector(shader_property_id("_CelestialBody_SurfaceColor"));
  // 16688.605 is 1 / (2 pi (1 - cos r)) for the angular radius r = 0.004363323, worked out in
  // float. Because 1 - cos r is so small, float rounds it noticeably, and exact arithmetic gives
  // about 16719. A more precise formula in the pass would therefore fail this check. The result
  // here is 6.283 * 0.02 * 16688.605, about 2097.
  EXPECT_NEAR(surface.y, color.y * 0.02f * 16688.605f, 1e-2f);
  EXPECT_EQ(m.get_vector(shader_property_id("_CelestialBody_FlareColor")), surface);
  EXPECT_FLOAT_EQ(m.get_float(shader_property_id("_CelestialBody_AngularRadius")), 0.004363323f);
  EXPECT_FLOAT_EQ(m.get_float(shader_property_id("_CelestialLightCount")), 1.0f);
  EXPECT_EQ(Vec3(global_vector("_CelestialBody_Forward")), h->sun->transform().forward());
}

TEST_F(SkyFeatureTest, SunColourIsAttenuatedAndReddensAtTheHorizon) {
  Sky::PBSkyPrePass& pre = *h->feature->prePass();
  pre.pbrSky = h->pbr;
  VisualEnvironment env;
  pre.visualEnvironment = &env;
  // A light's forward is the direction its rays travel, so {0, -1, 0} puts the sun at the zenith.
  // The later {0, -0.02, 1} puts it about one degree above the horizon, and a positive y puts it
  // below.
  h->sun->transform().set_forward({0, -1, 0});
  const Vec3 noon = pre.SunColor(*h->sun, {0, 2, 0});
  h->sun->transform().set_forward(glm::normalize(Vec3(0, -0.02f, 1)));
  const Vec3 low = pre.SunColor(*h->sun, {0, 2, 0});
  EXPECT_GT(low.r, low.g);
  EXPECT_GT(low.g, low.b);
  // The long path near the horizon has to cost blue more than half of its noon value. The order
  // red, green, blue alone would also hold for a very slight tint.
  EXPECT_LT(low.b, noon.b * 0.5f);
  EXPECT_LT(noon.r, 1.0f) << "no pi in the sun colour";
  h->sun->transform().set_forward(glm::normalize(Vec3(0, 0.1f, 1)));
  EXPECT_EQ(pre.SunColor(*h->sun, {0, 2, 0}), Vec3(0.0f)) << "below the horizon";
}

TEST_F(SkyFeatureTest, AmbientProbeSamplesProjectToTheRadiance) {
  // 64 samples of a uniform radiance, each of solid angle 4 pi / 64, give that radiance back.
  SphericalHarmonicsL2 uniform;
  // 0.19634955 is 4 pi / 64, the equal share of the sphere that one of the 64 directions stands
  // for. If the number of samples changes, this weight must change with it.
  for (const Vec3& d : Sky::PBSkyPrePass::fibonacciSamples()) uniform.add_directional_light(d, {0.3f, 0.5f, 0.7f, 1}, 0.19634955f);
  // All six axes are tested because unevenly spread samples would show up as a brighter or darker
  // side. Two percent is the error allowed for the finite set of directions.
  for (const Vec3& n : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)}) {
    const Vec3 v = uniform.evaluate(n);
    EXPECT_NEAR(v.x, 0.3f, 0.3f * 0.02f);
    EXPECT_NEAR(v.z, 0.7f, 0.7f * 0.02f);
  }
  // The set runs from straight down to straight up, with both poles included exactly or nearly so.
  // Code that depends on the order of the samples may rely on these ends.
  EXPECT_EQ(Sky::PBSkyPrePass::fibonacciSamples().front(), Vec3(0, -1, 0));
  EXPECT_NEAR(Sky::PBSkyPrePass::fibonacciSamples().back().y, 1.0f, 1e-6f);

  // Radiance from near the zenith only reads brighter from above than from below.
  SphericalHarmonicsL2 zenith;
  for (const Vec3& d : Sky::PBSkyPrePass::fibonacciSamples())
    if (d.y > 0.9f) zenith.add_directional_light(d, {1, 1, 1, 1}, 0.19634955f);
  EXPECT_GT(zenith.evaluate({0, 1, 0}).r, zenith.evaluate({0, -1, 0}).r);
  EXPECT_GT(zenith.evaluate({0, 1, 0}).r, zenith.evaluate({1, 0, 0}).r);

  // The CPU sky: blue from above, and a sun low in +z lights the +z side more than -z.
  Sky::PBSkyPrePass& pre = *h->feature->prePass();
  pre.pbrSky = h->pbr;
  // The second argument is the light's direction of travel. Pointing it towards -z places the sun
  // on the +z side, about 17 degrees above the horizon.
  const SphericalHarmonicsL2 sky = pre.UpdateAmbientProbe({}, glm::normalize(Vec3(0, -0.3f, -1)), Vec3(3.0f));
  EXPECT_GT(sky.evaluate({0, 1, 0}).b, sky.evaluate({0, 1, 0}).r);
  EXPECT_GT(sky.evaluate({0, 0, 1}).r, sky.evaluate({0, 0, -1}).r);
}

TEST_F(SkyFeatureTest, DynamicModeRebuildsTheGlobalProbeAndStaticLeavesIt) {
  RenderSettings& rs = RenderSettings::current();
  // The probe is emptied first so that the checks after the frame can only pass on values which
  // that frame wrote.
  rs.ambient_probe.clear();
  h->frame(false);
  EXPECT_EQ(rs.ambient_mode, AmbientMode::Custom);
  EXPECT_EQ(rs.ambient_probe, h->feature->prePass()->ambientProbe);
  EXPECT_GT(rs.ambient_probe.at(2, 0), 0.0f);
  const SphericalHarmonicsL2 noon = rs.ambient_probe;
  // The sun drops to roughly six degrees above the horizon, a change large enough to alter the
  // probe. The tables need no recompute for a moved sun, so the probe has to be rebuilt
  // independently of them.
  h->sun->transform().set_forward(glm::normalize(Vec3(0, -0.1f, 1)));
  h->frame(true);
  EXPECT_NE(rs.ambient_probe, noon) << "rebuilt every frame, on the graph path too";

  h->set_ambient(Env::SkyAmbientMode::Static);
  // A recognisable probe set by hand takes the place of one baked with the scene. In Static mode
  // it must come back exactly equal, with no blending or rescaling.
  SphericalHarmonicsL2 scene;
  scene.add_ambient_light({0.1f, 0.2f, 0.3f, 1});
  rs.ambient_probe = scene;
  h->frame(false);
  EXPECT_EQ(rs.ambient_probe, scene);
}

// Zero altitudes and a zero layer width are the values that scale heights and widths are divided
// by. Every such division needs a lower bound, as one infinity or NaN in a global would spread to
// the shaders that read it.
TEST_F(SkyFeatureTest, DegenerateAtmospheresKeepEveryUploadFinite) {
  using Model = PhysicallyBasedSky::PhysicallyBasedSkyModel;
  SkyHarness::set(h->pbr->type, Model::Custom);
  SkyHarness::set(h->pbr->aerosolMaximumAltitude, 0.0f);
  SkyHarness::set(h->pbr->airMaximumAltitude, 0.0f);
  SkyHarness::set(h->pbr->ozoneLayerWidth, 0.0f);
  log::Capture capture;
  for (bool graph : {false, true}) h->frame(graph);
  // The loop goes over whatever globals exist, so a float or vector constant added later is
  // covered without a change here, and the failure prints its name. Values of other types are
  // passed over.
  for (const auto& [id, v] : ShaderGlobals::properties().values()) {
    if (const float* f = std::get_if<float>(&v)) {
      EXPECT_TRUE(std::isfinite(*f)) << shader_property_name(id);
    }
    if (const Vec4* x = std::get_if<Vec4>(&v)) {
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite((*x)[i])) << shader_property_name(id);
    }
  }
  for (const auto& channel : RenderSettings::current().ambient_probe.c)
    for (float c : channel) EXPECT_TRUE(std::isfinite(c));
}

// One lit frame must come first, as it supplies the values that are later repeated. The paths
// differ on purpose: the immediate one keeps the last sun colour when no light is found, while the
// graph uploads zero.
TEST_F(SkyFeatureTest, WithoutALightTheImmediatePathRepeatsTheSunColourAndTheGraphUploadsZero) {
  h->frame(false);
  const Vec4 lit = global_vector("_MainLightColor");
  ASSERT_GT(lit.x, 0.0f);
  const Vec4 disk = global_vector("_CelestialBody_Color");
  // The designation is cleared and the light is disabled too, because an enabled directional light
  // could still be picked as the main light without being designated.
  RenderSettings::current().sun = nullptr;
  h->sun->set_enabled(false);
  h->frame(false);
  EXPECT_EQ(global_vector("_MainLightColor"), lit);
  EXPECT_EQ(global_vector("_CelestialBody_Color"), disk) << "the sun disk keeps its last values";
  h->frame(true);
  EXPECT_EQ(global_vector("_MainLightColor"), Vec4(0.0f));
  EXPECT_EQ(global_vector("_CelestialBody_Color"), disk);
}

// A single harness serves all four combinations, so a value left by a Game frame would show up in
// the Reflection frame after it. The cleanup is what keeps the cameras apart.
TEST_F(SkyFeatureTest, PerCameraGlobalsAndTheirCleanup) {
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "graph" : "immediate");
    for (CameraType type : {CameraType::Game, CameraType::Reflection}) {
      h->camera->camera_type = type;
      SkyHarness::set(h->pbr->atmosphericScattering, type == CameraType::Game);
      const SkyFrame f = h->frame(graph);
      const bool reflection = type == CameraType::Reflection;
      EXPECT_EQ(f.lines("global _DisableSunDisk").front(), reflection ? "global _DisableSunDisk = 1" : "global _DisableSunDisk = 0");
      // The first write of the frame is the set-up pass's value for this camera. The cleanup
      // writes 0 to the same global later, so the last write, or the global read after the frame,
      // would say nothing about the set-up.
      EXPECT_EQ(f.lines("global _EnableAtmosphericScattering").front(),
                reflection ? "global _EnableAtmosphericScattering = 0" : "global _EnableAtmosphericScattering = 1");
      // The cleanup, last in the frame.
      const std::vector<std::string> tail(f.log.end() - 7, f.log.end());
      EXPECT_EQ(tail, (std::vector<std::string>{"begin " + std::string(kCleanup), "global _EnableAtmosphericScattering = 0",
                                                "global _FogEnabled = int 0", "global _SkyTextureMipCounts = 0",
                                                "keyword PHYSICALLY_BASED_SKY off", "keyword SKY_NOT_BAKING off",
                                                "end " + std::string(kCleanup)}));
      EXPECT_FALSE(ShaderGlobals::is_keyword_enabled("PHYSICALLY_BASED_SKY"));
      // Exactly one switch-on per frame, paired with the switch-off in the cleanup, shows that no
      // other pass turns the keyword on again.
      EXPECT_EQ(f.count("keyword PHYSICALLY_BASED_SKY on"), 1);
      EXPECT_EQ(f.count("keyword SKY_NOT_BAKING on"), 1);
    }
  }
}

// ---- the precomputation pass --------------------------------------------------------------------

std::vector<std::string> draws(const SkyFrame& f) {
  std::vector<std::string> out;
  for (const auto& l : f.lines("blit Physically Based Sky Precomputation pass ")) {
    // A single character is read, so a line with "pass 2 src T3" gives "2". A pass number of 10 or
    // more would be cut to its first digit.
    const char p = l[std::string("blit Physically Based Sky Precomputation pass ").size()];
    if (p != '4') out.push_back(std::string(1, p));
  }
  return out;
}
// Builds the same form as draws(): the leading passes, one "2" per slice, then the trailing
// passes. expected({"1"}, 16, {"3"}) therefore has 1 + 16 + 1 = 18 entries.
std::vector<std::string> expected(std::initializer_list<const char*> head, int slices, std::initializer_list<const char*> tail) {
  std::vector<std::string> out(head.begin(), head.end());
  for (int i = 0; i < slices; ++i) out.push_back("2");
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// In camera space a full computation draws 1, 0 and the slices, and pass 0 is repeated on every
// later frame. In world space it draws 1, the slices and 3 for the ground table, and later frames
// draw nothing.
TEST_F(SkyFeatureTest, TablesAreComputedOnTheFirstFrameAndOnlyTheSkyViewAfterwards) {
  for (bool graph : {false, true}) {
    for (auto space : {Env::RenderingSpace::Camera, Env::RenderingSpace::World}) {
      SCOPED_TRACE(std::string(graph ? "graph " : "immediate ") + (space == Env::RenderingSpace::Camera ? "camera" : "world"));
      fresh();
      h->set_space(space);
      const bool camera = space == Env::RenderingSpace::Camera;
      const auto full = camera ? expected({"1", "0"}, 16, {}) : expected({"1"}, 16, {"3"});
      EXPECT_EQ(draws(h->frame(graph)), full);
      // The first allocation is a table change: the graph path computes again on the next frame.
      if (graph) {
        EXPECT_EQ(draws(h->frame(graph)), full);
      }
      // This is the second frame on the immediate path and the third on the graph, the first one
      // in both cases where the tables are settled.
      const SkyFrame steady = h->frame(graph);
      EXPECT_EQ(draws(steady), camera ? std::vector<std::string>{"0"} : std::vector<std::string>{});
      // The five tables are bound again even on a frame that computes nothing, so a pass that
      // reads them does not depend on bindings from an earlier frame.
      for (const char* g : {"_SkyViewLUT", "_AirSingleScatteringTexture", "_AerosolSingleScatteringTexture",
                            "_MultipleScatteringTexture", "_GroundIrradianceTexture"})
        EXPECT_EQ(steady.count(std::string("global ") + g + " = T"), 1) << g;
      // Moving the camera or the sun, or changing the fog, needs no recompute.
      h->camera->transform().set_position({30, 5, -8});
      h->sun->transform().set_forward(glm::normalize(Vec3(1, -0.3f, 0)));
      h->set_fog(true);
      EXPECT_EQ(draws(h->frame(graph)), camera ? std::vector<std::string>{"0"} : std::vector<std::string>{});
      // Any PhysicallyBasedSky parameter does, even one only the sky material reads.
      SkyHarness::set(h->pbr->exposure, 1.5f);
      EXPECT_EQ(draws(h->frame(graph)), full);
    }
  }
}

// One draw per slice fills three volumes through multiple render targets, so the three tables must
// agree in size and depth, and their order in the target list must match the shader's outputs.
TEST_F(SkyFeatureTest, SlicesDrawIntoTheThreeTablesAtOnce) {
  const SkyFrame f = h->frame(false);
  const Sky::SkyViewLUTPass& lut = *h->feature->skyViewLUTPass();
  const std::string air = h->tex(lut.airSingleScatteringHandle.texture());
  const std::string aer = h->tex(lut.aerosolSingleScatteringHandle.texture());
  const std::string ms = h->tex(lut.multipleScatteringHandle.texture());
  const auto coords = f.lines("global PBSky_TableCoord_Z");
  ASSERT_EQ(coords.size(), 16u);
  for (int s = 0; s < 16; ++s) EXPECT_EQ(coords[static_cast<std::size_t>(s)], "global PBSky_TableCoord_Z = int " + std::to_string(s));
  // A target is logged as texture, mip and slice. For slice 7 all three tables must be attached at
  // mip 0 and slice 7 in the same line.
  const std::string slice7 = "target " + air + ":0:7 " + aer + ":0:7 " + ms + ":0:7 load 0 store 0";
  EXPECT_EQ(f.count(slice7), 1);
  EXPECT_EQ(f.count("blit Physically Based Sky Precomputation pass 2 src " + air), 16);
  EXPECT_EQ(lut.lutHandles[1], lut.aerosolSingleScatteringHandle);
  // The immediate path binds the camera again at its end.
  EXPECT_EQ(f.count("target " + h->tex(h->renderer.color.texture()) + ":0:-1 depth " + h->tex(h->renderer.depth.texture())), 1);
}

TEST_F(SkyFeatureTest, TableSizesFollowTheQualityAndAQualitySwitchReallocatesTheVolumes) {
  h->feature->m_Precomputation = Sky::PrecomputationQualityMode::High;
  h->frame(false);
  Sky::SkyViewLUTPass& lut = *h->feature->skyViewLUTPass();
  // The handles are copied, not referenced, so that they still name the High quality textures
  // after the switch and can be compared with the new ones.
  const RTHandle ms = lut.multiScatteringLUTHandle, view = lut.skyViewLUTHandle, air = lut.airSingleScatteringHandle;
  EXPECT_EQ(air.desc().width, 128);
  EXPECT_EQ(air.desc().height, 1024);
  EXPECT_EQ(air.desc().volume_depth, 32);
  EXPECT_EQ(air.desc().dimension, TextureDimension::Tex3D);
  EXPECT_EQ(air.desc().graphics_format, TextureFormat::R11G11B10F);
  EXPECT_EQ(air.sampler().filter, FilterMode::Bilinear);
  EXPECT_EQ(view.desc().width, 256);
  EXPECT_EQ(view.desc().height, 144);
  EXPECT_EQ(lut.groundIrradianceHandle.desc().width, 256);
  EXPECT_EQ(lut.groundIrradianceHandle.desc().height, 1);
  EXPECT_EQ(ms.desc().width, 32);

  // Going from High to Low halves each side of the volumes, from 128 x 1024 x 32 to 64 x 512 x 16.
  // The 2D tables do not depend on the quality, and replacing them would cost memory traffic for
  // no gain.
  h->feature->m_Precomputation = Sky::PrecomputationQualityMode::Low;
  const SkyFrame f = h->frame(false);
  EXPECT_EQ(lut.airSingleScatteringHandle.desc().width, 64);
  EXPECT_EQ(lut.airSingleScatteringHandle.desc().height, 512);
  EXPECT_EQ(lut.airSingleScatteringHandle.desc().volume_depth, 16);
  EXPECT_NE(lut.airSingleScatteringHandle, air);
  EXPECT_EQ(lut.multiScatteringLUTHandle, ms) << "the 2D tables keep their sizes and textures";
  EXPECT_EQ(lut.skyViewLUTHandle, view);
  // New volumes start without contents, so the frame that allocates them must also draw all 16
  // slices.
  EXPECT_EQ(f.count("global PBSky_TableCoord_Z"), 16);
}

TEST_F(SkyFeatureTest, ATableChangeRecomputesOnceImmediatelyAndTwiceOnTheGraph) {
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "graph" : "immediate");
    fresh();
    // Three frames are enough for both paths to settle, since the graph still computes on its
    // second frame. Releasing a table earlier would mix that first recompute with the one tested
    // here.
    for (int i = 0; i < 3; ++i) h->frame(graph);
    // A table that is gone (released by anyone) is allocated anew: a table change.
    h->feature->skyViewLUTPass()->airSingleScatteringHandle.release();
    const std::size_t first = draws(h->frame(graph)).size();
    const std::size_t second = draws(h->frame(graph)).size();
    const std::size_t third = draws(h->frame(graph)).size();
    // 18 draws are pass 1, the 16 slices and pass 3, the full world space schedule in which the
    // harness starts. That is also why a settled frame draws nothing at all.
    EXPECT_EQ(first, 18u);
    EXPECT_EQ(second, graph ? 18u : 0u) << "the graph tests the parameter hash before the change resets it";
    EXPECT_EQ(third, 0u);
  }
}

// The second camera space frame makes sure that the tables are settled, so the recompute that
// follows comes from the switch alone. It is needed because the ground table of pass 3 is not
// drawn in camera space.
TEST_F(SkyFeatureTest, SwitchingToWorldSpaceRecomputesWithTheGroundTable) {
  h->set_space(Env::RenderingSpace::Camera);
  h->frame(false);
  h->frame(false);
  h->set_space(Env::RenderingSpace::World);
  EXPECT_EQ(draws(h->frame(false)), expected({"1"}, 16, {"3"}));
  EXPECT_TRUE(draws(h->frame(false)).empty());
}

TEST_F(SkyFeatureTest, HashesUseTheDocumentedFormulas) {
  Sky::SkyViewLUTPass& lut = *h->feature->skyViewLUTPass();
  h->frame(false);
  // The identities are cut to 32 unsigned bits so that the products below wrap around in a defined
  // way. The same sums in signed integers could overflow, which C++ leaves undefined.
  const auto id = [](const RTHandle& r) { return static_cast<std::uint32_t>(r.identity_hash()); };
  // This is the chain h = h * 23 + id, started at 13 and written out: 13 * 23^4 = 3637933, then
  // 23^3 = 12167, 23^2 = 529 and 23. The order air, aerosol, multiple scattering, ground is part
  // of the result, so two tables that swap places change the hash.
  const std::uint32_t want = 3637933u + id(lut.airSingleScatteringHandle) * 12167u +
                             id(lut.aerosolSingleScatteringHandle) * 529u + id(lut.multipleScatteringHandle) * 23u +
                             id(lut.groundIrradianceHandle);
  EXPECT_EQ(static_cast<std::uint32_t>(lut.GetLutDataHash()), want);
  // Same scheme with the sky's own hash first, then the planet radius and the rendering space.
  // Those two belong to another component, so the sky's hash alone would miss a change in them.
  const std::uint32_t code = static_cast<std::uint32_t>(h->stack->get<PhysicallyBasedSky>()->GetPrecomputationHashCode()) * 529u +
                             h->stack->get<VisualEnvironment>()->planetRadius.hash() * 23u +
                             h->stack->get<VisualEnvironment>()->renderingSpace.hash() + 1u;
  EXPECT_EQ(static_cast<std::uint32_t>(lut.m_LastPrecomputationParamHash), code);
}

TEST_F(SkyFeatureTest, TablesFallBackToHalfFloatWhereTheDeviceCannotRenderPackedFloat) {
  // The override answers a single question, whether packed float can be rendered to, and returns
  // nullopt for the rest, which leaves those to the normal query. It has to be in place before the
  // first frame, as the format is chosen when the tables are allocated.
  SystemInfo::overrides().format_supported = [](TextureFormat f, FormatUsage u) -> std::optional<bool> {
    if (f == TextureFormat::R11G11B10F && u == FormatUsage::Render) return false;
    return std::nullopt;
  };
  EXPECT_EQ(Sky::SkyViewLUTPass::TableFormat(), TextureFormat::RGBA16F);
  h->frame(false);
  EXPECT_EQ(h->feature->skyViewLUTPass()->skyViewLUTHandle.desc().graphics_format, TextureFormat::RGBA16F);
  EXPECT_EQ(h->feature->ambientProbePass()->probeColorHandle.desc().graphics_format, TextureFormat::RGBA16F);
}

// ---- fog and cleanup ------------------------------------------------------------------------------

TEST_F(SkyFeatureTest, FogConstantsFromTheSettings) {
  Sky::AtmosphericScatteringPass& pass = *h->feature->atmosphericScatteringPass();
  Fog fog;
  VisualEnvironment env;
  pass.fog = &fog;
  pass.visualEnvironment = &env;
  struct Case {
    const char* what;
    float base, maximum, mfp, camera_y;
    Vec2 exponents;
    float extinction;
    float base_height;
  };
  // The second exponent is the layer depth divided by ln 1000, so the density falls to a
  // thousandth at the maximum height: 50 / 6.9078 = 7.238, and 49 / 6.9078 = 7.093. The first is
  // its reciprocal. Equal heights count as a depth of 0.01, which gives 0.00144765 and avoids a
  // division by zero. Extinction is 1 / mean free path, so 400 gives 0.0025.
  const std::vector<Case> cases = {
      {"maximum at the base", 10, 10, 400, 2, {690.7747f, 0.00144765f}, 0.0025f, 8},
      {"a 50 m layer", 0, 50, 400, 2, {0.13815494f, 7.23825f}, 0.0025f, -2},
      {"camera 100 m up, base 1", 1, 50, 100, 100, {0.14097443f, 7.0934973f}, 0.01f, -99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fog.baseHeight.set_value(c.base);
    fog.maximumHeight.set_value(c.maximum);
    fog.meanFreePath.set_value(c.mfp);
    CameraData cam = h->camera_data();
    cam.world_space_camera_pos = {3, c.camera_y, 4};
    pass.UpdateFogProperties(cam);
    const Vec4 e = global_vector("_HeightFogExponents");
    EXPECT_NEAR(e.x, c.exponents.x, c.exponents.x * 1e-5f);
    EXPECT_NEAR(e.y, c.exponents.y, c.exponents.y * 1e-5f);
    EXPECT_FLOAT_EQ(global_float("_HeightFogBaseExtinction"), c.extinction);
    EXPECT_EQ(global_vector("_HeightFogBaseScattering"), Vec4(c.extinction));
    // The base height is uploaded relative to the camera: 10 - 2 = 8, 0 - 2 = -2 and 1 - 100 =
    // -99. A camera above the base gives a negative value.
    EXPECT_NEAR(global_float("_HeightFogBaseHeight"), c.base_height, 1e-4f);
    EXPECT_EQ(ShaderGlobals::get_int(shader_property_id("_FogEnabled")), 1);
  }
  // Both colours are set in both rounds and differ in every channel, so picking the wrong one for
  // the mode cannot go unnoticed. ConstantColor uploads the colour and SkyColor the tint, each
  // with w at 0.
  for (auto mode : {Fog::FogColorMode::ConstantColor, Fog::FogColorMode::SkyColor}) {
    fog.colorMode.set_value(mode);
    fog.color.set_value({0.2f, 0.3f, 0.4f, 1});
    fog.tint.set_value({0.9f, 0.8f, 0.7f, 1});
    pass.UpdateFogProperties(h->camera_data());
    const bool sky = mode == Fog::FogColorMode::SkyColor;
    EXPECT_EQ(global_float("_FogColorMode"), sky ? 1.0f : 0.0f);
    EXPECT_EQ(global_vector("_FogColor"), sky ? Vec4(0.9f, 0.8f, 0.7f, 0) : Vec4(0.2f, 0.3f, 0.4f, 0));
  }
}

// The fog switch and the composite are separate: without a colour target the blit is skipped, but
// _FogEnabled is still set to 1, so shaders that apply fog themselves keep working.
TEST_F(SkyFeatureTest, TheCompositeNeedsAColourTargetOnTheImmediatePathAndAlwaysSetsTheFogSwitch) {
  h->set_fog(true);
  for (bool color : {true, false}) {
    SCOPED_TRACE(color ? "with a colour target" : "without one");
    h->renderer.has_color = color;
    const SkyFrame f = h->frame(false);
    EXPECT_EQ(f.count("global _FogEnabled = int 1"), 1);
    EXPECT_EQ(f.count("blit Physically Based Sky Precomputation pass 4"), color ? 1 : 0);
    EXPECT_EQ(h->feature->atmosphericScatteringPass()->input(), PassInputDepth);
  }
  h->renderer.has_color = true;
  const SkyFrame g = h->frame(true);
  const std::string c = h->tex(h->renderer.color.texture());
  EXPECT_EQ(g.count("blit Physically Based Sky Precomputation pass 4 src " + c), 1);
  // The pass is looked up in the recorded graph to check what it declares. A graph can order or
  // drop passes by these declarations, so the depth input and the change of global state have to
  // be stated and not just made.
  const auto it = std::find_if(g.graph.begin(), g.graph.end(), [](const GraphPass& p) { return p.name == kScattering; });
  ASSERT_NE(it, g.graph.end());
  EXPECT_EQ(it->inputs, PassInputDepth);
  EXPECT_TRUE(it->global_state_changes);
}

// ---- the reflection probe -----------------------------------------------------------------------

TEST_F(SkyFeatureTest, CloudsAreCompositedOnlyWithTheirMaterialAndKeyword) {
  auto clouds = Material::create(clouds_shader(), "clouds");
  for (bool material : {false, true})
    for (bool keyword : {false, true}) {
      SCOPED_TRACE(std::string(material ? "material " : "no material ") + (keyword ? "keyword" : "no keyword"));
      fresh(material ? clouds.get() : nullptr);
      ShaderGlobals::set_keyword("VOLUMETRIC_CLOUDS", keyword);
      const SkyFrame f = h->frame(false);
      const Sky::AmbientProbePass& probe = *h->feature->ambientProbePass();
      const bool both = material && keyword;
      EXPECT_EQ(probe.skyColorHandle.allocated(), both);
      EXPECT_EQ(f.count("blit clouds pass 8"), both ? 6 : 0);
      // With clouds the sky is drawn into a cube of its own first, then six cloud blits, one per
      // face, combine it into the result. Without them the sky goes straight into the probe cube,
      // which saves the second texture.
      const std::string drawn = h->tex((both ? probe.skyColorHandle : probe.probeColorHandle).texture());
      EXPECT_EQ(f.count("global _SkyTexture = " + drawn), 1);
      EXPECT_EQ(f.count("copy "), both ? 1 : 0);
      // Whichever way it was drawn, the published reflection is the probe cube, so readers need
      // not know about the intermediate one.
      EXPECT_EQ(f.count("global _GlossyEnvironmentCubeMap = " + h->tex(probe.probeColorHandle.texture())), 1);
    }
}

TEST_F(SkyFeatureTest, ProbeDrawsSixFacesPublishesAndRestoresTheCamera) {
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "graph" : "immediate");
    fresh();
    const SkyFrame f = h->frame(graph);
    const Sky::AmbientProbePass& probe = *h->feature->ambientProbePass();
    const std::string cube = h->tex(probe.probeColorHandle.texture());
    // Each face needs its own target and its own view matrix, once per frame. Checking them
    // separately shows which of the two went missing.
    for (int face = 0; face < 6; ++face) {
      EXPECT_EQ(f.count("target " + cube + ":0:" + std::to_string(face) + " "), 1) << face;
      EXPECT_EQ(f.count("view " + SkyHarness::matrix(Sky::AmbientProbePass::FaceView(face))), 1) << face;
    }
    EXPECT_EQ(f.count("blit Physically Based Sky pass 1 src " + cube), 6);
    // The physical sky is drawn by blits with its own material, so no skybox list may be drawn on
    // either path, even though the graph declares six.
    EXPECT_EQ(f.count("list "), 0);
    EXPECT_EQ(probe.probeColorHandle.desc().width, 128);
    EXPECT_EQ(probe.probeColorHandle.desc().dimension, TextureDimension::Cube);
    EXPECT_TRUE(probe.probeColorHandle.desc().auto_generate_mips);
    // A 128 texel face has log2(128) + 1 = 8 mips, from 128 down to 1. The cleanup sets this
    // global to 0 later in the frame, so it is checked in the log and not in the globals.
    EXPECT_EQ(f.count("global _SkyTextureMipCounts = 8"), 1);
    RenderSettings& rs = RenderSettings::current();
    EXPECT_EQ(rs.default_reflection_mode, DefaultReflectionMode::Custom);
    ASSERT_NE(rs.custom_reflection.get(), nullptr);
    EXPECT_EQ(rs.custom_reflection->handle(), probe.probeColorHandle.texture());
    // The camera's globals are back, bit for bit.
    const CameraGlobalValues g = camera_global_values(h->camera_data());
    EXPECT_EQ(global_vector("_WorldSpaceCameraPos"), g.world_space_camera_pos);
    EXPECT_EQ(ShaderGlobals::get_matrix(shader_property_id("_MatrixV")), g.view);
    EXPECT_EQ(ShaderGlobals::get_matrix(shader_property_id("_MatrixInvVP")), g.inverse_view_projection);
    EXPECT_EQ(global_vector("_ScaledScreenParams"), g.scaled_screen_params);
    EXPECT_EQ(global_vector("_ScreenSize"), g.screen_size);
    EXPECT_EQ(global_float("_DisableSunDisk"), 0.0f);
    if (graph) {
      const auto it = std::find_if(f.graph.begin(), f.graph.end(), [](const GraphPass& p) { return p.name == kProbe; });
      ASSERT_NE(it, f.graph.end());
      EXPECT_EQ(it->renderer_lists.size(), 6u) << "the graph declares the lists even for the physical sky";
    }
  }
}

TEST_F(SkyFeatureTest, ProbeOfACustomSkyDrawsSkyboxListsAndOutsideDynamicClearsTheReflection) {
  auto custom = Material::create(Shader::find("Skybox/Procedural"), "custom");
  h->set_sky_type(5);
  SkyHarness::set(h->env->customSkyMaterial, Ref<Material>(custom.get()));
  h->frame(false);  // installs the custom skybox
  // The second frame is the one examined, because by then the custom material is already the
  // current skybox when the feature takes its step.
  const SkyFrame f = h->frame(false);
  EXPECT_EQ(f.count("list skybox"), 6);
  EXPECT_EQ(f.count("blit Physically Based Sky pass 1"), 0);
  EXPECT_EQ(f.count("list skybox " + SkyHarness::matrix(Sky::AmbientProbePass::FaceView(2))), 1);

  // The face table: each face looks along its axis with the GL cube layout.
  const Vec3 along[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int face = 0; face < 6; ++face) {
    const Vec4 v = Sky::AmbientProbePass::FaceView(face) * Vec4(along[face], 0.0f);
    EXPECT_EQ(Vec3(v), Vec3(0, 0, -1)) << face;
    EXPECT_FLOAT_EQ(glm::determinant(Sky::AmbientProbePass::FaceView(face)), 1.0f);
  }

  // The mode changes at execution: outside Dynamic the texture is cleared, the mode kept.
  Sky::AmbientProbePass& probe = *h->feature->ambientProbePass();
  VisualEnvironment static_env;
  static_env.skyAmbientMode.set_value(Env::SkyAmbientMode::Static);
  RenderingData data;
  data.camera_data = h->camera_data();
  data.renderer = &h->renderer;
  // The pass is given another environment and run directly, without the feature's own step, which
  // would otherwise clear the reflection or not queue the pass. The harness's earlier records are
  // dropped first.
  probe.visualEnvironment = &static_env;
  RenderSettings::current().default_reflection_mode = DefaultReflectionMode::Custom;
  h->context.clear_recorded();
  probe.execute(h->context, data);
  EXPECT_EQ(RenderSettings::current().custom_reflection.get(), nullptr);
  EXPECT_EQ(RenderSettings::current().default_reflection_mode, DefaultReflectionMode::Custom);
  EXPECT_EQ(ShaderGlobals::get_float(shader_property_id("_SkyTextureMipCounts")), 0.0f);
}

// ---- both paths ---------------------------------------------------------------------------------

TEST_F(SkyFeatureTest, BothPathsRecordTheSameWorkButForTheNamedDifferences) {
  std::vector<SkyFrame> runs[2];
  for (bool graph : {false, true}) {
    fresh();
    h->set_fog(true);
    for (int i = 0; i < 4; ++i) {
      // Texture labels are handed out in order of first use. Forgetting them and asking for colour
      // and depth first makes those T0 and T1 in every frame, so the logs of two harnesses can be
      // compared and the rebind line below can be written out as text.
      h->forget_names();
      h->tex(h->renderer.color.texture());
      h->tex(h->renderer.depth.texture());
      runs[graph].push_back(h->frame(graph));
      // The sun moves after each frame by the same amounts on both paths, so the frames differ
      // from one another and a value left over from the previous frame would be noticed.
      h->sun->transform().set_forward(glm::normalize(Vec3(0.3f * static_cast<float>(i), -1.0f, 0.5f)));
    }
  }
  // The immediate path binds the camera's targets again after the tables.
  const std::string rebind = "target T0:0:-1 depth T1 load 0 store 0";
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[0][i].queue, runs[1][i].queue);
    std::vector<std::string> imm = runs[0][i].log;
    const auto it = std::find(imm.begin(), imm.end(), rebind);
    ASSERT_NE(it, imm.end());
    // One occurrence is removed and the line must exist. A second rebind would stay in the log and
    // fail the comparison.
    imm.erase(it);
    // Frame 1 is left out of the line by line comparison because the graph repeats the 16 slices
    // there. Its slice counts are checked instead, and frames 2 and 3 show that the paths agree
    // again.
    if (i == 1) {
      // The graph's second computation after the first allocation.
      EXPECT_EQ(runs[0][i].count("global PBSky_TableCoord_Z"), 0);
      EXPECT_EQ(runs[1][i].count("global PBSky_TableCoord_Z"), 16);
      continue;
    }
    EXPECT_EQ(imm, runs[1][i].log);
  }
}

}  // namespace
}  // namespace effects::test
