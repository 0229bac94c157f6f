#pragma once
// A texture asset: owns one device texture and releases it when the asset goes. Materials keep
// only its (weak) handle, so a destroyed texture reads as none in every material and global.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Asset.h"
#include "engine/render/GpuDevice.h"

namespace engine::render {

class Texture : public engine::Asset {
 public:
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Null (logged with desc.name) when the device refuses the description.
  static std::shared_ptr<Texture> create(GpuDevice& device, const TextureDesc& desc);
  // An asset naming a texture someone else owns (a render target published as the scene's
  // reflection): it never releases the texture, and a released texture reads as none through it.
  static std::shared_ptr<Texture> view(TextureHandle handle, const TextureDesc& desc);
  bool owns_texture() const { return owns_; }
  // A 2D texture from RGBA8 rows (bottom row first); mips are generated when desc asks for them.
  static std::shared_ptr<Texture> from_rgba8(GpuDevice& device, TextureDesc desc, std::span<const std::uint8_t> rgba);
  // A 2D texture from float colours (row-major, bottom row first), e.g. an RGBA16F gradient lookup.
  static std::shared_ptr<Texture> from_colors(GpuDevice& device, TextureDesc desc, std::span<const glm::vec4> colors);
  // Loads a PNG/JPEG/TGA file as 8-bit RGBA (sRGB unless linear), with mips. Null, with the
  // path in *error, when it cannot be read.
  static std::shared_ptr<Texture> load_file(GpuDevice& device, const std::string& path, bool linear = false,
                                            std::string* error = nullptr);

  TextureHandle handle() const { return handle_; }
  const TextureDesc& desc() const { return desc_; }
  int width() const { return desc_.width; }
  int height() const { return desc_.height; }

 private:
  Texture() = default;
  TextureHandle handle_;
  TextureDesc desc_;
  bool owns_ = true;
};

}  // namespace engine::render
