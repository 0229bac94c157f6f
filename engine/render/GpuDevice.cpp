/*
 * Wraps an OpenGL 4.5 context behind handles: creation calls make a GL object, store it with its
 * description in a per-type table and hand back a handle. Later calls look the handle up again,
 * and a handle whose object was released is skipped, reported or replaced by a default instead of
 * reaching GL. The device mirrors the render state, program, framebuffer and timer it last set,
 * and uses that mirror to drop redundant calls, so code that changes GL directly must call
 * invalidate_state_cache afterwards. The context must be current from create() until the device is
 * destroyed. Textures come before the framebuffers that name them, and buffers before the vertex
 * arrays that read them.
 */
#include "engine/render/GpuDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/HandleTable.h"
#include "engine/render/ShaderProperty.h"

namespace engine::render {

namespace {

// The device made last, returned by GpuDevice::current(). The constructor sets it as its final
// step, and the destructor clears it only if it still points at the device being destroyed, so a
// newer device stays current when an older one goes.
GpuDevice* g_current = nullptr;

// What the device remembers about one buffer: enough to decide in update_buffer whether a write
// fits and to allocate a bigger store with the same usage hint.
struct BufferRes {
  GLuint id = 0;
  // Bytes asked for at creation, or reached by the largest growth since. It can be 0 although GL
  // holds a one-byte store.
  std::size_t size = 0;
  BufferUsage usage = BufferUsage::Static;
};
struct TextureRes {
  GLuint id = 0;
  // The GL target chosen once in create_texture. glCopyImageSubData needs it next to the id, and
  // GL_TEXTURE_2D_MULTISAMPLE cannot be told from the dimension alone.
  GLenum target = GL_TEXTURE_2D;
  // The description after create_texture has corrected depth, mip count and sample count, so range
  // checks elsewhere can compare against it directly.
  TextureDesc desc;
};
struct SamplerRes {
  GLuint id = 0;
};
struct FramebufferRes {
  GLuint id = 0;
  // Kept so that releasing a texture can find the framebuffers naming it, and so that invalidation
  // and read-back know which slots are filled.
  FramebufferDesc desc;
  // Size of the first attachment at its attached mip, which bind_framebuffer uses as the viewport.
  // A 256x128 texture attached at mip 2 gives 64x32.
  glm::ivec2 size{0, 0};
  bool cached = false;  // made by bind_render_targets
};
struct VaoRes {
  GLuint id = 0;
};
struct ProgramRes {
  GLuint id = 0;
  // Link log and reflected uniforms, filled in by create_program.
  ProgramInfo info;
};
struct QueryRes {
  GLuint id = 0;
  // Set by begin_timer, so it means the query was started at least once, not that its value is
  // ready. timer_result_ns uses it to avoid asking GL about a query that never ran.
  bool has_result = false;
};

// Gives the sized format that glTextureStorage* requires. None maps to 0, which create_texture and
// is_format_renderable treat as "no such format". The switch has no default label, so compilers
// that warn about unhandled enumerators will point here when a format is added.
GLenum gl_internal_format(TextureFormat f) {
  switch (f) {
    case TextureFormat::None: return 0;
    case TextureFormat::RGBA8: return GL_RGBA8;
    case TextureFormat::SRGB8_A8: return GL_SRGB8_ALPHA8;
    case TextureFormat::RGBA8_SNorm: return GL_RGBA8_SNORM;
    case TextureFormat::R8: return GL_R8;
    case TextureFormat::R16: return GL_R16;
    case TextureFormat::RG8: return GL_RG8;
    case TextureFormat::R16F: return GL_R16F;
    case TextureFormat::RG16F: return GL_RG16F;
    case TextureFormat::RGBA16F: return GL_RGBA16F;
    case TextureFormat::R32F: return GL_R32F;
    case TextureFormat::RG32F: return GL_RG32F;
    case TextureFormat::RGBA32F: return GL_RGBA32F;
    case TextureFormat::R11G11B10F: return GL_R11F_G11F_B10F;
    case TextureFormat::Depth16: return GL_DEPTH_COMPONENT16;
    case TextureFormat::Depth24: return GL_DEPTH_COMPONENT24;
    case TextureFormat::Depth24Stencil8: return GL_DEPTH24_STENCIL8;
    case TextureFormat::Depth32F: return GL_DEPTH_COMPONENT32F;
  }
  return 0;
}

// Describes the layout of pixels in client memory, which is independent of the texture's own
// format: GL converts between the two on upload and read-back. Both outputs are set together
// because GL accepts them only as a pair.
void gl_pixel_format(PixelFormat p, GLenum* format, GLenum* type) {
  switch (p) {
    case PixelFormat::RGBA8: *format = GL_RGBA; *type = GL_UNSIGNED_BYTE; return;
    case PixelFormat::RGBAFloat: *format = GL_RGBA; *type = GL_FLOAT; return;
    case PixelFormat::RGBFloat: *format = GL_RGB; *type = GL_FLOAT; return;
    case PixelFormat::RGFloat: *format = GL_RG; *type = GL_FLOAT; return;
    case PixelFormat::RFloat: *format = GL_RED; *type = GL_FLOAT; return;
    case PixelFormat::R8: *format = GL_RED; *type = GL_UNSIGNED_BYTE; return;
    case PixelFormat::Depth: *format = GL_DEPTH_COMPONENT; *type = GL_FLOAT; return;
  }
}

GLenum gl_blend_factor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::Src1Color: return GL_SRC1_COLOR;
    case BlendFactor::OneMinusSrc1Color: return GL_ONE_MINUS_SRC1_COLOR;
  }
  return GL_ONE;
}

GLenum gl_blend_op(BlendOp op) {
  switch (op) {
    case BlendOp::Add: return GL_FUNC_ADD;
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
  }
  return GL_FUNC_ADD;
}

GLenum gl_compare(CompareFunction c) {
  switch (c) {
    // Disabled normally doesn't get this far, since set_render_state turns the depth test off
    // instead. GL_ALWAYS is the comparison that passes just as often.
    case CompareFunction::Disabled: return GL_ALWAYS;
    case CompareFunction::Never: return GL_NEVER;
    case CompareFunction::Less: return GL_LESS;
    case CompareFunction::Equal: return GL_EQUAL;
    case CompareFunction::LessEqual: return GL_LEQUAL;
    case CompareFunction::Greater: return GL_GREATER;
    case CompareFunction::NotEqual: return GL_NOTEQUAL;
    case CompareFunction::GreaterEqual: return GL_GEQUAL;
    case CompareFunction::Always: return GL_ALWAYS;
  }
  return GL_LEQUAL;
}

GLenum gl_topology(PrimitiveTopology t) {
  switch (t) {
    case PrimitiveTopology::Triangles: return GL_TRIANGLES;
    case PrimitiveTopology::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveTopology::Lines: return GL_LINES;
    case PrimitiveTopology::LineStrip: return GL_LINE_STRIP;
    case PrimitiveTopology::Points: return GL_POINTS;
  }
  return GL_TRIANGLES;
}

GLenum gl_wrap(WrapMode w) {
  switch (w) {
    case WrapMode::Clamp: return GL_CLAMP_TO_EDGE;
    case WrapMode::Repeat: return GL_REPEAT;
    case WrapMode::Mirror: return GL_MIRRORED_REPEAT;
  }
  return GL_CLAMP_TO_EDGE;
}

// Translates the type reported by program reflection. Types not listed, such as GL_FLOAT_MAT2,
// become Other: they still appear in the program's uniform list, but get no texture unit and both
// set_uniform overloads ignore them.
UniformType uniform_type(GLenum t) {
  switch (t) {
    case GL_FLOAT: return UniformType::Float;
    case GL_FLOAT_VEC2: return UniformType::Vec2;
    case GL_FLOAT_VEC3: return UniformType::Vec3;
    case GL_FLOAT_VEC4: return UniformType::Vec4;
    case GL_INT: return UniformType::Int;
    case GL_INT_VEC2: return UniformType::IVec2;
    case GL_INT_VEC3: return UniformType::IVec3;
    case GL_INT_VEC4: return UniformType::IVec4;
    case GL_UNSIGNED_INT: return UniformType::UInt;
    case GL_BOOL: return UniformType::Bool;
    case GL_FLOAT_MAT3: return UniformType::Mat3;
    case GL_FLOAT_MAT4: return UniformType::Mat4;
    case GL_SAMPLER_2D: return UniformType::Sampler2D;
    case GL_SAMPLER_3D: return UniformType::Sampler3D;
    case GL_SAMPLER_CUBE: return UniformType::SamplerCube;
    case GL_SAMPLER_2D_ARRAY: return UniformType::Sampler2DArray;
    case GL_SAMPLER_2D_SHADOW: return UniformType::Sampler2DShadow;
    case GL_SAMPLER_CUBE_MAP_ARRAY: return UniformType::SamplerCubeArray;
    case GL_SAMPLER_2D_MULTISAMPLE: return UniformType::Sampler2DMS;
    default: return UniformType::Other;
  }
}

// Mip size of one axis.
int mip_extent(int v, int mip) { return std::max(1, v >> mip); }

// Layers an upload or copy of one mip covers: 6 faces, array layers or 3D slices at that mip.
int mip_layers(const TextureDesc& d, int mip) {
  // Only 3D textures lose slices as the mip rises. With depth 16 at mip 2, a 3D texture has 16 >>
  // 2 = 4 slices, while an array still has 16 layers.
  switch (d.dimension) {
    case TextureDimension::Tex2D: return 1;
    case TextureDimension::Cube: return 6;
    case TextureDimension::Tex2DArray: return d.depth;
    case TextureDimension::Tex3D: return mip_extent(d.depth, mip);
  }
  return 1;
}

