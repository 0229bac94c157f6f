/*
 * Recording only appends values to commands_; no call here touches a device. The set_render_target
 * forms that take handles first build a FramebufferDesc through layer_for, place_color and
 * place_depth, then all end in the overload that takes the finished description. Setters that take
 * a shader property name turn it into an id and pass on to the id form. The pool at the end lends
 * out buffers it goes on owning, so the order is get, record, play back, release.
 */
#include "engine/render/pipeline/CommandBuffer.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderProperty.h"

namespace engine::render {

// The name is copied so that the destructor can close the sample under the same name even if the
// sampler has changed or gone. The buffer is held by reference and must outlive the scope.
ProfilingScope::ProfilingScope(CommandBuffer& cmd, const ProfilingSampler& sampler) : cmd_(cmd), name_(sampler.name) {
  cmd_.begin_sample(name_);
}
// Closes the sample after everything recorded during the scope's life, so the scope has to end
// before the buffer is played back or released.
ProfilingScope::~ProfilingScope() { cmd_.end_sample(name_); }

// Works on its own copy of the state, and each mask bit acts alone: mask 5 (Blend 1 + Depth 4)
// replaces blending and depth and leaves culling and offsets as they came in.
RenderState RenderStateBlock::apply(RenderState s) const {
  if (mask & RenderStateMaskDepth) {
    s.depth_test = depth_state.compare_function;
    s.depth_write = depth_state.write_enabled;
  }
  if (mask & RenderStateMaskRaster) {
    s.cull = raster_state.cull_mode;
    s.offset_units = raster_state.offset_units;
    s.offset_factor = raster_state.offset_factor;
    s.depth_clip = raster_state.depth_clip;
  }
  if (mask & RenderStateMaskBlend) s.blend = blend_state;
  return s;
}

RendererList RendererList::renderers(RendererListDesc desc) {
  RendererList l;
  l.kind = Kind::Renderers;
  l.desc = std::move(desc);
  return l;
}

// Both matrices have the same type and projection comes first, so swapped arguments would still
// compile.
RendererList RendererList::skybox(Camera* camera, const Mat4& projection, const Mat4& view) {
  RendererList l;
  l.kind = Kind::Skybox;
  l.camera = Ref<Camera>(camera);
  l.projection = projection;
  l.view = view;
  return l;
}

namespace {

// The layer an attachment uses for a cube face or a 3D/array slice (-1 = every layer).
int layer_for(const RTHandle& h, int cube_face, int depth_slice) {
  switch (h.desc().dimension) {
    // Any negative face means the whole cube, and a face above 5 is held at 5, so 7 selects the
    // last face. The slice is ignored for cubes.
    case TextureDimension::Cube: return cube_face < 0 ? -1 : std::min(cube_face, 5);
    case TextureDimension::Tex3D:
    // The slice goes through unchecked; -1 keeps its meaning of all layers.
    case TextureDimension::Tex2DArray: return depth_slice;
    case TextureDimension::Tex2D: return -1;
  }
  return -1;
}

// Puts a colour-slot handle where its format belongs (a depth format goes to the depth slot).
void place_color(FramebufferDesc& fb, int slot, const RTHandle& h, int mip, int layer) {
  // An unset handle leaves its slot empty. Callers looping over a span still advance the slot, so
  // {A, unset, B} fills colours 0 and 2.
  if (!h.texture().is_set()) return;
  const Attachment a{h.texture(), mip, layer};
  // The format is tested before the slot, so a depth-format handle is placed whatever its slot
  // number, and the last of several wins. A colour handle beyond kMaxColorAttachments is dropped
  // silently.
  if (h.desc().is_depth()) fb.depth = a;
  else if (slot >= 0 && slot < kMaxColorAttachments) fb.colors[static_cast<std::size_t>(slot)] = a;
}

// A depth-slot handle is attached only when it has a depth format.
void place_depth(FramebufferDesc& fb, const RTHandle& h, int mip, int layer) {
  if (!h.texture().is_set() || !h.desc().is_depth()) return;
  fb.depth = Attachment{h.texture(), mip, layer};
}

}  // namespace

void CommandBuffer::set_render_target(const RTHandle& color, int mip, int cube_face, int depth_slice) {
  FramebufferDesc fb;
  place_color(fb, 0, color, mip, layer_for(color, cube_face, depth_slice));
  set_render_target(fb);
}

// The same actions are given for colour and depth because a depth-format handle passed as colour
// ends up in the depth slot and must still follow what the caller asked for.
void CommandBuffer::set_render_target(const RTHandle& color, LoadAction load, StoreAction store) {
  FramebufferDesc fb;
  place_color(fb, 0, color, 0, layer_for(color, -1, -1));
  set_render_target(fb, load, store, load, store);
}

void CommandBuffer::set_render_target(const RTHandle& color, const RTHandle& depth) {
  set_render_target(color, LoadAction::Load, StoreAction::Store, depth, LoadAction::Load, StoreAction::Store);
}

void CommandBuffer::set_render_target(const RTHandle& color, LoadAction color_load, StoreAction color_store,
                                      const RTHandle& depth, LoadAction depth_load, StoreAction depth_store) {
  FramebufferDesc fb;
  place_color(fb, 0, color, 0, layer_for(color, -1, -1));
  // Colour is placed first, so a depth-format colour handle has already taken the depth slot here
  // and the depth argument is then ignored.
  if (!fb.depth.texture.is_set()) place_depth(fb, depth, 0, layer_for(depth, -1, -1));
  set_render_target(fb, color_load, color_store, depth_load, depth_store);
}

void CommandBuffer::set_render_target(std::span<const RTHandle> colors, const RTHandle& depth, int mip,
                                      int depth_slice) {
  FramebufferDesc fb;
  int slot = 0;
  // layer_for is asked per handle, since one slice number means different things for a 2D texture
  // and an array in the same span.
  for (const RTHandle& c : colors) place_color(fb, slot++, c, mip, layer_for(c, -1, depth_slice));
  if (!fb.depth.texture.is_set()) place_depth(fb, depth, mip, layer_for(depth, -1, depth_slice));
  set_render_target(fb);
}

void CommandBuffer::set_render_target(std::span<const RTHandle> colors, LoadAction color_load,
                                      StoreAction color_store, const RTHandle& depth, LoadAction depth_load,
                                      StoreAction depth_store) {
  FramebufferDesc fb;
  int slot = 0;
  for (const RTHandle& c : colors) place_color(fb, slot++, c, 0, layer_for(c, -1, -1));
  if (!fb.depth.texture.is_set()) place_depth(fb, depth, 0, layer_for(depth, -1, -1));
  set_render_target(fb, color_load, color_store, depth_load, depth_store);
}

void CommandBuffer::set_render_target(const FramebufferDesc& target, LoadAction color_load, StoreAction color_store,
                                      LoadAction depth_load, StoreAction depth_store) {
  commands_.emplace_back(cmd::SetRenderTarget{target, color_load, color_store, depth_load, depth_store});
}

void CommandBuffer::clear_render_target(bool clear_depth, bool clear_color, const Vec4& color, float depth) {
  // With both arguments false the flags are 0 and a command is still recorded. The colour and
  // depth values are stored even when their flag is off.
  const std::uint8_t flags = static_cast<std::uint8_t>((clear_depth ? ClearDepth : 0) | (clear_color ? ClearColor : 0));
  commands_.emplace_back(cmd::ClearRenderTarget{flags, color, depth});
}

void CommandBuffer::set_global_float(int id, float v) { commands_.emplace_back(cmd::SetGlobal{id, v}); }
void CommandBuffer::set_global_int(int id, int v) { commands_.emplace_back(cmd::SetGlobal{id, v}); }
void CommandBuffer::set_global_vector(int id, const Vec4& v) { commands_.emplace_back(cmd::SetGlobal{id, v}); }
void CommandBuffer::set_global_matrix(int id, const Mat4& m) { commands_.emplace_back(cmd::SetGlobal{id, m}); }
void CommandBuffer::set_global_texture(int id, TextureHandle t) { commands_.emplace_back(cmd::SetGlobal{id, t}); }
// The name forms look up the id while recording, so playback deals only with ids.
void CommandBuffer::set_global_float(std::string_view n, float v) { set_global_float(shader_property_id(n), v); }
void CommandBuffer::set_global_int(std::string_view n, int v) { set_global_int(shader_property_id(n), v); }
void CommandBuffer::set_global_vector(std::string_view n, const Vec4& v) { set_global_vector(shader_property_id(n), v); }
void CommandBuffer::set_global_matrix(std::string_view n, const Mat4& m) { set_global_matrix(shader_property_id(n), m); }
void CommandBuffer::set_global_texture(std::string_view n, TextureHandle t) { set_global_texture(shader_property_id(n), t); }

void CommandBuffer::enable_shader_keyword(std::string_view k) { set_keyword(k, true); }
void CommandBuffer::disable_shader_keyword(std::string_view k) { set_keyword(k, false); }
// The keyword is copied into a string, so the caller's view need only be valid during the call.
void CommandBuffer::set_keyword(std::string_view k, bool on) { commands_.emplace_back(cmd::SetKeyword{std::string(k), on}); }

void CommandBuffer::set_view_matrix(const Mat4& view) { commands_.emplace_back(cmd::SetViewMatrix{view}); }
void CommandBuffer::set_view_projection_matrices(const Mat4& view, const Mat4& projection) {
  commands_.emplace_back(cmd::SetViewProjection{view, projection});
}

void CommandBuffer::draw_mesh(Mesh* mesh, const Mat4& matrix, Material* material, int submesh, int pass) {
  commands_.emplace_back(cmd::DrawMesh{Ref<Mesh>(mesh), matrix, Ref<Material>(material), submesh, pass});
}

void CommandBuffer::draw_procedural(const Mat4& matrix, Material* material, int pass, PrimitiveTopology topology,
                                    std::uint32_t vertex_count, std::uint32_t instances) {
  commands_.emplace_back(cmd::DrawProcedural{matrix, Ref<Material>(material), pass, topology, vertex_count, instances});
}

// Copies the whole list, state block included, so changing the caller's list afterwards does not
// alter this draw.
void CommandBuffer::draw_renderer_list(const RendererList& list) { commands_.emplace_back(cmd::DrawRendererList{list}); }

void CommandBuffer::copy_texture(TextureHandle s, TextureHandle d) { commands_.emplace_back(cmd::CopyTexture{s, d}); }

void CommandBuffer::blit(TextureHandle source, const Vec4& scale_bias, Material* material, int pass) {
  commands_.emplace_back(cmd::Blit{source, scale_bias, Ref<Material>(material), pass});
}

void CommandBuffer::generate_mips(const RTHandle& h) { commands_.emplace_back(cmd::GenerateMips{h.texture()}); }

void CommandBuffer::begin_sample(std::string_view n) { commands_.emplace_back(cmd::BeginSample{std::string(n)}); }
void CommandBuffer::end_sample(std::string_view n) { commands_.emplace_back(cmd::EndSample{std::string(n)}); }

void CommandBuffer::get_temporary_rt(int id, const RenderTargetDesc& desc, FilterMode filter) {
  commands_.emplace_back(cmd::GetTemporary{id, desc, filter});
}
void CommandBuffer::release_temporary(int id) { commands_.emplace_back(cmd::ReleaseTemporary{id}); }

// ---------------------------------------------------------------------------------------------

namespace {
// Between calls a pooled buffer sits in exactly one of these lists, which own it; callers hold
// plain pointers and must not delete them.
struct Pool {
  std::vector<std::unique_ptr<CommandBuffer>> free;
  std::vector<std::unique_ptr<CommandBuffer>> used;
};
// Built on first use, so it is ready even for calls made during static initialisation. The lists
// have no lock, so get and release must not overlap between threads.
Pool& pool() {
  static Pool p;
  return p;
}
}  // namespace

CommandBuffer* CommandBufferPool::get(std::string_view name) {
  Pool& p = pool();
  std::unique_ptr<CommandBuffer> c;
  if (p.free.empty()) {
    c = std::make_unique<CommandBuffer>();
  } else {
    // Reuses the most recently released buffer.
    c = std::move(p.free.back());
    p.free.pop_back();
  }
  c->clear();
  c->set_name(std::string(name));
  // Taken before the move below, which leaves c null.
  CommandBuffer* raw = c.get();
  p.used.push_back(std::move(c));
  return raw;
}

void CommandBufferPool::release(CommandBuffer* cmd) {
  Pool& p = pool();
  // Looks the buffer up by address among those lent out. A second release in a row finds nothing
  // and does nothing, but callers must forget the pointer after releasing, as get may lend the
  // same buffer to someone else.
  auto it = std::find_if(p.used.begin(), p.used.end(), [cmd](const auto& u) { return u.get() == cmd; });
  if (it == p.used.end()) return;
  (*it)->clear();
  // Moving out first leaves an empty pointer for erase to destroy; erasing first would delete the
  // buffer itself.
  p.free.push_back(std::move(*it));
  p.used.erase(it);
}

std::size_t CommandBufferPool::in_use() { return pool().used.size(); }

}  // namespace engine::render
