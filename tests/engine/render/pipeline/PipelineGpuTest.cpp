// The render pipeline on the forward renderer, end to end on llvmpipe: small scenes rendered
// through the RenderSystem of a real Runtime with test features, read back from a 64x64 output.
// With OFFROAD_RENDER_TEST_PNG=<dir> every frame read back is also written there, to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "../GpuTestContext.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/Texture.h"
#include "engine/render/pipeline/Blitter.h"
#include "engine/render/pipeline/CameraGlobals.h"
#include "engine/render/pipeline/RenderFeature.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/DepthOfField.h"
#include "engine/render/volume/MotionBlur.h"
#include "engine/render/volume/Volume.h"
#include "engine/render/volume/VolumeComponentRegistry.h"
#include "engine/render/volume/VolumeStack.h"

namespace engine::render::test {
namespace {

// A settings component the test passes read from the camera's stack.
class PipelineTestSettings : public VolumeComponent {
 public:
  ClampedFloatParameter value{0.0f, 0.0f, 1.0f};
  PipelineTestSettings() { add_parameter("value", value); }
};

// The state lines before the first @pass apply to both passes. Tint multiplies the source by
// _Tint. AddQuarter adds 0.25 to each channel, so the result tells which source was sampled: black
// gives 0.25 and a source of 0.5 gives 0.75.
const char* kTestShader = R"(
@shader Test/PipelineBlit
@depth_test off
@depth_write off
@cull off
@common
#include "include/FullScreen.glsl"
uniform sampler2D _BlitSource;
uniform vec4 _Tint;
@pass Tint
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() { out_Color = texture(_BlitSource, v_BlitUV) * _Tint; }
@pass AddQuarter
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() { out_Color = texture(_BlitSource, v_BlitUV) + vec4(0.25); }
)";

// The library is global and outlives a single test, so the shader is looked up first and its
// source added just once.
std::shared_ptr<Shader> test_shader() {
  if (auto s = Shader::find("Test/PipelineBlit")) return s;
  return ShaderLibrary::global().add_source(kTestShader, "PipelineGpuTest");
}

// --- test features ---------------------------------------------------------------------------

// Logs every call it gets, so the per-camera order can be read back.
struct CallLog {
  // Entries are "add passes", or "setup ", "execute " or "cleanup " followed by the pass name. One
  // log serves the whole feature, which makes the order between its passes visible.
  std::vector<std::string> calls;
};

class LoggingPass : public ScriptableRenderPass {
 public:
  LoggingPass(std::string name, int event, CallLog& log) : ScriptableRenderPass(std::move(name)), log_(log) {
    pass_event = event;
  }
  void on_camera_setup(CommandBuffer&, RenderingData& data) override {
    log_.calls.push_back("setup " + name());
    // Read during set-up, when the camera's stack is already blended. Without a stack or the
    // component, seen_value stays at -1, which lies outside the parameter's 0 to 1 range and so
    // cannot pass for a blended value.
    if (auto* s = data.volume_stack ? data.volume_stack->get<PipelineTestSettings>() : nullptr) seen_value = s->value.value();
  }
  void execute(RenderContext&, RenderingData&) override { log_.calls.push_back("execute " + name()); }
  void on_camera_cleanup(CommandBuffer&) override { log_.calls.push_back("cleanup " + name()); }
  float seen_value = -1.0f;

 private:
  // Refers to the log of the owning LoggingFeature. There log is declared before passes, so the
  // passes are destroyed first and the reference never dangles.
  CallLog& log_;
};

class LoggingFeature : public RenderFeature {
 public:
  // (name, event) in enqueue order.
  explicit LoggingFeature(std::vector<std::pair<std::string, int>> passes) : RenderFeature("Logging"), spec_(std::move(passes)) {}
  void create() override {
    ++creates;
    // create() runs again whenever the renderer is rebuilt. Passes from the first run are kept, so
    // nothing is enqueued twice and pointers taken by a test stay valid.
    if (passes.empty())
      for (const auto& [n, e] : spec_) passes.push_back(std::make_unique<LoggingPass>(n, e, log));
  }
  void add_render_passes(ScriptableRenderer& r, RenderingData&) override {
    log.calls.push_back("add passes");
    // The renderer gets raw pointers; the feature keeps ownership.
    for (auto& p : passes) r.enqueue_pass(p.get());
  }
  void dispose() override { ++disposes; }
  CallLog log;
  std::vector<std::unique_ptr<LoggingPass>> passes;
  // Tests compare these to see when the renderer is rebuilt: a create without a rebuild, or one
  // missing after a switch, shows up as a wrong count.
  int creates = 0, disposes = 0;

 private:
  std::vector<std::pair<std::string, int>> spec_;
};

// Multiplies the camera colour by a tint after the skybox, through a copy: both recording paths.
class TintPass : public ScriptableRenderPass {
 public:
  TintPass() : ScriptableRenderPass("Tint") { pass_event = 401; }
  Material* material = nullptr;
  RTHandle copy;

  // The camera's own description without depth, so the copy matches the colour target in size and
  // format and is a pure colour texture.
  RenderTargetDesc copy_desc(const CameraData& c) const {
    RenderTargetDesc d = c.camera_target_descriptor;
    d.set_depth_bits(0);
    return d;
  }
  void on_camera_setup(CommandBuffer&, RenderingData& data) override {
    reallocate_if_needed(copy, copy_desc(data.camera_data), FilterMode::Point, WrapMode::Clamp, "_TintCopy");
  }
  // The immediate path. Sampling a texture while drawing into it is undefined in GL, so the colour
  // is first copied aside and then drawn back from the copy through the tint material.
  void execute(RenderContext& context, RenderingData& data) override {
    CommandBuffer* cmd = CommandBufferPool::get(name());
    {
      // The scope ends with the inner block, before the buffer is executed and returned to the
      // pool.
      ProfilingScope scope(*cmd, profiling_sampler);
      const RTHandle color = data.renderer->camera_color_target();
      blitter::blit_camera_copy(*cmd, color, copy);
      blitter::blit_camera(*cmd, copy, color, LoadAction::Load, StoreAction::Store, material, 0);
    }
    context.execute(*cmd);
    CommandBufferPool::release(cmd);
  }