// Writes the sampling state stored in the texture itself, which applies while no sampler object is
// bound to the same unit. It must not be called for multisampled textures, which have no sampler
// state; both callers check that first.
void apply_sampler_params(GLuint tex, const SamplerDesc& s, int mips, float max_aniso) {
  GLint min_filter = GL_LINEAR;
  GLint mag_filter = GL_LINEAR;
  // The mipmapped minification filters are chosen only when there is more than one level.
  // Magnification has no mipmapped variants, so it is just nearest for Point and linear otherwise.
  switch (s.filter) {
    case FilterMode::Point:
      min_filter = mips > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
      mag_filter = GL_NEAREST;
      break;
    case FilterMode::Bilinear:
      min_filter = mips > 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
      break;
    case FilterMode::Trilinear:
      min_filter = mips > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
      break;
  }
  glTextureParameteri(tex, GL_TEXTURE_MIN_FILTER, min_filter);
  glTextureParameteri(tex, GL_TEXTURE_MAG_FILTER, mag_filter);
  const GLint wrap = static_cast<GLint>(gl_wrap(s.wrap));
  glTextureParameteri(tex, GL_TEXTURE_WRAP_S, wrap);
  glTextureParameteri(tex, GL_TEXTURE_WRAP_T, wrap);
  glTextureParameteri(tex, GL_TEXTURE_WRAP_R, wrap);
  glTextureParameterf(tex, GL_TEXTURE_LOD_BIAS, s.mip_bias);
  // The anisotropy parameter exists only with the extension the constructor looks for. Requests
  // are clamped to the device range: 16 on a device with a limit of 8 becomes 8, and 0 becomes 1,
  // which means isotropic.
  if (max_aniso > 1.0f)
    glTextureParameterf(tex, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(s.anisotropy, 1.0f, max_aniso));
  // With compare on, a shadow sampler returns the result of "reference <= stored depth" instead of
  // the depth. The function is set either way and has no effect while the mode is GL_NONE.
  glTextureParameteri(tex, GL_TEXTURE_COMPARE_MODE, s.compare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
  glTextureParameteri(tex, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

// Filters driver messages before they reach the log. Errors and undefined behaviour pass at any
// severity above notification, everything else only at high severity. A medium performance hint is
// dropped, while a low-severity error is logged as an error.
void GLAPIENTRY debug_callback(GLenum source, GLenum type, GLuint id, GLenum severity,
                               GLsizei length, const GLchar* message, const void*) {
  (void)source;
  (void)length;
  // Drivers echo each debug group pushed or popped by push_debug_group and pop_debug_group, which
  // would flood the log.
  if (type == GL_DEBUG_TYPE_PUSH_GROUP || type == GL_DEBUG_TYPE_POP_GROUP) return;
  if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) return;
  const bool bad = type == GL_DEBUG_TYPE_ERROR || type == GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR;
  if (!bad && severity != GL_DEBUG_SEVERITY_HIGH) return;
  // The key joins the id with the first 80 characters of the text, because drivers may use one id
  // for many different messages. Keyed by id alone, the first message would hide the others.
  engine::log::once("gl-debug-" + std::to_string(id) + "-" + std::string(message).substr(0, 80),
                    bad ? LogLevel::Error : LogLevel::Warning,
                    std::string("GL: ") + message);
}

}  // namespace

// Decides which uniforms create_program assigns texture units to, so a new sampler type has to be
// added here as well as in uniform_type.
bool is_sampler(UniformType t) {
  switch (t) {
    case UniformType::Sampler2D:
    case UniformType::Sampler3D:
    case UniformType::SamplerCube:
    case UniformType::Sampler2DArray:
    case UniformType::Sampler2DShadow:
    case UniformType::SamplerCubeArray:
    case UniformType::Sampler2DMS: return true;
    default: return false;
  }
}

// Gives the texture dimension to expect for a sampler uniform, in the form bind_texture takes as
// its last argument. Plain and shadow 2D samplers both land on Tex2D through the default label.
TextureDimension sampler_dimension(UniformType t) {
  switch (t) {
    case UniformType::Sampler3D: return TextureDimension::Tex3D;
    case UniformType::SamplerCube: return TextureDimension::Cube;
    case UniformType::Sampler2DArray: return TextureDimension::Tex2DArray;
    default: return TextureDimension::Tex2D;
  }
}

// Holds the tables that turn handles into GL objects, one per object kind. Keeping them here means
// the header needs neither the GL types nor the record structs.
struct GpuDevice::Impl {
  HandleTable<BufferTag, BufferRes> buffers;
  HandleTable<TextureTag, TextureRes> textures;
  HandleTable<SamplerTag, SamplerRes> samplers;
  HandleTable<FramebufferTag, FramebufferRes> framebuffers;
  HandleTable<VertexArrayTag, VaoRes> vaos;
  HandleTable<ProgramTag, ProgramRes> programs;
  HandleTable<QueryTag, QueryRes> queries;
  // Framebuffers made by bind_render_targets, searched linearly by description.
  // release(FramebufferHandle) removes the matching entry, so releasing a texture also clears the
  // cached framebuffers that used it.
  std::vector<std::pair<FramebufferDesc, FramebufferHandle>> fb_cache;
  // A vertex array with no attributes, for draw_procedural: the core profile refuses to draw
  // without a bound vertex array. It lives outside the vaos table, so counts() does not include it
  // and the destructor deletes it separately.
  GLuint empty_vao = 0;
};

GpuDevice* GpuDevice::current() { return g_current; }

std::unique_ptr<GpuDevice> GpuDevice::create(std::string* error) {
  // epoxy encodes the version as major * 10 + minor, so 4.5 is 45 and a 3.3 context is reported
  // below as 33 / 10 = 3 and 33 % 10 = 3. OpenGL ES is refused whatever its number, since its
  // versions follow another scale.
  const int version = epoxy_gl_version();
  if (version < 45 || !epoxy_is_desktop_gl()) {
    if (error)
      *error = "OpenGL 4.5 core is required (the current context reports version " +
               std::to_string(version / 10) + "." + std::to_string(version % 10) + ")";
    return nullptr;
  }
  return std::unique_ptr<GpuDevice>(new GpuDevice());
}

// The order matters: device limits are read first because create_texture checks sizes against
// them, pixel alignment is set before the default textures are uploaded, and the device becomes
// current only once all of it is done.
GpuDevice::GpuDevice() : impl_(std::make_unique<Impl>()) {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    // glGetString returns null on failure, and building a std::string from null is undefined, so
    // that case becomes an empty string.
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  caps_.vendor = str(GL_VENDOR);
  caps_.renderer = str(GL_RENDERER);
  caps_.version = str(GL_VERSION);
  caps_.glsl_version = str(GL_SHADING_LANGUAGE_VERSION);
  caps_.gl_version = epoxy_gl_version();
  glGetIntegerv(GL_MAX_DRAW_BUFFERS, &caps_.max_draw_buffers);
  glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &caps_.max_color_attachments);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps_.max_texture_size);
  glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &caps_.max_3d_texture_size);
  glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &caps_.max_cube_size);
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &caps_.max_array_layers);
  glGetIntegerv(GL_MAX_SAMPLES, &caps_.max_samples);
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &caps_.max_texture_units);
  // Either extension name brings the same enum. Without one of them the query would raise
  // GL_INVALID_ENUM, and the limit stays at its initial value.
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &caps_.max_anisotropy);

  GLint flags = 0;
  glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
  // Debug output is hooked up only when the context was created with the debug flag, so an
  // ordinary context pays nothing for it.
  if (flags & GL_CONTEXT_FLAG_DEBUG_BIT) {
    glEnable(GL_DEBUG_OUTPUT);
    // Makes the driver call debug_callback inside the GL call that caused the message and on the
    // same thread, so a breakpoint there shows the culprit on the stack and the callback needs no
    // locking of its own.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(debug_callback, nullptr);
    caps_.debug_output = true;
  }

  // GL assumes rows start on 4-byte boundaries by default. Uploads and reads here use tightly
  // packed rows: a row of three R8 pixels is 3 bytes, not 4, and the size checks in upload_texture
  // and read_texture count on that.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Filters across cube face edges. Without it, blurred or low mips of a cube map show visible
  // seams.
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  // sRGB targets encode on write; linear targets are unaffected.
  glEnable(GL_FRAMEBUFFER_SRGB);
  // Meshes in our left-handed world wind their front faces clockwise as seen by the camera; the
  // view matrix's Z flip keeps that winding on screen, so clockwise is GL's front face.
  glFrontFace(GL_CW);
  // Vertex colour is read from attribute 3; a mesh without colours gets white from the generic
  // attribute value, which no VAO changes.
  glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
  glCreateVertexArrays(1, &impl_->empty_vao);

  auto make_default = [this](TextureDimension dim, const char* name, std::uint8_t r,
                             std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    TextureDesc d;
    d.dimension = dim;
    d.format = TextureFormat::RGBA8;
    d.name = name;
    // A one-colour texture looks the same under any filter, so the cheapest will do.
    d.sampler.filter = FilterMode::Point;
    TextureHandle h = create_texture(d);
    // Six copies of one RGBA8 texel, 24 bytes, enough for the six faces of a 1x1 cube. Layer -1
    // below uploads all layers at once, and the other dimensions read just the first texel.
    const std::uint8_t px[24] = {r, g, b, a, r, g, b, a, r, g, b, a,
                                 r, g, b, a, r, g, b, a, r, g, b, a};
    upload_texture(h, 0, -1, PixelFormat::RGBA8, px, sizeof px);
    return h;
  };
  // One black texture per dimension, because bind_texture must substitute something of the
  // dimension the shader samples. Alpha is 0 too, so a missing texture also reads as fully
  // transparent.
  black2d_ = make_default(TextureDimension::Tex2D, "DefaultBlack", 0, 0, 0, 0);
  black3d_ = make_default(TextureDimension::Tex3D, "DefaultBlack3D", 0, 0, 0, 0);
  black_cube_ = make_default(TextureDimension::Cube, "DefaultBlackCube", 0, 0, 0, 0);
  black_array_ = make_default(TextureDimension::Tex2DArray, "DefaultBlackArray", 0, 0, 0, 0);
  white_ = make_default(TextureDimension::Tex2D, "DefaultWhite", 255, 255, 255, 255);
  gray_ = make_default(TextureDimension::Tex2D, "DefaultGray", 128, 128, 128, 255);
  // The flat normal encoded in 0..255: 128 is about 0 for x and y after the usual * 2 - 1, and 255
  // is 1 for z.
  bump_ = make_default(TextureDimension::Tex2D, "DefaultBump", 128, 128, 255, 255);

  // Pushes the initial state_ to GL in full, so that later set_render_state calls can trust the
  // mirror and send only differences.
  apply_full_state();
  g_current = this;
}

