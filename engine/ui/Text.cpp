/*
 * Lays text out in screen pixels, caches the result and converts the glyph quads back to canvas
 * units when filling the mesh.
 */
#include "engine/ui/Text.h"

#include <cmath>

namespace engine {

Font* Text::resolved_font() const {
  if (Font* f = font.get()) return f;
  return Font::default_font();
}

const TextLayoutResult& Text::layout(const RectLayout& l) {
  Font* f = resolved_font();
  // Everything the layout depends on goes into the key, so a change to the fields or the canvas
  // scale triggers a new layout, while a colour change does not. Font size 14 at scale 1.5 is laid
  // out at 21 pixels.
  CacheKey key{text, f, int(std::lround(float(font_size) * l.canvas_scale)), l.rect.size() * l.canvas_scale,
               alignment, horizontal_overflow, vertical_overflow, line_spacing};
  if (!cache_valid_ || !(key == cache_key_)) {
    cache_ = f && key.pixel_size > 0 ? layout_text(*f, text, {key.pixel_size, key.extents, alignment,
                                                               horizontal_overflow, vertical_overflow, line_spacing})
                                     : TextLayoutResult{};
    cache_key_ = std::move(key);
    cache_valid_ = true;
  }
  return cache_;
}

void Text::populate(UiMesh& mesh, const RectLayout& l) {
  if (text.empty() || font_size <= 0) return;
  Font* f = resolved_font();
  if (!f) return;
  const TextLayoutResult& r = layout(l);
  // Undoes the scaling applied in layout: at scale 2, a glyph 30 pixels from the corner lands 15
  // units from it.
  const float inv = 1.0f / l.canvas_scale;
  const Vec2 origin = l.rect.min();
  const Color c = draw_color();
  const float page = float(Font::kPageSize);
  for (const GlyphQuad& q : r.glyphs) {
    // Set per glyph because one text may draw from several font pages.
    mesh.set_texture(f->page(q.page));
    const Vec2 lo = origin + q.rect.min() * inv, hi = origin + q.rect.max() * inv;
    mesh.add_rect(lo, hi, q.texels.min() / page, q.texels.max() / page, c);
  }
}

void Text::reflect(TypeBuilder<Text>& t) {
  reflect_graphic(t);
  t.field("text", &Text::text);
  t.field("font", &Text::font);
  t.field("font_size", &Text::font_size);
  t.field("alignment", &Text::alignment);
  t.field("horizontal_overflow", &Text::horizontal_overflow);
  t.field("vertical_overflow", &Text::vertical_overflow);
  t.field("line_spacing", &Text::line_spacing);
}

}  // namespace engine
