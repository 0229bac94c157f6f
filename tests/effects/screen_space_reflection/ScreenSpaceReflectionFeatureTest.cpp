// The reflection feature and its passes without a GPU: which passes a camera gets and where, the
// message rule over frames, the targets' descriptions and re-allocation, the material values and
// the recorded command sequences of both algorithms.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "effects/screen_space_reflection/BackFaceDepthPass.h"
#include "effects/screen_space_reflection/ForwardGBufferPass.h"
#include "effects/screen_space_reflection/ScreenSpaceReflection.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionPass.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/VolumeComponentRegistry.h"
#include "engine/render/volume/VolumeManager.h"
#include "engine/render/volume/VolumeStack.h"

using namespace engine;
using namespace engine::render;
using effects::ScreenSpaceReflection;
using Feature = effects::ScreenSpaceReflectionQorv;
using Algorithm = ScreenSpaceReflection::Algorithm;
using Quality = ScreenSpaceReflection::Quality;

namespace {

// A stand-in for the forward renderer: fixed mode and targets, lists drawn into a log.
class FakeRenderer : public ScriptableRenderer {
 public:
  // Returned live by rendering_mode(), so a test can change it between two cameras.
  RenderingMode mode = RenderingMode::Forward;
  // Empty until allocated. The fixture fills colour and depth in resize(); normals stays empty
  // unless a test allocates it, and the G-buffer tests rely on that difference.
  RTHandle color, depth, normals, scene;