// Deletes whatever the callers have not released, the default textures included. It needs the
// context to be still current. The objects are deleted straight from the tables rather than
// through release(), since no cache or binding has to be kept right any more.
GpuDevice::~GpuDevice() {
  if (g_current == this) g_current = nullptr;
  impl_->framebuffers.for_each([](FramebufferHandle, FramebufferRes& r) { glDeleteFramebuffers(1, &r.id); });
  impl_->textures.for_each([](TextureHandle, TextureRes& r) { glDeleteTextures(1, &r.id); });
  impl_->buffers.for_each([](BufferHandle, BufferRes& r) { glDeleteBuffers(1, &r.id); });
  impl_->samplers.for_each([](SamplerHandle, SamplerRes& r) { glDeleteSamplers(1, &r.id); });
  impl_->vaos.for_each([](VertexArrayHandle, VaoRes& r) { glDeleteVertexArrays(1, &r.id); });
  impl_->programs.for_each([](ProgramHandle, ProgramRes& r) { glDeleteProgram(r.id); });
  impl_->queries.for_each([](QueryHandle, QueryRes& r) { glDeleteQueries(1, &r.id); });
  glDeleteVertexArrays(1, &impl_->empty_vao);
  // The context can outlive the device, so the driver must stop calling into this code.
  if (caps_.debug_output) glDebugMessageCallback(nullptr, nullptr);
}

bool GpuDevice::is_format_renderable(TextureFormat f) const {
  const GLenum fmt = gl_internal_format(f);
  if (!fmt) return false;
  // Starts as GL_NONE so that a query which writes nothing counts as unsupported. Support with
  // caveats (GL_CAVEAT_SUPPORT) is also answered with false.
  GLint v = GL_NONE;
  glGetInternalformativ(GL_TEXTURE_2D, fmt, GL_FRAMEBUFFER_RENDERABLE, 1, &v);
  return v == GL_FULL_SUPPORT;
}

// ---------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------

namespace {
GLenum gl_usage(BufferUsage u) {
  switch (u) {
    case BufferUsage::Static: return GL_STATIC_DRAW;
    case BufferUsage::Dynamic: return GL_DYNAMIC_DRAW;
    case BufferUsage::Stream: return GL_STREAM_DRAW;
  }
  return GL_STATIC_DRAW;
}
}  // namespace

// Allocates the buffer and fills it when data is given; with null data the contents are undefined
// until update_buffer writes them.
BufferHandle GpuDevice::create_buffer(std::size_t bytes, const void* data, BufferUsage usage,
                                      std::string_view label) {
  BufferRes r;
  glCreateBuffers(1, &r.id);
  // Records the size asked for, not the one-byte minimum allocated below, so the first write to an
  // empty buffer is seen as too big and grows it.
  r.size = bytes;
  r.usage = usage;
  // Mutable storage: meshes and dynamic buffers grow in place, keeping their name in every VAO.
  glNamedBufferData(r.id, static_cast<GLsizeiptr>(std::max<std::size_t>(bytes, 1)), data, gl_usage(usage));
  if (!label.empty()) glObjectLabel(GL_BUFFER, r.id, static_cast<GLsizei>(label.size()), label.data());
  return impl_->buffers.insert(r);
}

// Writes a range, growing the buffer first if the range ends past its size. Null data with a
// larger range only reserves space.
void GpuDevice::update_buffer(BufferHandle h, std::size_t offset, const void* data,
                              std::size_t bytes) {
  BufferRes* r = impl_->buffers.get(h);
  if (!r) {
    log::once("gpu-update-dead-buffer", LogLevel::Warning,
              "GpuDevice::update_buffer: the buffer was released; update skipped");
    return;
  }
  // With size 100, offset 80 and 40 bytes, the end is 120, so a new store of 120 bytes is
  // allocated. glNamedBufferData replaces the whole store, so bytes outside the written range are
  // undefined after growth and must be written again if they matter. The id stays the same, which
  // keeps vertex arrays valid.
  if (offset + bytes > r->size) {
    r->size = offset + bytes;
    glNamedBufferData(r->id, static_cast<GLsizeiptr>(r->size), nullptr, gl_usage(r->usage));
  }
  if (bytes > 0 && data)
    glNamedBufferSubData(r->id, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

std::size_t GpuDevice::buffer_size(BufferHandle h) const {
  const BufferRes* r = impl_->buffers.get(h);
  return r ? r->size : 0;
}

void GpuDevice::release(BufferHandle h) {
  // remove() yields the record only while the handle is live, so releasing the same handle twice
  // does nothing the second time. The other release overloads depend on this too.
  if (auto r = impl_->buffers.remove(h)) glDeleteBuffers(1, &r->id);
}

bool GpuDevice::is_alive(BufferHandle h) const { return impl_->buffers.get(h) != nullptr; }

// A released or unset handle unbinds the slot rather than leaving the previous buffer in it. The
// same goes for bind_storage_buffer.
void GpuDevice::bind_uniform_buffer(int binding, BufferHandle h) {
  const BufferRes* r = impl_->buffers.get(h);
  glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), r ? r->id : 0);
}

void GpuDevice::bind_storage_buffer(int binding, BufferHandle h) {
  const BufferRes* r = impl_->buffers.get(h);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(binding), r ? r->id : 0);
}

// ---------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------

TextureHandle GpuDevice::create_texture(const TextureDesc& in) {
  TextureDesc d = in;
  const std::string who = "texture '" + d.name + "'";
  const GLenum fmt = gl_internal_format(d.format);
  if (!fmt) {
    log::error("GpuDevice::create_texture: " + who + " has no format");
    return {};
  }
  // The limit depends on the kind of texture, and only a 3D texture has its depth checked against
  // it. Array depth is a layer count with a limit of its own.
  const bool is3d = d.dimension == TextureDimension::Tex3D;
  const int max_size = is3d ? caps_.max_3d_texture_size
                       : d.dimension == TextureDimension::Cube ? caps_.max_cube_size
                                                               : caps_.max_texture_size;
  if (d.width < 1 || d.height < 1 || d.depth < 1 || d.width > max_size || d.height > max_size ||
      (is3d && d.depth > max_size) ||
      (d.dimension == TextureDimension::Tex2DArray && d.depth > caps_.max_array_layers)) {
    log::error("GpuDevice::create_texture: " + who + " has an invalid size " +
               std::to_string(d.width) + "x" + std::to_string(d.height) + "x" +
               std::to_string(d.depth));
    return {};
  }
  if (d.dimension == TextureDimension::Cube && d.width != d.height) {
    log::error("GpuDevice::create_texture: cube " + who + " is not square");
    return {};
  }
  // Depth has no meaning for these two, so any value is replaced by 1. copy_texture compares
  // depths and would otherwise refuse two equal 2D textures.
  if (d.dimension == TextureDimension::Tex2D || d.dimension == TextureDimension::Cube) d.depth = 1;
  // Array layers do not shrink with the mips, so only a 3D texture lets its depth add levels.
  const int full = full_mip_count(d.width, d.height, is3d ? d.depth : 1);
  // Zero or less asks for the full chain. A count beyond it is cut to the full chain, as GL
  // rejects storage with more levels than the size allows.
  if (d.mip_levels <= 0 || d.mip_levels > full) d.mip_levels = full;
  // Turns 0 into 1 and caps the request at what the device offers, so the texture may end up with
  // fewer samples than asked; texture_desc tells the actual number.
  d.samples = std::clamp(d.samples, 1, std::max(1, caps_.max_samples));
  if (d.samples > 1 && d.dimension != TextureDimension::Tex2D) {
    log::error("GpuDevice::create_texture: multisampled " + who + " must be 2D");
    return {};
  }
  // Multisampled textures have exactly one level in GL. With the count fixed here, generate_mips
  // and the mip checks need no special case.
  if (d.samples > 1) d.mip_levels = 1;

  TextureRes r;
  switch (d.dimension) {
    case TextureDimension::Tex2D: r.target = d.samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D; break;
    case TextureDimension::Tex3D: r.target = GL_TEXTURE_3D; break;
    case TextureDimension::Cube: r.target = GL_TEXTURE_CUBE_MAP; break;
    case TextureDimension::Tex2DArray: r.target = GL_TEXTURE_2D_ARRAY; break;
  }
  glCreateTextures(r.target, 1, &r.id);
  // All storage is immutable: size, format and level count are fixed from here on, and a resize
  // means a new texture. That also lets any mipmapped filter work on a one-level texture.
  switch (d.dimension) {
    case TextureDimension::Tex2D:
      if (d.samples > 1)
        glTextureStorage2DMultisample(r.id, d.samples, fmt, d.width, d.height, GL_TRUE);
      else
        glTextureStorage2D(r.id, d.mip_levels, fmt, d.width, d.height);
      break;
    case TextureDimension::Cube: glTextureStorage2D(r.id, d.mip_levels, fmt, d.width, d.height); break;
    case TextureDimension::Tex3D:
    case TextureDimension::Tex2DArray:
      glTextureStorage3D(r.id, d.mip_levels, fmt, d.width, d.height, d.depth);
      break;
  }
  // Setting sampler parameters on a multisampled texture is a GL error, so they are left out.
  if (d.samples == 1) apply_sampler_params(r.id, d.sampler, d.mip_levels, caps_.max_anisotropy);
  if (!d.name.empty()) glObjectLabel(GL_TEXTURE, r.id, static_cast<GLsizei>(d.name.size()), d.name.c_str());
  r.desc = d;
  return impl_->textures.insert(std::move(r));
}

