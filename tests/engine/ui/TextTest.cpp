/*
 * Tests text handling from bytes to placed glyphs: UTF-8 decoding, line layout, glyph rasterising
 * and the formatting of numbers for labels. The layout tests derive their expected widths and
 * offsets from the font's metrics or from a first layout call, which keeps them independent of one
 * font's exact sizes. Those tests and the atlas test share the default font through font().
 */
#include "engine/ui/Font.h"
#include "engine/ui/TextFormat.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

// Throws because gtest's ASSERT macros need a function returning void. The exception fails the
// calling test with the path in its message instead of dereferencing null.
Font& font() {
  Font* f = Font::default_font();
  if (!f) throw std::runtime_error(std::string("no default font at ") + Font::default_font_path());
  return *f;
}

Rect bounds(const TextLayoutResult& r) {
  // The box starts inside out so that the first glyph sets all four edges. With no glyphs the size
  // comes out negative, so callers should check the glyph count first.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const GlyphQuad& q : r.glyphs) {
    x0 = std::min(x0, q.rect.x);
    y0 = std::min(y0, q.rect.y);
    x1 = std::max(x1, q.rect.x + q.rect.width);
    y1 = std::max(y1, q.rect.y + q.rect.height);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  struct Case {
    const char* in;
    std::u32string out;
  };
  // Malformed input yields one U+FFFD per rejected byte here: the three surrogate bytes give
  // three. A hex escape swallows every hex digit after it, so the letter following one must lie
  // outside a-f, as t and z do.
  const Case cases[] = {
      {"Price : 100", U"Price : 100"},
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x9A\x97", U"\U0001F697"},
      {"a\xC3", U"a\uFFFD"},                   // cut short
      {"\xC0\xAF", U"\uFFFD\uFFFD"},           // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x80z", U"\uFFFDz"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.in), c.out) << c.in;
}

TEST(TextLayout, AlignsInNineWays) {
  TextSettings s;
  s.pixel_size = 20;
  s.extents = {300, 100};
  Rect b[9];
  // The cast relies on the anchors being numbered row by row: a = 5 is row 1, column 2.
  for (int a = 0; a < 9; ++a) {
    s.alignment = TextAnchor(a);
    const TextLayoutResult r = layout_text(font(), "Total", s);
    ASSERT_EQ(r.glyphs.size(), 5u);
    b[a] = bounds(r);
    // Glyph quads may reach slightly past the measured text box, hence one pixel of slack on each
    // side.
    EXPECT_GE(b[a].x, -1.0f) << a;
    EXPECT_LE(b[a].x + b[a].width, 301.0f) << a;
    EXPECT_GE(b[a].y, -1.0f) << a;
    EXPECT_LE(b[a].y + b[a].height, 101.0f) << a;
  }
  const float w = layout_text(font(), "Total", s).line_widths[0];
  const float h = layout_text(font(), "Total", s).preferred_height;
  for (int row = 0; row < 3; ++row) {
    // Comparing two alignments of the same text cancels the offset between the glyph quads and the
    // line's origin. For a width of 60, centring shifts the text by 120 and right alignment by
    // 240.
    EXPECT_NEAR(b[row * 3 + 1].x - b[row * 3].x, (300 - w) / 2, 1.0f);
    EXPECT_NEAR(b[row * 3 + 2].x - b[row * 3].x, 300 - w, 1.0f);
  }
  for (int col = 0; col < 3; ++col) {
    // The top row has the larger y, so y grows upwards. For a height of 24 the middle row lies 38
    // below the top one and the bottom row 76.
    EXPECT_NEAR(b[col].y - b[3 + col].y, (100 - h) / 2, 1.0f);
    EXPECT_NEAR(b[col].y - b[6 + col].y, 100 - h, 1.0f);
  }
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords) {
  TextSettings s;
  s.pixel_size = 16;
  s.extents = {1000, 1000};
  const float one_two = layout_text(font(), "one two", s).line_widths[0];
  const float full = layout_text(font(), "one two three", s).line_widths[0];
  // Halfway between the two widths, "one two" fits and the full text does not, whatever the font.
  // Widths of 50 and 90 would give a limit of 70.
  s.extents.x = (one_two + full) / 2;
  TextLayoutResult r = layout_text(font(), "one two three", s);
  ASSERT_EQ(r.line_widths.size(), 2u);
  // The space at the break does not count towards the width of the first line.
  EXPECT_FLOAT_EQ(r.line_widths[0], one_two);
  // The preferred width is that of the unwrapped text, even though the layout wrapped it.
  EXPECT_NEAR(r.preferred_width, full, 1e-3f);
  EXPECT_EQ(r.glyphs.size(), 11u);  // spaces draw nothing

  s.horizontal_overflow = HorizontalWrapMode::Overflow;
  EXPECT_EQ(layout_text(font(), "one two three", s).line_widths.size(), 1u);

  s.horizontal_overflow = HorizontalWrapMode::Wrap;
  // Too narrow for the word, which has no space to break at, so the break must fall between
  // letters.
  s.extents.x = one_two / 3;
  r = layout_text(font(), "Successfully", s);
  EXPECT_GT(r.line_widths.size(), 1u);
  for (float lw : r.line_widths) EXPECT_LE(lw, s.extents.x + 1e-3f);
  EXPECT_EQ(r.glyphs.size(), 12u);  // nothing lost in the breaks
}

TEST(TextLayout, NewlinesAndTruncation) {
  TextSettings s;
  s.pixel_size = 16;
  const FontMetrics m = font().metrics(16);
  // The first line takes ascender minus descender and the next adds one line_height. With 15, -4
  // and 20 that is 39.5, while a third line would need 59. The half pixel absorbs rounding.
  s.extents = {400, (m.ascender - m.descender) + m.line_height + 0.5f};  // room for two lines
  struct Case {
    const char* text;
    VerticalWrapMode mode;
    float height;
    size_t lines;
    int visible;
  };
  // Heights are copied from s.extents.y now, before the loop overwrites it. The rows also fix that
  // "\r\n" is one break, that a trailing newline opens another line and that empty text still has
  // one.
  const Case cases[] = {
      {"a\nb\nc", VerticalWrapMode::Truncate, s.extents.y, 3, 2},
      {"a\nb\nc", VerticalWrapMode::Overflow, s.extents.y, 3, 3},
      {"a\r\nb", VerticalWrapMode::Truncate, s.extents.y, 2, 2},
      {"a\n", VerticalWrapMode::Overflow, s.extents.y, 2, 2},
      {"a\nb", VerticalWrapMode::Truncate, 4.0f, 2, 1},  // the first line always shows
      {"", VerticalWrapMode::Truncate, s.extents.y, 1, 1},
  };
  for (const Case& c : cases) {
    s.vertical_overflow = c.mode;
    s.extents.y = c.height;
    const TextLayoutResult r = layout_text(font(), c.text, s);
    // line_widths also covers lines cut off by truncation; only visible_lines and the glyphs leave
    // them out.
    EXPECT_EQ(r.line_widths.size(), c.lines) << c.text;
    EXPECT_EQ(r.visible_lines, c.visible) << c.text;
    for (const GlyphQuad& q : r.glyphs) EXPECT_LT(q.line, c.visible) << c.text;
  }
}

TEST(Font, GlyphsAreRasterisedIntoTheAtlas) {
  Font& f = font();
  const Glyph* g = f.glyph(U'W', 32);
  ASSERT_NE(g, nullptr);
  ASSERT_GE(g->page, 0);
  EXPECT_GT(g->advance, 20.0f);
  const UiTextureData* page = f.page(g->page);
  ASSERT_NE(page, nullptr);
  int covered = 0;
  for (int y = int(g->texels.y); y < int(g->texels.y + g->texels.height); ++y)
    for (int x = int(g->texels.x); x < int(g->texels.x + g->texels.width); ++x)
      covered += page->rgba[(size_t(y) * size_t(page->width) + size_t(x)) * 4 + 3] > 128;
  // A fifth of the box is a loose bound that a blank or misplaced rectangle should miss, without
  // depending on the exact letter shape.
  EXPECT_GT(covered, int(g->texels.width * g->texels.height) / 5);
  EXPECT_EQ(f.glyph(U'W', 32), g);  // cached
  const Glyph* space = f.glyph(U' ', 32);
  ASSERT_NE(space, nullptr);
  // Page -1 marks a glyph with nothing to draw, so page must be checked before it is used as an
  // index. The advance still moves the pen.
  EXPECT_EQ(space->page, -1);
  EXPECT_GT(space->advance, 0.0f);
  EXPECT_EQ(Font::load_file("/nonexistent/font.ttf"), nullptr);
}

TEST(TextFormat, NumbersAsTheLabelsShowThem) {
  struct Case {
    std::string got, expected;
  };
  // Zeros in a pattern set a minimum digit count: 5 becomes "05", 100 is not cut, and the sign of
  // "-03" is not counted. The rounding rows use 2.25 and 0.75, which binary stores exactly, so
  // they are true ties.
  const Case cases[] = {
      {text::integer(1400), "1400"},
      {text::integer(-7), "-7"},
      {text::shortest(0.7f), "0.7"},
      {text::shortest(100.0f), "100"},
      {text::shortest(0.1f + 0.2f), "0.3"},  // shortest for a float, not the double's digits
      {text::shortest(1.23f), "1.23"},
      {text::shortest(-2.5f), "-2.5"},
      {text::shortest(0.0f), "0"},
      {text::shortest(1e-6f), "1E-06"},
      {text::shortest(2.5e20f), "2.5E+20"},
      {text::shortest(12345678.0f), "12345678"},
      {text::format("{0:00} : {1:00} : {2:00}", {1, 5, 37}), "01 : 05 : 37"},
      {text::format("{0:00} : {1:00} : {2:00}", {12, 0, 100}), "12 : 00 : 100"},
      {text::format("Total Scores : {0}", {1400}), "Total Scores : 1400"},
      {text::format("{0} fps", {59}), "59 fps"},
      {text::format("{0:0.0}", {2.25}), "2.3"},   // half away from zero
      {text::format("{0:0.0}", {-2.25}), "-2.3"},
      {text::format("{0:#.##}", {0.5}), ".5"},
      {text::format("{0:0.##}", {3.0}), "3"},
      {text::format("{0:00}", {-3}), "-03"},
      {text::format("{0:00}", {-0.2}), "00"},     // no sign on a rounded zero
      {text::format("{0:F1}", {0.75f}), "0.8"},
      {text::format("{0:D3}", {7}), "007"},
      {text::format("{1}{0}", {"a", "b"}), "ba"},
      {text::format("{{0}} {0}", {1}), "{0} 1"},
      {text::format("{0}", {0.7f}), "0.7"},
      {text::format("{3} {x} {0:zz}", {1}), "{3} {x} {0:zz}"},  // malformed items stay as written
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