  RenderingMode rendering_mode() const override { return mode; }
  RTHandle camera_color_target() const override { return color; }
  RTHandle camera_depth_target() const override { return depth; }
  RTHandle normals_texture() const override { return normals; }
  RTHandle scene_depth() const override { return scene; }
  // Does nothing, since the tests read the renderer lists from the commands recorded in the
  // context.
  void draw_renderer_list(GpuDevice&, const RendererList&) override {}
  // Empties the base class's queue, so that a following schedule holds only the passes of one
  // add_render_passes call.
  void clear_queue() { queue_.clear(); }
};

// Sets up one enabled effect, one camera and one fake renderer. It does not call create() on the
// feature: each test does so once its feature settings are in place, and calls it again after
// changing them.
class ReflectionFeatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the first target is allocated. TearDown() switches it off last, after the
    // feature has released its targets.
    set_null_render_targets(true);
    SystemInfo::reset_overrides();
    RenderPipelineSettings::reset();
    // Pins the render target count, so the schedules do not depend on the machine; with 2 instead
    // of 8, no pass is added.
    ScreenSpaceReflection::override_supported_render_target_count(8);
    register_volume_types();
    effects::register_screen_space_reflection_settings();
    // The renderer is accepted by its exact type. A class derived from FakeRenderer is still
    // refused, which the material rules test uses.
    Feature::accept_renderer_type(typeid(FakeRenderer));
    // The volume types and the reflection settings are registered before the stack is created,
    // because the settings object is fetched from that stack on the next line.
    stack = rt.world().service<VolumeManager>().create_stack();
    ssr = stack->get<ScreenSpaceReflection>();
    ssr->state.set_value(ScreenSpaceReflection::State::Enabled);
    material = Material::create(Shader::find(Feature::ssrShaderName), "ssr");
    // The feature gets a plain pointer while the fixture keeps ownership, so a test can destroy
    // the material under the feature by resetting the shared pointer.
    feature.material = material.get();
    resize(64, 48);
    data.renderer = &renderer;
    data.volume_stack = stack.get();
  }
  // Undoes the process-wide overrides as well, so that settings such as the device type do not
  // leak into the next test.
  void TearDown() override {
    feature.dispose();
    ScreenSpaceReflection::override_supported_render_target_count(std::nullopt);
    SystemInfo::reset_overrides();
    RenderPipelineSettings::reset();
    set_null_render_targets(false);
  }

  // Keeps the camera description, the pixel size and the renderer's targets in step. Passing hdr =
  // false swaps the half-float colour format for 8-bit sRGB at the same size.
  void resize(int w, int h, bool hdr = true) {
    RenderTargetDesc d;
    d.width = w;
    d.height = h;
    d.graphics_format = hdr ? TextureFormat::RGBA16F : TextureFormat::SRGB8_A8;
    d.depth_stencil_format = TextureFormat::Depth32F;
    d.depth_bits = 32;
    data.camera_data.camera_target_descriptor = d;
    data.camera_data.pixel_width = w;
    data.camera_data.pixel_height = h;
    // The two targets are copies of the camera description with one half removed each: the colour
    // target loses its depth bits, the depth target its colour format.
    RenderTargetDesc c = d;
    c.set_depth_bits(0);
    reallocate_if_needed(renderer.color, c, FilterMode::Point, WrapMode::Clamp, "_CameraColor");
    RenderTargetDesc z = d;
    z.graphics_format = TextureFormat::None;
    reallocate_if_needed(renderer.depth, z, FilterMode::Point, WrapMode::Clamp, "_CameraDepthAttachment");
  }

  // One camera: passes added, sorted stably by event, set-ups, executes, clean-ups.
  std::vector<ScriptableRenderPass*> camera_frame() {
    // Mirrors one camera from scheduling to clean-up. The queue is emptied first, so the frame
    // holds only this camera's passes.
    renderer.clear_queue();
    feature.add_render_passes(renderer, data);
    std::vector<ScriptableRenderPass*> q = renderer.active_render_pass_queue();
    // Stability matters because the G-buffer and the reflections can share event 450: equal events
    // keep the order of adding, so the G-buffer is drawn first. The back-face depth at 400 moves
    // ahead of both.
    std::stable_sort(q.begin(), q.end(), [](auto* a, auto* b) { return a->pass_event < b->pass_event; });
    CommandBuffer setup;
    for (auto* p : q) p->on_camera_setup(setup, data);
    ctx.execute(setup);
    // Drops the set-up commands, so that ctx.recorded() afterwards holds only what the executes
    // and clean-ups issued.
    ctx.clear_recorded();
    for (auto* p : q) p->execute(ctx, data);
    CommandBuffer cleanup;
    for (auto* p : q) p->on_camera_cleanup(cleanup);
    ctx.execute(cleanup);
    return q;
  }
  // Lists the passes in the order of adding, not sorted by event, which is why the expected
  // schedules read 450, 400, 450.
  std::vector<std::pair<std::string, int>> scheduled() {
    std::vector<std::pair<std::string, int>> out;
    for (auto* p : renderer.active_render_pass_queue()) out.emplace_back(p->name(), p->pass_event);
    return out;
  }
  // "dst<-src pN" per blit ("copy" for the material-less copy), named by the known handles.
  std::vector<std::string> blits() const {
    // Built from the handles as they are now, so it has to be called after the frame in question
    // and before the next one can re-allocate them. The first match wins in the look-up.
    std::vector<std::pair<TextureHandle, std::string>> names;
    const auto* p = feature.screenSpaceReflectionPass();
    names.emplace_back(renderer.color.texture(), "colour");
    // One handle serves both algorithms under different names, so its current name decides between
    // "hit" and "source".
    names.emplace_back(p->sourceHandle.texture(),
                       p->sourceHandle.name() == Feature::ScreenSpaceReflectionPass::kHitName ? "hit" : "source");
    names.emplace_back(p->reflectHandle.texture(), "reflect");
    // The history target may not exist, for instance when no PBR frame has run yet.
    if (p->historyHandle.allocated()) names.emplace_back(p->historyHandle.texture(), "history");
    const auto name_of = [&](TextureHandle t) {
      for (const auto& [h, n] : names)
        if (h == t) return n;
      return std::string("other");
    };
    std::vector<std::string> out;
    // A blit is logged against the render target set most recently before it; "?" would show a
    // blit issued before any target was set.
    std::string dst = "?";
    for (const Command& c : ctx.recorded()) {
      if (auto* t = std::get_if<cmd::SetRenderTarget>(&c)) {
        dst = name_of(t->target.colors[0].texture);
      } else if (auto* b = std::get_if<cmd::Blit>(&c)) {
        const std::string src = name_of(b->source);
        // A blit with a material shows its shader pass, as in "reflect<-source p0"; one without
        // shows as a copy.
        out.push_back(dst + "<-" + src + (b->material.assigned() ? " p" + std::to_string(b->pass) : " copy"));
      }
    }
    return out;
  }

  // Declared first, so it is constructed first and destroyed last, after the stack, the material
  // and the feature that are declared below it.
  Runtime rt;
  std::unique_ptr<VolumeStack> stack;
  // Points into the stack and is not owned, so it is valid only as long as the stack.
  ScreenSpaceReflection* ssr = nullptr;
  std::shared_ptr<Material> material;
  Feature feature;
  FakeRenderer renderer;
  RenderingData data;
  RenderContext ctx;
};

using Schedule = std::vector<std::pair<std::string, int>>;