  // Data for the two graph passes. The render functions are static and capture nothing, so
  // whatever they need at execution time has to travel in these structs.
  struct CopyData {
    GraphTextureHandle source;
  };
  struct TintData {
    Material* material = nullptr;
    GraphTextureHandle copy;
  };
  static void run_copy(CopyData& d, RenderGraphContext& ctx) {
    // With no material the blit is a plain copy; run_tint differs just by passing one.
    blitter::blit_texture(ctx.cmd, ctx.texture(d.source), blitter::kIdentityScaleBias, nullptr, 0);
  }
  static void run_tint(TintData& d, RenderGraphContext& ctx) {
    blitter::blit_texture(ctx.cmd, ctx.texture(d.copy), blitter::kIdentityScaleBias, d.material, 0);
  }
  // The graph path: the same copy and tint as execute(), declared as two passes with their reads
  // and writes, so the graph can see that the tint depends on the copy.
  void record_render_graph(RenderGraph& graph, FrameData& frame) override {
    // The set-up callback also runs on the graph path and has made the same request, so this
    // normally changes nothing. It must come before the import, because a reallocation would
    // replace the texture behind the handle.
    reallocate_if_needed(copy, copy_desc(frame.camera), FilterMode::Point, WrapMode::Clamp, "_TintCopy");
    const GraphTextureHandle c = graph.import_texture(copy);
    CopyData* cd = nullptr;
    graph.add_raster_pass("Tint Copy", cd)
        .use_texture(frame.resources.active_color, AccessRead)
        .set_render_attachment(c, 0, AccessWrite)
        .set_render_function(&run_copy);
    // add_raster_pass points cd at the pass's data. The functions run later, so the fields may be
    // filled in after the pass is declared, but it has to happen while recording.
    cd->source = frame.resources.active_color;
    TintData* td = nullptr;
    // Reading c keeps the copy pass from being culled, and writing the camera colour keeps this
    // one.
    graph.add_raster_pass("Tint", td, &profiling_sampler)
        .use_texture(c, AccessRead)
        .set_render_attachment(frame.resources.active_color, 0, AccessReadWrite)
        .set_render_function(&run_tint);
    td->material = material;
    td->copy = c;
  }
};

class TintFeature : public RenderFeature {
 public:
  TintFeature() : RenderFeature("Tint") {}
  void create() override {
    // Material and pass survive a dispose and are reused by the next create(); the tint and the
    // material pointer are simply set again.
    if (!material_) material_ = Material::create(test_shader(), "tint");
    material_->set_vector("_Tint", {1.0f, 0.5f, 0.25f, 1.0f});
    if (!pass_) pass_ = std::make_unique<TintPass>();
    pass_->material = material_.get();
  }
  void add_render_passes(ScriptableRenderer& r, RenderingData&) override { r.enqueue_pass(pass_.get()); }
  // Frees just the GPU texture. on_camera_setup allocates it again if the feature comes back into
  // use.
  void dispose() override {
    if (pass_) pass_->copy.release();
  }

 private:
  std::shared_ptr<Material> material_;
  std::unique_ptr<TintPass> pass_;
};

// --- fixture -----------------------------------------------------------------------------------

class PipelineTest : public GpuTest {
 protected:
  // Builds a runtime with a 64x64 output and one renderer asset shared by all quality levels.
  // Global settings are reset first, because they outlive a test and could carry values over from
  // the one before.
  void SetUp() override {
    GpuTest::SetUp();
    // Without a GPU context the base set-up skips the test, and the device used below would not
    // exist.
    if (IsSkipped() || HasFatalFailure()) return;
    register_volume_types();
    register_volume_component<PipelineTestSettings>("PipelineTestSettings", "Test/Pipeline Settings");
    QualitySettings::current().reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
    // A dim base light for scenes without a sun. The quality level test relies on it: its box has
    // no other light and must still read brighter than 30.
    RenderSettings::current().ambient_sky_color = {0.2f, 0.2f, 0.2f, 1.0f};
    rt = std::make_unique<Runtime>();
    system = rt->add_subsystem(std::make_unique<RenderSystem>(context(), device()));
    system->set_output_size(64, 64);
    renderer_asset = std::make_shared<RendererAsset>();
    // With the same asset on each level, a feature added by a test stays in use when the quality
    // level changes.
    for (int i = 0; i < QualitySettings::current().count(); ++i)
      if (auto a = QualitySettings::current().level_asset(i)) a->renderer = renderer_asset;
    if (auto d = QualitySettings::current().default_asset()) d->renderer = renderer_asset;
  }
  // The runtime goes first, while the context and device its render system was built on still
  // exist; the base class is torn down last. After a skipped set-up rt is null and the resets do
  // no harm.
  void TearDown() override {
    rt.reset();
    QualitySettings::current().reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
    renderer_asset.reset();
    GpuTest::TearDown();
  }

