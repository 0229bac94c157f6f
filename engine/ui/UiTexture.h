#pragma once
// Pixels the UI draws from: a sprite's image or a page of a font's glyph atlas. The toolkit keeps
// them on the CPU; the GPU side uploads a texture per id and re-uploads when `version` changes.

#include <cstdint>
#include <vector>

namespace engine {

struct UiTextureData {
  UiTextureData();
  UiTextureData(int w, int h);
  UiTextureData(const UiTextureData&) = delete;
  UiTextureData& operator=(const UiTextureData&) = delete;

  int width = 0, height = 0;
  // RGBA8, straight alpha, rows bottom-up (row 0 is v = 0), as OpenGL uploads them.
  std::vector<std::uint8_t> rgba;
  // Bumped by whoever writes pixels.
  std::uint32_t version = 1;
  // Unique for the process, never reused: a safe key for GPU copies.
  const std::uint64_t id;
};

}  // namespace engine