TEST_F(ReflectionFeatureTest, PassesAndEventsPerCamera) {
  struct Case {
    const char* what;
    Algorithm algorithm;
    float accum;
    GraphicsDeviceType device;
    RenderingMode mode;
    CameraType camera;
    AntiAliasing aa;
    int render_targets;
    bool enabled;
    Schedule expect;
  };
  // In order of adding. The events show that the back-face depth, though added second, runs first.
  const Schedule approx = {{"Render Forward GBuffer", 450}, {"Render Backface Depth", 400}, {"Screen Space Reflection", 450}};
  // The PBR schedules differ from the approximation in the event of the reflection pass alone.
  const auto pbr = [](int e) {
    return Schedule{{"Render Forward GBuffer", 450}, {"Render Backface Depth", 400}, {"Screen Space Reflection", e}};
  };
  using G = GraphicsDeviceType;
  using M = RenderingMode;
  using C = CameraType;
  using A = AntiAliasing;
  // Without accumulation the PBR pass runs at 550. With it, a game camera using FXAA gets 599,
  // while temporal anti-aliasing or a scene view gets 600. In deferred mode the G-buffer pass is
  // added on a GL device but not on another one, whereas Forward+ gets it there too.
  const std::vector<Case> cases = {
      {"disabled", Algorithm::Approximation, 0.75f, G::OpenGLCore, M::Forward, C::Game, A::None, 8, false, {}},
      {"approximation on GL core", Algorithm::Approximation, 0.75f, G::OpenGLCore, M::Forward, C::Game, A::None, 8, true, approx},
      {"deferred on another device: no G-buffer", Algorithm::Approximation, 0.75f, G::Other, M::Deferred, C::Game, A::None, 8,
       true, {{"Render Backface Depth", 400}, {"Screen Space Reflection", 450}}},
      {"deferred on GLES3: G-buffer", Algorithm::Approximation, 0.75f, G::OpenGLES3, M::Deferred, C::Game, A::None, 8, true, approx},
      {"forward+ on another device", Algorithm::Approximation, 0.75f, G::Other, M::ForwardPlus, C::Game, A::None, 8, true, approx},
      {"PBR without accumulation", Algorithm::PBRAccumulation, 0.0f, G::OpenGLCore, M::Forward, C::Game, A::FastApproximate, 8,
       true, pbr(550)},
      {"PBR + FXAA", Algorithm::PBRAccumulation, 0.75f, G::OpenGLCore, M::Forward, C::Game, A::FastApproximate, 8, true, pbr(599)},
      {"PBR + FXAA scene view", Algorithm::PBRAccumulation, 0.75f, G::OpenGLCore, M::Forward, C::SceneView,
       A::FastApproximate, 8, true, pbr(600)},
      {"PBR + TAA", Algorithm::PBRAccumulation, 0.75f, G::OpenGLCore, M::Forward, C::Game, A::Temporal, 8, true, pbr(600)},
      {"preview camera", Algorithm::Approximation, 0.75f, G::OpenGLCore, M::Forward, C::Preview, A::None, 8, true, {}},
      {"two render targets", Algorithm::Approximation, 0.75f, G::OpenGLCore, M::Forward, C::Game, A::None, 2, true, {}},
  };
  // One feature serves all cases, so each case sets every input afresh, and the reflection pass
  // has to take its event from the current camera rather than keep the previous one.
  feature.create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SystemInfo::overrides().device_type = c.device;
    ScreenSpaceReflection::override_supported_render_target_count(c.render_targets);
    renderer.mode = c.mode;
    data.camera_data.camera_type = c.camera;
    data.camera_data.anti_aliasing = c.aa;
    ssr->state.set_value(c.enabled ? ScreenSpaceReflection::State::Enabled : ScreenSpaceReflection::State::Disabled);
    ssr->algorithm.set_value(c.algorithm);
    ssr->accumFactor.set_value(c.accum);
    log::Capture cap;
    renderer.clear_queue();
    feature.add_render_passes(renderer, data);
    EXPECT_EQ(scheduled(), c.expect);
    EXPECT_TRUE(cap.lines().empty()) << "the debug view is closed: no message";
  }
}

TEST_F(ReflectionFeatureTest, DebugViewMessageOncePerHeldBackStretch) {
  feature.create();
  log::Capture cap;
  // Counts since the last cap.clear(), so each part of the test starts again from zero.
  const auto messages = [&] {
    return std::count_if(cap.lines().begin(), cap.lines().end(),
                         [](const LogLine& l) { return l.text == Feature::kDebugViewMessage; });
  };
  // Frames 1-3 open, 4 closed (passes added), 5-6 open: one message per open stretch.
  for (bool open : {true, true, true, false, true, true}) {
    RenderPipelineSettings::current().debug_view_open = open;
    renderer.clear_queue();
    feature.add_render_passes(renderer, data);
    // The queue is empty exactly when the view is open: the effect is held back then and returns
    // on the one closed frame.
    EXPECT_EQ(renderer.active_render_pass_queue().empty(), open);
  }
  // Frame 1 prints, 2 and 3 stay silent, 4 re-arms, 5 prints and 6 stays silent.
  EXPECT_EQ(messages(), 2);
  // Even a disabled effect prints once while the view is open.
  cap.clear();
  // The loop ended with the view open, and it stays open for the rest of the test.
  ssr->state.set_value(ScreenSpaceReflection::State::Disabled);
  for (int i = 0; i < 3; ++i) feature.add_render_passes(renderer, data);
  EXPECT_EQ(messages(), 0) << "still held back since frame 5: not re-armed";
  // Re-arms the message by hand, as a closed frame would. Three more open frames then print one
  // message, although the effect is disabled.
  feature.isLogPrinted = false;
  for (int i = 0; i < 3; ++i) feature.add_render_passes(renderer, data);
  EXPECT_EQ(messages(), 1);
  // renderingDebugger on: passes while open, no message.
  cap.clear();
  ssr->state.set_value(ScreenSpaceReflection::State::Enabled);
  feature.renderingDebugger = true;
  renderer.clear_queue();
  feature.add_render_passes(renderer, data);
  EXPECT_EQ(renderer.active_render_pass_queue().size(), 3u);
  EXPECT_EQ(messages(), 0);
}

