#pragma once
// The GPU device: the one owner of every GL object the engine makes (OpenGL 4.5 core, direct
// state access). Everything is addressed by generation-counted handles; a released handle reads
// as none in every call (lookups return null, binds fall back to defaults, a second release does
// nothing). The device is made after a GpuContext is current and must be destroyed while that
// context is still current.
//
// Sections: construction and capabilities | buffers | textures | samplers | framebuffers |
// vertex arrays | programs and uniforms | state and drawing | read-back | debug groups and timers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render/GpuTypes.h"
#include "engine/render/Handle.h"

namespace engine::render {

struct GpuCaps {
  std::string vendor, renderer, version, glsl_version;
  int gl_version = 0;  // 45 for 4.5
  int max_draw_buffers = 0;
  int max_color_attachments = 0;
  int max_texture_size = 0;
  int max_3d_texture_size = 0;
  int max_cube_size = 0;
  int max_array_layers = 0;
  int max_samples = 0;
  int max_texture_units = 0;
  float max_anisotropy = 1.0f;
  bool debug_output = false;  // KHR_debug messages are routed to the engine log
};

// One active uniform of a linked program, found by reflection.
enum class UniformType : std::uint8_t {
  Float, Vec2, Vec3, Vec4, Int, IVec2, IVec3, IVec4, UInt, Bool, Mat3, Mat4,
  Sampler2D, Sampler3D, SamplerCube, Sampler2DArray, Sampler2DShadow, SamplerCubeArray,
  Sampler2DMS, Other,
};
bool is_sampler(UniformType t);
TextureDimension sampler_dimension(UniformType t);

struct UniformInfo {
  std::string name;       // without a trailing "[0]" for arrays
  int property_id = -1;   // shader_property_id(name)
  int location = -1;
  UniformType type = UniformType::Other;
  int array_size = 1;
  int texture_unit = -1;  // first unit of a sampler (arrays take consecutive units)
};

struct ProgramSources {
  std::string vertex;
  std::string fragment;
  std::string geometry;  // optional
  std::string compute;   // a compute program has only this stage
  std::string label;     // debug label and log prefix ("Standard/Lit pass 0 [_NORMALMAP]")
};

struct ProgramInfo {
  std::vector<UniformInfo> uniforms;
  // Compile logs of each stage followed by the link log; empty when the driver said nothing.
  std::string info_log;
  bool linked = false;
};

class GpuDevice {
 public:
  // Makes the device on the current context (one must be current); null (with the reason in *error) when no context is
  // current or it is older than OpenGL 4.5.
  static std::unique_ptr<GpuDevice> create(std::string* error = nullptr);
  ~GpuDevice();
  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;

  // The device made last and still alive (assets release their GPU copies through it).
  static GpuDevice* current();

  const GpuCaps& caps() const { return caps_; }
  bool is_format_renderable(TextureFormat f) const;

  // --- buffers -------------------------------------------------------------------------------
  BufferHandle create_buffer(std::size_t bytes, const void* data, BufferUsage usage,
                             std::string_view label = {});
  // Writes bytes at offset; grows the buffer (keeping nothing) when it does not fit.
  void update_buffer(BufferHandle h, std::size_t offset, const void* data, std::size_t bytes);
  std::size_t buffer_size(BufferHandle h) const;  // 0 when not alive
  void release(BufferHandle h);
  bool is_alive(BufferHandle h) const;
  void bind_uniform_buffer(int binding, BufferHandle h);
  void bind_storage_buffer(int binding, BufferHandle h);