  // A solid background keeps the clear colour known and independent of any skybox.
  Camera* camera(Vec3 pos, Vec3 target) {
    Object* o = rt->world().create_object("Camera");
    o->transform().set_position(pos);
    o->transform().look_at(target);
    Camera* c = o->add_component<Camera>();
    c->clear_flags = CameraClearFlags::SolidColor;
    c->background_color = {0.1f, 0.1f, 0.3f, 1.0f};
    return c;
  }
  void sun() {
    Object* o = rt->world().create_object("Sun");
    o->transform().set_forward(glm::normalize(Vec3(-0.3f, -1.0f, 0.5f)));
    o->add_component<Light>();
  }
  MeshRenderer* add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 pos) {
    // The components below are given raw pointers, so the fixture holds the shared ones. They
    // outlive the runtime, which TearDown destroys before the fixture's members go.
    meshes.push_back(mesh);
    materials.push_back(mat);
    Object* o = rt->world().create_object("Mesh");
    o->transform().set_position(pos);
    o->add_component<MeshFilter>()->set_shared_mesh(mesh.get());
    MeshRenderer* r = o->add_component<MeshRenderer>();
    r->set_shared_material(mat.get());
    return r;
  }
  std::shared_ptr<Material> lit(Color c) {
    auto m = Material::create(Shader::find("Standard/Lit"), "lit");
    m->set_color(c.vec4());
    m->set_float("_Glossiness", 0.0f);
    return m;
  }
  // A ground of 1 m black and white squares and a few boxes: sharp edges at every distance.
  void checker_scene() {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // The parity of x + y alternates the texels. Sixteen of them stretched over a 16 m plane
        // make squares of 1 m.
        const std::uint8_t v = ((x + y) % 2) ? 230 : 20;
        px.insert(px.end(), {v, v, v, 255});
      }
    TextureDesc d;
    d.width = d.height = 16;
    d.sampler.filter = FilterMode::Point;
    d.sampler.wrap = WrapMode::Repeat;
    d.name = "checker";
    // Kept in a member because the material is given just the handle; as a local, the texture
    // would be destroyed before the frame is drawn.
    checker = Texture::from_rgba8(device(), d, px);
    auto ground = Material::create(Shader::find("Unlit"), "ground");
    ground->set_main_texture(checker->handle());
    add(make_plane(16.0f, 1), ground, {0, 0, 8});
    add(make_box(), lit({0.9f, 0.2f, 0.2f}), {-1.5f, 0.5f, 4});
    add(make_box(), lit({0.2f, 0.9f, 0.2f}), {1.5f, 0.5f, 9});
  }

  // Advances the runtime by one frame and returns the output as RGBA bytes, 64 * 64 * 4 in all.
  // Each call is a real frame, so effects that look back at the previous one depend on how often
  // it has been called.
  std::vector<std::uint8_t> frame() {
    rt->frame(1.0f / 60.0f);
    auto px = system->read_output();
    if (const char* dir = std::getenv("OFFROAD_RENDER_TEST_PNG")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      // The counter keeps several frames of a test apart, for example pipeline_<test>_0.png and
      // pipeline_<test>_1.png. It starts at 0 in each test, since gtest builds a new fixture every
      // time.
      write_png(std::string(dir) + "/pipeline_" + info->name() + "_" + std::to_string(frames_++) + ".png", 64, 64, px);
    }
    return px;
  }
  // Sum of absolute differences between horizontal and vertical neighbours: sharp images score high.
  static long edge_energy(const std::vector<std::uint8_t>& px) {
    long e = 0;
    // The loops stop at 62 so that the right and lower neighbours exist. A lone edge keeps its
    // score when it is merely widened: steps of 0, 115, 230 still add up to 230. The score falls
    // once a blur runs neighbouring squares together and flattens their contrast.
    for (int y = 0; y + 1 < 64; ++y)
      for (int x = 0; x + 1 < 64; ++x)
        for (int c = 0; c < 3; ++c) {
          const auto at = [&](int xx, int yy) { return static_cast<int>(px[(static_cast<std::size_t>(yy) * 64 + static_cast<std::size_t>(xx)) * 4 + static_cast<std::size_t>(c)]); };
          e += std::abs(at(x + 1, y) - at(x, y)) + std::abs(at(x, y + 1) - at(x, y));
        }
    return e;
  }
  static int max_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Images of different size score 255, the largest possible difference, so an empty read-back
    // cannot pass as equal.
    int m = a.size() == b.size() ? 0 : 255;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::abs(int(a[i]) - int(b[i])));
    return m;
  }
  // The world owns the object and the volume. A test that wants a local one clears is_global on
  // the result.
  Volume* global_volume() {
    Object* o = rt->world().create_object("Global Volume");
    return o->add_component<Volume>();
  }

  std::unique_ptr<Runtime> rt;
  RenderSystem* system = nullptr;
  std::shared_ptr<RendererAsset> renderer_asset;
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;
  std::shared_ptr<Texture> checker;
  int frames_ = 0;
};

// --- order ---------------------------------------------------------------------------------------

TEST_F(PipelineTest, PassesRunAtTheirEventsBetweenTheBuiltInStagesOnBothPaths) {
  camera({0, 1, -4}, {0, 0, 0});
  // Enqueued out of event order; equal events keep their enqueue order.
  auto* f = renderer_asset->add_feature<LoggingFeature>(std::vector<std::pair<std::string, int>>{
      {"Cleanup", 1000}, {"Scattering", 401}, {"Sky LUT", 200}, {"Sky Probe", 200}, {"Cloud Shadows", 0},
      {"Sky Setup", 150}, {"Clouds Probe", 449}, {"Clouds", 450}, {"GBuffer", 450}, {"Backface", 400},
      {"Reflections", 550}, {"Accumulate FXAA", 599}, {"Accumulate", 600}});
  // Built-in stages and the feature's passes in one list. The ties at 200 and 450 show the enqueue
  // order: Sky LUT before Sky Probe, Clouds before GBuffer. Passes at 1000 come after the final
  // blit.
  const std::vector<std::string> expected = {
      "Setup Camera", "Cloud Shadows", "Main Light Shadows", "Sky Setup", "Depth Normals", "Sky LUT", "Sky Probe",
      "Opaques", "Projectors", "Skybox", "Copy Depth", "Backface", "Scattering", "Clouds Probe", "Clouds", "GBuffer",
      "Transparents", "Motion Vectors", "Reflections", "Post Processing", "Accumulate FXAA", "Accumulate",
      "Final Blit", "Cleanup"};
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "render graph" : "immediate");
    RenderPipelineSettings::current().use_render_graph = graph;
    // Leaves just the coming frame in the log, so both modes are compared with the same list.
    f->log.calls.clear();
    frame();
    EXPECT_EQ(system->renderer().last_order(), expected);
    // add passes -> every set-up in queue order -> every execute in queue order -> every clean-up.
    std::vector<std::string> want = {"add passes"};
    // Derives the expected calls from the order above, leaving out the built-in stages, which do
    // not write to this log. All set-ups come before the first execute, so a pass cannot use in
    // its set-up what another pass renders in the same frame.
    for (const char* kind : {"setup ", "execute ", "cleanup "})
      for (const std::string& n : expected)
        if (std::find_if(f->passes.begin(), f->passes.end(), [&](const auto& p) { return p->name() == n; }) != f->passes.end())
          want.push_back(kind + n);
    EXPECT_EQ(f->log.calls, want);
  }
  EXPECT_EQ(f->creates, 1) << "the mode switch does not rebuild the renderer";
}