TEST_F(ReflectionFeatureTest, MaterialRulesAtCreationAndPerCamera) {
  // First rule: a feature without any material. Unlike the debug view message, this error is not
  // limited to one per stretch.
  Feature empty;
  empty.create();
  log::Capture cap;
  for (int frame = 0; frame < 3; ++frame) empty.add_render_passes(renderer, data);
  EXPECT_EQ(std::count_if(cap.lines().begin(), cap.lines().end(),
                          [](const LogLine& l) { return l.text == Feature::kEmptyMaterialMessage; }),
            3)
      << "a missing material errors every camera and frame";
  EXPECT_TRUE(renderer.active_render_pass_queue().empty());

  // Second rule: a material of another shader. One line is logged over creation and three frames
  // together, and no reflection pass is made.
  cap.clear();
  auto lit = Material::create(Shader::find("Standard/Lit"), "lit");
  Feature wrong;
  wrong.material = lit.get();
  wrong.create();
  for (int frame = 0; frame < 3; ++frame) wrong.add_render_passes(renderer, data);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].text, Feature::kWrongShaderMessage);
  EXPECT_EQ(wrong.screenSpaceReflectionPass(), nullptr);

  // The setter keeps the current material for another shader.
  wrong.SetSSRMaterial(lit.get());
  // Starting from no material, the refused shader leaves the feature with none; a material with
  // the right shader is then taken.
  Feature f;
  f.SetSSRMaterial(lit.get());
  EXPECT_EQ(f.SSRMaterial(), nullptr);
  f.SetSSRMaterial(material.get());
  EXPECT_EQ(f.SSRMaterial(), material.get());

  // Another renderer than the standard one: one error, no passes.
  struct Other : FakeRenderer {} other;
  // This feature has a valid material, so the renderer's type is the only reason left for refusing
  // to add passes.
  feature.create();
  cap.clear();
  // Clears the once-only marks, so that a message printed earlier in the process cannot suppress
  // the one expected here.
  log::reset_once();
  for (int frame = 0; frame < 2; ++frame) feature.add_render_passes(other, data);
  EXPECT_TRUE(other.active_render_pass_queue().empty());
  EXPECT_EQ(cap.lines().size(), 1u);
}

TEST_F(ReflectionFeatureTest, DestroyedMaterialDrawsNothing) {
  feature.create();
  // Shows that a live material does draw, without which the empty record at the end would prove
  // little.
  camera_frame();
  EXPECT_FALSE(blits().empty());
  material.reset();
  feature.create();  // passes keep their (now dead) material
  ctx.clear_recorded();
  // Gives the back-face pass a reason to draw; in Constant mode it records no depth list even with
  // a live material.
  ssr->thicknessMode.set_value(ScreenSpaceReflection::ThicknessMode::ComputeBackface);
  // Runs the passes still queued from the first frame, without scheduling them again. The G-buffer
  // pass is left out, as the check concerns the other two.
  for (auto* p : renderer.active_render_pass_queue())
    if (p != feature.forwardGBufferPass()) p->execute(ctx, data);
  EXPECT_TRUE(ctx.recorded().empty()) << "neither the back faces nor the reflections are drawn";
}

TEST_F(ReflectionFeatureTest, ReducedSizesAndRecreationWithAnotherResolution) {
  using R = Feature::Resolution;
  struct Case {
    int width;
    R res;
    int reduced;
  };
  // The expected sizes are whole quarters of the width: 1919 / 4 gives 479, so Full is 4 * 479 =
  // 1916, ThreeQuarters 1437 and Half 958. Widths 3 and 0 have no whole quarter and end at the
  // minimum of 1.
  for (const Case& c : {Case{1919, R::Full, 1916}, Case{1919, R::Quarter, 479}, Case{1919, R::ThreeQuarters, 1437},
                        Case{1919, R::Half, 958}, Case{3, R::Full, 1}, Case{0, R::Quarter, 1}})
    EXPECT_EQ(Feature::ScreenSpaceReflectionPass::reduced_size(c.width, c.res), c.reduced) << c.width;

  resize(1919, 1080);
  feature.create();
  camera_frame();
  auto* p = feature.screenSpaceReflectionPass();
  EXPECT_EQ(p->reflectHandle.desc().width, 1916);
  // 1080 divides evenly by 4, so the height stays as it is while the width loses 3 pixels.
  EXPECT_EQ(p->reflectHandle.desc().height, 1080);
  EXPECT_EQ(material->get_float("_DownSample"), 1.0f);
  // The new resolution is handed over by create(), which updates the existing pass; the target
  // itself changes size in the next frame.
  feature.resolution = R::Half;
  feature.create();
  EXPECT_EQ(feature.screenSpaceReflectionPass(), p) << "the existing pass is kept";
  camera_frame();
  EXPECT_EQ(p->reflectHandle.desc().width, 958);
  EXPECT_EQ(p->reflectHandle.desc().height, 540);
  EXPECT_EQ(material->get_float("_DownSample"), 0.5f);
}

