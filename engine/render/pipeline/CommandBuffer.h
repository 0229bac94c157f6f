#pragma once
// Command buffers: what a pass records for the GPU, kept as plain data until the render context
// plays it back (RenderContext::execute), in record order. Because the commands are data, a pass
// can be tested by reading what it recorded, without a device.
//
// Materials are referenced weakly and read when the buffer runs, so CPU edits of a material made
// before playback are what the draw sees; a material destroyed in between skips its draw.
// Textures are device handles (generation-counted): a released one binds the default texture.
//
// Sections: actions and profiling | render-state blocks and renderer lists | commands | buffer |
// pool.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/GpuTypes.h"
#include "engine/render/ShaderValue.h"
#include "engine/render/pipeline/RenderTarget.h"

namespace engine::render {

class Camera;
class Material;
class Mesh;

// --- actions and profiling -------------------------------------------------------------------

enum class LoadAction : std::uint8_t { Load, DontCare, Clear };
enum class StoreAction : std::uint8_t { Store, DontCare };

// The name a pass is profiled under; a scope opens a GL debug group of that name.
struct ProfilingSampler {
  std::string name;
  ProfilingSampler() = default;
  explicit ProfilingSampler(std::string n) : name(std::move(n)) {}
};

class CommandBuffer;

// Records begin_sample at construction and end_sample at destruction.
class ProfilingScope {
 public:
  ProfilingScope(CommandBuffer& cmd, const ProfilingSampler& sampler);
  ~ProfilingScope();
  ProfilingScope(const ProfilingScope&) = delete;
  ProfilingScope& operator=(const ProfilingScope&) = delete;

 private:
  CommandBuffer& cmd_;
  std::string name_;
};

// --- render-state blocks and renderer lists --------------------------------------------------

enum RenderStateMask : std::uint8_t {
  RenderStateMaskNothing = 0,
  RenderStateMaskBlend = 1,
  RenderStateMaskRaster = 2,
  RenderStateMaskDepth = 4,
  RenderStateMaskStencil = 8,
};

struct DepthStateOverride {
  bool write_enabled = true;
  CompareFunction compare_function = CompareFunction::LessEqual;
  friend bool operator==(const DepthStateOverride&, const DepthStateOverride&) = default;
};

struct RasterStateOverride {
  CullMode cull_mode = CullMode::Back;
  float offset_units = 0.0f;
  float offset_factor = 0.0f;
  bool depth_clip = true;  // off clamps depth instead of clipping
  friend bool operator==(const RasterStateOverride&, const RasterStateOverride&) = default;
};

// Which parts of a draw's render state to replace, and with what. Readable, because passes
// decide from what a shared block currently overrides.
struct RenderStateBlock {
  std::uint8_t mask = RenderStateMaskNothing;
  DepthStateOverride depth_state;
  RasterStateOverride raster_state;
  BlendState blend_state;

  bool overrides(RenderStateMask m) const { return (mask & m) != 0; }
  // The pass's own state with the masked parts replaced.
  RenderState apply(RenderState s) const;
  friend bool operator==(const RenderStateBlock&, const RenderStateBlock&) = default;
};

enum class SortingCriteria : std::uint8_t {
  None,
  CommonOpaque,       // by queue, then front to back, then material
  CommonTransparent,  // by queue, then sorting order, then back to front
};

struct RenderQueueRange {
  int lower_bound = 0;
  int upper_bound = 2500;
  static RenderQueueRange opaque() { return {0, 2500}; }
  static RenderQueueRange transparent() { return {2501, 5000}; }
  static RenderQueueRange all() { return {0, 5000}; }
  friend bool operator==(const RenderQueueRange&, const RenderQueueRange&) = default;
};

// What to draw: the camera's visible renderers whose material has a pass with `pass_tag`, in
// the queue range and layers, sorted, optionally with a state block. Materials without the tag
// are skipped silently.
struct RendererListDesc {
  std::string pass_tag;
  RenderQueueRange queue_range = RenderQueueRange::opaque();
  SortingCriteria sorting = SortingCriteria::CommonOpaque;
  LayerMask layers;  // all by default
  RenderStateBlock state_block;
};

struct RendererList {
  enum class Kind : std::uint8_t { None, Renderers, Skybox };
  Kind kind = Kind::None;
  RendererListDesc desc;  // Renderers
  // Skybox: the global skybox material's pass 0 drawn with these matrices (the camera's globals
  // are updated for the draw and put back after it).
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Ref<Camera> camera;