// Fills one whole layer of a mip, or all of its layers when layer is negative. For a cube the
// layers are the faces 0 to 5 in GL's order (+X, -X, +Y, -Y, +Z, -Z). Other mips are left alone;
// call generate_mips afterwards to derive them from level 0.
bool GpuDevice::upload_texture(TextureHandle h, int mip, int layer, PixelFormat pixels,
                               const void* data, std::size_t bytes) {
  TextureRes* r = impl_->textures.get(h);
  if (!r) {
    log::once("gpu-upload-dead-texture", LogLevel::Warning,
              "GpuDevice::upload_texture: the texture was released; upload skipped");
    return false;
  }
  const TextureDesc& d = r->desc;
  const std::string who = "GpuDevice::upload_texture: texture '" + d.name + "'";
  if (d.samples > 1 || mip < 0 || mip >= d.mip_levels || !data) {
    log::error(who + ": invalid mip " + std::to_string(mip) + " or no data");
    return false;
  }
  const int w = mip_extent(d.width, mip);
  const int hh = mip_extent(d.height, mip);
  const int layers = mip_layers(d, mip);
  if (layer >= layers) {
    log::error(who + ": layer " + std::to_string(layer) + " out of range");
    return false;
  }
  const int count = layer < 0 ? layers : 1;
  // Rows are tightly packed. All faces of a 4x4 cube mip at 4 bytes a pixel need 4 * 4 * 6 * 4 =
  // 384 bytes. The cast comes first so the product is computed in size_t. Surplus bytes are
  // accepted and ignored.
  const std::size_t need = static_cast<std::size_t>(w) * hh * count * pixel_bytes(pixels);
  if (bytes < need) {
    log::error(who + ": " + std::to_string(bytes) + " bytes given, " + std::to_string(need) + " needed");
    return false;
  }
  GLenum format, type;
  gl_pixel_format(pixels, &format, &type);
  // The direct-state calls treat cubes, arrays and 3D textures alike, with the face, layer or
  // slice as the z offset, so a single 3D upload serves all three.
  if (d.dimension == TextureDimension::Tex2D)
    glTextureSubImage2D(r->id, mip, 0, 0, w, hh, format, type, data);
  else
    glTextureSubImage3D(r->id, mip, 0, 0, layer < 0 ? 0 : layer, w, hh, count, format, type, data);
  return true;
}

void GpuDevice::generate_mips(TextureHandle h) {
  TextureRes* r = impl_->textures.get(h);
  if (!r || r->desc.mip_levels <= 1) return;
  glGenerateTextureMipmap(r->id);
}

// Changes the sampling state in place and keeps the stored description in step with it.
// Multisampled textures have no such state and are skipped.
void GpuDevice::set_texture_sampler(TextureHandle h, const SamplerDesc& s) {
  TextureRes* r = impl_->textures.get(h);
  if (!r || r->desc.samples > 1) return;
  r->desc.sampler = s;
  apply_sampler_params(r->id, s, r->desc.mip_levels, caps_.max_anisotropy);
}

const TextureDesc* GpuDevice::texture_desc(TextureHandle h) const {
  const TextureRes* r = impl_->textures.get(h);
  // The pointer leads into the device's own record, so copy whatever must outlast the texture's
  // release.
  return r ? &r->desc : nullptr;
}

// Copies all layers of the mips both textures have. glCopyImageSubData moves raw bits without
// conversion, so the formats may differ as long as their texel sizes match and both or neither
// hold depth.
bool GpuDevice::copy_texture(TextureHandle src, TextureHandle dst) {
  TextureRes* s = impl_->textures.get(src);
  TextureRes* d = impl_->textures.get(dst);
  if (!s || !d) {
    log::once("gpu-copy-dead", LogLevel::Warning, "GpuDevice::copy_texture: a texture was released; copy skipped");
    return false;
  }
  const TextureDesc& a = s->desc;
  const TextureDesc& b = d->desc;
  if (a.dimension != b.dimension || a.width != b.width || a.height != b.height ||
      a.depth != b.depth || texel_bytes(a.format) != texel_bytes(b.format) ||
      is_depth_format(a.format) != is_depth_format(b.format) || a.samples != b.samples) {
    log::error("GpuDevice::copy_texture: '" + a.name + "' and '" + b.name + "' differ in size or format");
    return false;
  }
  // With 7 levels on one side and 1 on the other, only level 0 is copied and the remaining levels
  // keep their contents.
  const int mips = std::min(a.mip_levels, b.mip_levels);
  for (int m = 0; m < mips; ++m)
    glCopyImageSubData(s->id, s->target, m, 0, 0, 0, d->id, d->target, m, 0, 0, 0,
                       mip_extent(a.width, m), mip_extent(a.height, m), mip_layers(a, m));
  return true;
}

// Copies a rectangle between single layers, unscaled. Unlike copy_texture, it returns false
// without logging when either texture is gone.
bool GpuDevice::copy_texture_region(TextureHandle src, int src_mip, int src_layer, int sx, int sy,
                                    TextureHandle dst, int dst_mip, int dst_layer, int dx, int dy,
                                    int w, int h) {
  TextureRes* s = impl_->textures.get(src);
  TextureRes* d = impl_->textures.get(dst);
  if (!s || !d) return false;
  auto fits = [](const TextureDesc& t, int mip, int layer, int x, int y, int ww, int hh) {
    // The limits shrink with the mip. In a 128-wide texture, x = 96 with width 32 ends at 128 and
    // fits at mip 0, but not at mip 1, which is 64 wide. A negative layer is refused here: there
    // is no "all layers" meaning as in upload_texture.
    return mip >= 0 && mip < t.mip_levels && layer >= 0 && layer < mip_layers(t, mip) && x >= 0 &&
           y >= 0 && ww > 0 && hh > 0 && x + ww <= mip_extent(t.width, mip) &&
           y + hh <= mip_extent(t.height, mip);
  };
  if (!fits(s->desc, src_mip, src_layer, sx, sy, w, h) || !fits(d->desc, dst_mip, dst_layer, dx, dy, w, h) ||
      texel_bytes(s->desc.format) != texel_bytes(d->desc.format)) {
    log::error("GpuDevice::copy_texture_region: region outside '" + s->desc.name + "' or '" +
               d->desc.name + "', or formats differ");
    return false;
  }
  glCopyImageSubData(s->id, s->target, src_mip, sx, sy, src_layer, d->id, d->target, dst_mip, dx,
                     dy, dst_layer, w, h, 1);
  return true;
}

void GpuDevice::drop_framebuffers_using(TextureHandle h) {
  // Handles are gathered first and released afterwards, because release() removes entries from the
  // very table being walked.
  std::vector<FramebufferHandle> dead;
  impl_->framebuffers.for_each([&](FramebufferHandle fh, FramebufferRes& r) {
    bool uses = r.desc.depth.texture == h;
    for (const Attachment& a : r.desc.colors) uses = uses || a.texture == h;
    if (uses) dead.push_back(fh);
  });
  for (FramebufferHandle fh : dead) release(fh);
}

void GpuDevice::release(TextureHandle h) {
  // Needed before the search below: a framebuffer without a depth attachment stores an unset
  // handle, so passing an unset h on would match it and release it.
  if (!impl_->textures.get(h)) return;
  // Framebuffers that name the texture would otherwise render into a dead attachment.
  drop_framebuffers_using(h);
  if (auto r = impl_->textures.remove(h)) glDeleteTextures(1, &r->id);
}

bool GpuDevice::is_alive(TextureHandle h) const { return impl_->textures.get(h) != nullptr; }

TextureHandle GpuDevice::default_texture(TextureDimension d) const {
  switch (d) {
    case TextureDimension::Tex2D: return black2d_;
    case TextureDimension::Tex3D: return black3d_;
    case TextureDimension::Cube: return black_cube_;
    case TextureDimension::Tex2DArray: return black_array_;
  }
  return black2d_;
}

// Makes sure a sampler finds a texture it can read. A released texture, one of another dimension
// or a multisampled one is replaced by the black default of the expected dimension, so the shader
// reads black instead of undefined values.
void GpuDevice::bind_texture(int unit, TextureHandle h, TextureDimension expect) {
  if (unit < 0 || unit >= caps_.max_texture_units) {
    log::once("gpu-bad-unit", LogLevel::Error,
              "GpuDevice::bind_texture: unit " + std::to_string(unit) + " is outside the device's " +
                  std::to_string(caps_.max_texture_units) + " units; bind skipped");
    return;
  }
  const TextureRes* r = impl_->textures.get(h);
  if (!r || r->desc.dimension != expect || r->desc.samples > 1) r = impl_->textures.get(default_texture(expect));
  glBindTextureUnit(static_cast<GLuint>(unit), r ? r->id : 0);
}

// ---------------------------------------------------------------------------------------------
// Samplers
// ---------------------------------------------------------------------------------------------