TEST_F(ReflectionFeatureTest, MaterialValuesPerPresetAndAlgorithm) {
  // quality and maxStep go in; step, mul and steps are the values expected on the material.
  struct Case {
    Quality quality;
    int maxStep;
    float step, mul, steps;
  };
  feature.create();
  // maxStep is 100 throughout. The presets replace it by 16, 32 or 64, and Custom alone passes it
  // on.
  for (const Case& c : {Case{Quality::Low, 100, 0.4f, 1.33f, 16}, Case{Quality::Medium, 100, 0.3f, 1.33f, 32},
                        Case{Quality::High, 100, 0.2f, 1.33f, 64}, Case{Quality::Custom, 100, 0.2f, 1.1f, 100}}) {
    ssr->quality.set_value(c.quality);
    ssr->maxStep.set_value(c.maxStep);
    camera_frame();
    EXPECT_FLOAT_EQ(material->get_float("_StepSize"), c.step);
    EXPECT_FLOAT_EQ(material->get_float("_StepSizeMultiplier"), c.mul);
    EXPECT_FLOAT_EQ(material->get_float("_MaxStep"), c.steps);
  }
  struct Fade {
    float min, fade, expect;
  };
  // The fade value is kept at least 0.01 above the minimum: 0.5 with 0.3 gives 0.51, while 0.2
  // with 0.6 stays 0.6. The result is not capped at 1, as the last case gives 1.01.
  for (const Fade& f : {Fade{0.5f, 0.3f, 0.51f}, Fade{0.5f, 0.5f, 0.51f}, Fade{0.2f, 0.6f, 0.6f}, Fade{1.0f, 1.0f, 1.01f}}) {
    ssr->minSmoothness.set_value(f.min);
    ssr->fadeSmoothness.set_value(f.fade);
    camera_frame();
    EXPECT_FLOAT_EQ(material->get_float("_FadeSmoothness"), f.expect);
  }
  // "_AccumulationFactor" only in PBR; the mipmap keyword only in Approximation.
  ssr->accumFactor.set_value(0.3f);
  // Removed first, so that a value written earlier cannot be mistaken for one written by the next
  // frame.
  material->remove_property(shader_property_id("_AccumulationFactor"));
  camera_frame();
  EXPECT_FALSE(material->properties().has(shader_property_id("_AccumulationFactor")));
  EXPECT_TRUE(material->is_keyword_enabled("_SSR_APPROX_COLOR_MIPMAPS"));
  // The mode lives on the feature, so create() has to run again before the passes follow it. The
  // keyword must then be switched off, not merely left unset.
  feature.mipmapsMode = Feature::MipmapsMode::None;
  feature.create();
  camera_frame();
  EXPECT_FALSE(material->is_keyword_enabled("_SSR_APPROX_COLOR_MIPMAPS"));
  ssr->algorithm.set_value(Algorithm::PBRAccumulation);
  // With the mode at None, a pass that managed the keyword would switch it off. Setting it by hand
  // before the PBR frame shows that it is not touched.
  material->enable_keyword("_SSR_APPROX_COLOR_MIPMAPS");
  camera_frame();
  EXPECT_FLOAT_EQ(material->get_float("_AccumulationFactor"), 0.3f);
  EXPECT_TRUE(material->is_keyword_enabled("_SSR_APPROX_COLOR_MIPMAPS")) << "PBR leaves the keyword alone";
}

TEST_F(ReflectionFeatureTest, CommandSequencesOfBothAlgorithms) {
  struct Case {
    const char* what;
    Algorithm algorithm;
    float accum;
    std::vector<std::string> expect;
  };
  // In PBR, pass 2 writes the hit texture, pass 3 reads the colour into reflect and a copy brings
  // that back. With accumulation, pass 4 draws reflect onto the colour, and the result is copied
  // to the history for a later frame; at factor 0 both steps drop out. The approximation copies
  // the colour to the source, turns it into reflections with pass 0 and puts them on the colour
  // with pass 1.
  const std::vector<Case> cases = {
      {"PBR 0.75", Algorithm::PBRAccumulation, 0.75f,
       {"hit<-hit p2", "reflect<-colour p3", "colour<-reflect copy", "colour<-reflect p4", "history<-colour copy"}},
      {"PBR 0", Algorithm::PBRAccumulation, 0.0f, {"hit<-hit p2", "reflect<-colour p3", "colour<-reflect copy"}},
      {"Approximation", Algorithm::Approximation, 0.75f,
       {"source<-colour copy", "reflect<-source p0", "colour<-reflect p1"}},
  };
  feature.create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ssr->algorithm.set_value(c.algorithm);
    ssr->accumFactor.set_value(c.accum);
    camera_frame();
    EXPECT_EQ(blits(), c.expect);
    const auto* p = feature.screenSpaceReflectionPass();
    // The PBR algorithm asks for motion vectors besides depth, with or without accumulation.
    EXPECT_EQ(p->input(), c.algorithm == Algorithm::PBRAccumulation ? (PassInputDepth | PassInputMotion) : PassInputDepth);
    EXPECT_EQ(p->configured_framebuffer().colors[0].texture, p->sourceHandle.texture());
  }
}

