/*
 * Creates, tracks and frees the textures behind RTHandle. reallocate_if_needed compares a request
 * with what the handle holds, releases the old texture, turns the description into a TextureDesc
 * and stores the result. Two process-wide sets sit beside the handles: textures whose mip chain is
 * to be regenerated, and live placeholders used when no device exists. Both are filled on
 * allocation and cleared by RTHandle::release, so an owned texture freed by another route would
 * leave its entry behind.
 */
#include "engine/render/pipeline/RenderTarget.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/render/GpuDevice.h"

namespace engine::render {

namespace {
std::unordered_set<TextureHandle>& auto_mip_textures() {
  static std::unordered_set<TextureHandle> s;
  return s;
}
// Placeholder textures of the device-less mode, and whether that mode is on.
struct NullTargets {
  bool on = false;
  std::uint32_t next_index = 1;
  std::unordered_set<TextureHandle> live;
};
NullTargets& null_targets() {
  static NullTargets n;
  return n;
}
}  // namespace

void set_null_render_targets(bool on) { null_targets().on = on; }

bool is_auto_mip_texture(TextureHandle t) { return auto_mip_textures().count(t) != 0; }

void RenderTargetDesc::set_depth_bits(int bits) {
  // Rounds up to the next supported size: 17 gives 24, 25 or more gives 32, and zero or less
  // removes the depth buffer.
  depth_bits = bits <= 0 ? 0 : bits <= 16 ? 16 : bits <= 24 ? 24 : 32;
  depth_stencil_format = depth_bits == 0    ? TextureFormat::None
                         : depth_bits == 16 ? TextureFormat::Depth16
                         : depth_bits == 24 ? TextureFormat::Depth24Stencil8
                                            : TextureFormat::Depth32F;
}

int RenderTargetDesc::mip_count() const {
  if (!use_mips) return 1;
  // Only a 3D target's depth shrinks along the mip chain; array layers do not, so they are left
  // out of the count.
  return full_mip_count(width, height, dimension == TextureDimension::Tex3D ? volume_depth : 1);
}

TextureDesc to_texture_desc(const RenderTargetDesc& d, const SamplerDesc& sampler, std::string_view name) {
  TextureDesc t;
  t.dimension = d.dimension;
  t.format = d.texture_format();
  t.width = std::max(1, d.width);
  t.height = std::max(1, d.height);
  t.depth = (d.dimension == TextureDimension::Tex3D || d.dimension == TextureDimension::Tex2DArray)
                ? std::max(1, d.volume_depth)
                : 1;
  // Zero requests the full chain, which desc_from reads back as use_mips; a multisampled texture
  // gets a single level whatever use_mips says.
  t.mip_levels = d.use_mips && d.msaa_samples <= 1 ? 0 : 1;
  t.samples = std::max(1, d.msaa_samples);
  t.sampler = sampler;
  t.name = std::string(name);
  return t;
}

namespace {
RenderTargetDesc desc_from(const TextureDesc& t) {
  RenderTargetDesc d;
  d.width = t.width;
  d.height = t.height;
  d.volume_depth = t.depth;
  d.dimension = t.dimension;
  d.msaa_samples = t.samples;
  d.use_mips = t.mip_levels != 1;
  if (is_depth_format(t.format)) {
    // Clearing the colour format and setting the depth one makes is_depth() true, so
    // texture_format() returns the texture's real format.
    d.graphics_format = TextureFormat::None;
    d.depth_stencil_format = t.format;
    d.depth_bits = t.format == TextureFormat::Depth16 ? 16 : t.format == TextureFormat::Depth32F ? 32 : 24;
  } else {
    d.graphics_format = t.format;
  }
  return d;
}
}  // namespace

RTHandle RTHandle::external(TextureHandle texture, std::string name) {
  RTHandle h;
  h.texture_ = texture;
  h.external_ = true;
  // With no device, or a texture it does not know, the description and sampler keep their defaults
  // and the name stays as passed.
  if (const GpuDevice* device = GpuDevice::current())
    if (const TextureDesc* t = device->texture_desc(texture)) {
      h.desc_ = desc_from(*t);
      h.sampler_ = t->sampler;
      if (name.empty()) name = t->name;
    }
  h.name_ = std::move(name);
  return h;
}

RTHandle RTHandle::external(TextureHandle texture, const RenderTargetDesc& desc, std::string name) {
  RTHandle h;
  h.texture_ = texture;
  h.desc_ = desc;
  h.name_ = std::move(name);
  h.external_ = true;
  return h;
}

TextureHandle RTHandle::texture() const { return released_ ? TextureHandle{} : texture_; }

bool RTHandle::allocated() const {
  if (released_) return false;
  if (const GpuDevice* device = GpuDevice::current()) return device->is_alive(texture_);
  return null_targets().live.count(texture_) != 0;
}

void RTHandle::release() {
  // A handle that never had a texture returns here, so released() stays false for it.
  if (!texture_.is_set() && !released_) return;
  if (!external_) {
    auto_mip_textures().erase(texture_);
    // Copies of the handle look up the same set, so this erase makes them all read as unallocated
    // in device-less mode.
    null_targets().live.erase(texture_);
    if (GpuDevice* device = GpuDevice::current()) device->release(texture_);
  }
  texture_ = {};
  released_ = true;
}

bool needs_reallocation(const RTHandle& h, const RenderTargetDesc& desc, const SamplerDesc& sampler,
                        std::string_view name) {
  // An external handle always fails this test, so reallocating it replaces the borrowed texture
  // with an owned one.
  return !h.allocated() || h.is_external() || !(h.desc() == desc) || !(h.sampler() == sampler) || h.name() != name;
}

bool reallocate_if_needed(RTHandle& h, const RenderTargetDesc& desc, FilterMode filter, WrapMode wrap,
                          float aniso_level, float mip_bias, std::string_view name) {
  SamplerDesc sampler;
  sampler.filter = filter;
  sampler.wrap = wrap;
  sampler.anisotropy = aniso_level;
  sampler.mip_bias = mip_bias;
  if (!needs_reallocation(h, desc, sampler, name)) return false;
  GpuDevice* device = GpuDevice::current();
  if (!device && null_targets().on) {
    h.release();
    h = RTHandle();
    h.desc_ = desc;
    h.sampler_ = sampler;
    h.name_ = std::string(name);
    NullTargets& n = null_targets();
    // The new generation gives the placeholder a new identity_hash(), as a real texture would
    // have.
    h.texture_ = TextureHandle{n.next_index++, next_handle_generation()};
    n.live.insert(h.texture_);
    if (desc.use_mips && desc.auto_generate_mips) auto_mip_textures().insert(h.texture_);
    return true;
  }
  if (!device) {
    // The key is shared by all targets, whereas the refusal message below is keyed by target name.
    log::once("rt-no-device", LogLevel::Error,
              "reallocate_if_needed: no GPU device; render target '" + std::string(name) + "' not allocated");
    return false;
  }
  // The old texture goes before the new one is created, so a refused request leaves the handle
  // with neither.
  h.release();
  const TextureHandle t = device->create_texture(to_texture_desc(desc, sampler, name));
  // Starting from a fresh handle clears the released and external flags, which release() leaves as
  // they are or sets.
  h = RTHandle();
  h.desc_ = desc;
  h.sampler_ = sampler;
  h.name_ = std::string(name);
  // The handle keeps the description but no texture, so allocated() is false and the next call
  // tries again.
  if (!t.is_set()) {
    log::once("rt-refused-" + std::string(name), LogLevel::Error,
              "reallocate_if_needed: the device refused render target '" + std::string(name) + "'");
    return false;
  }
  h.texture_ = t;
  if (desc.use_mips && desc.auto_generate_mips) auto_mip_textures().insert(t);
  return true;
}

}  // namespace engine::render
