// The clouds feature's passes driven the way the forward renderer drives them, without a GPU: a
// recording render context, placeholder render targets and camera targets that exist only as
// handles. What each path records is read back as commands: targets, draws, copies, globals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "CloudsTestSupport.h"
#include "effects/volumetric_clouds/VolumetricCloudsAmbientPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsShadowsPass.h"
#include "engine/render/Light.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/CameraGlobals.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "tests/effects/PassPlayback.h"

namespace {

using namespace engine;
using namespace engine::render;
using effects::VolumetricClouds;
using effects::VolumetricCloudsQorv;
using Pass = VolumetricCloudsQorv::VolumetricCloudsPass;
using Shadows = VolumetricCloudsQorv::VolumetricCloudsShadowsPass;
using Ambient = VolumetricCloudsQorv::VolumetricCloudsAmbientPass;

// Hands the passes nothing but the handles set in its fields: drawing a renderer list does nothing
// and the normals texture is an empty handle, so no GPU object is needed behind it. Changing a
// field takes effect at the next call, which is how set_camera_target swaps targets between
// frames.
class PlaceholderRenderer : public ScriptableRenderer {
 public:
  RTHandle camera_color_target() const override { return color; }
  RTHandle camera_depth_target() const override { return depth; }
  RTHandle normals_texture() const override { return {}; }
  RTHandle scene_depth() const override { return sceneDepth; }
  void draw_renderer_list(GpuDevice&, const RendererList&) override {}
  // The queue belongs to the base class and outlives a frame, so it is emptied before each
  // add_render_passes; otherwise the passes queued for the last frame would be played again.
  void clear_queue() { queue_.clear(); }
  RTHandle color, depth, sceneDepth;
};

// One recorded frame: the queue and every command, with the graph passes on that path.
struct Frame {
  std::vector<Command> log;
  std::vector<GraphPass> graph;
  // Picks the commands of one type out of the log and keeps their recorded order, so front and
  // back mean first and last in the frame. Each call copies them, so the result stays valid after
  // the log changes.
  template <class T> std::vector<T> all() const {
    std::vector<T> out;
    for (const Command& c : log)
      if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
  }
  // The clouds material's blit passes in order; -1 for the plain copy blit, -2 for a texture copy.
  std::vector<int> draws(const Material* clouds) const {
    std::vector<int> out;
    for (const Command& c : log) {
      if (const auto* b = std::get_if<cmd::Blit>(&c)) {
        if (!b->material.get()) out.push_back(-1);
        else if (b->material.get() == clouds) out.push_back(b->pass);
      } else if (std::get_if<cmd::CopyTexture>(&c)) {
        out.push_back(-2);
      }
    }
    return out;
  }
};

// Builds a fresh feature, a sun and a camera for each test. A test changes the volume, the feature
// or the camera target, calls frame() and reads the returned commands, or reads the handles and
// shader globals the passes left behind.
class CloudsRecordingTest : public clouds_test::CloudsFixture {
 public:
  void SetUp() override {
    CloudsFixture::SetUp();
    // Switched on before the feature exists and off again only after TearDown has disposed it, so
    // targets are made and released under the same setting.
    set_null_render_targets(true);
    SystemInfo::overrides().copy_texture_support = CopyTextureBasic;
    feature = std::make_unique<VolumetricCloudsQorv>();
    feature->material = material.get();
    feature->create();
    ASSERT_NE(feature->volumetricCloudsPass(), nullptr);
    // Time stands still, so the wind does not move between frames and two frames with equal
    // settings use equal wind values.
    feature->volumetricCloudsPass()->currentTime = [](bool) { return 0.0f; };

    Object* v = rt->world().create_object("Clouds Volume");
    clouds = v->add_component<Volume>()->profile.add<VolumetricClouds>();
    clouds->state.set_value(true);

    Object* s = rt->world().create_object("Sun");
    sun = s->add_component<Light>();
    sun->shadows = LightShadows::Soft;
    sun->transform().set_forward(glm::normalize(Vec3(0.2f, -1.0f, 0.4f)));
    RenderSettings::current().sun = sun;
    camera->transform().set_position(Vec3(10.0f, 2.0f, -5.0f));
    camera->field_of_view = 60.0f;
    camera->far_clip = 1000.0f;
    set_camera_target(1920, 1080);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp has failed, hence the null check. The passes
    // must go before the base fixture tears down the material and world they use.
    if (feature) feature->dispose();
    feature.reset();
    set_null_render_targets(false);
    CloudsFixture::TearDown();
  }