TEST_F(ReflectionFeatureTest, TargetsPerAlgorithmReallocatedOnlyOnChange) {
  feature.create();
  auto* p = feature.screenSpaceReflectionPass();
  const int hit = shader_property_id("_ScreenSpaceReflectionHitTexture");
  const int history = shader_property_id("_ScreenSpaceReflectionHistoryTexture");
  // PBR comes first because it uses all three targets, history included.
  ssr->algorithm.set_value(Algorithm::PBRAccumulation);
  camera_frame();
  EXPECT_EQ(p->sourceHandle.name(), "_ScreenSpaceReflectionHitTexture");
  EXPECT_EQ(p->sourceHandle.desc().graphics_format, TextureFormat::RGBA16F);
  EXPECT_EQ(p->sourceHandle.desc().width, 64);
  EXPECT_EQ(p->sourceHandle.desc().height, 48);
  EXPECT_EQ(p->sourceHandle.sampler().filter, FilterMode::Point);
  EXPECT_EQ(p->historyHandle.desc().graphics_format, TextureFormat::RGBA16F);
  EXPECT_EQ(p->reflectHandle.desc().width, 64);
  // The camera description carries depth bits, which must have been taken out for a colour target.
  EXPECT_FALSE(p->reflectHandle.desc().is_depth());
  // The hit and history textures are also published as shader globals, and those must refer to the
  // very textures the pass holds.
  EXPECT_EQ(ShaderGlobals::get_texture(hit), p->sourceHandle.texture());
  EXPECT_EQ(ShaderGlobals::get_texture(history), p->historyHandle.texture());

  // The same description again: nothing new. Then one change: exactly one re-allocation each.
  const auto ids = [&] {
    // A changed identity means a new allocation. The order is source, reflect, history, which the
    // indices 0, 1 and 2 below rely on.
    return std::vector<std::int32_t>{p->sourceHandle.identity_hash(), p->reflectHandle.identity_hash(),
                                     p->historyHandle.identity_hash()};
  };
  auto before = ids();
  camera_frame();
  EXPECT_EQ(ids(), before);
  resize(64, 48, false);  // LDR: the colour-format targets change, the half-float hit does not
  camera_frame();
  auto after = ids();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_NE(after[2], before[2]);
  EXPECT_EQ(p->historyHandle.desc().graphics_format, TextureFormat::SRGB8_A8);
  // The low-range targets become the new baseline, and one more frame shows that they settle after
  // a single re-allocation.
  before = after;
  camera_frame();
  EXPECT_EQ(ids(), before);

  // An algorithm switch renames source and reflect; the history stays.
  ssr->algorithm.set_value(Algorithm::Approximation);
  camera_frame();
  EXPECT_EQ(p->sourceHandle.name(), "_ScreenSpaceReflectionSourceTexture");
  EXPECT_EQ(p->sourceHandle.desc().width, 64);
  EXPECT_EQ(p->reflectHandle.desc().width, 64);
  EXPECT_EQ(p->reflectHandle.desc().height, 48);
  // With the feature's mipmap mode untouched, the approximation gives reflect a generated mip
  // chain and trilinear filtering. Mode None below takes both away again.
  EXPECT_TRUE(p->reflectHandle.desc().use_mips);
  EXPECT_TRUE(p->reflectHandle.desc().auto_generate_mips);
  EXPECT_EQ(p->reflectHandle.sampler().filter, FilterMode::Trilinear);
  // The baseline is the history of the last PBR frame, so the approximation neither releases nor
  // replaces it.
  EXPECT_EQ(p->historyHandle.identity_hash(), before[2]);
  feature.mipmapsMode = Feature::MipmapsMode::None;
  feature.create();
  camera_frame();
  EXPECT_FALSE(p->reflectHandle.desc().use_mips);
  EXPECT_EQ(p->reflectHandle.sampler().filter, FilterMode::Point);

  // Dispose releases what exists, never the renderer's normals texture.
  RenderTargetDesc nd = data.camera_data.camera_target_descriptor;
  nd.set_depth_bits(0);
  // Allocates the renderer's normals texture and then runs a frame, so that the G-buffer pass
  // really uses a texture it does not own when dispose() is called.
  reallocate_if_needed(renderer.normals, nd, FilterMode::Point, WrapMode::Clamp, "_CameraNormalsTexture");
  camera_frame();
  feature.dispose();
  // The pass objects outlive dispose(), which empties their handles, so p may still be read here.
  EXPECT_FALSE(p->sourceHandle.allocated());
  EXPECT_FALSE(p->reflectHandle.allocated());
  EXPECT_FALSE(p->historyHandle.allocated());
  EXPECT_FALSE(feature.backFaceDepthPass()->backFaceDepthHandle.allocated());
  EXPECT_FALSE(feature.forwardGBufferPass()->gBuffer0.allocated());
  EXPECT_TRUE(renderer.normals.allocated());
  feature.dispose();  // twice: nothing left to release
}

TEST_F(ReflectionFeatureTest, NewTargetsAreClearedOnce) {
  feature.create();
  ssr->algorithm.set_value(Algorithm::PBRAccumulation);
  // Runs the set-up of the reflection pass alone, into a buffer that is never executed, so the
  // count covers no other pass.
  const auto clears_in_setup = [&] {
    renderer.clear_queue();
    feature.add_render_passes(renderer, data);
    CommandBuffer setup;
    feature.screenSpaceReflectionPass()->on_camera_setup(setup, data);
    return setup.all<cmd::ClearRenderTarget>().size();
  };
  // One clear each for hit, reflect and history. The second call finds matching targets, allocates
  // nothing and so clears nothing.
  EXPECT_EQ(clears_in_setup(), 3u);
  EXPECT_EQ(clears_in_setup(), 0u);
}