TEST_F(PipelineTest, FeaturesAreOneOfATypeActiveOnesAddPassesAndTogglingRecreates) {
  camera({0, 1, -4}, {0, 0, 0});
  auto* f = renderer_asset->add_feature<LoggingFeature>(std::vector<std::pair<std::string, int>>{{"Only", 300}});
  // Has to exist before the second add, whose message it is meant to catch.
  log::Capture cap;
  // A second feature of a type already present is refused with null, and the message names the
  // feature. The first one stays in place and is used below.
  EXPECT_EQ(renderer_asset->add_feature<LoggingFeature>(std::vector<std::pair<std::string, int>>{}), nullptr);
  ASSERT_FALSE(cap.lines().empty());
  EXPECT_NE(cap.lines().front().text.find("Logging"), std::string::npos);
  frame();
  EXPECT_EQ(f->creates, 1);
  f->set_active(false);
  // Drops the calls of the first frame, so that any entry found later must come from the frame
  // after the toggle.
  f->log.calls.clear();
  frame();
  EXPECT_TRUE(f->log.calls.empty()) << "an inactive feature adds nothing";
  EXPECT_EQ(f->creates, 2) << "toggling re-creates at the start of the next frame";
}

// --- recording paths -------------------------------------------------------------------------------

TEST_F(PipelineTest, BothRecordingPathsOfAFeatureDrawTheSameImage) {
  camera({0, 1.5f, -4}, {0, 0, 0});
  sun();
  add(make_box(), lit({0.8f, 0.8f, 0.8f}), {0, 0.5f, 0});
  // The baseline is rendered before the feature is added. The same renderer picks the feature up
  // on the next frame.
  const auto plain = frame();
  renderer_asset->add_feature<TintFeature>();
  const auto immediate = frame();
  RenderPipelineSettings::current().use_render_graph = true;
  const auto graph = frame();
  EXPECT_EQ(immediate, graph);
  EXPECT_NE(immediate, plain);
  // The tint (1, 0.5, 0.25) keeps red and darkens green and blue.
  const std::size_t c = (32u * 64u + 32u) * 4u;
  // c is the byte offset of pixel (32, 32), 8320, in the middle of the box. Red is multiplied by 1
  // and may differ by rounding; green at c + 1 is halved and must lose more than 20 levels.
  EXPECT_NEAR(immediate[c], plain[c], 6);
  EXPECT_LT(immediate[c + 1] + 20, plain[c + 1]);
  std::vector<std::string> names;
  for (const GraphPass& p : system->renderer().last_graph_passes()) names.push_back(p.name);
  // The list holds what features recorded into the graph, in recording order, without the built-in
  // stages.
  EXPECT_EQ(names, (std::vector<std::string>{"Tint Copy", "Tint"}));
}

TEST_F(PipelineTest, GraphCullsOnlyPassesWithoutVisibleEffects) {
  struct Data {
    int unused = 0;
  };
  // Feature and pass in one object, which enqueues itself. Both bases carry a name, so both
  // constructors are given one.
  struct CullFeature : RenderFeature, ScriptableRenderPass {
    CullFeature() : RenderFeature("Cull"), ScriptableRenderPass("Cull") { pass_event = 450; }
    void create() override {}
    void add_render_passes(ScriptableRenderer& r, RenderingData&) override { r.enqueue_pass(this); }
    static void nothing(Data&, RenderGraphContext&) {}
    void record_render_graph(RenderGraph& g, FrameData& f) override {
      GraphTextureDesc d;
      d.width = d.height = 8;
      d.format = TextureFormat::RGBA16F;
      d.name = "read";
      const GraphTextureHandle read = g.create_texture(d);
      // The description is reused under a new name; the two textures are otherwise alike.
      d.name = "unread";
      const GraphTextureHandle unread = g.create_texture(d);
      Data* x = nullptr;
      // Kept because "Reads Into Colour" samples this texture later, and that pass in turn counts
      // since it writes the camera's image.
      g.add_raster_pass("Writes Read", x).set_render_attachment(read, 0).set_render_function(&nothing);
      // Nobody reads this texture. The next pass names it too, but as a write, which is no reason
      // to keep this one.
      g.add_raster_pass("Writes Unread", x).set_render_attachment(unread, 0).set_render_function(&nothing);
      // Its output is unread as well; being allowed to change global state is what saves it from
      // culling.
      g.add_unsafe_pass("Global State", x).use_texture(unread, AccessWrite).allow_global_state_changes(true).set_render_function(&nothing);
      g.add_raster_pass("Reads Into Colour", x)
          .use_texture(read, AccessRead)
          .set_render_attachment(f.resources.active_color, 0, AccessReadWrite)
          .set_render_function(&nothing);
      // Neither writes a target nor changes global state, so it is dropped.
      g.add_raster_pass("Does Nothing", x).set_render_function(&nothing);
    }
  };
  camera({0, 1, -4}, {0, 0, 0});
  renderer_asset->add_feature<CullFeature>();
  RenderPipelineSettings::current().use_render_graph = true;
  frame();
  std::vector<std::pair<std::string, bool>> culled;
  // Culled passes stay in this list with their flag set, whereas last_order, checked below, names
  // just the passes that ran.
  for (const GraphPass& p : system->renderer().last_graph_passes()) culled.emplace_back(p.name, p.culled);
  const std::vector<std::pair<std::string, bool>> want = {
      {"Writes Read", false}, {"Writes Unread", true}, {"Global State", false}, {"Reads Into Colour", false}, {"Does Nothing", true}};
  EXPECT_EQ(culled, want);
  const auto& order = system->renderer().last_order();
  EXPECT_EQ(std::count(order.begin(), order.end(), "Writes Unread"), 0);
  EXPECT_EQ(std::count(order.begin(), order.end(), "Writes Read"), 1);
}