  // Sets the override state along with the value, because frame() blends the profile into the
  // volume stack and a parameter takes part in that blend as an override.
  template <class P, class V> static void set(P& parameter, V value) {
    parameter.set_value(value);
    parameter.set_override_state(true);
  }
  // Replaces the three camera handles and keeps size, format and samples for data(), so the
  // handles and the camera descriptor agree. The colour handle's second number depends on the
  // width, 91921 for 1920 pixels, so a new width also gives a new handle value; the two depth
  // handles keep theirs.
  void set_camera_target(int w, int h, TextureFormat format = TextureFormat::RGBA16F, int samples = 1) {
    width = w;
    height = h;
    RenderTargetDesc c;
    c.width = w;
    c.height = h;
    c.graphics_format = format;
    c.msaa_samples = samples;
    target.color = RTHandle::external(TextureHandle{90001, 90001 + static_cast<std::uint32_t>(w)}, c, "_CameraColorTexture");
    // The depth descriptions start as copies of the colour one, so they share its size and sample
    // count and differ by their 32 depth bits.
    RenderTargetDesc d = c;
    d.set_depth_bits(32);
    target.depth = RTHandle::external(TextureHandle{90002, 90002}, d, "_CameraDepthAttachment");
    target.sceneDepth = RTHandle::external(TextureHandle{90003, 90003}, d, "_CameraDepthTexture");
    format_ = format;
    samples_ = samples;
  }

  // Makes new rendering data from the fixture's current camera, target and lights at each call.
  // Nothing is cached, so a test that needs to alter the data, such as the main light, has to keep
  // its own copy and drive the passes with that.
  RenderingData data(CameraType type = CameraType::Game) {
    RenderingData d = rendering(type);
    CameraData& c = d.camera_data;
    RenderTargetDesc& t = c.camera_target_descriptor;
    t.width = width;
    t.height = height;
    t.graphics_format = format_;
    t.msaa_samples = samples_;
    t.set_depth_bits(32);
    c.pixel_width = width;
    c.pixel_height = height;
    c.is_hdr = true;
    c.view = camera->world_to_camera_matrix();
    c.projection = camera->projection_matrix(static_cast<float>(width) / static_cast<float>(height));
    // The view has no jitter here, so both projections are the same matrix.
    c.non_jittered_projection = c.projection;
    c.world_space_camera_pos = camera->transform().position();
    c.is_stereo_enabled = stereo;
    d.renderer = &target;
    for (Light* l : Light::all_lights(rt->world()))
      if (l->is_active_and_enabled()) d.light_data.visible_lights.push_back({l, l->type, l->final_color()});
    // The first enabled light in the world's list is taken as the main one, and -1 stands for no
    // light. With a second light in the scene the index may not be the one a test wants, so
    // ShadowLightBookkeeping searches for it.
    d.light_data.main_light_index = d.light_data.visible_lights.empty() ? -1 : 0;
    return d;
  }

  // Plays one whole frame in the renderer's order: blend the volumes, set the camera globals,
  // queue the passes, sort them, then run them on the chosen path. The volumes come first because
  // the passes read the blended settings, and the globals must hold the camera's values before a
  // pass changes and restores them.
  Frame frame(bool graph, CameraType type = CameraType::Game) {
    Frame out;
    RenderingData d = data(type);
    rt->world().service<VolumeManager>().update(stack(), camera->transform().position());
    set_camera_globals(d.camera_data);
    target.clear_queue();
    feature->add_render_passes(target, d);
    std::vector<ScriptableRenderPass*> queue = target.active_render_pass_queue();
    // The sort is stable so that passes with the same event keep the order in which the feature
    // queued them; a plain sort could swap them and change the recorded sequence.
    std::stable_sort(queue.begin(), queue.end(),
                     [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) { return a->pass_event < b->pass_event; });
    // Drops the previous frame's commands, so the returned log holds this frame alone.
    context.clear_recorded();
    // The index moves on graph frames only; an immediate frame passes the old value along.
    if (graph) ++frameIndex;
    out.graph = effects::test::play_pass_queue(queue, d, context, target, graph, g, frameIndex);
    out.log = context.recorded();
    return out;
  }

  Pass& pass() { return *feature->volumetricCloudsPass(); }
  Shadows& shadows() { return *feature->volumetricCloudsShadowsPass(); }

