/*
 * Builds sprites from existing textures, solid colours or image files, and supplies the loader
 * that finds them by asset name. Each way of making one ends in from_texture, which covers the
 * whole texture.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/Log.h"

#include <stb_image.h>

#include <cstring>

namespace engine {

std::shared_ptr<Sprite> Sprite::from_texture(std::shared_ptr<UiTextureData> texture, Vec4 border) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  // The size must be read before the texture pointer is moved away below.
  s->rect = {0, 0, float(texture->width), float(texture->height)};
  s->border = border;
  s->texture = std::move(texture);
  return s;
}

std::shared_ptr<Sprite> Sprite::solid(int w, int h, Color32 fill) {
  auto t = std::make_shared<UiTextureData>(w, h);
  for (std::size_t i = 0; i + 3 < t->rgba.size(); i += 4) {
    t->rgba[i] = fill.r;
    t->rgba[i + 1] = fill.g;
    t->rgba[i + 2] = fill.b;
    t->rgba[i + 3] = fill.a;
  }
  return from_texture(std::move(t));
}

std::shared_ptr<Sprite> Sprite::load_file(const std::string& path, std::string* error) {
  int w = 0, h = 0, channels = 0;
  // Asks for 4 channels whatever the file holds, which matches the 4 bytes per texel used in the
  // row copy.
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    if (error) *error = "sprite \"" + path + "\": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read");
    return nullptr;
  }
  auto t = std::make_shared<UiTextureData>(w, h);
  // Image files are stored top row first; textures here are bottom row first.
  const std::size_t row = std::size_t(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&t->rgba[std::size_t(h - 1 - y) * row], pixels + std::size_t(y) * row, row);
  stbi_image_free(pixels);
  return from_texture(std::move(t));
}

Rect Sprite::uv_rect() const {
  // Without a usable texture size the full range is returned, avoiding a division by zero.
  if (!texture || texture->width <= 0 || texture->height <= 0) return {0, 0, 1, 1};
  const float w = float(texture->width), h = float(texture->height);
  // A sprite at x 64 with width 32 in a 128-texel texture starts at 0.5 and spans 0.25.
  return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

void install_sprite_loader(Assets& assets, const std::string& directory) {
  // The directory is captured by value because the loader runs after this function has returned.
  assets.set_loader<Sprite>([directory](const std::string& name) -> std::shared_ptr<Sprite> {
    // Names are plain asset names; a path component could read outside the content directory.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
      log::warning("sprite name \"" + name + "\" is not a plain asset name");
      return nullptr;
    }
    std::string error;
    auto s = Sprite::load_file(directory + "/" + name + ".png", &error);
    if (!s) log::warning(error);
    return s;
  });
}

}  // namespace engine