TEST_F(PipelineTest, RendererListsDrawTheTaggedPassWithTheStateBlock) {
  // Back-face depth the way the reflections want it: the "DepthOnly" pass with front faces culled
  // and a less-or-equal depth test that writes, against the plain front faces.
  struct DepthLists : RenderFeature, ScriptableRenderPass {
    DepthLists() : RenderFeature("Depth Lists"), ScriptableRenderPass("Render Backface Depth") { pass_event = 400; }
    // Public so that the test can read both textures after the frame; they stay allocated until
    // dispose().
    RTHandle back, front;
    void create() override {}
    void add_render_passes(ScriptableRenderer& r, RenderingData&) override { r.enqueue_pass(this); }
    void on_camera_setup(CommandBuffer&, RenderingData& data) override {
      RenderTargetDesc d = data.camera_data.camera_target_descriptor;  // colour and depth: a depth texture
      reallocate_if_needed(back, d, FilterMode::Point, WrapMode::Clamp, "_CameraBackDepthTexture");
      reallocate_if_needed(front, d, FilterMode::Point, WrapMode::Clamp, "_FrontDepth");
    }
    void execute(RenderContext& ctx, RenderingData&) override {
      // Both bases have a name(), so the call must say which one is meant.
      CommandBuffer* cmd = CommandBufferPool::get(ScriptableRenderPass::name());
      for (bool backs : {true, false}) {
        RendererListDesc desc;
        desc.pass_tag = "DepthOnly";
        if (backs) {
          // The mask picks the parts of the state that the block replaces. The second list leaves
          // the block untouched and draws with the shader's own depth and cull state.
          desc.state_block.mask = RenderStateMaskDepth | RenderStateMaskRaster;
          desc.state_block.depth_state = {true, CompareFunction::LessEqual};
          desc.state_block.raster_state.cull_mode = CullMode::Front;
        }
        const RTHandle& t = backs ? back : front;
        // The same handle serves as colour and depth target. Just the depth is stored, since it is
        // all the test reads.
        cmd->set_render_target(t, LoadAction::DontCare, StoreAction::DontCare, t, LoadAction::DontCare, StoreAction::Store);
        // Clears depth and leaves colour alone. Pixels without geometry keep the far value, which
        // is why the back face must later read below 1.
        cmd->clear_render_target(true, false, Vec4(0.0f));
        cmd->draw_renderer_list(RendererList::renderers(desc));
      }
      ctx.execute(*cmd);
      CommandBufferPool::release(cmd);
    }
    void dispose() override {
      back.release();
      front.release();
    }
  };
  camera({0, 0, -3}, {0, 0, 0});
  add(make_box(), lit({1, 1, 1}), {0, 0, 0});
  auto* f = renderer_asset->add_feature<DepthLists>();
  frame();
  auto depth_at_centre = [&](const RTHandle& h) {
    auto px = device().read_texture(h.texture(), 0, -1, PixelFormat::Depth);
    float d = -1.0f;
    // Depth comes back as one 4-byte float per pixel. If the size is wrong, d stays at -1 and the
    // comparisons below fail instead of reading past the buffer.
    if (px.size() == 64u * 64u * 4u) std::memcpy(&d, px.data() + (32u * 64u + 32u) * 4u, 4);
    return d;
  };
  const float back = depth_at_centre(f->back), front = depth_at_centre(f->front);
  EXPECT_LT(front, back) << "the back face is further away";
  EXPECT_LT(back, 1.0f);
  EXPECT_GT(front, 0.0f);
}

// --- render targets ---------------------------------------------------------------------------------