  std::unique_ptr<VolumetricCloudsQorv> feature;
  VolumetricClouds* clouds = nullptr;
  Light* sun = nullptr;
  PlaceholderRenderer target;
  RenderContext context;
  RenderGraph g;
  int width = 1920, height = 1080;
  TextureFormat format_ = TextureFormat::RGBA16F;
  int samples_ = 1;
  bool stereo = false;
  std::uint64_t frameIndex = 0;
};

// ---- targets and schedule ---------------------------------------------------------------------

TEST_F(CloudsRecordingTest, TargetsAreScaledForTracingAndFullSizeForAccumulation) {
  frame(false);
  const Pass& p = pass();
  EXPECT_EQ(p.cloudsColorHandle.desc().width, 960);
  EXPECT_EQ(p.cloudsColorHandle.desc().height, 540);
  EXPECT_EQ(p.cloudsColorHandle.desc().graphics_format, TextureFormat::RGBA16F);
  EXPECT_EQ(p.cloudsColorHandle.sampler().filter, FilterMode::Bilinear);
  EXPECT_EQ(p.cloudsDepthHandle.desc().width, 960);
  EXPECT_EQ(p.cloudsDepthHandle.desc().graphics_format, TextureFormat::R32F);
  EXPECT_EQ(p.cameraTempDepthHandle.desc().width, 960) << "the immediate path's temporary depth is scaled";
  EXPECT_EQ(p.accumulateHandle.desc().width, 1920);
  EXPECT_EQ(p.accumulateHandle.desc().graphics_format, TextureFormat::RGBA16F);
  EXPECT_EQ(p.historyHandle.desc().width, 1920);
  EXPECT_EQ(p.historyHandle.desc().height, 1080);
  EXPECT_EQ(material->get_texture("_VolumetricCloudsLightingTexture"), p.cloudsColorHandle.texture());
  EXPECT_EQ(material->get_texture("_VolumetricCloudsHistoryTexture"), p.historyHandle.texture());
  EXPECT_EQ(ShaderGlobals::get_texture(shader_property_id("_VolumetricCloudsColorTexture")),
            p.cloudsColorHandle.texture());

  // The same description keeps the targets; a new camera size makes new ones. Truncation: 1001
  // pixels at 0.3 trace 300.
  const TextureHandle lighting = p.cloudsColorHandle.texture();
  frame(false);
  EXPECT_EQ(pass().cloudsColorHandle.texture(), lighting);
  // 1001 x 0.3 is 300.3 and is cut to 300. The height, 500 x 0.3, is a whole 150, and the float
  // 0.3f lies slightly above 0.3, so truncation does not drop it to 149.
  pass().resolutionScale = 0.3f;
  set_camera_target(1001, 500);
  frame(false);
  EXPECT_NE(pass().cloudsColorHandle.texture(), lighting);
  EXPECT_EQ(pass().cloudsColorHandle.desc().width, 300);
  EXPECT_EQ(pass().cloudsColorHandle.desc().height, 150);
}

// Both paths must issue the same draws although the graph splits them into named passes. Passes 2
// and 3 and the closing texture copy belong to accumulation; without it only 0 and 1 are left, as
// the next test checks.
TEST_F(CloudsRecordingTest, PassSequenceOnBothPaths) {
  feature->preferredRenderMode = VolumetricCloudsQorv::CloudsRenderMode::CopyTexture;
  const Frame immediate = frame(false);
  // Ambient cube faces are skybox lists, not blits; the shadow pass draws 4, 5, 5 at event 0.
  EXPECT_EQ(immediate.draws(material.get()), (std::vector<int>{0, 1, 2, 3, -2}));

  const Frame graph = frame(true);
  std::vector<std::string> names;
  for (const GraphPass& gp : graph.graph) names.push_back(gp.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Volumetric Clouds Ambient Probe", "Trace Volumetric Clouds",
                                             "Volumetric Clouds"}));
  EXPECT_EQ(graph.graph[1].kind, GraphPass::Kind::Raster);
  EXPECT_EQ(graph.graph[2].kind, GraphPass::Kind::Unsafe);
  EXPECT_EQ(graph.draws(material.get()), (std::vector<int>{0, 1, 2, 3, -2}));
  // The unsafe pass ends on the camera colour with the active depth.
  const auto targets = graph.all<cmd::SetRenderTarget>();
  // Stops the test here when no target was set, since back() on an empty vector is undefined.
  ASSERT_FALSE(targets.empty());
  EXPECT_EQ(targets.back().target.colors[0].texture, target.color.texture());
  EXPECT_EQ(targets.back().target.depth.texture, target.depth.texture());
  // The graph's history is a per-frame texture the material names after the copy.
  EXPECT_TRUE(material->get_texture("_VolumetricCloudsHistoryTexture").is_set());
  // The immediate path keeps its history in historyHandle, so finding that texture here would mean
  // the graph had left the binding of the earlier immediate frame in place.
  EXPECT_NE(material->get_texture("_VolumetricCloudsHistoryTexture"), pass().historyHandle.texture());
}