  // --- textures ------------------------------------------------------------------------------
  // Returns none (and logs naming desc.name) when the description is invalid or too large.
  TextureHandle create_texture(const TextureDesc& desc);
  // Uploads one whole mip level; layer is the array layer, 3D slice (-1 = all slices) or cube
  // face. `data` holds width x height (x depth for all slices) pixels of `pixels`, rows bottom-up.
  bool upload_texture(TextureHandle h, int mip, int layer, PixelFormat pixels, const void* data,
                      std::size_t bytes);
  void generate_mips(TextureHandle h);
  void set_texture_sampler(TextureHandle h, const SamplerDesc& s);
  const TextureDesc* texture_desc(TextureHandle h) const;  // null when not alive
  // Copies every mip and layer of src into dst; they must match in size, format and mips.
  bool copy_texture(TextureHandle src, TextureHandle dst);
  // Copies one region of one mip/layer (3D: one slice); the formats must be copy-compatible.
  bool copy_texture_region(TextureHandle src, int src_mip, int src_layer, int sx, int sy,
                           TextureHandle dst, int dst_mip, int dst_layer, int dx, int dy, int w,
                           int h);
  void release(TextureHandle h);
  bool is_alive(TextureHandle h) const;
  // 1x1 defaults bound where a sampler has no texture: black (0,0,0,0) in the right dimension,
  // plus white, grey and a flat normal for declared defaults.
  TextureHandle default_texture(TextureDimension d) const;
  TextureHandle white_texture() const { return white_; }
  TextureHandle gray_texture() const { return gray_; }
  TextureHandle bump_texture() const { return bump_; }
  // Binds a texture to a unit; a dead handle binds the default of `expect`.
  void bind_texture(int unit, TextureHandle h, TextureDimension expect = TextureDimension::Tex2D);

  // --- samplers ------------------------------------------------------------------------------
  SamplerHandle create_sampler(const SamplerDesc& s);
  void bind_sampler(int unit, SamplerHandle h);  // none unbinds: the texture's own state applies
  void release(SamplerHandle h);
  bool is_alive(SamplerHandle h) const;

  // --- framebuffers --------------------------------------------------------------------------
  // Returns none (and logs) when incomplete or an attachment is not alive.
  FramebufferHandle create_framebuffer(const FramebufferDesc& desc, std::string_view label = {});
  void release(FramebufferHandle h);
  bool is_alive(FramebufferHandle h) const;
  // Binds an explicit framebuffer; none binds the default one (the window's back buffer).
  // The viewport is set to the size of attachment 0 (or the depth attachment) at its mip.
  void bind_framebuffer(FramebufferHandle h);
  // Binds the framebuffer for a set of attachments, made on first use and cached; entries that
  // name a released texture are dropped. Returns false (binding nothing) when incomplete.
  bool bind_render_targets(const FramebufferDesc& desc);
  FramebufferHandle bound_framebuffer() const { return bound_fb_; }
  // The attachments of what is bound; null for the default framebuffer. A blit uses it to tell
  // whether its source is attached (sampling it then would be a feedback loop).
  const FramebufferDesc* bound_target_desc() const;
  // Size in pixels of what is bound (the default framebuffer reports default_framebuffer_size).
  glm::ivec2 bound_target_size() const { return bound_size_; }
  void set_default_framebuffer_size(int width, int height);
  // True when the window's back buffer encodes sRGB by itself on write.
  bool default_framebuffer_is_srgb() const;
  void clear(std::uint8_t flags, glm::vec4 color = {0, 0, 0, 0}, float depth = 1.0f,
             int stencil = 0);
  // Copies colour (or depth) between framebuffers with scaling; none is the default framebuffer.
  void blit_framebuffer(FramebufferHandle src, Viewport src_rect, FramebufferHandle dst,
                        Viewport dst_rect, bool depth, bool linear);
  // Tells the driver the bound target's contents need not be kept (a store action of DontCare).
  void invalidate_bound(bool color, bool depth);

  // --- vertex arrays -------------------------------------------------------------------------
  // streams[i] is the vertex buffer of stream i; index buffer may be none (non-indexed draws).
  VertexArrayHandle create_vertex_array(const VertexLayout& layout,
                                        std::span<const BufferHandle> streams,
                                        BufferHandle index_buffer, std::string_view label = {});
  void release(VertexArrayHandle h);
  bool is_alive(VertexArrayHandle h) const;

