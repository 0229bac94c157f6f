#pragma once
// Laying out a UTF-8 string in a rectangle: line breaks at '\n', word wrapping, nine-way
// alignment and truncation of lines that do not fit. Works in pixels at the size the text is
// drawn; the result is one quad per visible glyph with its atlas page and texels.

#include "engine/ui/Font.h"
#include "engine/ui/UiTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Code points of a UTF-8 string; malformed sequences become U+FFFD, one per bad byte.
std::u32string decode_utf8(std::string_view text);

struct TextSettings {
  int pixel_size = 14;
  Vec2 extents{0};                 // the rectangle's size, pixels
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontal_overflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical_overflow = VerticalWrapMode::Truncate;
  float line_spacing = 1.0f;       // factor on the font's line height
};

struct GlyphQuad {
  Rect rect;             // pixels, relative to the bottom-left of the rectangle
  Rect texels;           // on the atlas page
  int page = 0;
  char32_t code_point = 0;
  int line = 0;
};

struct TextLayoutResult {
  std::vector<GlyphQuad> glyphs;
  std::vector<float> line_widths;  // every line after wrapping, pixels (trailing spaces excluded)
  int visible_lines = 0;           // lines kept after truncation
  float preferred_width = 0;       // widest unwrapped line, pixels
  float preferred_height = 0;      // height of all lines, pixels
};

TextLayoutResult layout_text(Font& font, std::string_view utf8, const TextSettings& settings);

}  // namespace engine
