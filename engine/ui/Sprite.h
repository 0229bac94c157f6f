#pragma once
// A sprite: a rectangle of an image, with an optional nine-slice border, as Image draws it.
// Sprites are assets (found by name; a removed sprite reads as none in every Image). Several
// sprites may share one texture.

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/ui/UiTexture.h"
#include "engine/ui/UiTypes.h"

#include <memory>
#include <string>

namespace engine {

class Assets;

class Sprite final : public Asset {
 public:
  std::shared_ptr<UiTextureData> texture;  // never null for a made sprite
  Rect rect;                               // texels of `texture` the sprite covers
  Vec4 border{0};                          // nine-slice insets in texels: left, bottom, right, top
  float pixels_per_unit = 100.0f;          // texels per world unit; with the canvas's reference
                                           // value it gives the sprite's size in canvas units

  // The whole texture as one sprite.
  static std::shared_ptr<Sprite> from_texture(std::shared_ptr<UiTextureData> texture, Vec4 border = Vec4(0));
  // A sprite of w x h texels, every texel `fill`.
  static std::shared_ptr<Sprite> solid(int w, int h, Color32 fill);
  // Loads a PNG (or any image stb_image reads). Null, with the reason naming the file in *error.
  static std::shared_ptr<Sprite> load_file(const std::string& path, std::string* error = nullptr);

  // The sprite's texel rectangle in 0..1 texture coordinates.
  Rect uv_rect() const;
};

// Makes `assets.find<Sprite>(name)` load "<directory>/<name>.png" on first use.
void install_sprite_loader(Assets& assets, const std::string& directory);

}  // namespace engine