TEST_F(PipelineTest, TargetsReallocateOnlyWhenTheirRequestChanges) {
  // The reference request. Each case below changes one thing in a copy of it, so a reallocation
  // can be traced to that single difference.
  RenderTargetDesc base;
  base.width = 32;
  base.height = 16;
  base.graphics_format = TextureFormat::R11G11B10F;
  RTHandle h;
  ASSERT_TRUE(reallocate_if_needed(h, base, FilterMode::Bilinear, WrapMode::Clamp, "_Table"));
  struct Case {
    const char* what;
    std::function<void(RenderTargetDesc&, FilterMode&, WrapMode&, std::string&)> change;
    bool reallocates;
  };
  const std::vector<Case> cases = {
      {"same request", [](auto&, auto&, auto&, auto&) {}, false},
      {"width", [](RenderTargetDesc& d, auto&, auto&, auto&) { d.width = 64; }, true},
      {"colour format", [](RenderTargetDesc& d, auto&, auto&, auto&) { d.graphics_format = TextureFormat::RGBA16F; }, true},
      {"depth format", [](RenderTargetDesc& d, auto&, auto&, auto&) { d.set_depth_bits(32); }, true},
      {"mips", [](RenderTargetDesc& d, auto&, auto&, auto&) { d.use_mips = true; }, true},
      {"samples", [](RenderTargetDesc& d, auto&, auto&, auto&) { d.msaa_samples = 4; }, true},
      {"filter", [](auto&, FilterMode& f, auto&, auto&) { f = FilterMode::Point; }, true},
      {"wrap", [](auto&, auto&, WrapMode& w, auto&) { w = WrapMode::Repeat; }, true},
      {"name", [](auto&, auto&, auto&, std::string& n) { n = "_Other"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also proves that the restore at the end of the previous round worked: asking for the base
    // again must find it in place.
    ASSERT_FALSE(reallocate_if_needed(h, base, FilterMode::Bilinear, WrapMode::Clamp, "_Table")) << "back to the base";
    const TextureHandle before = h.texture();
    const std::int32_t id = h.identity_hash();
    RenderTargetDesc d = base;
    FilterMode f = FilterMode::Bilinear;
    WrapMode w = WrapMode::Clamp;
    std::string name = "_Table";
    c.change(d, f, w, name);
    EXPECT_EQ(reallocate_if_needed(h, d, f, w, name), c.reallocates);
    // The identity hash follows the allocation, so a holder can notice that the texture behind a
    // handle was replaced.
    EXPECT_EQ(h.identity_hash() != id, c.reallocates);
    EXPECT_EQ(device().is_alive(before), !c.reallocates) << "the old texture is released on reallocation";
    // Returns to the base for the next case. After "same request" this does nothing.
    reallocate_if_needed(h, base, FilterMode::Bilinear, WrapMode::Clamp, "_Table");
  }
  RenderTargetDesc cube;
  cube.dimension = TextureDimension::Cube;
  cube.width = cube.height = 128;
  cube.use_mips = cube.auto_generate_mips = true;
  RTHandle probe;
  ASSERT_TRUE(reallocate_if_needed(probe, cube, FilterMode::Trilinear, WrapMode::Clamp, "_Probe"));
  // The full chain of a 128 texel face: 128, 64, 32, 16, 8, 4, 2 and 1 make 8 levels.
  EXPECT_EQ(probe.mip_count(), 8);
  probe.release();
  EXPECT_TRUE(probe.released());
  EXPECT_FALSE(probe.allocated());
  probe.release();  // safe twice
  EXPECT_TRUE(reallocate_if_needed(probe, cube, FilterMode::Trilinear, WrapMode::Clamp, "_Probe")) << "a released handle allocates";
  h.release();
  probe.release();
}

TEST_F(PipelineTest, TemporaryReleaseByNameNeverFreesAPersistentTarget) {
  // Temporaries are addressed by property id, and this id belongs to the very name the persistent
  // target carries. Releasing by id must still leave that target alone.
  const int id = shader_property_id("_SharedName");
  RenderTargetDesc d;
  d.width = d.height = 8;
  RTHandle persistent;
  reallocate_if_needed(persistent, d, FilterMode::Point, WrapMode::Clamp, "_SharedName");
  RenderContext ctx(device());
  CommandBuffer cmd;
  cmd.release_temporary(id);  // no temporary yet: nothing
  cmd.get_temporary_rt(id, d);
  cmd.release_temporary(id);
  // The second release finds no temporary under the id and has no effect. Were it matched by name
  // instead, it would hit the persistent target here.
  cmd.release_temporary(id);
  ctx.execute(cmd);
  EXPECT_TRUE(persistent.allocated());
  EXPECT_EQ(ctx.temporary_count(), 0u);
  persistent.release();
}

// --- blits ----------------------------------------------------------------------------------------------

TEST_F(PipelineTest, SelfBlitsBindTheDummySourceAndOthersTheSource) {
  auto mat = Material::create(test_shader(), "add");
  const int add_quarter = mat->find_pass("AddQuarter");
  RenderTargetDesc d;
  d.width = d.height = 4;
  d.graphics_format = TextureFormat::RGBA16F;
  RTHandle a, b;
  reallocate_if_needed(a, d, FilterMode::Point, WrapMode::Clamp, "_A");
  reallocate_if_needed(b, d, FilterMode::Point, WrapMode::Clamp, "_B");
  RenderContext ctx(device());
  CommandBuffer cmd;
  // Both targets start at 0.5, so a result of 0.25 can come just from the black dummy, while 0.75
  // means a source of 0.5 was read.
  for (const RTHandle* t : {&a, &b}) {
    cmd.set_render_target(*t);
    cmd.clear_render_target(false, true, {0.5f, 0.5f, 0.5f, 0.5f});
  }
  blitter::blit_camera(cmd, a, a, LoadAction::Load, StoreAction::Store, mat.get(), add_quarter);  // self
  blitter::blit_camera(cmd, b, a, LoadAction::Load, StoreAction::Store, mat.get(), add_quarter);
  ctx.execute(cmd);
  // Of the two blits, the one with equal source and target counts.
  EXPECT_EQ(ctx.dummy_source_blits(), 1u);
  // Returns the first texel, which is enough because clears and full-screen blits fill the target
  // evenly. The values used are exact in half floats, so they survive the 16-bit format unrounded.
  auto read = [&](const RTHandle& h) {
    auto px = device().read_texture(h.texture(), 0, 0, PixelFormat::RGBAFloat);
    Vec4 v;
    std::memcpy(&v, px.data(), sizeof v);
    return v;
  };
  // The self-blit read black (0) + 0.25; the second read b (0.5) + 0.25 into a.
  EXPECT_FLOAT_EQ(read(a).r, 0.75f);
  // A separate buffer, because b had to keep its 0.5 until the blit into a had read it.
  CommandBuffer self;
  blitter::blit_camera(self, b, b, LoadAction::Load, StoreAction::Store, mat.get(), add_quarter);
  ctx.execute(self);
  EXPECT_FLOAT_EQ(read(b).r, 0.25f) << "the dummy source is black, never the target itself";
  // The counter adds up over all buffers run by the same context.
  EXPECT_EQ(ctx.dummy_source_blits(), 2u);
  a.release();
  b.release();
}

TEST_F(PipelineTest, AutoMipsFollowTheLastDrawIntoMipZero) {
  RenderTargetDesc d;
  d.dimension = TextureDimension::Cube;
  d.width = d.height = 16;
  d.graphics_format = TextureFormat::RGBA16F;
  d.use_mips = d.auto_generate_mips = true;
  RTHandle cube, copy;
  reallocate_if_needed(cube, d, FilterMode::Trilinear, WrapMode::Clamp, "_Cube");
  reallocate_if_needed(copy, d, FilterMode::Trilinear, WrapMode::Clamp, "_CubeCopy");
  RenderContext ctx(device());
  CommandBuffer cmd;
  // Draws into mip 0 of each face; the smaller levels have to come from automatic generation.
  for (int face = 0; face < 6; ++face) {
    cmd.set_render_target(cube, 0, face);
    cmd.clear_render_target(false, true, {1.0f, 0.5f, 0.25f, 1.0f});
  }
  // Recorded in the same buffer as the clears, so the mips must be generated when the copy reads
  // the cube, not at the end of the buffer. That is why the test inspects the copy.
  cmd.copy_texture(cube, copy);  // the copy sees the new chain
  ctx.execute(cmd);
  // 16, 8, 4, 2, 1: level 4 is the last one. An even face averages to its own colour, so green is
  // still 0.5 there.
  auto px = device().read_texture(copy.texture(), 4, 3, PixelFormat::RGBAFloat);  // 1x1 mip of face -Y
  ASSERT_EQ(px.size(), sizeof(Vec4));
  Vec4 v;
  std::memcpy(&v, px.data(), sizeof v);
  EXPECT_NEAR(v.g, 0.5f, 1e-3f);
  cube.release();
  copy.release();
}

// --- volumes, globals, settings ----------------------------------------------------------------------

TEST_F(PipelineTest, VolumesBlendIntoTheStackAPassReads) {
  Camera* cam = camera({0, 0, 0}, {0, 0, 1});
  auto* f = renderer_asset->add_feature<LoggingFeature>(std::vector<std::pair<std::string, int>>{{"Read", 300}});
  // Volumes are blended in order of rising priority, and each result is the starting point for the
  // next.
  auto global = [&](float value, float priority) {
    Volume* v = global_volume();
    v->priority = priority;
    auto* s = v->profile.add<PipelineTestSettings>();
    s->value.set_value(value);
    s->value.set_override_state(true);
    return v;
  };
  global(0.9f, -1.0f);  // blended first, then overridden by the next
  global(0.2f, 0.0f);
  Volume* local = global(1.0f, 1.0f);
  local->is_global = false;
  local->size = {2, 2, 2};  // a box from -1 to 1 around the origin
  local->blend_distance = 4.0f;
  struct Case {
    float x;  // camera position along x
    float seen;
  };
  // At x = 3 the camera is 2 m outside the box face at 1. With a blend distance of 4 the local
  // volume weighs 1 - 2/4 = 0.5, giving 0.2 + (1.0 - 0.2) * 0.5 = 0.6. At x = 5 the distance is
  // the full 4 and the weight 0, which leaves the global 0.2.
  for (const Case& c : {Case{0.0f, 1.0f}, Case{3.0f, 0.6f}, Case{5.0f, 0.2f}, Case{20.0f, 0.2f}}) {
    SCOPED_TRACE(c.x);
    cam->transform().set_position({c.x, 0, 0});
    frame();
    EXPECT_NEAR(f->passes[0]->seen_value, c.seen, 1e-5f);
  }
}

TEST_F(PipelineTest, DestroyedAssetsReadAsNoneInGlobalRenderSettings) {
  Camera* cam = camera({0, 0, 0}, {0, 0, 1});
  cam->clear_flags = CameraClearFlags::Skybox;
  auto sky = Material::create(Shader::find("Skybox/Procedural"), "sky");
  // The settings refer to the material without owning it, so the reset of sky below really
  // destroys it.
  RenderSettings::current().skybox = Ref<Material>(sky.get());
  const auto with_sky = frame();
  sky.reset();  // the material is destroyed
  EXPECT_EQ(RenderSettings::current().skybox.get(), nullptr);
  const auto without = frame();
  EXPECT_NE(with_sky, without) << "no skybox: the background colour";
  // A destroyed cube reads as none as the custom reflection, and the renderer binds none.
  TextureDesc d;
  d.dimension = TextureDimension::Cube;
  d.width = d.height = 4;
  auto cube = Texture::create(device(), d);
  RenderSettings::current().default_reflection_mode = DefaultReflectionMode::Custom;
  RenderSettings::current().custom_reflection = Ref<Texture>(cube.get());
  frame();
  // The renderer publishes the custom cube as a shader global during the frame.
  EXPECT_EQ(ShaderGlobals::get_texture(shader_property_id("_GlossyEnvironmentCubeMap")), cube->handle());
  cube.reset();
  EXPECT_EQ(RenderSettings::current().custom_reflection.get(), nullptr);
  // Another frame is needed, because the global still holds the old handle until the renderer sets
  // it again.
  frame();
  EXPECT_FALSE(ShaderGlobals::get_texture(shader_property_id("_GlossyEnvironmentCubeMap")).is_set());
}

TEST_F(PipelineTest, CameraGlobalsRestoredEqualTheOnesThePipelineSet) {
  // Runs within the camera's frame: records the globals as the pipeline set them, overwrites
  // several, lets set_camera_globals restore them and records them again.
  struct Probe : ScriptableRenderPass {
    Probe() : ScriptableRenderPass("Probe") { pass_event = 200; }
    std::vector<Mat4> before, after;
    std::vector<Vec4> before_v, after_v;
    void execute(RenderContext& ctx, RenderingData& data) override {
      const char* m[] = {"_MatrixV", "_MatrixInvVP"};
      const char* v[] = {"_WorldSpaceCameraPos", "_ScaledScreenParams", "_ScreenSize"};
      for (const char* n : m) before.push_back(ShaderGlobals::get_matrix(shader_property_id(n)));
      for (const char* n : v) before_v.push_back(ShaderGlobals::get_vector(shader_property_id(n)));
      CommandBuffer cmd;
      cmd.set_global_vector("_WorldSpaceCameraPos", Vec4(0.0f));
      cmd.set_view_matrix(Mat4(2.0f));
      cmd.set_global_matrix("_MatrixInvVP", Mat4(3.0f));
      cmd.set_global_vector("_ScreenSize", Vec4(128.0f));
      // Recorded after the overwrites in the same buffer, so it has the last word. The globals
      // change when the buffer executes, which is why they are read back after that.
      set_camera_globals(cmd, data.camera_data);
      ctx.execute(cmd);
      for (const char* n : m) after.push_back(ShaderGlobals::get_matrix(shader_property_id(n)));
      for (const char* n : v) after_v.push_back(ShaderGlobals::get_vector(shader_property_id(n)));
    }
  };
  struct F : RenderFeature {
    F() : RenderFeature("Probe") {}
    // Held by value, so the enqueued pointer stays valid as long as the feature lives.
    Probe probe;
    void create() override {}
    void add_render_passes(ScriptableRenderer& r, RenderingData&) override { r.enqueue_pass(&probe); }
  };
  Camera* cam = camera({1, 2, -3}, {0, 0, 0});
  cam->anti_aliasing = AntiAliasing::Temporal;  // a jittered projection
  auto* f = renderer_asset->add_feature<F>();
  frame();
  // The probe's lists grow over both frames, to four matrices and six vectors, so the comparisons
  // below cover two frames of a jittered camera.
  frame();
  EXPECT_EQ(f->probe.before, f->probe.after);
  EXPECT_EQ(f->probe.before_v, f->probe.after_v);
  // Index 0 is _WorldSpaceCameraPos of the first frame: the camera's position with w = 0. It shows
  // that the recorded globals hold real values and do not merely match each other.
  EXPECT_EQ(f->probe.before_v[0], Vec4(1, 2, -3, 0));
}

TEST_F(PipelineTest, QualityLevelsSwitchRenderScaleAndHdrAndRebuildTheFeatures) {
  Camera* cam = camera({0, 1, -4}, {0, 0, 0});
  add(make_box(), lit({0.8f, 0.8f, 0.8f}), {0, 0, 0});
  auto* f = renderer_asset->add_feature<LoggingFeature>(std::vector<std::pair<std::string, int>>{{"Any", 300}});
  QualitySettings& q = QualitySettings::current();
  struct Case {
    int level;
    float scale;
    bool hdr;
    int width;
    TextureFormat format;
  };
  // Goes back to level 0 at the end, so the switch is checked in both directions. A scale of 0.5
  // turns the 64 pixel output into a 32 pixel target.
  const Case cases[] = {{0, 0.5f, false, 32, TextureFormat::SRGB8_A8}, {5, 1.0f, true, 64, TextureFormat::RGBA16F},
                        {0, 0.5f, false, 32, TextureFormat::SRGB8_A8}};
  // Gives the two levels settings that differ in scale and HDR, so the test does not depend on the
  // defaults.
  for (int level : {0, 5}) {
    q.level_asset(level)->render_scale = level == 0 ? 0.5f : 1.0f;
    q.level_asset(level)->supports_hdr = level != 0;
  }
  int creates = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    rt->app().set_quality_level(c.level);  // the game-facing switch the render system follows
    const auto px = frame();
    // The frame carried the application's level over into the quality settings.
    EXPECT_EQ(q.level(), c.level);
    const CameraTargets* t = system->renderer().targets_of(cam);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, c.width);
    EXPECT_EQ(t->color_format, c.format);
    // The output stays 64x64 whatever the render scale, so the centre pixel has the same offset
    // for each case.
    EXPECT_GT(px[(32u * 64u + 32u) * 4u], 30) << "the box is drawn at either scale";
    // One rebuild per case: creates goes 1, 2, 3 while disposes follows with 0, 1, 2.
    EXPECT_EQ(f->creates, ++creates);
    EXPECT_EQ(f->disposes, creates - 1) << "the old renderer is disposed before the new one is created";
  }
}