  bool is_valid() const { return kind != Kind::None; }
  static RendererList renderers(RendererListDesc desc);
  static RendererList skybox(Camera* camera, const Mat4& projection, const Mat4& view);
};

// --- commands ----------------------------------------------------------------------------------

namespace cmd {

struct SetRenderTarget {
  FramebufferDesc target;
  LoadAction color_load = LoadAction::Load;
  StoreAction color_store = StoreAction::Store;
  LoadAction depth_load = LoadAction::Load;
  StoreAction depth_store = StoreAction::Store;
};
struct ClearRenderTarget {
  std::uint8_t flags = ClearNone;  // ClearColor | ClearDepth
  Vec4 color{0.0f};
  float depth = 1.0f;
};
// A global shader value; a none texture removes the global.
struct SetGlobal {
  int id = -1;
  ShaderValue value;
};
struct SetKeyword {
  std::string keyword;
  bool enabled = false;
};
// "_MatrixV" and "_MatrixInvV".
struct SetViewMatrix {
  Mat4 view{1.0f};
};
// "_MatrixV", "_MatrixInvV", "_MatrixP", "_MatrixVP" and "_MatrixInvVP".
struct SetViewProjection {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
};
struct DrawMesh {
  Ref<Mesh> mesh;
  Mat4 matrix{1.0f};
  Ref<Material> material;
  int submesh = 0;
  int pass = 0;
};
// `vertex_count` vertices without vertex input (gl_VertexID).
struct DrawProcedural {
  Mat4 matrix{1.0f};
  Ref<Material> material;
  int pass = 0;
  PrimitiveTopology topology = PrimitiveTopology::Triangles;
  std::uint32_t vertex_count = 3;
  std::uint32_t instances = 1;
};
struct DrawRendererList {
  RendererList list;
};
// Every mip and layer of src into dst.
struct CopyTexture {
  TextureHandle source;
  TextureHandle destination;
};
// A full-screen triangle into the bound target, "_BlitSource" = source and "_BlitScaleBias" =
// scale_bias. No material: the point copy of level 0 ("Hidden/Blit" CopyPoint, or CopyDepth
// into a depth attachment). When the source is attached to the bound target the black 1x1
// default of its dimension is bound instead (sampling an attachment is a feedback loop).
struct Blit {
  TextureHandle source;
  Vec4 scale_bias{1.0f, 1.0f, 0.0f, 0.0f};
  Ref<Material> material;
  int pass = 0;
};
struct BeginSample {
  std::string name;
};
struct EndSample {
  std::string name;
};
struct GenerateMips {
  TextureHandle texture;
};
// A temporary target owned by the render context under a property id, set as the global
// texture of that id; it lives until released (or the end of the camera).
struct GetTemporary {
  int id = -1;
  RenderTargetDesc desc;
  FilterMode filter = FilterMode::Point;
};
// Frees the temporary of that id; no temporary of that id: nothing (persistent targets with
// the same name are never touched).
struct ReleaseTemporary {
  int id = -1;
};

}  // namespace cmd

using Command = std::variant<cmd::SetRenderTarget, cmd::ClearRenderTarget, cmd::SetGlobal, cmd::SetKeyword,
                             cmd::SetViewMatrix, cmd::SetViewProjection, cmd::DrawMesh, cmd::DrawProcedural,
                             cmd::DrawRendererList, cmd::CopyTexture, cmd::Blit, cmd::BeginSample,
                             cmd::EndSample, cmd::GenerateMips, cmd::GetTemporary, cmd::ReleaseTemporary>;

// --- buffer ------------------------------------------------------------------------------------

// Target rules shared by every set_render_target form:
//  - a cube face (0..5 = +X,-X,+Y,-Y,+Z,-Z) or a 3D slice picks one layer; -1 attaches all of
//    them (a layered attachment);
//  - a handle given for the depth slot that has a colour format is not attached as depth (GL
//    cannot), and a colour slot given a depth-format handle moves it to the depth slot;
//  - the viewport follows the bound mip.
class CommandBuffer {
 public:
  explicit CommandBuffer(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  void clear() { commands_.clear(); }
  const std::vector<Command>& commands() const { return commands_; }
  std::size_t size() const { return commands_.size(); }
  bool empty() const { return commands_.empty(); }
  // The commands of type T, in record order (tests).
  template <class T> std::vector<T> all() const {
    std::vector<T> out;
    for (const Command& c : commands_)
      if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
  }

  // --- targets
  void set_render_target(const RTHandle& color, int mip = 0, int cube_face = -1, int depth_slice = -1);
  void set_render_target(const RTHandle& color, LoadAction load, StoreAction store);
  void set_render_target(const RTHandle& color, const RTHandle& depth);
  void set_render_target(const RTHandle& color, LoadAction color_load, StoreAction color_store,
                         const RTHandle& depth, LoadAction depth_load, StoreAction depth_store);
  // Several colour targets at (mip, slice), with a depth target (see the rules above).
  void set_render_target(std::span<const RTHandle> colors, const RTHandle& depth, int mip = 0,
                         int depth_slice = -1);
  void set_render_target(std::span<const RTHandle> colors, LoadAction color_load, StoreAction color_store,
                         const RTHandle& depth, LoadAction depth_load, StoreAction depth_store);
  void set_render_target(const FramebufferDesc& target, LoadAction color_load = LoadAction::Load,
                         StoreAction color_store = StoreAction::Store, LoadAction depth_load = LoadAction::Load,
                         StoreAction depth_store = StoreAction::Store);
  void clear_render_target(bool clear_depth, bool clear_color, const Vec4& color, float depth = 1.0f);

  // --- global state
  void set_global_float(int id, float v);
  void set_global_int(int id, int v);
  void set_global_vector(int id, const Vec4& v);
  void set_global_matrix(int id, const Mat4& m);
  void set_global_texture(int id, TextureHandle t);  // none removes the global
  void set_global_texture(int id, const RTHandle& h) { set_global_texture(id, h.texture()); }
  void set_global_float(std::string_view name, float v);
  void set_global_int(std::string_view name, int v);
  void set_global_vector(std::string_view name, const Vec4& v);
  void set_global_matrix(std::string_view name, const Mat4& m);
  void set_global_texture(std::string_view name, TextureHandle t);
  void set_global_texture(std::string_view name, const RTHandle& h) { set_global_texture(name, h.texture()); }
  void enable_shader_keyword(std::string_view keyword);
  void disable_shader_keyword(std::string_view keyword);
  void set_keyword(std::string_view keyword, bool enabled);
  void set_view_matrix(const Mat4& view);
  void set_view_projection_matrices(const Mat4& view, const Mat4& projection);

  // --- drawing
  void draw_mesh(Mesh* mesh, const Mat4& matrix, Material* material, int submesh = 0, int pass = 0);
  void draw_procedural(const Mat4& matrix, Material* material, int pass, PrimitiveTopology topology,
                       std::uint32_t vertex_count, std::uint32_t instances = 1);
  void draw_renderer_list(const RendererList& list);
  void copy_texture(TextureHandle source, TextureHandle destination);
  void copy_texture(const RTHandle& source, const RTHandle& destination) {
    copy_texture(source.texture(), destination.texture());
  }
  // The blitter's draw (see Blitter.h for the forms passes use).
  void blit(TextureHandle source, const Vec4& scale_bias, Material* material, int pass);
  void generate_mips(const RTHandle& h);

  // --- profiling and temporaries
  void begin_sample(std::string_view name);
  void end_sample(std::string_view name);
  void get_temporary_rt(int id, const RenderTargetDesc& desc, FilterMode filter = FilterMode::Point);
  void release_temporary(int id);

 private:
  std::string name_;
  std::vector<Command> commands_;
};

// --- pool ------------------------------------------------------------------------------------------

// Process-wide pool of command buffers, so passes allocate nothing per frame once warm.
class CommandBufferPool {
 public:
  // A cleared buffer with that name; give it back with release().
  static CommandBuffer* get(std::string_view name = {});
  // Clears the buffer and returns it to the pool; a buffer not from the pool is ignored.
  static void release(CommandBuffer* cmd);
  static std::size_t in_use();
};

}  // namespace engine::render
