#pragma once
// Plain descriptions the GPU device works with: texture formats and descriptions, sampling,
// vertex layouts, render state, attachments. No GL types appear here, so the pipeline's recorded
// command buffers can carry these values as data.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/Handle.h"

namespace engine::render {

// ---------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------

enum class TextureFormat : std::uint8_t {
  None,
  RGBA8,        // 8-bit unsigned normalised
  SRGB8_A8,     // 8-bit sRGB colour, linear alpha; sampling decodes, rendering encodes
  RGBA8_SNorm,  // 8-bit signed normalised (normals)
  R8,
  R16,          // 16-bit unsigned normalised
  RG8,
  R16F,
  RG16F,
  RGBA16F,
  R32F,
  RG32F,
  RGBA32F,
  R11G11B10F,   // packed unsigned float, no alpha
  Depth16,
  Depth24,
  Depth24Stencil8,
  Depth32F,
};

bool is_depth_format(TextureFormat f);
bool has_stencil(TextureFormat f);
// Bytes of one texel as stored on the GPU (an estimate for packed and depth formats).
int texel_bytes(TextureFormat f);
const char* format_name(TextureFormat f);

enum class TextureDimension : std::uint8_t { Tex2D, Tex3D, Cube, Tex2DArray };

enum class FilterMode : std::uint8_t { Point, Bilinear, Trilinear };
enum class WrapMode : std::uint8_t { Clamp, Repeat, Mirror };

struct SamplerDesc {
  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Clamp;
  float anisotropy = 1.0f;  // 1 = off
  float mip_bias = 0.0f;
  bool compare = false;     // depth comparison (sampler2DShadow), less-or-equal
  friend bool operator==(const SamplerDesc&, const SamplerDesc&) = default;
};

struct TextureDesc {
  TextureDimension dimension = TextureDimension::Tex2D;
  TextureFormat format = TextureFormat::RGBA8;
  int width = 1;   // texels
  int height = 1;  // texels
  int depth = 1;   // slices of a 3D texture, layers of an array; 1 otherwise (a cube has 6 faces)
  int mip_levels = 1;  // 0 = the full chain down to 1x1
  int samples = 1;     // >1 makes a multisampled 2D texture (no mips, not sampleable with filters)
  SamplerDesc sampler;  // the texture's own sampling state, used when no sampler object is bound
  std::string name;     // debug label
  friend bool operator==(const TextureDesc&, const TextureDesc&) = default;
};

int full_mip_count(int width, int height, int depth = 1);

// Layout of pixels handed to or read from the device.
enum class PixelFormat : std::uint8_t {
  RGBA8,     // 4 x uint8
  RGBAFloat, // 4 x float
  RGBFloat,  // 3 x float
  RGFloat,   // 2 x float
  RFloat,    // 1 x float
  R8,        // 1 x uint8
  Depth,     // 1 x float
};
int pixel_bytes(PixelFormat f);

// ---------------------------------------------------------------------------------------------
// Buffers and vertex layouts
// ---------------------------------------------------------------------------------------------

enum class BufferUsage : std::uint8_t { Static, Dynamic, Stream };

enum class VertexFormat : std::uint8_t { Float1, Float2, Float3, Float4, UByte4Norm };

struct VertexAttribute {
  std::uint32_t location = 0;
  VertexFormat format = VertexFormat::Float3;
  std::uint32_t offset = 0;   // bytes from the start of a vertex in its stream
  std::uint32_t stream = 0;   // which vertex buffer binding
};

struct VertexLayout {
  std::vector<VertexAttribute> attributes;
  std::vector<std::uint32_t> strides;  // bytes per vertex, per stream
};

enum class IndexType : std::uint8_t { U16, U32 };
enum class PrimitiveTopology : std::uint8_t { Triangles, TriangleStrip, Lines, LineStrip, Points };

// ---------------------------------------------------------------------------------------------
// Render state
// ---------------------------------------------------------------------------------------------

// The numeric values are what a float property holds when a shader takes a state from a property
// ("@blend [_SrcBlend] [_DstBlend]"), so they are part of the content format: never renumber.
enum class BlendFactor : std::uint8_t {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  SrcAlphaSaturate = 9,
  OneMinusSrcAlpha = 10,
  // The fragment shader's second output of the same attachment (dual-source blending,
  // "layout(location = 0, index = 1)"): a per-channel factor a pass writes beside its colour.
  Src1Color = 11,
  OneMinusSrc1Color = 12,
};
enum class BlendOp : std::uint8_t { Add = 0, Subtract = 1, ReverseSubtract = 2, Min = 3, Max = 4 };
// Disabled = no depth test at all (depth is not written either).
enum class CompareFunction : std::uint8_t {
  Disabled = 0,
  Never = 1,
  Less = 2,
  Equal = 3,
  LessEqual = 4,
  Greater = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Always = 8,
};
enum class CullMode : std::uint8_t { Off = 0, Front = 1, Back = 2 };

enum ColorMask : std::uint8_t {
  ColorMaskNone = 0,
  ColorMaskR = 1,
  ColorMaskG = 2,
  ColorMaskB = 4,
  ColorMaskA = 8,
  ColorMaskRGB = 7,
  ColorMaskAll = 15,
};

struct BlendState {
  bool enabled = false;
  BlendFactor src_color = BlendFactor::One;
  BlendFactor dst_color = BlendFactor::Zero;
  BlendFactor src_alpha = BlendFactor::One;
  BlendFactor dst_alpha = BlendFactor::Zero;
  BlendOp op_color = BlendOp::Add;
  BlendOp op_alpha = BlendOp::Add;
  friend bool operator==(const BlendState&, const BlendState&) = default;
};

struct RenderState {
  BlendState blend;
  CompareFunction depth_test = CompareFunction::LessEqual;
  bool depth_write = true;
  bool depth_clip = true;  // false clamps depth instead of clipping (shadow pancaking)
  CullMode cull = CullMode::Back;
  std::uint8_t color_mask = ColorMaskAll;
  float offset_factor = 0.0f;  // polygon offset (slope-scaled)
  float offset_units = 0.0f;   // polygon offset (constant)
  friend bool operator==(const RenderState&, const RenderState&) = default;
};

// ---------------------------------------------------------------------------------------------
// Framebuffers
// ---------------------------------------------------------------------------------------------

inline constexpr int kMaxColorAttachments = 8;

struct Attachment {
  TextureHandle texture;  // none = unused slot
  int mip = 0;
  // -1 attaches the whole texture (every layer of an array, cube or 3D texture: a layered
  // attachment); otherwise the array layer, the 3D slice or the cube face (+X,-X,+Y,-Y,+Z,-Z).
  int layer = -1;
  friend bool operator==(const Attachment&, const Attachment&) = default;
};

struct FramebufferDesc {
  std::array<Attachment, kMaxColorAttachments> colors{};
  Attachment depth;  // a depth or depth-stencil texture, or none
  friend bool operator==(const FramebufferDesc&, const FramebufferDesc&) = default;
};

enum ClearFlags : std::uint8_t { ClearNone = 0, ClearColor = 1, ClearDepth = 2, ClearStencil = 4 };

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;  // pixels, origin bottom-left
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

}  // namespace engine::render