// --- post effects ------------------------------------------------------------------------------------

TEST_F(PipelineTest, DepthOfFieldBlursTheFarFieldWhileItsComponentIsActive) {
  camera({0, 1.5f, -2}, {0, 0.5f, 6});
  sun();
  checker_scene();
  const auto sharp = frame();
  DepthOfField* dof = global_volume()->profile.add<DepthOfField>();
  dof->mode.set_value(DepthOfFieldMode::Gaussian);
  dof->mode.set_override_state(true);
  dof->gaussian_start.set_value(3.0f);
  dof->gaussian_start.set_override_state(true);
  dof->gaussian_end.set_value(8.0f);
  dof->gaussian_end.set_override_state(true);
  const auto gaussian = frame();
  // Integer form of "below 80 percent": the blurred score times 10 against the sharp one times 8.
  EXPECT_LT(edge_energy(gaussian) * 10, edge_energy(sharp) * 8) << "the far squares lose their edges";
  // The Gaussian range stays set; the mode decides which parameters are used. The focus at 2 m
  // lies in front of the boxes, so most of the scene is out of focus.
  dof->mode.set_value(DepthOfFieldMode::Bokeh);
  dof->focus_distance.set_value(2.0f);
  dof->focus_distance.set_override_state(true);
  dof->aperture.set_value(1.0f);
  dof->aperture.set_override_state(true);
  const auto bokeh = frame();
  EXPECT_LT(edge_energy(bokeh) * 10, edge_energy(sharp) * 8);
  dof->active = false;  // what the settings menu switches
  // An exact match, so the effect must leave nothing behind in later frames once it is off.
  EXPECT_EQ(frame(), sharp);
}