// With a factor of 0.0099, just under the 0.01 switch, neither the accumulation draws nor the
// history copy may be recorded on either path, and denoiseClouds has to say so.
TEST_F(CloudsRecordingTest, AccumulationBelowTheSwitchLeavesTheHistoryAlone) {
  set(clouds->temporalAccumulationFactor, 0.0099f);
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "graph" : "immediate");
    EXPECT_EQ(frame(graph).draws(material.get()), (std::vector<int>{0, 1}));
    EXPECT_FALSE(pass().denoiseClouds);
  }
  set(clouds->temporalAccumulationFactor, 0.02f);  // the exact switch is a shading test
  frame(false);
  EXPECT_TRUE(pass().denoiseClouds);
}

// The last recorded draw shows how the history was filled. The immediate path copies when the
// mode, the copy support, the sample count and equal formats allow it; the graph ignores the mode
// but needs an RGBA16F camera, as its history has that format.
TEST_F(CloudsRecordingTest, HistoryCopyOrPlainCopyBlit) {
  struct Case {
    const char* name;
    VolumetricCloudsQorv::CloudsRenderMode mode;
    TextureFormat format;
    int samples;
    std::uint8_t copy;
    int immediate, graph;  // -2 texture copy, -1 plain copy blit (never pass 2)
  };
  using Mode = VolumetricCloudsQorv::CloudsRenderMode;
  const Case cases[] = {
      {"copy mode", Mode::CopyTexture, TextureFormat::RGBA16F, 1, CopyTextureBasic, -2, -2},
      {"blit mode: the graph still copies", Mode::BlitTexture, TextureFormat::RGBA16F, 1, CopyTextureBasic, -1, -2},
      {"two samples", Mode::CopyTexture, TextureFormat::RGBA16F, 2, CopyTextureBasic, -1, -1},
      {"no copy support", Mode::CopyTexture, TextureFormat::RGBA16F, 1, CopyTextureNone, -1, -1},
      {"LDR camera: formats equal, graph wants RGBA16F", Mode::CopyTexture, TextureFormat::SRGB8_A8, 1,
       CopyTextureBasic, -2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemInfo::overrides().copy_texture_support = c.copy;
    // A new feature per case, with the mode and the copy support set before create(), so that no
    // choice or target of the previous case carries over.
    feature->dispose();
    feature = std::make_unique<VolumetricCloudsQorv>();
    feature->material = material.get();
    feature->preferredRenderMode = c.mode;
    feature->create();
    // The new feature has a new pass, which lacks the fixed clock installed in SetUp.
    pass().currentTime = [](bool) { return 0.0f; };
    set_camera_target(64, 36, c.format, c.samples);
    // History is written last in the frame, so back() is the copy or the blit that replaces it. In
    // the LDR case this gives -2 for the immediate path and -1 for the graph.
    EXPECT_EQ(frame(false).draws(material.get()).back(), c.immediate);
    EXPECT_EQ(frame(true).draws(material.get()).back(), c.graph);
  }
}

// The immediate path allocates the clouds depth whatever outputDepth says and lets the setting
// decide whether it is bound as a second target. The graph path makes its second attachment only
// when asked.
TEST_F(CloudsRecordingTest, CloudsDepthTargetOnlyInTheGraphWhenAskedFor) {
  feature->outputDepth = false;
  frame(false);
  EXPECT_TRUE(pass().cloudsDepthHandle.allocated()) << "the immediate path always makes it";
  EXPECT_EQ(pass().color_targets().size(), 1u) << "but binds only the lighting target";
  // Releases what the immediate frame allocated; otherwise the handle would still be allocated
  // after the graph frame and the check below would fail for the wrong reason.
  pass().Dispose();
  const Frame graph = frame(true);
  EXPECT_FALSE(pass().cloudsDepthHandle.allocated());
  // Index 1 is the trace pass, after the ambient probe, and its second colour slot is where the
  // clouds depth would be attached.
  EXPECT_FALSE(graph.graph[1].color_attachments[1].is_valid());

  feature->outputDepth = true;
  frame(false);
  EXPECT_EQ(pass().color_targets().size(), 2u);
  const Frame withDepth = frame(true);
  EXPECT_TRUE(withDepth.graph[1].color_attachments[1].is_valid());
}

// Pass 6 of the clouds material writes the scene depth. It is left out on the immediate path with
// this renderer and in the graph for a reflection camera, even though depthTexture is on in all
// three frames.
TEST_F(CloudsRecordingTest, SceneDepthPassByRendererAndCamera) {
  feature->depthTexture = true;
  // With this on, the missing pass 6 for the reflection camera cannot be put down to the feature
  // skipping reflections.
  feature->reflectionProbe = true;
  const auto hasPass6 = [&](const Frame& f) {
    const auto d = f.draws(material.get());
    return std::find(d.begin(), d.end(), 6) != d.end();
  };
  EXPECT_FALSE(hasPass6(frame(false))) << "the placeholder is not the standard renderer";
  EXPECT_TRUE(hasPass6(frame(true)));
  EXPECT_FALSE(hasPass6(frame(true, CameraType::Reflection))) << "the graph writes game and scene-view depth only";
}

// ---- cloud shadows ------------------------------------------------------------------------------

TEST_F(CloudsRecordingTest, ShadowCookieBoxAndGlobals) {
  set(clouds->shadows, true);
  set(clouds->shadowResolution, effects::volumetric_clouds::CloudShadowResolution::Medium256);
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "graph" : "immediate");
    // Both rounds expect the same globals, so the immediate round's values are wiped; left in
    // place, they would let the graph round pass without writing anything.
    ShaderGlobals::clear();
    const Frame f = frame(graph);
    const RTHandle& cookie = shadows().shadowTextureHandle;
    EXPECT_EQ(cookie.desc().width, 256);
    EXPECT_EQ(cookie.desc().height, 256);
    EXPECT_EQ(material->get_float("_ShadowCookieResolution"), 256.0f);
    const auto d = f.draws(material.get());
    // Guards the range below, which reads three entries from the start of the vector.
    ASSERT_GE(d.size(), 3u);
    EXPECT_EQ(std::vector<int>(d.begin(), d.begin() + 3), (std::vector<int>{4, 5, 5}));
    EXPECT_TRUE(ShaderGlobals::is_keyword_enabled(Shadows::LIGHT_COOKIES));
    EXPECT_EQ(ShaderGlobals::get_texture(shader_property_id("_MainLightCookieTexture")), cookie.texture());
    // The light component itself is left without a cookie; the shadow is handed over through the
    // globals checked above.
    EXPECT_EQ(sun->cookie.get(), nullptr);
    // The camera lands in the cookie's middle, the box origin at its corner.
    const Mat4 m = ShaderGlobals::get_matrix(shader_property_id("_MainLightWorldToLight"));
    // Maps a world point to cookie coordinates: the matrix yields -1 to 1 across the box, so -1
    // becomes 0 and 0 becomes 0.5. No division by w is made, as the box projects in parallel.
    const auto uv = [&](Vec3 p) { return Vec2(m * Vec4(p, 1.0f)) * 0.5f + Vec2(0.5f); };
    const Vec2 mid = uv(camera->transform().position());
    EXPECT_NEAR(mid.x, 0.5f, 1e-4f);
    EXPECT_NEAR(mid.y, 0.5f, 1e-4f);
    const Vec4 origin = ShaderGlobals::get_vector(shader_property_id("_VolumetricCloudsShadowOriginToggle"));
    // The conversion to Vec3 drops the fourth component, which is not part of the position.
    const Vec2 corner = uv(Vec3(origin));
    EXPECT_NEAR(corner.x, 0.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-4f);
  }
}

