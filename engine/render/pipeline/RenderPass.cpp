/*
 * Holds the target, clear and input settings of a render pass and applies them when the pass is
 * about to draw. Settings stay on the pass until changed, and bind_pass_targets turns them into a
 * framebuffer, falling back to the renderer's camera targets. The default record_render_graph
 * wraps a pass that has only execute in an unsafe graph pass, whose function binds the same way
 * and then calls it.
 */
#include "engine/render/pipeline/RenderPass.h"

#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/RenderGraph.h"

namespace engine::render {

// The pointer goes into visible_lights and is good only until that vector changes.
const VisibleLight* LightingData::main_light() const {
  if (main_light_index < 0 || static_cast<std::size_t>(main_light_index) >= visible_lights.size()) return nullptr;
  return &visible_lights[static_cast<std::size_t>(main_light_index)];
}

ScriptableRenderPass::ScriptableRenderPass(std::string profiling_name) : profiling_sampler(std::move(profiling_name)) {}

void ScriptableRenderPass::configure_target(const RTHandle& color) {
  colors_ = {color};
  depth_ = {};
  overrides_target_ = true;
}

void ScriptableRenderPass::configure_target(const RTHandle& color, const RTHandle& depth) {
  colors_ = {color};
  depth_ = depth;
  overrides_target_ = true;
}

void ScriptableRenderPass::configure_target(std::span<const RTHandle> colors, const RTHandle& depth) {
  colors_.assign(colors.begin(), colors.end());
  depth_ = depth;
  overrides_target_ = true;
}

// Clear flags and inputs are kept, so a configured clear then applies to the camera's targets.
void ScriptableRenderPass::reset_target() {
  colors_.clear();
  depth_ = {};
  overrides_target_ = false;
}

void ScriptableRenderPass::configure_clear(std::uint8_t flags, const Vec4& color) {
  clear_flags_ = flags;
  clear_color_ = color;
}

FramebufferDesc ScriptableRenderPass::configured_framebuffer() const {
  // A cube or volume target binds its first face or slice: passes that draw faces or slices bind
  // them themselves, and a layered colour target cannot share a framebuffer with a 2D depth.
  auto layer = [](const RTHandle& h) { return h.desc().dimension == TextureDimension::Tex2D ? -1 : 0; };
  FramebufferDesc fb;
  int slot = 0;
  for (const RTHandle& c : colors_) {
    // A missing colour still uses up its slot, so shader outputs keep their numbers: {A, missing,
    // B} binds A at 0 and B at 2. A depth texture in the list uses one up as well.
    if (!c.texture().is_set()) {
      ++slot;
      continue;
    }
    if (c.desc().is_depth()) fb.depth = {c.texture(), 0, layer(c)};
    else if (slot < kMaxColorAttachments) fb.colors[static_cast<std::size_t>(slot)] = {c.texture(), 0, layer(c)};
    ++slot;
  }
  // The separate depth target counts only if the colour list supplied no depth.
  if (!fb.depth.texture.is_set() && depth_.texture().is_set() && depth_.desc().is_depth())
    fb.depth = {depth_.texture(), 0, layer(depth_)};
  return fb;
}

void bind_pass_targets(RenderContext& context, const ScriptableRenderer& renderer, const ScriptableRenderPass& pass) {
  FramebufferDesc fb;
  if (pass.overrides_camera_target()) {
    fb = pass.configured_framebuffer();
  } else {
    const RTHandle color = renderer.camera_color_target();
    const RTHandle depth = renderer.camera_depth_target();
    fb.colors[0] = {color.texture(), 0, -1};
    fb.depth = {depth.texture(), 0, -1};
  }
  context.bind_target(fb);
  const std::uint8_t clear = pass.clear_flags() & (ClearColor | ClearDepth);
  // One command, not a buffer: a buffer's end would rebuild the mips of the target before the
  // pass has drawn into it.
  if (clear) context.execute_command(cmd::ClearRenderTarget{clear, pass.clear_color(), 1.0f});
}

namespace {
struct ImmediatePassData {
  ScriptableRenderPass* pass = nullptr;
  RenderingData* data = nullptr;
};

void run_immediate(ImmediatePassData& d, RenderGraphContext& ctx) {
  if (!d.pass || !d.data) return;
  // Binding happens when the graph reaches the pass, so it picks up the camera colour current at
  // that moment.
  if (d.data->renderer) bind_pass_targets(ctx.render_context, *d.data->renderer, *d.pass);
  d.pass->execute(ctx.render_context, *d.data);
}
}  // namespace

void ScriptableRenderPass::record_render_graph(RenderGraph& graph, FrameData& frame) {
  if (!frame.rendering) return;
  // Set-up comes before input() is read below, so a configure_input call made inside
  // on_camera_setup still counts.
  if (frame.setup_cmd) on_camera_setup(*frame.setup_cmd, *frame.rendering);
  ImmediatePassData* d = nullptr;
  RenderGraphBuilder b = graph.add_unsafe_pass(name(), d);
  d->pass = this;
  // Only the pointer is stored, so the RenderingData and this pass must outlive the graph's
  // execution.
  d->data = frame.rendering;
  // Also keeps the pass from being culled: it declares no textures, so compile would otherwise
  // find no reason to keep it.
  b.allow_global_state_changes(true);
  b.request_input(input());
  b.set_render_function(&run_immediate);
}

void ScriptableRenderer::enqueue_pass(ScriptableRenderPass* pass) {
  // The queue does not own its passes and does not look for duplicates, so a pass enqueued twice
  // is listed twice.
  if (pass) queue_.push_back(pass);
}

}  // namespace engine::render
