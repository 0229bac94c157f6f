#pragma once
// Writing read-back pixels to PNG files.

#include <cstdint>
#include <span>
#include <string>

namespace engine::render {

// Writes width x height RGBA8 pixels as a PNG. GL read-backs come bottom row first; with
// bottom_up = true (the default) the file is flipped so it shows the image upright. Returns
// false, with the reason in *error, when the size or pixel count is wrong or the file cannot be
// written.
bool write_png(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba,
               bool bottom_up = true, std::string* error = nullptr);

}  // namespace engine::render