// Calls the fitting directly with a 60 degree view. The expected distance is the shadow distance
// divided by the cosine of half that angle: 8000 / cos 30 = 8000 / 0.8660 = 9237.6.
TEST_F(CloudsRecordingTest, ShadowBoxFollowsTheCameraPositionNotItsRotation) {
  clouds->shadowDistance.set_value(8000.0f);
  // The settings are handed straight to the pass, past the volume stack, so setting the value
  // without an override is enough here.
  shadows().cloudsVolume = clouds;
  const auto box = shadows().FitShadowBox(*sun, Vec3(0.0f), 60.0f, 16.0f / 9.0f, 1000.0f);
  EXPECT_NEAR(box.distance, 9237.6045f, 0.01f);
  // The corners are the camera's own (far clip 1000 < D), so the box is independent of its turn.
  const auto moved = shadows().FitShadowBox(*sun, Vec3(100.0f, 0.0f, 50.0f), 60.0f, 16.0f / 9.0f, 1000.0f);
  // Moving the camera by (100, 0, 50) must shift the origin by just that much and leave the length
  // of the box's side unchanged.
  EXPECT_NEAR(glm::length(moved.origin - box.origin - Vec3(100.0f, 0.0f, 50.0f)), 0.0f, 1e-2f);
  EXPECT_NEAR(glm::length(moved.right - moved.origin), glm::length(box.right - box.origin), 1e-2f);
}

