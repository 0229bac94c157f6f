#pragma once
// A TrueType font through FreeType, with its glyph atlas: glyphs are rasterised on first use at
// the pixel size they are drawn at and packed into fixed-size atlas pages (white texels whose
// alpha is the coverage), so texture coordinates handed out once stay valid. Fonts are assets;
// Text falls back to the default font (DejaVu Sans) when it names none.

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/ui/UiTexture.h"
#include "engine/ui/UiTypes.h"

#include <memory>
#include <string>

namespace engine {

class Assets;

struct Glyph {
  int page = -1;       // atlas page, -1 when the glyph has no pixels (a space)
  Rect texels;         // where it sits on that page
  Vec2 offset{0};      // bottom-left of the bitmap relative to the pen on the baseline, pixels
  Vec2 size{0};        // bitmap size, pixels
  float advance = 0;   // pen advance, pixels
};

struct FontMetrics {
  float ascender = 0;    // baseline to the top of the tallest glyphs, pixels
  float descender = 0;   // baseline to the bottom of the lowest glyphs, pixels (negative)
  float line_height = 0; // baseline to baseline, pixels
};

class Font final : public Asset {
 public:
  static constexpr int kPageSize = 512;        // texels per side of an atlas page
  static constexpr int kMaxPixelSize = 256;    // larger sizes are clamped

  // Null, with the reason naming the file in *error, when FreeType cannot open it.
  static std::shared_ptr<Font> load_file(const std::string& path, std::string* error = nullptr);
  // DejaVu Sans (or the file named by OFFROAD_FONT); null, logged once, when it is missing.
  static Font* default_font();
  static const char* default_font_path();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The glyph of a code point at a pixel size (clamped to 1..kMaxPixelSize); a code point the
  // font lacks gives its missing-glyph box. Null only when rasterising failed.
  const Glyph* glyph(char32_t code_point, int pixel_size);
  FontMetrics metrics(int pixel_size);
  // Extra advance between two code points, pixels (usually zero or negative).
  float kerning(char32_t left, char32_t right, int pixel_size);

  int page_count() const;
  const UiTextureData* page(int index) const;

 private:
  Font();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Makes `assets.find<Font>(name)` open "<directory>/<name>.ttf" on first use.
void install_font_loader(Assets& assets, const std::string& directory);

}  // namespace engine
