/*
 * Turns passes recorded for one camera into executed commands, in the order begin, recording,
 * compile, execute_pass, end. Handles are plain indices into resources_, which begin and end both
 * clear, so a handle must not be kept from one camera to the next. passes_ and runtime_ grow in
 * step and share one index: the first holds what a pass declared, the second its data record and
 * render function. Only pool_ lives on across cameras and frames, which lets transient textures
 * keep their contents.
 */
#include "engine/render/pipeline/RenderGraph.h"

#include <algorithm>

#include "engine/render/ShaderGlobals.h"
#include "engine/render/pipeline/RenderContext.h"

namespace engine::render {

// Leaves clear_buffer, clear_color, filter and wrap at their defaults, because a RenderTargetDesc
// is not asked for them here. Set them before create_texture, since they take part in the pool's
// comparison.
GraphTextureDesc::GraphTextureDesc(const RenderTargetDesc& d, std::string n)
    : width(d.width),
      height(d.height),
      format(d.texture_format()),
      name(std::move(n)),
      msaa_samples(d.msaa_samples),
      dimension(d.dimension),
      volume_depth(d.volume_depth),
      use_mips(d.use_mips) {}

RenderTargetDesc GraphTextureDesc::target_desc() const {
  RenderTargetDesc d;
  d.width = width;
  d.height = height;
  d.volume_depth = volume_depth;
  d.dimension = dimension;
  d.msaa_samples = msaa_samples;
  d.use_mips = use_mips;
  // A depth format must move to the depth fields with no colour format beside it. Depth16 gives 16
  // bits, Depth32F 32, and other depth formats 24.
  if (is_depth_format(format)) {
    d.graphics_format = TextureFormat::None;
    d.depth_stencil_format = format;
    d.depth_bits = format == TextureFormat::Depth16 ? 16 : format == TextureFormat::Depth32F ? 32 : 24;
  } else {
    d.graphics_format = format;
  }
  return d;
}

// An unfilled attachment slot holds index -1 and access 0, so even an invalid handle that equals
// it yields false.
bool GraphPass::writes(GraphTextureHandle h) const {
  for (const auto& [t, a] : textures)
    if (t == h && (a & AccessWrite)) return true;
  for (std::size_t i = 0; i < color_attachments.size(); ++i)
    if (color_attachments[i] == h && (color_access[i] & AccessWrite)) return true;
  return depth_attachment == h && (depth_access & AccessWrite);
}

bool GraphPass::reads(GraphTextureHandle h) const {
  for (const auto& [t, a] : textures)
    if (t == h && (a & AccessRead)) return true;
  for (std::size_t i = 0; i < color_attachments.size(); ++i)
    if (color_attachments[i] == h && (color_access[i] & AccessRead)) return true;
  return depth_attachment == h && (depth_access & AccessRead);
}

RTHandle RenderGraphContext::texture(GraphTextureHandle h) const { return graph_.resolve(h); }

// --- builder -------------------------------------------------------------------------------------

RenderGraphBuilder& RenderGraphBuilder::use_texture(GraphTextureHandle h, std::uint8_t access) {
  // An invalid handle is dropped silently, so optional textures can be passed without a test.
  if (graph_->valid(h)) graph_->passes_[pass_].textures.emplace_back(h, access);
  return *this;
}

RenderGraphBuilder& RenderGraphBuilder::set_render_attachment(GraphTextureHandle h, int index, std::uint8_t access) {
  GraphPass& p = graph_->passes_[pass_];
  // Nothing is stored on failure, and whatever the slot held before stays. The message is keyed by
  // pass name, so a pass recorded every frame does not flood the log.
  if (!graph_->valid(h) || index < 0 || index >= kMaxColorAttachments) {
    log::once("graph-bad-attachment-" + p.name, LogLevel::Error,
              "RenderGraph: pass '" + p.name + "' named an invalid texture or attachment " + std::to_string(index));
    return *this;
  }
  p.color_attachments[static_cast<std::size_t>(index)] = h;
  p.color_access[static_cast<std::size_t>(index)] = access;
  return *this;
}

RenderGraphBuilder& RenderGraphBuilder::set_render_attachment_depth(GraphTextureHandle h, std::uint8_t access) {
  GraphPass& p = graph_->passes_[pass_];
  if (!graph_->valid(h)) return *this;
  p.depth_attachment = h;
  p.depth_access = access;
  return *this;
}

RenderGraphBuilder& RenderGraphBuilder::use_renderer_list(const RendererList& list) {
  graph_->passes_[pass_].renderer_lists.push_back(list);
  return *this;
}

RenderGraphBuilder& RenderGraphBuilder::allow_global_state_changes(bool allow) {
  graph_->passes_[pass_].global_state_changes = allow;
  return *this;
}

RenderGraphBuilder& RenderGraphBuilder::allow_pass_culling(bool allow) {
  graph_->passes_[pass_].allow_culling = allow;
  return *this;
}

RenderGraphBuilder& RenderGraphBuilder::publish_global_texture(GraphTextureHandle h, int property_id) {
  if (graph_->valid(h)) graph_->passes_[pass_].published.emplace_back(h, property_id);
  return *this;
}

RenderGraphBuilder& RenderGraphBuilder::request_input(std::uint8_t inputs) {
  graph_->passes_[pass_].inputs |= inputs;
  return *this;
}

// --- graph -------------------------------------------------------------------------------------

RenderGraph::~RenderGraph() { release_all(); }

GraphTextureHandle RenderGraph::import_texture(const RTHandle& handle) {
  Resource r;
  r.kind = Resource::Kind::Imported;
  r.name = handle.name();
  r.imported = handle;
  resources_.push_back(std::move(r));
  return {static_cast<int>(resources_.size()) - 1};
}

// The function is called on each resolve rather than once here, so everything it captures must
// outlive the passes that run.
GraphTextureHandle RenderGraph::import_dynamic(std::string name, std::function<RTHandle()> resolve) {
  Resource r;
  r.kind = Resource::Kind::Dynamic;
  r.name = std::move(name);
  r.dynamic = std::move(resolve);
  resources_.push_back(std::move(r));
  return {static_cast<int>(resources_.size()) - 1};
}

GraphTextureHandle RenderGraph::create_texture(const GraphTextureDesc& desc) {
  // The pooled texture of this name and description that no resource of this camera holds yet.
  int index = -1;
  // The whole description is compared, clear colour and filter included. Asking twice for the same
  // one within a camera gives two textures, as the first is in use by then; the next camera can
  // take both again because begin resets the flags.
  for (std::size_t i = 0; i < pool_.size(); ++i)
    if (!pool_[i].in_use && pool_[i].desc == desc) {
      index = static_cast<int>(i);
      break;
    }
  if (index < 0) {
    Pooled p;
    p.desc = desc;
    reallocate_if_needed(p.handle, desc.target_desc(), desc.filter, desc.wrap, 1.0f, 0.0f, desc.name);
    pool_.push_back(std::move(p));
    index = static_cast<int>(pool_.size()) - 1;
  }
  Pooled& p = pool_[static_cast<std::size_t>(index)];
  if (!p.handle.allocated())  // the device was replaced, or refused it earlier
    reallocate_if_needed(p.handle, desc.target_desc(), desc.filter, desc.wrap, 1.0f, 0.0f, desc.name);
  p.in_use = true;
  p.last_used = frame_;
  Resource r;
  r.kind = Resource::Kind::Transient;
  r.name = desc.name;
  r.desc = desc;
  // An index rather than a pointer, since a later create_texture may grow pool_ and move its
  // entries.
  r.pool_index = index;
  resources_.push_back(std::move(r));
  return {static_cast<int>(resources_.size()) - 1};
}

RTHandle RenderGraph::resolve(GraphTextureHandle h) const {
  // Invalid and outdated out-of-range handles resolve to an empty RTHandle, so callers may receive
  // one without a texture.
  if (!valid(h)) return {};
  const Resource& r = resources_[static_cast<std::size_t>(h.index)];
  switch (r.kind) {
    case Resource::Kind::Imported: return r.imported;
    case Resource::Kind::Dynamic: return r.dynamic ? r.dynamic() : RTHandle{};
    case Resource::Kind::Transient:
      return r.pool_index >= 0 ? pool_[static_cast<std::size_t>(r.pool_index)].handle : RTHandle{};
  }
  return {};
}

void RenderGraph::begin(std::uint64_t frame_index) {
  frame_ = frame_index;
  passes_.clear();
  runtime_.clear();
  resources_.clear();
  for (Pooled& p : pool_) p.in_use = false;
  event_ = 0;
}

// Walks the passes backwards so that each decision already knows what later kept passes read. If A
// writes transient T and B reads T while writing an imported texture, B is kept first and marks T,
// which then keeps A. Without B, A is culled.
void RenderGraph::compile() {
  std::vector<bool> read_later(resources_.size(), false);
  for (std::size_t i = passes_.size(); i-- > 0;) {
    GraphPass& p = passes_[i];
    bool keep = !p.allow_culling || p.global_state_changes || !p.published.empty();
    for (std::size_t r = 0; r < resources_.size() && !keep; ++r) {
      const GraphTextureHandle h{static_cast<int>(r)};
      if (!p.writes(h)) continue;
      // Writing an imported or dynamic texture always keeps the pass, because its contents can be
      // seen outside the graph.
      if (resources_[r].kind != Resource::Kind::Transient || read_later[r]) keep = true;
    }
    p.culled = !keep;
    // A culled pass must not mark its reads, or it would keep alive the passes that feed only it.
    // Reads are marked after the decision, so a pass reading its own transient does not keep
    // itself.
    if (!keep) continue;
    for (std::size_t r = 0; r < resources_.size(); ++r)
      if (p.reads(GraphTextureHandle{static_cast<int>(r)})) read_later[r] = true;
  }
}

// Runs per executed pass rather than at creation, so the clear lands just before the first kept
// pass that declares the texture. A pass that uses a transient undeclared does not trigger it.
void RenderGraph::clear_transients_for(std::size_t pass, CommandBuffer& cmd) {
  const GraphPass& p = passes_[pass];
  for (std::size_t r = 0; r < resources_.size(); ++r) {
    Resource& res = resources_[r];
    if (res.kind != Resource::Kind::Transient || !res.desc.clear_buffer || res.cleared) continue;
    const GraphTextureHandle h{static_cast<int>(r)};
    if (!p.writes(h) && !p.reads(h)) continue;
    // The flag sits on the resource, not on the pool entry, so a reused texture is cleared again
    // for the next camera.
    res.cleared = true;
    const RTHandle t = resolve(h);
    cmd.set_render_target(t, LoadAction::DontCare, StoreAction::Store);
    cmd.clear_render_target(t.desc().is_depth(), !t.desc().is_depth(), res.desc.clear_color);
  }
}

void RenderGraph::execute_pass(std::size_t index, RenderContext& context) {
  if (index >= passes_.size() || passes_[index].culled) return;
  const GraphPass& p = passes_[index];
  CommandBuffer* cmd = CommandBufferPool::get(p.name);
  // Must precede the framebuffer binding below, since clearing binds each transient as the render
  // target.
  clear_transients_for(index, *cmd);
  if (!p.sampler.empty()) cmd->begin_sample(p.sampler);
  if (p.kind == GraphPass::Kind::Raster) {
    FramebufferDesc fb;
    for (std::size_t i = 0; i < p.color_attachments.size(); ++i) {
      // Empty slots are skipped without shifting the others: attachments 0 and 2 stay at colours 0
      // and 2.
      if (!p.color_attachments[i].is_valid()) continue;
      const RTHandle h = resolve(p.color_attachments[i]);
      // A depth texture given as a colour attachment becomes the depth target. The explicit depth
      // attachment is handled afterwards and replaces it if it is a depth texture too.
      if (h.desc().is_depth()) fb.depth = {h.texture(), 0, -1};
      else fb.colors[i] = {h.texture(), 0, -1};
    }
    if (p.depth_attachment.is_valid()) {
      const RTHandle d = resolve(p.depth_attachment);
      if (d.desc().is_depth()) fb.depth = {d.texture(), 0, -1};
    }
    cmd->set_render_target(fb);
  }
  RenderGraphContext ctx(*this, context, *cmd);
  // A pass without a render function still gets its clears, its binding and its published
  // textures.
  if (runtime_[index].run) runtime_[index].run(ctx);
  if (!p.sampler.empty()) cmd->end_sample(p.sampler);
  context.execute(*cmd);
  CommandBufferPool::release(cmd);
  // Published after the pass's commands are executed, so the pass itself still sees the previous
  // global values while later ones see its output.
  for (const auto& [h, id] : p.published) ShaderGlobals::set_texture(id, resolve(h).texture());
}

void RenderGraph::end() {
  for (Pooled& p : pool_) p.in_use = false;
  // Transients left unasked for a whole frame go; the rest wait for the next frame's passes.
  for (auto it = pool_.begin(); it != pool_.end();) {
    // A texture last used in frame 10 survives the end of frame 11, as 11 is not above 11, and is
    // freed at the end of frame 12 if still unused. Until then a pass can read the previous
    // frame's contents.
    if (frame_ > it->last_used + 1) {
      it->handle.release();
      it = pool_.erase(it);
    } else {
      ++it;
    }
  }
  // Indices into the pool shift above; the recorded resources are done with anyway. The pass
  // list stays readable until the next camera begins.
  resources_.clear();
  // Destroys the pass-data records, so pointers handed out when passes were added end here.
  // execute_pass indexes runtime_ and has to run before this.
  runtime_.clear();
}

void RenderGraph::release_all() {
  for (Pooled& p : pool_) p.handle.release();
  pool_.clear();
  resources_.clear();
  runtime_.clear();
  passes_.clear();
}

}  // namespace engine::render