// The pass remembers the light it last served in targetLight, and it has to follow when the main
// light changes between frames.
TEST_F(CloudsRecordingTest, ShadowLightBookkeeping) {
  set(clouds->shadows, true);
  frame(false);
  ASSERT_EQ(shadows().targetLight.get(), sun);

  // A brighter second sun becomes the main light: the first one's cookie is cleared.
  Object* o = rt->world().create_object("Sun B");
  Light* b = o->add_component<Light>();
  b->shadows = LightShadows::Soft;
  RenderSettings::current().sun = b;
  RenderingData d = data();
  // data() would put index 0 here whichever light that is, so the index of the new sun is looked
  // up. For the same reason frame() cannot be used: it builds its own data, and the pass is set up
  // and executed by hand instead.
  d.light_data.main_light_index = -1;
  for (std::size_t i = 0; i < d.light_data.visible_lights.size(); ++i)
    if (d.light_data.visible_lights[i].light == b) d.light_data.main_light_index = static_cast<int>(i);
  CommandBuffer setup;
  target.clear_queue();
  feature->add_render_passes(target, d);
  shadows().on_camera_setup(setup, d);
  shadows().execute(context, d);
  EXPECT_EQ(shadows().targetLight.get(), b);

  // Intensity 0: nothing drawn, keyword left as it was.
  b->intensity = 0.0f;
  // Turned off first, so that a pass which enabled the keyword in spite of the zero intensity
  // would be caught.
  ShaderGlobals::disable_keyword(Shadows::LIGHT_COOKIES);
  context.clear_recorded();
  shadows().execute(context, d);
  EXPECT_TRUE(context.recorded().empty());
  EXPECT_FALSE(ShaderGlobals::is_keyword_enabled(Shadows::LIGHT_COOKIES));
}

// R16 is the preferred cookie format and R11G11B10F the fallback. The layout reported to the
// shader has to match the format: one-channel formats are read from red, the fallback as RGB.
TEST_F(CloudsRecordingTest, CookieFormatAndShaderLayout) {
  // Refuses R16 alone; an empty optional gives no override for the other formats.
  SystemInfo::overrides().format_supported = [](TextureFormat f, FormatUsage) -> std::optional<bool> {
    if (f == TextureFormat::R16) return false;
    return std::nullopt;
  };
  EXPECT_EQ(Shadows::CookieFormat(), TextureFormat::R11G11B10F);
  EXPECT_EQ(Shadows::GetLightCookieShaderFormat(TextureFormat::R11G11B10F), Shadows::LightCookieShaderFormat::RGB);
  EXPECT_EQ(Shadows::GetLightCookieShaderFormat(TextureFormat::R16), Shadows::LightCookieShaderFormat::Red);
  EXPECT_EQ(Shadows::GetLightCookieShaderFormat(TextureFormat::R32F), Shadows::LightCookieShaderFormat::Red);
  SystemInfo::overrides().format_supported = [](TextureFormat, FormatUsage) -> std::optional<bool> { return true; };
  EXPECT_EQ(Shadows::CookieFormat(), TextureFormat::R16);
}

