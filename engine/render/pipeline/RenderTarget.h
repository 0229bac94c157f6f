#pragma once
// Render-target descriptions and handles, the way passes ask for targets.
//
// A pass keeps its targets as RTHandle fields and calls reallocate_if_needed every frame with the
// description it wants: a new texture is made only when the handle is missing or released, or
// when the description, the sampling (filter, wrap, anisotropy, mip bias) or the name differs.
// The description carries only fields that change the texture, so a description derived from
// the camera's (and then overridden) does not re-allocate because of a camera field the pass
// does not use.
//
// Handles are values: copies name the same texture. Releasing frees the texture on the device,
// after which every copy reads as missing (the device's handles are generation-counted). The
// identity hash changes whenever a handle gets a new texture, so a pass can tell that a table
// it filled earlier is gone.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/GpuTypes.h"
#include "engine/render/Handle.h"

namespace engine::render {

class GpuDevice;

struct RenderTargetDesc {
  int width = 1;         // pixels
  int height = 1;        // pixels
  int volume_depth = 1;  // slices of a 3D target (1 otherwise)
  TextureDimension dimension = TextureDimension::Tex2D;
  TextureFormat graphics_format = TextureFormat::RGBA8;       // the colour format
  // Not None: the target is a depth texture of this format (its colour format is not stored),
  // and binding it as a global texture samples depth.
  TextureFormat depth_stencil_format = TextureFormat::None;
  int depth_bits = 0;    // bits of that depth buffer (0 = none); kept in step by set_depth_bits
  int msaa_samples = 1;
  bool use_mips = false;            // a full mip chain
  bool auto_generate_mips = false;  // regenerate the chain after drawing into mip 0
  bool enable_random_write = false; // image load/store (every GL texture allows it; recorded only)

  bool is_depth() const { return depth_stencil_format != TextureFormat::None; }
  // The format the texture is made with: the depth format for depth targets, else the colour.
  TextureFormat texture_format() const { return is_depth() ? depth_stencil_format : graphics_format; }
  // 0 removes the depth buffer; 16, 24 and 32 choose Depth16, Depth24Stencil8 and Depth32F.
  void set_depth_bits(int bits);
  int mip_count() const;
  friend bool operator==(const RenderTargetDesc&, const RenderTargetDesc&) = default;
};

// The device description of a render target (name and sampling included).
TextureDesc to_texture_desc(const RenderTargetDesc& d, const SamplerDesc& sampler, std::string_view name);

class RTHandle {
 public:
  RTHandle() = default;
  // Wraps a texture someone else owns (the renderer's camera targets): release() only forgets
  // it. The description is read from the current device when `desc` is not given.
  static RTHandle external(TextureHandle texture, std::string name = {});
  static RTHandle external(TextureHandle texture, const RenderTargetDesc& desc, std::string name = {});

  // The texture; none when missing or released (or freed by anyone).
  TextureHandle texture() const;
  const RenderTargetDesc& desc() const { return desc_; }
  const SamplerDesc& sampler() const { return sampler_; }
  const std::string& name() const { return name_; }
  // Alive on the current device.
  bool allocated() const;
  // release() was called and nothing was allocated since.
  bool released() const { return released_; }
  bool is_external() const { return external_; }
  int mip_count() const { return desc_.mip_count(); }
  // Changes whenever the handle gets a new texture; 0 while it never had one.
  std::int32_t identity_hash() const { return static_cast<std::int32_t>(texture_.generation); }

  // Frees the texture (external handles: forgets it). Safe on a missing handle.
  void release();

  friend bool reallocate_if_needed(RTHandle& handle, const RenderTargetDesc& desc, FilterMode filter,
                                   WrapMode wrap, float aniso_level, float mip_bias, std::string_view name);
  // True when the same texture, or both missing.
  friend bool operator==(const RTHandle& a, const RTHandle& b) { return a.texture_ == b.texture_; }

 private:
  TextureHandle texture_;
  RenderTargetDesc desc_;
  SamplerDesc sampler_;
  std::string name_;
  bool released_ = false;
  bool external_ = false;
};

// True for a live texture allocated with auto_generate_mips (the render context rebuilds its
// chain after drawing into it).
bool is_auto_mip_texture(TextureHandle texture);

// Tests without a GPU: while on and no device is current, reallocate_if_needed hands out
// placeholder textures (a fresh handle each time, no GL object) that count as allocated until
// released, so pass logic that depends on allocation, descriptions and identity hashes runs as
// it would on a device. Off by default: without a device allocation then fails as documented.
void set_null_render_targets(bool on);

// Whether `handle` must be (re)allocated for this request: missing, released or dead, or a
// different description, sampling or name.
bool needs_reallocation(const RTHandle& handle, const RenderTargetDesc& desc, const SamplerDesc& sampler,
                        std::string_view name);

// Allocates `handle` (releasing its old texture) when needs_reallocation says so, on the current
// device. Returns true when it allocated. Without a device, or when the device refuses the
// description, it logs once, leaves the handle missing and returns false.
bool reallocate_if_needed(RTHandle& handle, const RenderTargetDesc& desc, FilterMode filter = FilterMode::Point,
                          WrapMode wrap = WrapMode::Clamp, float aniso_level = 1.0f, float mip_bias = 0.0f,
                          std::string_view name = {});
inline bool reallocate_if_needed(RTHandle& handle, const RenderTargetDesc& desc, FilterMode filter, WrapMode wrap,
                                 std::string_view name) {
  return reallocate_if_needed(handle, desc, filter, wrap, 1.0f, 0.0f, name);
}

}  // namespace engine::render