  // --- programs ------------------------------------------------------------------------------
  // Compiles and links; a program that fails to link returns none with the logs in *info.
  ProgramHandle create_program(const ProgramSources& src, ProgramInfo* info = nullptr);
  const ProgramInfo* program_info(ProgramHandle h) const;
  void release(ProgramHandle h);
  bool is_alive(ProgramHandle h) const;
  bool use_program(ProgramHandle h);  // false when not alive
  // Uniform writes to a program by location (DSA; the program need not be bound).
  void set_uniform(ProgramHandle h, const UniformInfo& u, std::span<const float> values);
  void set_uniform(ProgramHandle h, const UniformInfo& u, std::span<const int> values);

  // --- state and drawing ---------------------------------------------------------------------
  void set_render_state(const RenderState& s);
  const RenderState& render_state() const { return state_; }
  void set_viewport(const Viewport& v);
  const Viewport& viewport() const { return viewport_; }
  void set_scissor(bool enabled, const Viewport& rect = {});
  // Forgets the cached GL state (after code outside the device changed it).
  void invalidate_state_cache();
  void draw(VertexArrayHandle vao, PrimitiveTopology topology, std::uint32_t first,
            std::uint32_t count, bool indexed, IndexType index_type = IndexType::U32,
            std::uint32_t instances = 1);
  // Draws count vertices with no vertex input (gl_VertexID), e.g. a full-screen triangle.
  void draw_procedural(PrimitiveTopology topology, std::uint32_t count,
                       std::uint32_t instances = 1);
  void dispatch_compute(std::uint32_t x, std::uint32_t y, std::uint32_t z);
  void memory_barrier_all();

  // --- read-back -----------------------------------------------------------------------------
  // Reads a mip of a texture (layer -1 = all layers/slices/faces) as tightly packed rows,
  // bottom row first. Empty on failure.
  std::vector<std::uint8_t> read_texture(TextureHandle h, int mip, int layer, PixelFormat pixels);
  // Reads a rectangle of the bound framebuffer's colour attachment `attachment` (default
  // framebuffer: the back buffer).
  std::vector<std::uint8_t> read_pixels(Viewport rect, PixelFormat pixels, int attachment = 0);
  void finish();

  // --- debug groups and timers -----------------------------------------------------------------
  void push_debug_group(std::string_view name);
  void pop_debug_group();
  int debug_group_depth() const { return static_cast<int>(debug_groups_.size()); }
  // Sees every push (true) and pop (false) with the group's name; tests check profiling scopes.
  using DebugGroupListener = std::function<void(std::string_view name, bool push)>;
  void set_debug_group_listener(DebugGroupListener l) { debug_listener_ = std::move(l); }
  QueryHandle create_timer_query();
  void begin_timer(QueryHandle q);  // timers do not nest (GL_TIME_ELAPSED)
  void end_timer();
  // Nanoseconds between begin and end; nullopt while not ready (wait = true blocks until it is).
  std::optional<std::uint64_t> timer_result_ns(QueryHandle q, bool wait);
  void release(QueryHandle q);
  bool is_alive(QueryHandle q) const;

  // Live resource counts (leak checks in tests).
  struct Counts {
    std::size_t buffers, textures, samplers, framebuffers, vertex_arrays, programs, queries;
  };
  Counts counts() const;

  struct Impl;

 private:
  GpuDevice();
  void apply_full_state();
  void drop_framebuffers_using(TextureHandle h);

  std::unique_ptr<Impl> impl_;
  GpuCaps caps_;
  RenderState state_;
  bool state_valid_ = false;
  Viewport viewport_;
  FramebufferHandle bound_fb_;
  glm::ivec2 bound_size_{0, 0};
  glm::ivec2 default_fb_size_{0, 0};
  std::uint32_t bound_program_ = 0;
  TextureHandle black2d_, black3d_, black_cube_, black_array_, white_, gray_, bump_;
  std::vector<std::string> debug_groups_;
  DebugGroupListener debug_listener_;
  bool timer_running_ = false;
};

}  // namespace engine::render