SamplerHandle GpuDevice::create_sampler(const SamplerDesc& s) {
  SamplerRes r;
  glCreateSamplers(1, &r.id);
  // Uses the mipmapped filters in every case, since the textures it will meet are not known yet.
  // apply_sampler_params can choose by level count; here a one-level texture simply resolves to
  // its only level.
  GLint min_filter = s.filter == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
                     : s.filter == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                        : GL_LINEAR_MIPMAP_LINEAR;
  glSamplerParameteri(r.id, GL_TEXTURE_MIN_FILTER, min_filter);
  glSamplerParameteri(r.id, GL_TEXTURE_MAG_FILTER, s.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
  const GLint wrap = static_cast<GLint>(gl_wrap(s.wrap));
  glSamplerParameteri(r.id, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(r.id, GL_TEXTURE_WRAP_T, wrap);
  glSamplerParameteri(r.id, GL_TEXTURE_WRAP_R, wrap);
  glSamplerParameterf(r.id, GL_TEXTURE_LOD_BIAS, s.mip_bias);
  if (caps_.max_anisotropy > 1.0f)
    glSamplerParameterf(r.id, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(s.anisotropy, 1.0f, caps_.max_anisotropy));
  glSamplerParameteri(r.id, GL_TEXTURE_COMPARE_MODE, s.compare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
  glSamplerParameteri(r.id, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  return impl_->samplers.insert(r);
}

void GpuDevice::bind_sampler(int unit, SamplerHandle h) {
  if (unit < 0 || unit >= caps_.max_texture_units) return;
  const SamplerRes* r = impl_->samplers.get(h);
  // Unbinding with 0 gives control back to the parameters stored in the texture. A released handle
  // has the same effect.
  glBindSampler(static_cast<GLuint>(unit), r ? r->id : 0);
}

void GpuDevice::release(SamplerHandle h) {
  if (auto r = impl_->samplers.remove(h)) glDeleteSamplers(1, &r->id);
}

bool GpuDevice::is_alive(SamplerHandle h) const { return impl_->samplers.get(h) != nullptr; }

// ---------------------------------------------------------------------------------------------
// Framebuffers
// ---------------------------------------------------------------------------------------------

FramebufferHandle GpuDevice::create_framebuffer(const FramebufferDesc& desc, std::string_view label) {
  FramebufferRes r;
  r.desc = desc;
  glCreateFramebuffers(1, &r.id);
  // Maps shader outputs to attachments by slot number, with GL_NONE for gaps. Slots 0 and 2 filled
  // gives {COLOR0, NONE, COLOR2} and a count of 3, so output 2 still reaches slot 2.
  GLenum draw[kMaxColorAttachments];
  int draw_count = 0;
  bool have_size = false;
  std::string problem;
  // Checks one attachment against the texture it names and attaches it. On failure it leaves the
  // reason in problem and returns false.
  auto attach = [&](GLenum point, const Attachment& a, bool want_depth) {
    const TextureRes* t = impl_->textures.get(a.texture);
    if (!t) {
      problem = "an attachment was released";
      return false;
    }
    // want_depth is false for colour slots and true for the depth slot, so one comparison catches
    // a mismatch in both directions.
    if (is_depth_format(t->desc.format) != want_depth) {
      problem = "texture '" + t->desc.name + "' has format " + format_name(t->desc.format) +
                (want_depth ? ", not a depth format" : ", a depth format, in a colour slot");
      return false;
    }
    if (a.mip < 0 || a.mip >= t->desc.mip_levels || a.layer >= mip_layers(t->desc, a.mip)) {
      problem = "texture '" + t->desc.name + "' has no mip " + std::to_string(a.mip) + " layer " +
                std::to_string(a.layer);
      return false;
    }
    // A negative layer attaches the whole mip. For cubes, arrays and 3D textures that makes a
    // layered attachment, where a geometry shader picks the layer through gl_Layer. A 2D texture
    // has no layers and has to take this call.
    if (a.layer < 0 || t->desc.dimension == TextureDimension::Tex2D)
      glNamedFramebufferTexture(r.id, point, t->id, a.mip);
    else
      glNamedFramebufferTextureLayer(r.id, point, t->id, a.mip, a.layer);
    if (!have_size) {
      r.size = {mip_extent(t->desc.width, a.mip), mip_extent(t->desc.height, a.mip)};
      have_size = true;
    }
    return true;
  };
  bool ok = true;
  for (int i = 0; i < kMaxColorAttachments && ok; ++i) {
    draw[i] = GL_NONE;
    if (!desc.colors[static_cast<std::size_t>(i)].texture.is_set()) continue;
    if (i >= caps_.max_color_attachments) {
      problem = "colour attachment " + std::to_string(i) + " exceeds the device limit";
      ok = false;
      break;
    }
    ok = attach(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), desc.colors[static_cast<std::size_t>(i)], false);
    draw[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    draw_count = i + 1;
  }
  if (ok && desc.depth.texture.is_set()) {
    const TextureRes* t = impl_->textures.get(desc.depth.texture);
    // A combined format must be attached as depth-stencil for its stencil part to be usable. If
    // the texture is gone, the choice is moot: attach reports it on the next line.
    const GLenum point = t && has_stencil(t->desc.format) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    ok = attach(point, desc.depth, true);
  }
  if (ok) {
    // With no colour slot in use, for example in a shadow map pass, drawing and reading colour are
    // switched off explicitly.
    if (draw_count > 0) {
      glNamedFramebufferDrawBuffers(r.id, draw_count, draw);
      glNamedFramebufferReadBuffer(r.id, GL_COLOR_ATTACHMENT0);
    } else {
      glNamedFramebufferDrawBuffer(r.id, GL_NONE);
      glNamedFramebufferReadBuffer(r.id, GL_NONE);
    }
    const GLenum status = glCheckNamedFramebufferStatus(r.id, GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      problem = "incomplete (status 0x" + [status] {
        char b[16];
        std::snprintf(b, sizeof b, "%x", status);
        return std::string(b);
      }() + ")";
      ok = false;
    }
    // Checked after completeness so that an empty description is reported as "no attachments"
    // rather than as a bare status code.
    if (!have_size) {
      problem = "no attachments";
      ok = false;
    }
  }
  if (!ok) {
    log::error("GpuDevice::create_framebuffer '" + std::string(label) + "': " + problem);
    glDeleteFramebuffers(1, &r.id);
    return {};
  }
  if (!label.empty()) glObjectLabel(GL_FRAMEBUFFER, r.id, static_cast<GLsizei>(label.size()), label.data());
  return impl_->framebuffers.insert(r);
}

void GpuDevice::release(FramebufferHandle h) {
  auto r = impl_->framebuffers.remove(h);
  if (!r) return;
  // Drops back to the default framebuffer and its size, so bound_fb_ does not keep a dead handle.
  // The viewport is left as it was; bind_framebuffer is what sets it.
  if (bound_fb_ == h) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bound_fb_ = {};
    bound_size_ = default_fb_size_;
  }
  glDeleteFramebuffers(1, &r->id);
  auto& c = impl_->fb_cache;
  // Without this, bind_render_targets would step over a dead entry on each search and the cache
  // would keep growing.
  c.erase(std::remove_if(c.begin(), c.end(), [h](const auto& e) { return e.second == h; }), c.end());
}

bool GpuDevice::is_alive(FramebufferHandle h) const { return impl_->framebuffers.get(h) != nullptr; }

// Binds for drawing and reading and sets the viewport to the full target, so a custom viewport has
// to be set after this call. An unset handle means the default framebuffer and is silent; one that
// was set but has been released lands there too, with a warning.
void GpuDevice::bind_framebuffer(FramebufferHandle h) {
  const FramebufferRes* r = impl_->framebuffers.get(h);
  if (!r && h.is_set())
    log::once("gpu-bind-dead-fb", LogLevel::Warning,
              "GpuDevice::bind_framebuffer: the framebuffer was released; binding the default one");
  glBindFramebuffer(GL_FRAMEBUFFER, r ? r->id : 0);
  bound_fb_ = r ? h : FramebufferHandle{};
  bound_size_ = r ? r->size : default_fb_size_;
  set_viewport({0, 0, bound_size_.x, bound_size_.y});
}

// Lets callers name the targets and skip managing framebuffers. An equal description reuses the
// earlier framebuffer, otherwise a new one is made and cached. On false nothing has been bound and
// the previous target is still in place.
bool GpuDevice::bind_render_targets(const FramebufferDesc& desc) {
  for (const auto& [d, h] : impl_->fb_cache) {
    if (d == desc && impl_->framebuffers.get(h)) {
      bind_framebuffer(h);
      return true;
    }
  }
  FramebufferHandle h = create_framebuffer(desc, "cached");
  if (!h.is_set()) return false;
  impl_->framebuffers.get(h)->cached = true;
  impl_->fb_cache.emplace_back(desc, h);
  bind_framebuffer(h);
  return true;
}

const FramebufferDesc* GpuDevice::bound_target_desc() const {
  const FramebufferRes* r = impl_->framebuffers.get(bound_fb_);
  return r ? &r->desc : nullptr;
}

// To be called when the window changes size. Negative sizes become 0. The GL viewport follows only
// at the next bind_framebuffer.
void GpuDevice::set_default_framebuffer_size(int width, int height) {
  default_fb_size_ = {std::max(0, width), std::max(0, height)};
  if (!bound_fb_.is_set()) bound_size_ = default_fb_size_;
}

bool GpuDevice::default_framebuffer_is_srgb() const {
  // Stays linear, and the answer false, if the query fails, as it does on a surfaceless context
  // with no back buffer. The answer matters because the constructor turns on GL_FRAMEBUFFER_SRGB:
  // GL then encodes writes to an sRGB target and leaves a linear one to the shader.
  GLint enc = GL_LINEAR;
  glGetNamedFramebufferAttachmentParameteriv(0, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &enc);
  return enc == GL_SRGB;
}

// Clears the chosen planes of the bound target. glClear obeys the write masks, so each requested
// plane has its mask opened first; after a pass with depth writes off, the depth clear would
// otherwise do nothing.
void GpuDevice::clear(std::uint8_t flags, glm::vec4 color, float depth, int stencil) {
  GLbitfield bits = 0;
  if (flags & ClearColor) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & ClearDepth) {
    glDepthMask(GL_TRUE);
    glClearDepthf(depth);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & ClearStencil) {
    glStencilMask(0xFF);
    glClearStencil(stencil);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  if (bits) glClear(bits);
  // Restore the masks the cached render state says are set.
  const std::uint8_t m = state_.color_mask;
  glColorMask((m & ColorMaskR) != 0, (m & ColorMaskG) != 0, (m & ColorMaskB) != 0, (m & ColorMaskA) != 0);
  glDepthMask(state_.depth_write ? GL_TRUE : GL_FALSE);
}

// Copies a rectangle, scaling it if the sizes differ. Unset handles stand for the default
// framebuffer, whereas a set handle that has been released cancels the blit, so a stale source or
// target cannot turn into the window by accident.
void GpuDevice::blit_framebuffer(FramebufferHandle src, Viewport s, FramebufferHandle dst,
                                 Viewport d, bool depth, bool linear) {
  const FramebufferRes* a = impl_->framebuffers.get(src);
  const FramebufferRes* b = impl_->framebuffers.get(dst);
  if ((src.is_set() && !a) || (dst.is_set() && !b)) {
    log::once("gpu-blit-dead-fb", LogLevel::Warning, "GpuDevice::blit_framebuffer: a framebuffer was released");
    return;
  }
  // GL takes corner coordinates, hence x + width: x = 10 and width = 20 gives 10 to 30. A depth
  // blit falls back to nearest because GL rejects linear filtering for depth.
  glBlitNamedFramebuffer(a ? a->id : 0, b ? b->id : 0, s.x, s.y, s.x + s.width, s.y + s.height, d.x,
                         d.y, d.x + d.width, d.y + d.height,
                         depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                         (linear && !depth) ? GL_LINEAR : GL_NEAREST);
}

// Tells the driver that the contents are no longer needed, which saves memory traffic on
// tile-based GPUs. The planes are undefined afterwards, so call it only when nothing will read
// them.
void GpuDevice::invalidate_bound(bool color, bool depth) {
  const FramebufferRes* r = impl_->framebuffers.get(bound_fb_);
  std::vector<GLenum> what;
  if (r) {
    if (color)
      for (int i = 0; i < kMaxColorAttachments; ++i)
        if (r->desc.colors[static_cast<std::size_t>(i)].texture.is_set())
          what.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
    if (depth && r->desc.depth.texture.is_set()) {
      const TextureRes* t = impl_->textures.get(r->desc.depth.texture);
      // A combined attachment is dropped as a whole, stencil included.
      what.push_back(t && has_stencil(t->desc.format) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
    }
  } else {
    // The default framebuffer has no attachment points, and GL names its planes GL_COLOR and
    // GL_DEPTH instead.
    if (color) what.push_back(GL_COLOR);
    if (depth) what.push_back(GL_DEPTH);
  }
  if (!what.empty())
    glInvalidateNamedFramebufferData(r ? r->id : 0, static_cast<GLsizei>(what.size()), what.data());
}

// ---------------------------------------------------------------------------------------------
// Vertex arrays
// ---------------------------------------------------------------------------------------------

VertexArrayHandle GpuDevice::create_vertex_array(const VertexLayout& layout,
                                                 std::span<const BufferHandle> streams,
                                                 BufferHandle index_buffer, std::string_view label) {
  VaoRes r;
  glCreateVertexArrays(1, &r.id);
  for (std::size_t s = 0; s < streams.size(); ++s) {
    const BufferRes* b = impl_->buffers.get(streams[s]);
    // A stream without a stride entry gets 0. In this call that means literally no advance, so
    // every vertex reads the same element; it does not mean tightly packed as in
    // glVertexAttribPointer.
    const GLsizei stride = s < layout.strides.size() ? static_cast<GLsizei>(layout.strides[s]) : 0;
    if (b) glVertexArrayVertexBuffer(r.id, static_cast<GLuint>(s), b->id, 0, stride);
  }
  for (const VertexAttribute& a : layout.attributes) {
    // An attribute with no live stream stays disabled, and the shader then reads GL's generic
    // value for that location: white at 3, as set in the constructor, and (0, 0, 0, 1) by default
    // elsewhere.
    if (a.stream >= streams.size() || !impl_->buffers.get(streams[a.stream])) continue;
    glEnableVertexArrayAttrib(r.id, a.location);
    switch (a.format) {
      case VertexFormat::Float1: glVertexArrayAttribFormat(r.id, a.location, 1, GL_FLOAT, GL_FALSE, a.offset); break;
      case VertexFormat::Float2: glVertexArrayAttribFormat(r.id, a.location, 2, GL_FLOAT, GL_FALSE, a.offset); break;
      case VertexFormat::Float3: glVertexArrayAttribFormat(r.id, a.location, 3, GL_FLOAT, GL_FALSE, a.offset); break;
      case VertexFormat::Float4: glVertexArrayAttribFormat(r.id, a.location, 4, GL_FLOAT, GL_FALSE, a.offset); break;
      // Normalised, so bytes 0..255 arrive in the shader as 0.0..1.0.
      case VertexFormat::UByte4Norm: glVertexArrayAttribFormat(r.id, a.location, 4, GL_UNSIGNED_BYTE, GL_TRUE, a.offset); break;
    }
    glVertexArrayAttribBinding(r.id, a.location, a.stream);
  }
  // The index buffer is part of the vertex array. Without a live one, the array can be used only
  // for draws with indexed = false.
  if (const BufferRes* ib = impl_->buffers.get(index_buffer)) glVertexArrayElementBuffer(r.id, ib->id);
  if (!label.empty()) glObjectLabel(GL_VERTEX_ARRAY, r.id, static_cast<GLsizei>(label.size()), label.data());
  return impl_->vaos.insert(r);
}

void GpuDevice::release(VertexArrayHandle h) {
  if (auto r = impl_->vaos.remove(h)) glDeleteVertexArrays(1, &r->id);
}

bool GpuDevice::is_alive(VertexArrayHandle h) const { return impl_->vaos.get(h) != nullptr; }

// ---------------------------------------------------------------------------------------------
// Programs
// ---------------------------------------------------------------------------------------------

namespace {

// Compiles one stage and appends its messages to the shared log. ok is only ever lowered to false,
// so one flag collects the result of all stages. The shader is returned even after a failure,
// because the caller deletes it.
GLuint compile_stage(GLenum stage, const std::string& src, const char* stage_name, std::string* log_out,
                     bool* ok) {
  GLuint s = glCreateShader(stage);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint status = 0, len = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &status);
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
  // The length includes the terminating null, so 1 is an empty log.
  if (len > 1) {
    std::string text(static_cast<std::size_t>(len), '\0');
    glGetShaderInfoLog(s, len, nullptr, text.data());
    // Cuts the terminator off, which would otherwise stay inside the string and the joined log.
    text.resize(std::strlen(text.c_str()));
    // Drivers may print an empty line for a clean compile; only real text counts.
    if (text.find_first_not_of(" \n\r\t") != std::string::npos)
      *log_out += std::string(stage_name) + ": " + text + (text.back() == '\n' ? "" : "\n");
  }
  if (!status) *ok = false;
  return s;
}

}  // namespace

// Compiles, links and reflects a program. info_out receives the log on failure as well, when the
// returned handle is unset and the program can't be looked up.
ProgramHandle GpuDevice::create_program(const ProgramSources& src, ProgramInfo* info_out) {
  ProgramRes r;
  std::string log_text;
  bool ok = true;
  std::vector<GLuint> stages;
  // Compute stands alone in GL and can't be linked with the other stages. When its source is
  // given, the vertex, geometry and fragment sources are not looked at.
  if (!src.compute.empty()) {
    stages.push_back(compile_stage(GL_COMPUTE_SHADER, src.compute, "compute", &log_text, &ok));
  } else {
    // All stages are compiled even if an earlier one fails, so one attempt shows all the compile
    // errors.
    stages.push_back(compile_stage(GL_VERTEX_SHADER, src.vertex, "vertex", &log_text, &ok));
    if (!src.geometry.empty())
      stages.push_back(compile_stage(GL_GEOMETRY_SHADER, src.geometry, "geometry", &log_text, &ok));
    stages.push_back(compile_stage(GL_FRAGMENT_SHADER, src.fragment, "fragment", &log_text, &ok));
  }
  r.id = glCreateProgram();
  for (GLuint s : stages) glAttachShader(r.id, s);
  if (ok) {
    glLinkProgram(r.id);
    GLint status = 0, len = 0;
    glGetProgramiv(r.id, GL_LINK_STATUS, &status);
    glGetProgramiv(r.id, GL_INFO_LOG_LENGTH, &len);
    if (len > 1) {
      std::string text(static_cast<std::size_t>(len), '\0');
      glGetProgramInfoLog(r.id, len, nullptr, text.data());
      text.resize(std::strlen(text.c_str()));
      if (text.find_first_not_of(" \n\r\t") != std::string::npos) log_text += "link: " + text;
    }
    ok = status != 0;
  }
  // Runs after success and failure alike. A linked program no longer needs its shaders, and one
  // still attached would only be marked for deletion and live on with the program.
  for (GLuint s : stages) {
    glDetachShader(r.id, s);
    glDeleteShader(s);
  }
  // The log is kept on success too, since it can hold warnings.
  r.info.info_log = log_text;
  r.info.linked = ok;
  if (!ok) {
    glDeleteProgram(r.id);
    if (info_out) *info_out = r.info;
    return {};
  }
  if (!src.label.empty()) glObjectLabel(GL_PROGRAM, r.id, static_cast<GLsizei>(src.label.size()), src.label.c_str());

  // Reflection: every default-block uniform with its location, type and array size.
  GLint count = 0;
  glGetProgramInterfaceiv(r.id, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
  int next_unit = 0;
  for (GLint i = 0; i < count; ++i) {
    const GLenum props[5] = {GL_NAME_LENGTH, GL_TYPE, GL_LOCATION, GL_ARRAY_SIZE, GL_BLOCK_INDEX};
    // Same order as props: name length, type, location, array size, block index. The starting
    // values describe a uniform without a location, which the next check skips if the query writes
    // nothing.
    GLint v[5] = {0, 0, -1, 1, -1};
    glGetProgramResourceiv(r.id, GL_UNIFORM, static_cast<GLuint>(i), 5, props, 5, nullptr, v);
    // Members of uniform blocks have a block index and are fed through bind_uniform_buffer. A
    // negative location can't be set with glProgramUniform*.
    if (v[4] != -1 || v[2] < 0) continue;
    std::string name(static_cast<std::size_t>(std::max(v[0], 1)), '\0');
    glGetProgramResourceName(r.id, GL_UNIFORM, static_cast<GLuint>(i), v[0], nullptr, name.data());
    name.resize(std::strlen(name.c_str()));
    // GL reports an array under the name of its first element. "lights[0]" becomes "lights", the
    // name that callers look up.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
    if (name.rfind("gl_", 0) == 0) continue;
    UniformInfo u;
    u.name = name;
    u.property_id = shader_property_id(name);
    u.location = v[2];
    u.type = uniform_type(static_cast<GLenum>(v[1]));
    u.array_size = std::max(1, v[3]);
    if (is_sampler(u.type)) {
      u.texture_unit = next_unit;
      std::vector<GLint> units(static_cast<std::size_t>(u.array_size));
      // Units are handed out one after another, with a run of them for an array. If next_unit is
      // 2, a sampler array of 3 gets units 2, 3 and 4, and the next sampler gets 5. They are
      // stored in the program once, here, and set_uniform leaves samplers alone, so u.texture_unit
      // stays the unit to bind to.
      for (int k = 0; k < u.array_size; ++k) units[static_cast<std::size_t>(k)] = next_unit++;
      glProgramUniform1iv(r.id, u.location, u.array_size, units.data());
    }
    r.info.uniforms.push_back(std::move(u));
  }
  // Only reported: the program is still returned, and bind_texture skips the units past the limit.
  if (next_unit > caps_.max_texture_units)
    log::error("GpuDevice::create_program '" + src.label + "': uses " + std::to_string(next_unit) +
               " texture units, the device has " + std::to_string(caps_.max_texture_units));
  if (info_out) *info_out = r.info;
  return impl_->programs.insert(std::move(r));
}

const ProgramInfo* GpuDevice::program_info(ProgramHandle h) const {
  const ProgramRes* r = impl_->programs.get(h);
  return r ? &r->info : nullptr;
}

void GpuDevice::release(ProgramHandle h) {
  auto r = impl_->programs.remove(h);
  if (!r) return;
  // GL may give the freed id to a new program. If bound_program_ kept it, use_program would take
  // the new program for the bound one and skip the bind.
  if (bound_program_ == r->id) {
    glUseProgram(0);
    bound_program_ = 0;
  }
  glDeleteProgram(r->id);
}

bool GpuDevice::is_alive(ProgramHandle h) const { return impl_->programs.get(h) != nullptr; }

bool GpuDevice::use_program(ProgramHandle h) {
  const ProgramRes* r = impl_->programs.get(h);
  // The previously used program stays bound, so the caller should skip its draw on false.
  if (!r) return false;
  if (bound_program_ != r->id) {
    glUseProgram(r->id);
    bound_program_ = r->id;
  }
  return true;
}

// Sets a uniform without the program having to be in use. A dead program, a missing location or an
// empty span is ignored, so optional uniforms need no checks by the caller.
void GpuDevice::set_uniform(ProgramHandle h, const UniformInfo& u, std::span<const float> v) {
  const ProgramRes* r = impl_->programs.get(h);
  if (!r || u.location < 0 || v.empty()) return;
  const GLuint p = r->id;
  const GLint loc = u.location;
  auto n = [&](std::size_t per) {
    // Number of whole elements to send, limited by both the uniform and the data. A vec4[4] given
    // 10 floats gets 10 / 4 = 2 elements and the last two floats are dropped; a result of 0 means
    // there is not enough for one element, hence the guards below.
    return static_cast<GLsizei>(std::min<std::size_t>(static_cast<std::size_t>(u.array_size), v.size() / per));
  };
  switch (u.type) {
    case UniformType::Float: glProgramUniform1fv(p, loc, n(1), v.data()); break;
    case UniformType::Vec2: if (n(2)) glProgramUniform2fv(p, loc, n(2), v.data()); break;
    case UniformType::Vec3: if (n(3)) glProgramUniform3fv(p, loc, n(3), v.data()); break;
    case UniformType::Vec4: if (n(4)) glProgramUniform4fv(p, loc, n(4), v.data()); break;
    case UniformType::Mat3: if (n(9)) glProgramUniformMatrix3fv(p, loc, n(9), GL_FALSE, v.data()); break;
    // GL_FALSE means the floats are already column by column, as glm stores them.
    case UniformType::Mat4: if (n(16)) glProgramUniformMatrix4fv(p, loc, n(16), GL_FALSE, v.data()); break;
    case UniformType::Int:
    case UniformType::Bool:
    case UniformType::UInt:
    case UniformType::IVec2:
    case UniformType::IVec3:
    case UniformType::IVec4: {
      // A float given to an integer uniform is converted (truncated), as content sets either.
      std::vector<int> iv(v.size());
      for (std::size_t i = 0; i < v.size(); ++i) iv[i] = static_cast<int>(v[i]);
      // The integer overload handles each of these types directly, and the float types it passes
      // back are not among them, so the two overloads can't call each other endlessly.
      set_uniform(h, u, std::span<const int>(iv));
      break;
    }
    // Samplers end up here on purpose: their units were fixed in create_program. Types reported as
    // Other are ignored as well.
    default: break;
  }
}

// Integer counterpart of the overload above, with the same checks. Float scalars and vectors are
// converted and passed on; matrices given as integers are ignored.
void GpuDevice::set_uniform(ProgramHandle h, const UniformInfo& u, std::span<const int> v) {
  const ProgramRes* r = impl_->programs.get(h);
  if (!r || u.location < 0 || v.empty()) return;
  const GLuint p = r->id;
  const GLint loc = u.location;
  auto n = [&](std::size_t per) {
    return static_cast<GLsizei>(std::min<std::size_t>(static_cast<std::size_t>(u.array_size), v.size() / per));
  };
  switch (u.type) {
    case UniformType::Int:
    case UniformType::Bool: glProgramUniform1iv(p, loc, n(1), v.data()); break;
    case UniformType::IVec2: if (n(2)) glProgramUniform2iv(p, loc, n(2), v.data()); break;
    case UniformType::IVec3: if (n(3)) glProgramUniform3iv(p, loc, n(3), v.data()); break;
    case UniformType::IVec4: if (n(4)) glProgramUniform4iv(p, loc, n(4), v.data()); break;
    case UniformType::UInt: {
      // Negative values wrap as in any signed to unsigned conversion, so -1 becomes 4294967295.
      std::vector<GLuint> uv(v.begin(), v.end());
      glProgramUniform1uiv(p, loc, n(1), uv.data());
      break;
    }
    case UniformType::Float:
    case UniformType::Vec2:
    case UniformType::Vec3:
    case UniformType::Vec4: {
      std::vector<float> fv(v.begin(), v.end());
      set_uniform(h, u, std::span<const float>(fv));
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// State and drawing
// ---------------------------------------------------------------------------------------------

void GpuDevice::apply_full_state() {
  state_valid_ = false;
  // Passes state_ to a function that compares with state_ and assigns to it. This works because
  // the cleared flag makes it send everything without comparing, and the final assignment is a
  // plain self-assignment.
  set_render_state(state_);
}

// For use after foreign code has touched GL. Resets the program and resends the whole mirrored
// state, so that skipped calls are right again. The framebuffer, viewport and scissor are not
// covered and have to be set anew.
void GpuDevice::invalidate_state_cache() {
  state_valid_ = false;
  bound_program_ = 0;
  glUseProgram(0);
  set_render_state(state_);
}

// Sends only the groups that differ from the last state, or all of them when the mirror is
// invalid. A new RenderState field needs a comparison here, or changes to it will not reach GL.
void GpuDevice::set_render_state(const RenderState& s) {
  const bool all = !state_valid_;
  const RenderState& o = state_;
  if (all || s.blend != o.blend) {
    if (s.blend.enabled) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(gl_blend_factor(s.blend.src_color), gl_blend_factor(s.blend.dst_color),
                          gl_blend_factor(s.blend.src_alpha), gl_blend_factor(s.blend.dst_alpha));
      glBlendEquationSeparate(gl_blend_op(s.blend.op_color), gl_blend_op(s.blend.op_alpha));
    } else {
      glDisable(GL_BLEND);
      // Blend factors of a second colour source count against the draw-buffer limit even with
      // blending off (a later draw into several targets then fails), so drop them too.
      glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    }
  }
  if (all || s.depth_test != o.depth_test) {
    // Turning the test off also stops depth writes in GL, whatever depth_write says. To write
    // depth without comparing, use CompareFunction::Always.
    if (s.depth_test == CompareFunction::Disabled) {
      glDisable(GL_DEPTH_TEST);
    } else {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(gl_compare(s.depth_test));
    }
  }
  if (all || s.depth_write != o.depth_write) glDepthMask(s.depth_write ? GL_TRUE : GL_FALSE);
  if (all || s.depth_clip != o.depth_clip) {
    // The sense is reversed: GL clips against the near and far planes unless depth clamping is
    // enabled.
    if (s.depth_clip) glDisable(GL_DEPTH_CLAMP); else glEnable(GL_DEPTH_CLAMP);
  }
  if (all || s.cull != o.cull) {
    if (s.cull == CullMode::Off) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull == CullMode::Front ? GL_FRONT : GL_BACK);
    }
  }
  if (all || s.color_mask != o.color_mask) {
    const std::uint8_t m = s.color_mask;
    glColorMask((m & ColorMaskR) != 0, (m & ColorMaskG) != 0, (m & ColorMaskB) != 0, (m & ColorMaskA) != 0);
  }
  if (all || s.offset_factor != o.offset_factor || s.offset_units != o.offset_units) {
    // Both values at 0 means no offset, so the feature is switched off. Compared and set as a
    // pair, because one GL call takes both.
    if (s.offset_factor != 0.0f || s.offset_units != 0.0f) {
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(s.offset_factor, s.offset_units);
    } else {
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
  }
  state_ = s;
  state_valid_ = true;
}

void GpuDevice::set_viewport(const Viewport& v) {
  viewport_ = v;
  glViewport(v.x, v.y, v.width, v.height);
}

// The rectangle is used only when enabling. Note that the scissor also limits clear() and
// blit_framebuffer.
void GpuDevice::set_scissor(bool enabled, const Viewport& r) {
  if (enabled) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

// Draws with the current program, state and targets. first and count are in indices when indexed,
// otherwise in vertices.
void GpuDevice::draw(VertexArrayHandle vao, PrimitiveTopology topology, std::uint32_t first,
                     std::uint32_t count, bool indexed, IndexType index_type,
                     std::uint32_t instances) {
  const VaoRes* r = impl_->vaos.get(vao);
  if (!r) {
    log::once("gpu-draw-dead-vao", LogLevel::Warning, "GpuDevice::draw: the vertex array was released; draw skipped");
    return;
  }
  if (count == 0 || instances == 0) return;
  glBindVertexArray(r->id);
  if (indexed) {
    // GL wants the start as a byte offset into the index buffer, passed as a pointer: first = 100
    // is byte 200 with 16-bit indices and byte 400 with 32-bit ones.
    const std::size_t isz = index_type == IndexType::U32 ? 4 : 2;
    glDrawElementsInstanced(gl_topology(topology), static_cast<GLsizei>(count),
                            index_type == IndexType::U32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * isz),
                            static_cast<GLsizei>(instances));
  } else {
    glDrawArraysInstanced(gl_topology(topology), static_cast<GLint>(first), static_cast<GLsizei>(count),
                          static_cast<GLsizei>(instances));
  }
}

// Draws without vertex data: the vertex shader works out positions from gl_VertexID, as for a
// full-screen triangle with count 3.
void GpuDevice::draw_procedural(PrimitiveTopology topology, std::uint32_t count, std::uint32_t instances) {
  if (count == 0 || instances == 0) return;
  glBindVertexArray(impl_->empty_vao);
  glDrawArraysInstanced(gl_topology(topology), 0, static_cast<GLsizei>(count), static_cast<GLsizei>(instances));
}

void GpuDevice::dispatch_compute(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  // Starts the work without waiting. Anything that reads its image or buffer writes needs
  // memory_barrier_all first.
  if (x && y && z) glDispatchCompute(x, y, z);
}

void GpuDevice::memory_barrier_all() { glMemoryBarrier(GL_ALL_BARRIER_BITS); }

// ---------------------------------------------------------------------------------------------
// Read-back
// ---------------------------------------------------------------------------------------------

std::vector<std::uint8_t> GpuDevice::read_texture(TextureHandle h, int mip, int layer, PixelFormat pixels) {
  const TextureRes* r = impl_->textures.get(h);
  if (!r) {
    log::once("gpu-read-dead-texture", LogLevel::Warning, "GpuDevice::read_texture: the texture was released");
    return {};
  }
  const TextureDesc& d = r->desc;
  // Depth can only be read as depth and colour only as colour, so the two sides of the comparison
  // must agree.
  if (d.samples > 1 || mip < 0 || mip >= d.mip_levels || layer >= mip_layers(d, mip) ||
      (pixels == PixelFormat::Depth) != is_depth_format(d.format)) {
    log::error("GpuDevice::read_texture: texture '" + d.name + "' cannot be read at mip " +
               std::to_string(mip) + " layer " + std::to_string(layer) + " in that pixel format");
    return {};
  }
  const int w = mip_extent(d.width, mip);
  const int hh = mip_extent(d.height, mip);
  const int count = layer < 0 ? mip_layers(d, mip) : 1;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * hh * count * pixel_bytes(pixels));
  GLenum format, type;
  gl_pixel_format(pixels, &format, &type);
  // A 2D texture has passed the check above with layer 0 or below, so the whole-level read gives
  // the same result. Single faces, array layers and slices need the sub-image call, where the
  // layer is the z offset.
  if (layer < 0 || d.dimension == TextureDimension::Tex2D)
    glGetTextureImage(r->id, mip, format, type, static_cast<GLsizei>(out.size()), out.data());
  else
    glGetTextureSubImage(r->id, mip, 0, 0, layer, w, hh, 1, format, type,
                         static_cast<GLsizei>(out.size()), out.data());
  return out;
}

// Reads a rectangle of the bound framebuffer, with the origin at the bottom left as GL has it.
// attachment selects the colour slot; it is ignored for depth and for the default framebuffer.
std::vector<std::uint8_t> GpuDevice::read_pixels(Viewport rect, PixelFormat pixels, int attachment) {
  if (rect.width <= 0 || rect.height <= 0) return {};
  const FramebufferRes* r = impl_->framebuffers.get(bound_fb_);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(rect.width) * rect.height * pixel_bytes(pixels));
  GLenum format, type;
  gl_pixel_format(pixels, &format, &type);
  if (r) {
    if (pixels != PixelFormat::Depth) {
      if (attachment < 0 || attachment >= kMaxColorAttachments ||
          !r->desc.colors[static_cast<std::size_t>(attachment)].texture.is_set()) {
        log::error("GpuDevice::read_pixels: no colour attachment " + std::to_string(attachment));
        return {};
      }
      glNamedFramebufferReadBuffer(r->id, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment));
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r->id);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
  }
  // This variant is told the size of the output and refuses to write past it.
  glReadnPixels(rect.x, rect.y, rect.width, rect.height, format, type, static_cast<GLsizei>(out.size()), out.data());
  return out;
}

void GpuDevice::finish() { glFinish(); }

// ---------------------------------------------------------------------------------------------
// Debug groups and timers
// ---------------------------------------------------------------------------------------------

void GpuDevice::push_debug_group(std::string_view name) {
  // The names are kept here as well because GL does not give them back on pop, and the listener is
  // to receive the same name for the end as for the start.
  debug_groups_.emplace_back(name);
  glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, static_cast<GLsizei>(name.size()), name.data());
  if (debug_listener_) debug_listener_(name, true);
}

void GpuDevice::pop_debug_group() {
  // Popping GL's outermost group is an error, so the own stack is checked first. This also keeps
  // both stacks equally deep.
  if (debug_groups_.empty()) {
    log::once("gpu-pop-empty", LogLevel::Warning, "GpuDevice::pop_debug_group: no group is open; pop skipped");
    return;
  }
  // Moved out before pop_back destroys the string, since the listener still needs it.
  std::string name = std::move(debug_groups_.back());
  debug_groups_.pop_back();
  glPopDebugGroup();
  if (debug_listener_) debug_listener_(name, false);
}

QueryHandle GpuDevice::create_timer_query() {
  QueryRes r;
  glCreateQueries(GL_TIME_ELAPSED, 1, &r.id);
  return impl_->queries.insert(r);
}

void GpuDevice::begin_timer(QueryHandle q) {
  QueryRes* r = impl_->queries.get(q);
  // GL allows one running GL_TIME_ELAPSED query at a time, so timers can't be nested. A second
  // begin is skipped, and the next end_timer then ends the first one.
  if (!r || timer_running_) {
    log::once("gpu-timer-begin", LogLevel::Warning,
              "GpuDevice::begin_timer: query released or a timer already running; skipped");
    return;
  }
  glBeginQuery(GL_TIME_ELAPSED, r->id);
  r->has_result = true;
  timer_running_ = true;
}

void GpuDevice::end_timer() {
  if (!timer_running_) return;
  glEndQuery(GL_TIME_ELAPSED);
  timer_running_ = false;
}

// Gives the elapsed GPU time in nanoseconds, to be asked for after end_timer. Without wait it
// returns nothing until the GPU has passed the end of the timed range, usually some frames later;
// with wait it blocks until then.
std::optional<std::uint64_t> GpuDevice::timer_result_ns(QueryHandle q, bool wait) {
  const QueryRes* r = impl_->queries.get(q);
  if (!r || !r->has_result) return std::nullopt;
  if (!wait) {
    GLuint available = 0;
    glGetQueryObjectuiv(r->id, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) return std::nullopt;
  }
  GLuint64 ns = 0;
  glGetQueryObjectui64v(r->id, GL_QUERY_RESULT, &ns);
  return static_cast<std::uint64_t>(ns);
}

void GpuDevice::release(QueryHandle q) {
  if (auto r = impl_->queries.remove(q)) glDeleteQueries(1, &r->id);
}

bool GpuDevice::is_alive(QueryHandle q) const { return impl_->queries.get(q) != nullptr; }

// Live objects per kind, useful for spotting leaks. The values are matched to the fields of Counts
// by position. The default textures and cached framebuffers are included, so compare against an
// earlier count rather than against zero.
GpuDevice::Counts GpuDevice::counts() const {
  return {impl_->buffers.size(), impl_->textures.size(), impl_->samplers.size(),
          impl_->framebuffers.size(), impl_->vaos.size(), impl_->programs.size(),
          impl_->queries.size()};
}

}  // namespace engine::render