TEST_F(CloudsRecordingTest, DisposeReleasesTheCookieAndDropsItsGlobal) {
  set(clouds->shadows, true);
  frame(false);
  // Shows that the frame did enable the keyword, without which the checks after dispose() would
  // prove nothing.
  ASSERT_TRUE(ShaderGlobals::is_keyword_enabled(Shadows::LIGHT_COOKIES));
  // The passes stay reachable after this call, so their handles can be inspected. TearDown
  // disposes the feature once more, so dispose() has to bear being called twice.
  feature->dispose();
  EXPECT_FALSE(shadows().shadowTextureHandle.allocated());
  EXPECT_FALSE(ShaderGlobals::get_texture(shader_property_id("_MainLightCookieTexture")).is_set());
  EXPECT_FALSE(ShaderGlobals::is_keyword_enabled(Shadows::LIGHT_COOKIES));
  EXPECT_FALSE(pass().cloudsColorHandle.allocated());
  EXPECT_FALSE(feature->volumetricCloudsAmbientPass()->probeColorHandle.allocated());
}

// The cookie and the cube faces are single-view targets, so stereo instancing must be off while
// they are drawn and back on for what follows. The log is reduced to keyword changes and draws to
// check how they nest.
TEST_F(CloudsRecordingTest, StereoInstancingIsOffWhileTheCookieAndTheCubeAreDrawn) {
  set(clouds->shadows, true);
  stereo = true;
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "graph" : "immediate");
    const Frame f = frame(graph);
    // Each of the two passes switches it off before its draws and on after them, in that order.
    std::vector<std::string> order;
    for (const Command& c : f.log) {
      if (const auto* k = std::get_if<cmd::SetKeyword>(&c); k && k->keyword == "STEREO_INSTANCING_ON")
        order.push_back(k->enabled ? "on" : "off");
      if (const auto* b = std::get_if<cmd::Blit>(&c); b && b->material.get() == material.get() && b->pass == 4)
        order.push_back("cookie");
      if (const auto* l = std::get_if<cmd::DrawRendererList>(&c); l && l->list.kind == RendererList::Kind::Skybox)
        if (order.empty() || order.back() != "faces") order.push_back("faces");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"off", "cookie", "on", "off", "faces", "on"}));
  }
}

// ---- ambient cube ---------------------------------------------------------------------------------

TEST_F(CloudsRecordingTest, AmbientCubeFacesAndRestoredGlobals) {
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "graph" : "immediate");
    const Frame f = frame(graph);
    const RTHandle& cube = feature->volumetricCloudsAmbientPass()->probeColorHandle;
    EXPECT_EQ(cube.desc().dimension, TextureDimension::Cube);
    EXPECT_EQ(cube.desc().width, 16);
    EXPECT_TRUE(cube.desc().auto_generate_mips);
    EXPECT_EQ(cube.sampler().filter, FilterMode::Trilinear);
    EXPECT_EQ(material->get_texture("_VolumetricCloudsAmbientProbe"), cube.texture());
    std::vector<int> faces;
    for (const auto& t : f.all<cmd::SetRenderTarget>())
      if (t.target.colors[0].texture == cube.texture()) faces.push_back(t.target.colors[0].layer);
    // Exact equality checks the order as well as the count: a face bound twice or skipped would
    // show.
    EXPECT_EQ(faces, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    int lists = 0;
    for (const auto& l : f.all<cmd::DrawRendererList>()) lists += l.list.kind == RendererList::Kind::Skybox ? 1 : 0;
    EXPECT_EQ(lists, 6);
    // Computed afresh from the same unchanged camera, so it equals what frame() set before the
    // passes ran and can be compared exactly.
    const CameraGlobalValues g = camera_global_values(data().camera_data);
    EXPECT_EQ(ShaderGlobals::get_vector(shader_property_id("_WorldSpaceCameraPos")), g.world_space_camera_pos);
    EXPECT_EQ(ShaderGlobals::get_matrix(shader_property_id("_MatrixInvVP")), g.inverse_view_projection);
    EXPECT_EQ(ShaderGlobals::get_vector(shader_property_id("_ScreenSize")), g.screen_size);
    EXPECT_EQ(ShaderGlobals::get_float(shader_property_id("_DisableSunDisk")), 0.0f);
  }
  // Static mode and reflection cameras leave the last cube bound.
  const TextureHandle last = material->get_texture("_VolumetricCloudsAmbientProbe");
  feature->reflectionProbe = true;
  frame(false, CameraType::Reflection);
  EXPECT_EQ(material->get_texture("_VolumetricCloudsAmbientProbe"), last);
}

}  // namespace
