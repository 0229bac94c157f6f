// The pipeline's recording side without a GPU: what command buffers, the blitter, passes and the
// graph record, read back as data.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/Blitter.h"
#include "engine/render/pipeline/CameraGlobals.h"
#include "engine/render/pipeline/RenderFeature.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/SystemInfo.h"

namespace engine::render {
namespace {

// A handle to a texture that never existed: recording only looks at the handle and description.
RTHandle fake(std::uint32_t index, TextureDimension dim = TextureDimension::Tex2D,
              TextureFormat color = TextureFormat::RGBA16F, TextureFormat depth = TextureFormat::None) {
  // The second number is the index plus 1000, so fake(7) carries TextureHandle{7, 1007}. A case
  // that builds its handles inside a lambda can therefore spell out the expected texture. Handles
  // in one test need different indices, or two targets would compare equal.
  RenderTargetDesc d;
  d.dimension = dim;
  d.graphics_format = color;
  d.depth_stencil_format = depth;
  return RTHandle::external(TextureHandle{index, 1000 + index}, d, "fake" + std::to_string(index));
}

// Each row records one set_render_target call into a fresh buffer and compares the whole
// FramebufferDesc, so an attachment in a wrong slot fails as surely as a missing one. The chosen
// slot follows from the handle's format, not from its place in the argument list.
TEST(CommandBufferTest, TargetsLandWhereTheirDimensionAndFormatSay) {
  const RTHandle tex2d = fake(1), cube = fake(2, TextureDimension::Cube), volume = fake(3, TextureDimension::Tex3D);
  const RTHandle depth = fake(4, TextureDimension::Tex2D, TextureFormat::None, TextureFormat::Depth32F);
  const RTHandle a = fake(5), b = fake(6);
  struct Case {
    const char* what;
    std::function<void(CommandBuffer&)> record;
    std::vector<Attachment> colors;  // slots 0..n
    // Attachments are written as texture, mip, slice. The slice is a cube face or a volume slice,
    // and -1 means no single one is picked.
    Attachment depth;
  };
  // The lambdas capture the handles above by reference, so the table must not outlive this test
  // body.
  const std::vector<Case> cases = {
      {"2D, mip 1", [&](CommandBuffer& c) { c.set_render_target(tex2d, 1); }, {{tex2d.texture(), 1, -1}}, {}},
      {"cube face 4", [&](CommandBuffer& c) { c.set_render_target(cube, 0, 4); }, {{cube.texture(), 0, 4}}, {}},
      {"whole cube", [&](CommandBuffer& c) { c.set_render_target(cube, 0, -1); }, {{cube.texture(), 0, -1}}, {}},
      {"volume slice 7", [&](CommandBuffer& c) { c.set_render_target(volume, 0, -1, 7); }, {{volume.texture(), 0, 7}}, {}},
      {"colour and depth", [&](CommandBuffer& c) { c.set_render_target(tex2d, depth); }, {{tex2d.texture(), 0, -1}},
       {depth.texture(), 0, -1}},
      {"a colour handle as depth is not attached as depth",
       [&](CommandBuffer& c) { c.set_render_target(tex2d, tex2d); }, {{tex2d.texture(), 0, -1}}, {}},
      {"a depth handle as colour goes to the depth slot", [&](CommandBuffer& c) { c.set_render_target(depth, depth); },
       {}, {depth.texture(), 0, -1}},
      {"three slices of three volumes, the first also named as depth",
       [&](CommandBuffer& c) {
         // Handles 7 and 8 exist only in this lambda, hence the literal TextureHandle values in
         // the expectation. The volume passed as depth has a colour format, so the depth slot is
         // expected to stay empty.
         const RTHandle v[3] = {volume, fake(7, TextureDimension::Tex3D), fake(8, TextureDimension::Tex3D)};
         c.set_render_target(std::span<const RTHandle>(v), volume, 0, 5);
       },
       {{volume.texture(), 0, 5}, {TextureHandle{7, 1007}, 0, 5}, {TextureHandle{8, 1008}, 0, 5}}, {}},
      {"two colours", [&](CommandBuffer& c) {
         const RTHandle v[2] = {a, b};
         c.set_render_target(std::span<const RTHandle>(v), depth);
       },
       {{a.texture(), 0, -1}, {b.texture(), 0, -1}}, {depth.texture(), 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandBuffer cmd;
    c.record(cmd);
    // all() filters the recording by command type, so the size check counts target changes and not
    // other commands.
    const auto targets = cmd.all<cmd::SetRenderTarget>();
    ASSERT_EQ(targets.size(), 1u);
    // Slots that the case doesn't list keep their default, which makes a stray extra attachment
    // show up as a difference.
    FramebufferDesc want;
    for (std::size_t i = 0; i < c.colors.size(); ++i) want.colors[i] = c.colors[i];
    want.depth = c.depth;
    EXPECT_EQ(targets[0].target, want);
  }
}

// The three calls add up to six commands: two target changes, one clear and three blits. Only the
// two camera variants bind a target; blit_texture draws into whatever is bound already.
TEST(CommandBufferTest, BlitterRecordsTargetActionsSourceAndPass) {
  const RTHandle src = fake(1), dst = fake(2);
  CommandBuffer cmd;
  blitter::blit_camera(cmd, src, dst, LoadAction::Clear, StoreAction::DontCare, nullptr, 3);
  blitter::blit_texture(cmd, src, {0.5f, 0.5f, 0.25f, 0.0f}, nullptr, 1);
  // This copies back the other way, from dst into src, so the second recorded target must be src.
  blitter::blit_camera_copy(cmd, dst, src);
  ASSERT_EQ(cmd.size(), 6u);
  const auto targets = cmd.all<cmd::SetRenderTarget>();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].target.colors[0].texture, dst.texture());
  EXPECT_EQ(targets[0].color_load, LoadAction::Clear);
  EXPECT_EQ(targets[0].color_store, StoreAction::DontCare);
  // LoadAction::Clear also produces a clear command. It has to come after its target is bound, or
  // it would clear whatever was bound before.
  EXPECT_TRUE(std::holds_alternative<cmd::ClearRenderTarget>(cmd.commands()[1]));
  const auto blits = cmd.all<cmd::Blit>();
  ASSERT_EQ(blits.size(), 3u);
  EXPECT_EQ(blits[0].source, src.texture());
  EXPECT_EQ(blits[0].pass, 3);
  EXPECT_EQ(blits[0].scale_bias, blitter::kIdentityScaleBias);
  EXPECT_EQ(blits[1].scale_bias, Vec4(0.5f, 0.5f, 0.25f, 0.0f));
  EXPECT_FALSE(blits[2].material.assigned()) << "the plain copy uses the pipeline's copy, no material";
  EXPECT_EQ(targets[1].target.colors[0].texture, src.texture());
}

// The pool is shared by the whole process, so this test compares the in-use count with an earlier
// reading and not with a fixed number.
TEST(CommandBufferTest, ProfilingScopesAndThePoolReuseBuffers) {
  CommandBuffer* a = CommandBufferPool::get("A");
  {
    // The scope records BeginSample when built and EndSample when destroyed. The inner braces end
    // it before the size check, which gives three commands: begin, the global, end.
    ProfilingScope scope(*a, ProfilingSampler("Render Backface Depth"));
    a->set_global_float("_X", 1.0f);
  }
  ASSERT_EQ(a->size(), 3u);
  EXPECT_EQ(std::get<cmd::BeginSample>(a->commands()[0]).name, "Render Backface Depth");
  EXPECT_EQ(std::get<cmd::EndSample>(a->commands()[2]).name, "Render Backface Depth");
  const std::size_t used = CommandBufferPool::in_use();
  CommandBufferPool::release(a);
  EXPECT_EQ(CommandBufferPool::in_use(), used - 1);
  // The buffer comes back under the new name and without the three commands recorded as "A". After
  // a release the old pointer must be treated as someone else's buffer.
  CommandBuffer* b = CommandBufferPool::get("B");
  EXPECT_EQ(b, a) << "released buffers are handed out again";
  EXPECT_TRUE(b->empty());
  EXPECT_EQ(b->name(), "B");
  CommandBuffer stranger;
  CommandBufferPool::release(&stranger);  // not from the pool: ignored
  CommandBufferPool::release(b);
}

// One block holds depth, raster and blend values throughout, and the mask alone decides which of
// them reach the result.
TEST(CommandBufferTest, StateBlocksReplaceOnlyTheirMaskedParts) {
  // Every value set here differs from the block's, so a part that is replaced or kept by mistake
  // shows in the result. The block leaves blend at its default, which is why the full mask turns
  // blending off.
  RenderState base;
  base.cull = CullMode::Back;
  base.depth_test = CompareFunction::Less;
  base.depth_write = false;
  base.blend.enabled = true;
  struct Case {
    std::uint8_t mask;
    CullMode cull;
    CompareFunction test;
    bool write;
    bool blend;
  };
  RenderStateBlock block;
  block.depth_state = {true, CompareFunction::LessEqual};
  block.raster_state.cull_mode = CullMode::Front;
  for (const Case& c : {Case{RenderStateMaskNothing, CullMode::Back, CompareFunction::Less, false, true},
                        Case{RenderStateMaskDepth, CullMode::Back, CompareFunction::LessEqual, true, true},
                        Case{RenderStateMaskRaster, CullMode::Front, CompareFunction::Less, false, true},
                        Case{RenderStateMaskDepth | RenderStateMaskRaster | RenderStateMaskBlend, CullMode::Front,
                             CompareFunction::LessEqual, true, false}}) {
    // The depth part moves as a unit: with RenderStateMaskDepth both the comparison and the write
    // flag change, from Less and false to LessEqual and true.
    block.mask = c.mask;
    const RenderState s = block.apply(base);
    EXPECT_EQ(s.cull, c.cull);
    EXPECT_EQ(s.depth_test, c.test);
    EXPECT_EQ(s.depth_write, c.write);
    EXPECT_EQ(s.blend.enabled, c.blend);
  }
}

// The values are computed first by camera_global_values and then recorded by set_camera_globals;
// the test checks the numbers directly and one of them again in the command buffer.
TEST(CameraGlobalsTest, RecordedValuesAreTheDocumentedFormulas) {
  CameraData cam;
  cam.world_space_camera_pos = {1, 2, 3};
  cam.view = glm::translate(Mat4(1.0f), Vec3(-1, -2, -3));
  cam.projection = glm::perspective(1.0f, 2.0f, 0.1f, 100.0f);
  cam.pixel_width = 200;
  cam.pixel_height = 100;
  const CameraGlobalValues v = camera_global_values(cam);
  EXPECT_EQ(v.world_space_camera_pos, Vec4(1, 2, 3, 0));
  // Exact equality holds only if the product is formed first and then inverted. Multiplying the
  // two separate inverses is the same in theory but may round differently.
  EXPECT_EQ(v.inverse_view_projection, glm::inverse(cam.projection * cam.view));
  EXPECT_EQ(v.screen_size, Vec4(200, 100, 1.0f / 200, 1.0f / 100));
  // For 200 x 100 pixels the last two parts are 1.005 and 1.01: one plus the size of a pixel as a
  // fraction of the screen.
  EXPECT_EQ(v.scaled_screen_params, Vec4(200, 100, 1.0f + 1.0f / 200, 1.0f + 1.0f / 100));
  CommandBuffer cmd;
  set_camera_globals(cmd, cam);
  // Without this flag the loop would pass silently if the matrix were never recorded.
  bool found = false;
  for (const cmd::SetGlobal& g : cmd.all<cmd::SetGlobal>())
    if (g.id == shader_property_id("_MatrixInvVP")) {
      found = true;
      EXPECT_EQ(std::get<Mat4>(g.value), v.inverse_view_projection);
    }
  EXPECT_TRUE(found);
}

// The same pass object is configured twice and then reset, so each step also checks that nothing
// of the previous configuration is left over.
TEST(RenderPassTest, ConfiguredTargetsBindByFormatAndCubesByTheirFirstFace) {
  ScriptableRenderPass pass("P");
  EXPECT_FALSE(pass.overrides_camera_target());
  const RTHandle cube = fake(1, TextureDimension::Cube);
  pass.configure_target(cube, cube);  // a probe: colour cube given as colour and depth
  FramebufferDesc want;
  // The slice is 0, the first face, and not -1 for the whole cube. The depth slot stays empty
  // since the cube has a colour format.
  want.colors[0] = {cube.texture(), 0, 0};
  EXPECT_EQ(pass.configured_framebuffer(), want);
  const RTHandle depth = fake(2, TextureDimension::Tex2D, TextureFormat::None, TextureFormat::Depth32F);
  pass.configure_target(depth, depth);  // a depth target as colour and depth: depth only
  // Starting again from an empty description means the cube must be gone from colour slot 0 after
  // the second call.
  want = {};
  want.depth = {depth.texture(), 0, -1};
  EXPECT_EQ(pass.configured_framebuffer(), want);
  pass.reset_target();
  EXPECT_FALSE(pass.overrides_camera_target());
}

// The pass overrides on_camera_setup but not record_render_graph, so the base class has to put it
// into the graph. That happens in one call: set-up runs at once, then the pass is added as an
// unsafe one.
TEST(RenderGraphTest, AnImmediateOnlyPassIsSetUpAtRecordingAndRunsAsAnUnsafePass) {
  struct Imm : ScriptableRenderPass {
    Imm() : ScriptableRenderPass("Immediate Only") {}
    void on_camera_setup(CommandBuffer& cmd, RenderingData&) override {
      cmd.set_global_float("_SetUp", 1.0f);
      configure_input(PassInputDepth | PassInputMotion);
    }
  } pass;
  RenderGraph graph;
  graph.begin(1);
  RenderingData data;
  CommandBuffer setup;
  FrameData frame;
  frame.rendering = &data;
  // The frame must point at both the rendering data and a set-up buffer before recording, because
  // on_camera_setup is handed both.
  frame.setup_cmd = &setup;
  // The event belongs to the graph's recording state, so it is set before the pass records; the
  // new pass is then stamped with 550.
  graph.set_recording_event(550);
  pass.record_render_graph(graph, frame);
  graph.compile();
  ASSERT_EQ(graph.passes().size(), 1u);
  const GraphPass& p = graph.passes()[0];
  EXPECT_EQ(p.name, "Immediate Only");
  EXPECT_EQ(p.event, 550);
  EXPECT_EQ(p.kind, GraphPass::Kind::Unsafe);
  EXPECT_TRUE(p.global_state_changes);
  // The pass declares no texture it writes, yet compile() must keep it, since it may change global
  // state that later work reads.
  EXPECT_FALSE(p.culled);
  // These inputs are requested inside on_camera_setup, so they can reach the graph pass only if
  // set-up runs before the inputs are copied.
  EXPECT_EQ(p.inputs, PassInputDepth | PassInputMotion);
  EXPECT_EQ(setup.size(), 1u) << "its set-up went into the camera's set-up buffer";
}

TEST(RenderGraphTest, ImportedHandlesResolveBackAndWrongRenderFunctionsAreRefused) {
  RenderGraph graph;
  graph.begin(1);
  const RTHandle t = fake(3);
  const GraphTextureHandle h = graph.import_texture(t);
  EXPECT_EQ(graph.resolve(h), t);
  // A default handle names nothing and resolves to a handle without a texture.
  EXPECT_FALSE(graph.resolve(GraphTextureHandle{}).texture().is_set());
  int dynamic_calls = 0;
  // The lambda captures the counter and t by reference, so the graph must not resolve d after this
  // test's locals are gone.
  const GraphTextureHandle d = graph.import_dynamic("colour", [&] {
    ++dynamic_calls;
    return t;
  });
  EXPECT_EQ(graph.resolve(d), t);
  EXPECT_EQ(dynamic_calls, 1) << "a dynamic import is asked when resolved, not when imported";
  struct A {
    int x = 0;
  };
  struct B {
    float y = 0;
  };
  A* a = nullptr;
  log::Capture cap;
  // The pass data is of type A while the function expects B. The mismatch is logged with the pass
  // name in quotes, and the capture has to exist before the call to catch it. The plus sign turns
  // the lambda into a plain function pointer.
  graph.add_unsafe_pass("A", a).set_render_function<B>(+[](B&, RenderGraphContext&) {});
  ASSERT_FALSE(cap.lines().empty());
  EXPECT_NE(cap.lines().front().text.find("'A'"), std::string::npos);
}

// The counters follow one feature through its life: refused duplicate, creation while inactive,
// repeated creation and repeated disposal.
TEST(RendererAssetTest, RefusesASecondFeatureOfATypeAndCreatesInactiveOnesToo) {
  struct Counting : RenderFeature {
    Counting() : RenderFeature("Counting") {}
    int creates = 0, disposes = 0;
    void create() override { ++creates; }
    void add_render_passes(ScriptableRenderer&, RenderingData&) override {}
    void dispose() override { ++disposes; }
  };
  RendererAsset asset;
  auto* f = asset.add_feature<Counting>();
  ASSERT_NE(f, nullptr);
  log::Capture cap;
  // The refused add returns null, logs a line and leaves the first feature in place, so callers
  // must check the pointer.
  EXPECT_EQ(asset.add_feature<Counting>(), nullptr);
  EXPECT_EQ(asset.features().size(), 1u);
  EXPECT_FALSE(cap.lines().empty());
  // Switching the feature off must not hold back its creation; both create_features calls below
  // still reach it, which gives the count of 2.
  f->set_active(false);
  EXPECT_TRUE(f->needs_create());
  asset.create_features();
  asset.create_features();  // creation may run again on the same object
  EXPECT_EQ(f->creates, 2);
  EXPECT_FALSE(f->needs_create());
  asset.dispose_features();
  asset.dispose_features();  // only once while created
  EXPECT_EQ(f->disposes, 1);
}

// The packed form spreads nine coefficients per colour channel over seven vectors, and this test
// does the shader's sum by hand to compare it with the unpacked evaluation.
TEST(RenderSettingsTest, PackedAmbientProbeEvaluatesLikeTheProbe) {
  SphericalHarmonicsL2 sh;
  // Two slanted lights of different colours give the channels different values, so a swapped
  // channel or axis can't go unnoticed.
  sh.add_directional_light(glm::normalize(Vec3(0.3f, 0.8f, -0.5f)), {1.0f, 0.5f, 0.25f, 1.0f}, 2.0f);
  sh.add_directional_light(glm::normalize(Vec3(-0.7f, -0.2f, 0.4f)), {0.1f, 0.2f, 0.9f, 1.0f}, 1.0f);
  const PackedSH p = pack_for_shader(sh);
  for (const Vec3& n : {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1), glm::normalize(Vec3(1, -2, 3))}) {
    // The products must stand in the order the packing uses: xy, yz, zz, xz. For the normal (0, 1,
    // 0) l is (0, 1, 0, 1), q is zero and c is -1, so red is sh_ar.y + sh_ar.w - sh_c.x.
    const Vec4 l(n, 1.0f), q(n.x * n.y, n.y * n.z, n.z * n.z, n.x * n.z);
    const float c = n.x * n.x - n.y * n.y;
    const Vec3 v(glm::dot(p.sh_ar, l) + glm::dot(p.sh_br, q) + p.sh_c.x * c, glm::dot(p.sh_ag, l) + glm::dot(p.sh_bg, q) + p.sh_c.y * c,
                 glm::dot(p.sh_ab, l) + glm::dot(p.sh_bb, q) + p.sh_c.z * c);
    const Vec3 want = sh.evaluate(n);
    // The two forms add their terms in a different order, so they agree within rounding and not
    // bit for bit.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], want[i], 1e-5f);
  }
}

TEST(SystemInfoTest, InjectedAnswersWinOverTheDevice) {
  // Overrides are static and outlive a test, so they are cleared here before the defaults are
  // read, and again below so that later tests don't inherit them.
  SystemInfo::reset_overrides();
  EXPECT_EQ(SystemInfo::color_space(), ColorSpace::Linear);
  SystemInfo::overrides().device_type = GraphicsDeviceType::Other;
  SystemInfo::overrides().render_target_count = 2;
  // The optional lets the hook answer for a single format and usage; nullopt says that it has no
  // answer for the others.
  SystemInfo::overrides().format_supported = [](TextureFormat f, FormatUsage u) -> std::optional<bool> {
    if (f == TextureFormat::RGBA8_SNorm && u == FormatUsage::Render) return false;
    return std::nullopt;
  };
  EXPECT_EQ(SystemInfo::graphics_device_type(), GraphicsDeviceType::Other);
  EXPECT_EQ(SystemInfo::supported_render_target_count(), 2);
  EXPECT_FALSE(SystemInfo::is_format_supported(TextureFormat::RGBA8_SNorm, FormatUsage::Render));
  SystemInfo::reset_overrides();
  EXPECT_EQ(SystemInfo::supported_render_target_count(), 0) << "no device in this test";
}

}  // namespace
}  // namespace engine::render