TEST_F(ReflectionFeatureTest, BackFacePassByThicknessMode) {
  feature.create();
  auto* back = feature.backFaceDepthPass();
  ssr->thicknessMode.set_value(ScreenSpaceReflection::ThicknessMode::Constant);
  // Enabled by hand, so that the frame has to switch it off instead of simply finding it off.
  material->enable_keyword("_BACKFACE_ENABLED");
  camera_frame();
  EXPECT_TRUE(back->backFaceDepthHandle.allocated()) << "published in every mode";
  EXPECT_TRUE(back->backFaceDepthHandle.desc().is_depth());
  EXPECT_EQ(back->backFaceDepthHandle.name(), "_CameraBackDepthTexture");
  EXPECT_FALSE(material->is_keyword_enabled("_BACKFACE_ENABLED"));
  // Selects by pass tag, because the G-buffer pass records renderer lists too. The commands are
  // copied, so they survive the next frame's clearing of the record.
  const auto depth_only = [&] {
    std::vector<cmd::DrawRendererList> out;
    for (const Command& c : ctx.recorded())
      if (auto* d = std::get_if<cmd::DrawRendererList>(&c))
        if (d->list.desc.pass_tag == "DepthOnly") out.push_back(*d);
    return out;
  };
  EXPECT_TRUE(depth_only().empty());

  ssr->thicknessMode.set_value(ScreenSpaceReflection::ThicknessMode::ComputeBackface);
  camera_frame();
  EXPECT_TRUE(material->is_keyword_enabled("_BACKFACE_ENABLED"));
  const auto draws = depth_only();
  ASSERT_EQ(draws.size(), 1u);
  // Culling front faces leaves the back faces, and LessEqual with depth writes keeps the nearest
  // of them.
  const RenderStateBlock& b = draws[0].list.desc.state_block;
  EXPECT_TRUE(b.overrides(RenderStateMaskDepth));
  EXPECT_TRUE(b.overrides(RenderStateMaskRaster));
  EXPECT_EQ(b.depth_state, (DepthStateOverride{true, CompareFunction::LessEqual}));
  EXPECT_EQ(b.raster_state.cull_mode, CullMode::Front);
  // Transparent objects stay out of the back-face depth.
  EXPECT_EQ(draws[0].list.desc.queue_range, RenderQueueRange::opaque());
  // Bound as depth, cleared (depth only) before the draw.
  bool cleared = false;
  for (const Command& c : ctx.recorded()) {
    // Each clear overwrites the flag and the loop stops at the first renderer list, so the last
    // clear before that draw decides. The comparison is exact: clearing colour as well would fail.
    // The back-face pass runs first, at event 400, so that first list is its own.
    if (auto* cl = std::get_if<cmd::ClearRenderTarget>(&c)) cleared = cl->flags == ClearDepth;
    if (std::holds_alternative<cmd::DrawRendererList>(c)) break;
  }
  EXPECT_TRUE(cleared);
}

