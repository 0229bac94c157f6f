/*
 * Wraps device textures in shared assets. The pixel loaders all funnel into create(), so a file
 * goes from decoded bytes through from_rgba8() to an upload and then mip generation. Failure at
 * any stage gives a null pointer, and a texture already created is released by the destructor as
 * its last reference goes.
 */
#include "engine/render/Texture.h"

#include <stb_image.h>

#include "engine/core/Log.h"

namespace engine::render {

Texture::~Texture() {
  // Handles of a device that is gone match nothing, so this is safe after a device change.
  if (!owns_) return;
  // The asset keeps no device pointer, so the release goes to whichever device is current, and is
  // skipped when there is none.
  if (GpuDevice* d = GpuDevice::current()) d->release(handle_);
}

std::shared_ptr<Texture> Texture::view(TextureHandle handle, const TextureDesc& desc) {
  std::shared_ptr<Texture> t(new Texture());
  t->handle_ = handle;
  t->desc_ = desc;
  t->owns_ = false;
  t->set_name(desc.name);
  return t;
}

std::shared_ptr<Texture> Texture::create(GpuDevice& device, const TextureDesc& desc) {
  TextureHandle h = device.create_texture(desc);
  if (!h.is_set()) return nullptr;
  std::shared_ptr<Texture> t(new Texture());
  t->handle_ = h;
  // Keeps the device's own record of the description, so width() and height() report what the
  // device holds, not what was asked for.
  t->desc_ = *device.texture_desc(h);
  t->set_name(desc.name);
  return t;
}

std::shared_ptr<Texture> Texture::from_rgba8(GpuDevice& device, TextureDesc desc, std::span<const std::uint8_t> rgba) {
  desc.dimension = TextureDimension::Tex2D;
  auto t = create(device, desc);
  if (!t) return nullptr;
  if (!device.upload_texture(t->handle_, 0, -1, PixelFormat::RGBA8, rgba.data(), rgba.size())) return nullptr;
  // Must follow the upload, since the smaller levels are computed from level 0.
  device.generate_mips(t->handle_);
  return t;
}

std::shared_ptr<Texture> Texture::from_colors(GpuDevice& device, TextureDesc desc, std::span<const glm::vec4> colors) {
  desc.dimension = TextureDimension::Tex2D;
  auto t = create(device, desc);
  if (!t) return nullptr;
  if (!device.upload_texture(t->handle_, 0, -1, PixelFormat::RGBAFloat, colors.data(), colors.size_bytes()))
    return nullptr;
  device.generate_mips(t->handle_);
  return t;
}

std::shared_ptr<Texture> Texture::load_file(GpuDevice& device, const std::string& path, bool linear, std::string* error) {
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load_thread(1);  // GL rows go bottom-up
  // The final 4 forces four channels whatever the file has, so a 2x2 RGB image still yields 16
  // bytes; n receives the file's own count.
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!px) {
    if (error) *error = "Texture: cannot load '" + path + "': " + (stbi_failure_reason() ? stbi_failure_reason() : "?");
    return nullptr;
  }
  TextureDesc d;
  d.width = w;
  d.height = h;
  d.format = linear ? TextureFormat::RGBA8 : TextureFormat::SRGB8_A8;
  d.mip_levels = 0;
  d.sampler.filter = FilterMode::Trilinear;
  d.sampler.wrap = WrapMode::Repeat;
  d.name = path;
  auto t = from_rgba8(device, d, std::span<const std::uint8_t>(px, static_cast<std::size_t>(w) * h * 4));
  stbi_image_free(px);
  if (!t && error) *error = "Texture: the device refused '" + path + "'";
  return t;
}

}  // namespace engine::render
