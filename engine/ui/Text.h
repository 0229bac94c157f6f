#pragma once
// A text label: UTF-8 text in a font at a size (canvas units), aligned in the rectangle, in the
// graphic's colour. Glyphs are rasterised at the size they cover on the screen, so text stays
// sharp on any canvas scale. See TextLayout.h for wrapping and truncation.

#include "engine/core/Ref.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiTypes.h"

#include <string>

namespace engine {

class Text final : public Graphic {
 public:
  Text() { color = {50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f}; }

  std::string text;                 // UTF-8
  Ref<Font> font;                   // none: the default font
  int font_size = 14;               // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontal_overflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical_overflow = VerticalWrapMode::Truncate;
  float line_spacing = 1.0f;

  // The font drawn with (the default font when `font` is none); null when none can be loaded.
  Font* resolved_font() const;
  // The layout for a rectangle at a canvas scale, in pixels (cached while nothing changes).
  const TextLayoutResult& layout(const RectLayout& layout);

  void populate(UiMesh& mesh, const RectLayout& layout) override;

  static void reflect(TypeBuilder<Text>& t);

 private:
  struct CacheKey {
    std::string text;
    const Font* font = nullptr;
    int pixel_size = 0;
    Vec2 extents{0};
    TextAnchor alignment{};
    HorizontalWrapMode h{};
    VerticalWrapMode v{};
    float line_spacing = 0;
    bool operator==(const CacheKey&) const = default;
  };
  CacheKey cache_key_;
  TextLayoutResult cache_;
  bool cache_valid_ = false;
};

}  // namespace engine
