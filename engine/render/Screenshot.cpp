/*
 * Checks the pixel count, flips bottom-up rows into a temporary copy and passes the result to
 * stb_image_write.
 */
#include "engine/render/Screenshot.h"

#include <stb_image_write.h>

#include <algorithm>
#include <vector>

namespace engine::render {

bool write_png(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba,
               bool bottom_up, std::string* error) {
  // The sign tests come first because a negative size would convert to a huge unsigned one.
  // Widening before the multiplication avoids int overflow. Surplus bytes are accepted and
  // ignored.
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    if (error) *error = "write_png '" + path + "': " + std::to_string(rgba.size()) + " bytes for " +
                        std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return false;
  }
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> flipped;
  const std::uint8_t* data = rgba.data();
  if (bottom_up) {
    // Flip here rather than through stb's global flip flag, which other threads may share.
    flipped.resize(row * static_cast<std::size_t>(height));
    // With height 3, output rows 0, 1 and 2 take input rows 2, 1 and 0.
    for (int y = 0; y < height; ++y)
      std::copy_n(rgba.data() + row * static_cast<std::size_t>(height - 1 - y), row,
                  flipped.data() + row * static_cast<std::size_t>(y));
    data = flipped.data();
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, data, static_cast<int>(row))) {
    if (error) *error = "write_png '" + path + "': cannot write the file";
    return false;
  }
  return true;
}

}  // namespace engine::render
