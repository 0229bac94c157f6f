/*
 * Sends each command to execute_command, which either turns it into device calls by its type or,
 * without a device, passes it to record. Both paths change targets through bind_target, which on a
 * device first settles the target being left: the invalidation it still owes, then mip chains gone
 * stale. That owed work sits in the don't-care flags and pending_mips_ between commands. Renderer
 * lists draw only while begin_camera's renderer is set; end_camera clears it along with the
 * temporaries.
 */
#include "engine/render/pipeline/RenderContext.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/CameraGlobals.h"
#include "engine/render/pipeline/RenderPass.h"

namespace engine::render {

namespace {

struct Ids {
  int blit_source = shader_property_id("_BlitSource");
  int blit_scale_bias = shader_property_id("_BlitScaleBias");
  int object_to_world = shader_property_id("_ObjectToWorld");
  int world_to_object = shader_property_id("_WorldToObject");
  int prev_object_to_world = shader_property_id("_PrevObjectToWorld");
};
// The function-local static delays the name lookups until the first blit or draw; later calls
// reuse the same ids.
const Ids& ids() {
  static const Ids i;
  return i;
}

// Matches on the texture alone, ignoring the mip, so a blit from mip 0 into mip 1 of one texture
// counts as attached. An unset handle is rejected first because it could otherwise match an empty
// slot.
bool attached(const FramebufferDesc& fb, TextureHandle t) {
  if (!t.is_set()) return false;
  if (fb.depth.texture == t) return true;
  for (const Attachment& a : fb.colors)
    if (a.texture == t) return true;
  return false;
}

bool has_attachments(const FramebufferDesc& fb) {
  if (fb.depth.texture.is_set()) return true;
  for (const Attachment& a : fb.colors)
    if (a.texture.is_set()) return true;
  return false;
}

// A draw command carries one matrix, so the previous-frame matrix gets the same value and the
// object itself contributes no motion. The matrix must be invertible.
PropertySheet object_sheet(const Mat4& m) {
  PropertySheet s;
  s.set(ids().object_to_world, m);
  s.set(ids().world_to_object, glm::inverse(m));
  s.set(ids().prev_object_to_world, m);
  return s;
}

// The commands that change process-wide state (globals, keywords, view matrices): played back the
// same way with or without a device, so that a recorded frame leaves the state a drawn one would.
template <class T>
constexpr bool is_global_state = std::is_same_v<T, cmd::SetGlobal> || std::is_same_v<T, cmd::SetKeyword> ||
                                 std::is_same_v<T, cmd::SetViewMatrix> || std::is_same_v<T, cmd::SetViewProjection>;

void apply_global_state(const cmd::SetGlobal& x) {
  if (const TextureHandle* t = std::get_if<TextureHandle>(&x.value)) ShaderGlobals::set_texture(x.id, *t);
  else ShaderGlobals::set_value(x.id, x.value);
}
void apply_global_state(const cmd::SetKeyword& x) { ShaderGlobals::set_keyword(x.keyword, x.enabled); }
void apply_global_state(const cmd::SetViewMatrix& x) { set_view_globals(x.view); }
void apply_global_state(const cmd::SetViewProjection& x) { set_view_projection_globals(x.view, x.projection); }

}  // namespace

RenderContext::RenderContext(GpuDevice& device) : device_(&device) {}

RenderContext::RenderContext() = default;

RenderContext::~RenderContext() {
  for (auto& [id, h] : temporaries_) h.release();
}

void RenderContext::begin_camera(ScriptableRenderer* renderer) { renderer_ = renderer; }

void RenderContext::end_camera() {
  // Mips come first, while temporaries that may be waiting in the pending list are still
  // allocated.
  flush_mips();
  for (auto& [id, h] : temporaries_) h.release();
  temporaries_.clear();
  renderer_ = nullptr;
}

void RenderContext::execute(CommandBuffer& cmd) {
  if (!device_) {
    for (const Command& c : cmd.commands()) execute_command(c);
    return;
  }
  // Compared with the count on entry rather than with zero, so a scope opened earlier through
  // execute_command survives: entering with 1 open and finishing with 3 pops two.
  const int samples_before = open_samples_;
  for (const Command& c : cmd.commands()) execute_command(c);
  // A scope left open would swallow every later debug group of the frame.
  if (open_samples_ > samples_before) {
    log::once("cmd-open-sample-" + cmd.name(), LogLevel::Warning,
              "Command buffer '" + cmd.name() + "' left a profiling scope open; it was closed");
    while (open_samples_ > samples_before) {
      device_->pop_debug_group();
      --open_samples_;
    }
  }
  flush_mips();
}

// Must run while the old target is still bound, since the invalidation acts on whatever is bound.
// Clearing the flags keeps the next bind from invalidating again.
void RenderContext::leave_target() {
  if (color_dont_care_ || depth_dont_care_) device_->invalidate_bound(color_dont_care_, depth_dont_care_);
  color_dont_care_ = depth_dont_care_ = false;
}

void RenderContext::bind_target(const FramebufferDesc& target, LoadAction color_load, StoreAction color_store,
                                LoadAction depth_load, StoreAction depth_store) {
  // Logged in the same form as a recorded command, so binds made directly by a caller and binds
  // from a buffer look alike in the log.
  if (!device_) {
    recorded_.push_back(cmd::SetRenderTarget{target, color_load, color_store, depth_load, depth_store});
    return;
  }
  leave_target();
  // Textures that are also attached to the new target stay pending, as drawing into them
  // continues. With A and B pending, binding A rebuilds only B.
  flush_mips_except(&target);
  if (!has_attachments(target)) {
    log::once("cmd-empty-target", LogLevel::Warning,
              "RenderContext: a render target with no live attachment was bound; drawing goes nowhere");
    return;
  }
  if (!device_->bind_render_targets(target)) return;
  // Only Clear causes work here, and only for attachments that exist: a depth-only target with
  // both loads set to Clear clears depth alone.
  std::uint8_t clear = ClearNone;
  bool any_color = false;
  for (const Attachment& a : target.colors) any_color = any_color || a.texture.is_set();
  if (any_color && color_load == LoadAction::Clear) clear |= ClearColor;
  if (target.depth.texture.is_set() && depth_load == LoadAction::Clear) clear |= ClearDepth;
  if (clear) device_->clear(clear, {0, 0, 0, 0}, 1.0f);
  // Remembered for the next leave_target call; the contents must stay intact until then.
  color_dont_care_ = any_color && color_store == StoreAction::DontCare;
  depth_dont_care_ = target.depth.texture.is_set() && depth_store == StoreAction::DontCare;
  // Drawing into mip 0 of an auto-mip target makes its chain stale.
  auto note = [&](const Attachment& a) {
    // Queued on binding, whether or not a draw follows. The search keeps a texture bound several
    // times from being rebuilt more than once per flush.
    if (a.texture.is_set() && a.mip == 0 && is_auto_mip_texture(a.texture) &&
        std::find(pending_mips_.begin(), pending_mips_.end(), a.texture) == pending_mips_.end())
      pending_mips_.push_back(a.texture);
  };
  for (const Attachment& a : target.colors) note(a);
}

void RenderContext::flush_mips() {
  if (!device_) return;
  for (TextureHandle t : pending_mips_)
    if (device_->is_alive(t)) device_->generate_mips(t);
  pending_mips_.clear();
}

void RenderContext::flush_mips_except(const FramebufferDesc* keep) {
  for (auto it = pending_mips_.begin(); it != pending_mips_.end();) {
    // Erasing already yields the next element, so the iterator is advanced by hand only for
    // entries that are kept.
    if (keep && attached(*keep, *it)) {
      ++it;
      continue;
    }
    if (device_->is_alive(*it)) device_->generate_mips(*it);
    it = pending_mips_.erase(it);
  }
}

void RenderContext::flush_mips_of(TextureHandle t) {
  auto it = std::find(pending_mips_.begin(), pending_mips_.end(), t);
  if (it == pending_mips_.end()) return;
  if (device_->is_alive(t)) device_->generate_mips(t);
  pending_mips_.erase(it);
}

void RenderContext::blit(const cmd::Blit& b) {
  TextureHandle source = b.source;
  const FramebufferDesc* bound = device_->bound_target_desc();
  // The pending mips of an attached source are left alone, because its drawing has not ended; only
  // the other branch brings the source's chain up to date before sampling.
  if (bound && attached(*bound, source)) {
    const TextureDesc* d = device_->texture_desc(source);
    source = device_->default_texture(d ? d->dimension : TextureDimension::Tex2D);
    ++dummy_source_blits_;
  } else {
    flush_mips_of(source);
  }
  PropertySheet sheet;
  sheet.set(ids().blit_source, source);
  sheet.set(ids().blit_scale_bias, b.scale_bias);
  // Tells a blit recorded without a material from one whose material has gone: the first falls
  // through to the built-in copy, the second draws nothing.
  if (b.material.assigned()) {
    Material* m = b.material.get();
    if (!m) return;  // destroyed since recording
    if (m->bind(*device_, b.pass, &sheet)) device_->draw_procedural(PrimitiveTopology::Triangles, 3);
    return;
  }
  // Kept after the first successful lookup; a failed one is tried again on the next blit.
  if (!blit_shader_) blit_shader_ = Shader::find("Hidden/Blit");
  if (!blit_shader_) {
    log::once("cmd-no-blit-shader", LogLevel::Error, "RenderContext: shader 'Hidden/Blit' not found; copy skipped");
    return;
  }
  // Into a depth-only target the copy writes depth; otherwise colour.
  bool color = false;
  // With no bound description the colour pass is chosen, so CopyDepth needs a bound target that
  // has no colour texture.
  if (bound)
    for (const Attachment& a : bound->colors) color = color || a.texture.is_set();
  const int pass = blit_shader_->find_pass(color || !bound ? "CopyPoint" : "CopyDepth");
  Shader::BindOptions o;
  o.per_draw = &sheet;
  if (blit_shader_->bind(*device_, pass, o)) device_->draw_procedural(PrimitiveTopology::Triangles, 3);
}

void RenderContext::execute_command(const Command& c) {
  if (!device_) {
    record(c);
    return;
  }
  // The branch is picked at compile time and there is no final else, so a new command type without
  // a branch here compiles and does nothing on a device.
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, cmd::SetRenderTarget>) {
          bind_target(x.target, x.color_load, x.color_store, x.depth_load, x.depth_store);
        } else if constexpr (std::is_same_v<T, cmd::ClearRenderTarget>) {
          device_->clear(x.flags, x.color, x.depth);
        } else if constexpr (is_global_state<T>) {
          apply_global_state(x);
        } else if constexpr (std::is_same_v<T, cmd::DrawMesh>) {
          Mesh* mesh = x.mesh.get();
          Material* m = x.material.get();
          // The command refers to its mesh and material without guaranteeing they still exist at
          // playback; if either is gone, the draw is skipped.
          if (!mesh || !m) return;
          const PropertySheet sheet = object_sheet(x.matrix);
          if (m->bind(*device_, x.pass, &sheet)) mesh->draw(*device_, x.submesh);
        } else if constexpr (std::is_same_v<T, cmd::DrawProcedural>) {
          Material* m = x.material.get();
          if (!m) return;
          const PropertySheet sheet = object_sheet(x.matrix);
          if (m->bind(*device_, x.pass, &sheet)) device_->draw_procedural(x.topology, x.vertex_count, x.instances);
        } else if constexpr (std::is_same_v<T, cmd::DrawRendererList>) {
          if (renderer_) renderer_->draw_renderer_list(*device_, x.list);
          else
            log::once("cmd-list-no-renderer", LogLevel::Warning,
                      "RenderContext: a renderer list was drawn outside a camera; skipped");
        } else if constexpr (std::is_same_v<T, cmd::CopyTexture>) {
          // The copy must not read a stale chain, so a pending source is rebuilt first.
          flush_mips_of(x.source);
          device_->copy_texture(x.source, x.destination);
        } else if constexpr (std::is_same_v<T, cmd::Blit>) {
          blit(x);
        } else if constexpr (std::is_same_v<T, cmd::BeginSample>) {
          device_->push_debug_group(x.name);
          ++open_samples_;
        } else if constexpr (std::is_same_v<T, cmd::EndSample>) {
          // Popping with none open would close a debug group this context never pushed.
          if (open_samples_ <= 0) {
            log::once("cmd-unbalanced-sample", LogLevel::Warning,
                      "RenderContext: profiling scope '" + x.name + "' ended without beginning; ignored");
            return;
          }
          device_->pop_debug_group();
          --open_samples_;
        } else if constexpr (std::is_same_v<T, cmd::GenerateMips>) {
          if (device_->is_alive(x.texture)) device_->generate_mips(x.texture);
        } else if constexpr (std::is_same_v<T, cmd::GetTemporary>) {
          // The first request for an id creates an empty handle; a repeated one passes the
          // existing handle back for reallocation if needed. The texture is then published
          // globally under that same id.
          RTHandle& h = temporaries_[x.id];
          reallocate_if_needed(h, x.desc, x.filter, WrapMode::Clamp, 1.0f, 0.0f, shader_property_name(x.id));
          ShaderGlobals::set_texture(x.id, h.texture());
        } else if constexpr (std::is_same_v<T, cmd::ReleaseTemporary>) {
          auto it = temporaries_.find(x.id);
          if (it == temporaries_.end()) return;
          it->second.release();
          temporaries_.erase(it);
        }
      },
      c);
}

void RenderContext::record(const Command& c) {
  // bind_target appends the entry itself, so returning here keeps the bind from being logged
  // twice.
  if (const auto* t = std::get_if<cmd::SetRenderTarget>(&c)) {
    bind_target(t->target, t->color_load, t->color_store, t->depth_load, t->depth_store);
    return;
  }
  recorded_.push_back(c);
  std::visit(
      [&](const auto& x) {
        if constexpr (is_global_state<std::decay_t<decltype(x)>>) apply_global_state(x);
      },
      c);
}

}  // namespace engine::render
