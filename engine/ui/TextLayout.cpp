/*
 * Turns UTF-8 text into positioned glyph quads. layout_text decodes the text, cuts the code points
 * into Line ranges, measures them, drops the lines that do not fit and then walks a pen along each
 * line that is left. Breaking, measuring and placing use the same advances and kerning at one
 * clamped pixel size, so the widths agree. The y axis points up from the bottom of the rectangle.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

// After a malformed sequence decoding resumes at the very next byte, so valid text behind it
// survives: E2 82 41 gives U+FFFD twice and then 'A'.
std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    }
    // A length of 0 marks a byte that cannot start a sequence. The bounds test comes before the
    // loop, which reads the following bytes.
    bool ok = len > 0 && i + size_t(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // For example C0 80 decodes to 0, below the 0x80 that a two-byte form must reach, and is
    // refused.
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.push_back(cp);
      i += size_t(len);
    } else {
      out.push_back(0xFFFD);
      ++i;
    }
  }
  return out;
}

namespace {

// A half-open range of code points, with its width filled in once all the breaks are known.
struct Line {
  size_t begin = 0, end = 0;
  float width = 0;
};

struct Measurer {
  Font& font;
  int px;
  float advance(char32_t c) {
    const Glyph* g = font.glyph(c, px);
    return g ? g->advance : 0.0f;
  }
  // Width of cps[b, e) without trailing spaces.
  float width(const std::u32string& cps, size_t b, size_t e) {
    while (e > b && cps[e - 1] == U' ') --e;
    float w = 0;
    for (size_t i = b; i < e; ++i) {
      if (i > b) w += font.kerning(cps[i - 1], cps[i], px);
      w += advance(cps[i]);
    }
    return w;
  }
};

}  // namespace

TextLayoutResult layout_text(Font& font, std::string_view utf8, const TextSettings& st) {
  TextLayoutResult out;
  std::u32string cps = decode_utf8(utf8);
  // Removing '\r' makes "\r\n" a single break, and turning tabs into spaces lets lines wrap at
  // them.
  std::erase(cps, U'\r');
  std::replace(cps.begin(), cps.end(), U'\t', U' ');
  const int px = std::clamp(st.pixel_size, 1, Font::kMaxPixelSize);
  Measurer m{font, px};
  const FontMetrics fm = font.metrics(px);
  const float line_h = fm.line_height * st.line_spacing;
  // A rectangle without width would put nearly every glyph on its own line, so it counts as not
  // wrapping.
  const bool wrap = st.horizontal_overflow == HorizontalWrapMode::Wrap && st.extents.x > 0.0f;

  std::vector<Line> lines;
  size_t para = 0;
  // Each pass handles the text up to one '\n'. The inner loop runs at least once, so empty text
  // gives one empty line and a final '\n' adds another.
  while (true) {
    size_t para_end = cps.find(U'\n', para);
    if (para_end == std::u32string::npos) para_end = cps.size();
    out.preferred_width = std::max(out.preferred_width, m.width(cps, para, para_end));
    size_t start = para;
    bool first = true;
    while (first || start < para_end) {
      first = false;
      if (!wrap) {
        lines.push_back({start, para_end});
        break;
      }
      // Fills one line and remembers the last space. With advances of 10, no kerning and a width
      // of 35, "aa bb" passes the edge at the first 'b', so the line is "aa" and the next starts
      // at 'b'. A line takes at least one code point, which guarantees progress.
      float pen = 0;
      size_t i = start, brk = std::u32string::npos;
      for (; i < para_end; ++i) {
        float a = m.advance(cps[i]) + (i > start ? font.kerning(cps[i - 1], cps[i], px) : 0.0f);
        if (cps[i] == U' ')
          brk = i;  // a space may hang past the edge; it is not drawn at a line end
        else if (pen + a > st.extents.x && i > start)
          break;
        pen += a;
      }
      if (i == para_end) {
        lines.push_back({start, para_end});
        break;
      }
      // A space at the very start is no use as a break, since it would leave an empty line.
      if (brk != std::u32string::npos && brk > start) {
        lines.push_back({start, brk});
        start = brk + 1;
      } else {
        lines.push_back({start, i});  // one word wider than the rectangle breaks inside
        start = i;
      }
      while (start < para_end && cps[start] == U' ') ++start;
    }
    if (para_end == cps.size()) break;
    para = para_end + 1;
  }
  for (Line& l : lines) {
    l.width = m.width(cps, l.begin, l.end);
    out.line_widths.push_back(l.width);
  }

  const float glyph_h = fm.ascender - fm.descender;
  // The last line counts with its glyph height and the ones before it with the line step. With a
  // step of 20 and a glyph height of 18, three lines need 58 and two need 38, so a height of 40
  // keeps two.
  auto block_height = [&](size_t n) { return n == 0 ? 0.0f : float(n - 1) * line_h + glyph_h; };
  out.preferred_height = block_height(lines.size());
  size_t kept = lines.size();
  // The first line always shows: a label in a slightly short box should not vanish.
  if (st.vertical_overflow == VerticalWrapMode::Truncate)
    while (kept > 1 && block_height(kept) > st.extents.y + 1e-3f) --kept;
  out.visible_lines = int(kept);

  // Relies on TextAnchor running row by row from the top, with left, centre and right in each row.
  const int row = int(st.alignment) / 3, col = int(st.alignment) % 3;
  const float block = block_height(kept);
  float top = st.extents.y;
  if (row == 1) top = st.extents.y * 0.5f + block * 0.5f;
  if (row == 2) top = block;
  for (size_t j = 0; j < kept; ++j) {
    const Line& l = lines[j];
    // Each baseline is rounded from the exact position, so rounding errors do not add up from line
    // to line.
    const float baseline = std::round(top - fm.ascender - float(j) * line_h);
    float pen = 0;
    if (col == 1) pen = std::round((st.extents.x - l.width) * 0.5f);
    if (col == 2) pen = std::round(st.extents.x - l.width);
    for (size_t i = l.begin; i < l.end; ++i) {
      if (i > l.begin) pen += font.kerning(cps[i - 1], cps[i], px);
      const Glyph* g = font.glyph(cps[i], px);
      if (!g) continue;
      // A glyph with a negative page gets no quad but still moves the pen.
      if (g->page >= 0) {
        GlyphQuad q;
        q.rect = {pen + g->offset.x, baseline + g->offset.y, g->size.x, g->size.y};
        q.texels = g->texels;
        q.page = g->page;
        q.code_point = cps[i];
        q.line = int(j);
        out.glyphs.push_back(q);
      }
      pen += g->advance;
    }
  }
  return out;
}

}  // namespace engine