TEST_F(PipelineTest, MotionBlurSmearsATurningCameraWhileItsComponentIsActive) {
  Camera* cam = camera({0, 1.5f, -2}, {0, 0.5f, 6});
  sun();
  checker_scene();
  MotionBlur* blur = global_volume()->profile.add<MotionBlur>();
  blur->intensity.set_value(1.0f);
  blur->intensity.set_override_state(true);
  blur->max_length.set_value(0.2f);
  blur->max_length.set_override_state(true);
  blur->quality.set_value(MotionBlurQuality::High);
  blur->quality.set_override_state(true);
  // The first frame puts the camera at yaw 0, so the second one moves it by exactly 6 degrees
  // whatever came before. The angles replace the direction chosen by look_at.
  auto turn = [&] {
    cam->transform().set_euler_angles({15.0f, 0.0f, 0.0f});
    frame();
    cam->transform().set_euler_angles({15.0f, 6.0f, 0.0f});  // 6 degrees of yaw in one frame
    return frame();
  };
  // The same turn with the effect off gives the reference, so the two images differ by the blur
  // alone.
  blur->active = false;
  const auto still = turn();
  blur->active = true;
  const auto blurred = turn();
  EXPECT_NE(blurred, still);
  EXPECT_LT(edge_energy(blurred) * 10, edge_energy(still) * 9);
  // The pose of the last frame again, so there is no motion between the two. The effect is still
  // active, yet the image must match the unblurred one to within 2 levels.
  cam->transform().set_euler_angles({15.0f, 6.0f, 0.0f});
  EXPECT_LE(max_difference(frame(), still), 2) << "a camera at rest is not blurred";
}

}  // namespace
}  // namespace engine::render::test