TEST_F(ReflectionFeatureTest, GBufferFormatsAndAttachments) {
  using F = Feature::ForwardGBufferPass;
  struct Case {
    ColorSpace space;
    bool snorm;
    TextureFormat g0, g2;
  };
  // The colour space decides whether buffer 0 is sRGB, and support for the signed 8-bit format
  // decides whether buffer 2 uses it or falls back to half floats. Buffer 1 is the same in both
  // cases.
  for (const Case& c : {Case{ColorSpace::Linear, true, TextureFormat::SRGB8_A8, TextureFormat::RGBA8_SNorm},
                        Case{ColorSpace::Gamma, false, TextureFormat::RGBA8, TextureFormat::RGBA16F}}) {
    SystemInfo::overrides().color_space = c.space;
    // Answers for the signed format only; an empty result means the override has no say about the
    // format asked for.
    SystemInfo::overrides().format_supported = [&](TextureFormat f, FormatUsage) -> std::optional<bool> {
      if (f == TextureFormat::RGBA8_SNorm) return c.snorm;
      return std::nullopt;
    };
    EXPECT_EQ(F::GetGBufferFormat(0), c.g0);
    EXPECT_EQ(F::GetGBufferFormat(1), TextureFormat::RGBA8);
    EXPECT_EQ(F::GetGBufferFormat(2), c.g2);
  }
  // Indices outside 0 to 2 give no format instead of failing.
  EXPECT_EQ(F::GetGBufferFormat(3), TextureFormat::None);
  EXPECT_EQ(F::GetGBufferFormat(-1), TextureFormat::None);
  // The frames below need the default device and formats back.
  SystemInfo::reset_overrides();

  feature.create();
  auto* g = feature.forwardGBufferPass();
  RenderTargetDesc nd = data.camera_data.camera_target_descriptor;
  nd.set_depth_bits(0);
  reallocate_if_needed(renderer.normals, nd, FilterMode::Point, WrapMode::Clamp, "_CameraNormalsTexture");
  camera_frame();
  EXPECT_EQ(g->gBuffers[2], renderer.normals) << "game cameras reuse the normals texture";
  EXPECT_FALSE(g->gBuffer2.allocated());
  // The camera depth has a single sample here, so the pass can attach it directly.
  EXPECT_EQ(g->configured_framebuffer().depth.texture, renderer.depth.texture());
  // A scene view gets its own third buffer even though the renderer's normals texture is still
  // allocated.
  data.camera_data.camera_type = CameraType::SceneView;
  camera_frame();
  EXPECT_TRUE(g->gBuffer2.allocated());
  EXPECT_EQ(g->gBuffers[2], g->gBuffer2);
  EXPECT_EQ(g->gBuffer2.name(), "_GBuffer2");

  // A multisampled camera depth: own depth target, cleared colour and depth.
  RenderTargetDesc ms = renderer.depth.desc();
  // Attachments of one framebuffer need matching sample counts, so single-sampled G-buffers cannot
  // be drawn against this depth.
  ms.msaa_samples = 4;
  reallocate_if_needed(renderer.depth, ms, FilterMode::Point, WrapMode::Clamp, "_CameraDepthAttachment");
  // On this device a base camera would otherwise get the Equal test without depth writes, so this
  // is where the separate depth target has to change the rule.
  SystemInfo::overrides().device_type = GraphicsDeviceType::Other;
  camera_frame();
  EXPECT_EQ(g->depthHandle.name(), "_GBuffersDepthTexture");
  EXPECT_EQ(g->depthHandle.desc().msaa_samples, 1);
  EXPECT_EQ(g->configured_framebuffer().depth.texture, g->depthHandle.texture());
  // The pass's own depth target holds nothing from the camera, so it is cleared and then written
  // by the pass itself.
  EXPECT_EQ(g->clear_flags(), ClearColor | ClearDepth);
  EXPECT_EQ(g->renderStateBlock.depth_state, (DepthStateOverride{true, CompareFunction::LessEqual}))
      << "never the equal test against a depth it did not draw";
}

TEST_F(ReflectionFeatureTest, GBufferDepthRuleAcrossCameras) {
  feature.create();
  // One pass object goes through all the steps and carries its state block from camera to camera,
  // so the order of the steps is part of the test.
  auto* g = feature.forwardGBufferPass();
  // overrides says whether the block replaces the depth state at all; depth is compared only when
  // it does.
  struct Step {
    const char* what;
    GraphicsDeviceType device;
    CameraRenderType type;
    bool clear_depth;
    std::uint8_t clear;
    Vec4 clear_color;
    bool overrides;
    DepthStateOverride depth;
  };
  // The clear colour differs as well: opaque black on GL, all zeros on the other device.
  const Vec4 black1(0, 0, 0, 1), zero(0.0f);
  // The first and last steps have the same inputs but different results: the block starts empty,
  // and once another device has set its depth override, a return to GL changes the values but
  // leaves the override in place. The overlay in between must not leave its LessEqual state to the
  // base camera that follows.
  const std::vector<Step> steps = {
      {"GL: clear colour and depth, empty block left alone", GraphicsDeviceType::OpenGLCore, CameraRenderType::Base, true,
       ClearColor | ClearDepth, black1, false, {}},
      {"other device, base camera: Equal without writes", GraphicsDeviceType::Other, CameraRenderType::Base, true, ClearColor,
       zero, true, {false, CompareFunction::Equal}},
      {"overlay without clear_depth: LessEqual with writes", GraphicsDeviceType::Other, CameraRenderType::Overlay, false,
       ClearColor, zero, true, {true, CompareFunction::LessEqual}},
      {"next frame's base camera: Equal again", GraphicsDeviceType::Other, CameraRenderType::Base, true, ClearColor, zero,
       true, {false, CompareFunction::Equal}},
      {"GL after that: rule R writes depth again, the override stays", GraphicsDeviceType::OpenGLCore,
       CameraRenderType::Base, true, ClearColor | ClearDepth, black1, true, {true, CompareFunction::LessEqual}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    SystemInfo::overrides().device_type = s.device;
    data.camera_data.render_type = s.type;
    data.camera_data.clear_depth = s.clear_depth;
    camera_frame();
    EXPECT_EQ(g->clear_flags(), s.clear);
    EXPECT_EQ(g->clear_color(), s.clear_color);
    EXPECT_EQ(g->renderStateBlock.overrides(RenderStateMaskDepth), s.overrides);
    if (s.overrides) {
      EXPECT_EQ(g->renderStateBlock.depth_state, s.depth);
    }
    bool drawn = false;
    // Looks for a "GBuffer" list whose state block equals the pass's current one, which shows that
    // the state checked above also reached the recorded draw.
    for (const Command& c : ctx.recorded())
      if (auto* d = std::get_if<cmd::DrawRendererList>(&c)) drawn |= d->list.desc.pass_tag == "GBuffer" && d->list.desc.state_block == g->renderStateBlock;
    EXPECT_TRUE(drawn);
  }
}

}  // namespace
