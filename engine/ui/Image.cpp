/*
 * Turns an Image component's settings into textured, coloured quads and triangles in a UiMesh.
 * populate gathers the rectangle, the sprite's uv range and the draw colour into a Frame, sets the
 * texture, then hands the Frame to the builder for the image type. Sliced and tiled drawing fall
 * back to one stretched quad when the sprite gives them nothing to work with or too many tiles.
 * Radial fills become an angular sector around a pivot point, which is cut against the rectangle
 * and emitted as a triangle fan.
 */
#include "engine/ui/Image.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

constexpr int kMaxTiles = 16384;  // more tiles than this is a content error (a tiny sprite)

// Maps positions to texture coordinates linearly, so a shape cut out of the rectangle shows the
// matching part of the sprite instead of squeezing the whole sprite into it.
struct Frame {
  Vec2 p0, p1;    // rectangle corners, graphic units
  Vec2 uv0, uv1;  // the sprite's uv rectangle
  Color color;
  Vec2 uv_at(Vec2 p) const {
    const Vec2 size = p1 - p0;
    // A zero-sized axis maps to the start of the uv range, which avoids a division by zero.
    const Vec2 t((size.x != 0.0f ? (p.x - p0.x) / size.x : 0.0f), (size.y != 0.0f ? (p.y - p0.y) / size.y : 0.0f));
    return uv0 + (uv1 - uv0) * t;
  }
  UiVertex vertex(Vec2 p) const { return {p, uv_at(p), color}; }
};

void simple(UiMesh& mesh, const Frame& f) { mesh.add_rect(f.p0, f.p1, f.uv0, f.uv1, f.color); }

// Cuts the rectangle into a 3 x 3 grid at the border lines. Corners keep the border's size, edges
// stretch along one axis and the middle along both.
void sliced(UiMesh& mesh, const Frame& f, const Sprite& s, float units_per_texel, bool fill_center) {
  const float tw = float(s.texture->width), th = float(s.texture->height);
  Vec4 b = s.border * units_per_texel;  // left, bottom, right, top in graphic units
  const Vec2 size = f.p1 - f.p0;
  // Borders wider than the rectangle shrink together so the corners still meet.
  if (b.x + b.z > size.x && b.x + b.z > 0.0f) {
    // With left and right borders of 30 each and a width of 40, k is 2/3 and both become 20. The
    // middle column then has no width and is skipped below.
    const float k = size.x / (b.x + b.z);
    b.x *= k;
    b.z *= k;
  }
  if (b.y + b.w > size.y && b.y + b.w > 0.0f) {
    const float k = size.y / (b.y + b.w);
    b.y *= k;
    b.w *= k;
  }
  const float xs[4] = {f.p0.x, f.p0.x + b.x, f.p1.x - b.z, f.p1.x};
  const float ys[4] = {f.p0.y, f.p0.y + b.y, f.p1.y - b.w, f.p1.y};
  // The uv cuts use the unshrunk border in texels, so shrunken corners still show their whole
  // border art. A 16-texel border on a 64-texel texture lies 0.25 in from the sprite's uv edge.
  const float us[4] = {f.uv0.x, f.uv0.x + s.border.x / tw, f.uv1.x - s.border.z / tw, f.uv1.x};
  const float vs[4] = {f.uv0.y, f.uv0.y + s.border.y / th, f.uv1.y - s.border.w / th, f.uv1.y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fill_center) continue;
      // Skips cells without area, such as the left column when the left border is 0.
      if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f) continue;
      mesh.add_rect({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, f.color);
    }
}

// Repeats the sprite as separate quads, so a sprite that covers only part of its texture can tile
// too. Returns false before adding anything when the count exceeds the limit, which leaves the
// mesh free for the caller's simple quad.
bool tiled(UiMesh& mesh, const Frame& f, Vec2 tile, const std::string& who) {
  const Vec2 size = f.p1 - f.p0;
  const float nx = std::ceil(size.x / tile.x), ny = std::ceil(size.y / tile.y);
  if (!(nx * ny <= float(kMaxTiles))) {
    log::once("image-tiles:" + who, LogLevel::Warning,
              "image \"" + who + "\": " + std::to_string(int(nx)) + " x " + std::to_string(int(ny)) +
                  " tiles is too many; drawn as a simple image");
    return false;
  }
  for (float y = f.p0.y; y < f.p1.y; y += tile.y)
    for (float x = f.p0.x; x < f.p1.x; x += tile.x) {
      const Vec2 lo(x, y), hi(std::min(x + tile.x, f.p1.x), std::min(y + tile.y, f.p1.y));
      // Tiles at the right and top edges are cropped, not squeezed. A width of 250 with tiles of
      // 100 gives starts at 0, 100 and 200, and the last tile shows the left half of the sprite.
      const Vec2 frac = (hi - lo) / tile;
      mesh.add_rect(lo, hi, f.uv0, f.uv0 + (f.uv1 - f.uv0) * frac, f.color);
    }
  return true;
}

// The point where a ray from c (inside or on the rectangle) at angle a leaves it.
Vec2 exit_point(const Frame& f, Vec2 c, float a) {
  const Vec2 d(std::cos(a), std::sin(a));
  float t = INFINITY;
  // Each axis the ray moves along gives the distance to the side it faces, and the nearest one
  // wins. Components under 1e-6 count as parallel, because the cosine of a float 90 degrees is not
  // exactly zero.
  if (d.x > 1e-6f) t = std::min(t, (f.p1.x - c.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, (f.p0.x - c.x) / d.x);
  if (d.y > 1e-6f) t = std::min(t, (f.p1.y - c.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, (f.p0.y - c.y) / d.y);
  // A pivot on an edge with the ray pointing outward yields no positive distance, so the exit
  // point is the pivot itself.
  if (!(t > 0.0f) || !std::isfinite(t)) t = 0.0f;
  Vec2 p = c + d * t;
  // Rounding can put the point slightly past a side; clamping keeps the fill within the rectangle.
  p.x = std::clamp(p.x, f.p0.x, f.p1.x);
  p.y = std::clamp(p.y, f.p0.y, f.p1.y);
  return p;
}

// The part of the rectangle inside the angular sector [a0, a1] (radians, counter-clockwise)
// around c, as a fan of triangles.
void sector(UiMesh& mesh, const Frame& f, Vec2 c, float a0, float a1) {
  // Outline points by angle: the exit point at a0, the corners strictly between, then the exit
  // point at a1. Without the corners, the fan would cut straight across them.
  std::vector<std::pair<float, Vec2>> rim;
  rim.push_back({a0, exit_point(f, c, a0)});
  const Vec2 corners[4] = {{f.p0.x, f.p0.y}, {f.p1.x, f.p0.y}, {f.p1.x, f.p1.y}, {f.p0.x, f.p1.y}};
  constexpr float kTau = 2.0f * math::kPi;
  for (const Vec2& k : corners) {
    const Vec2 v = k - c;
    // For a quarter fill the pivot is itself a corner, which has no direction from the pivot.
    if (std::fabs(v.x) < 1e-6f && std::fabs(v.y) < 1e-6f) continue;
    // atan2 returns -pi..pi while a sector may start elsewhere, so the angle is shifted into the
    // turn beginning at a0. With a0 at 270 degrees, a corner at 45 becomes 405.
    float a = std::atan2(v.y, v.x);
    while (a < a0) a += kTau;
    while (a >= a0 + kTau) a -= kTau;
    // A corner lying on a sector end is already supplied by exit_point; the margin keeps it from
    // being added twice.
    if (a > a0 + 1e-5f && a < a1 - 1e-5f) rim.push_back({a, k});
  }
  // Sorting starts after the first entry so that the a0 point stays in front.
  std::sort(rim.begin() + 1, rim.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  rim.push_back({a1, exit_point(f, c, a1)});
  const UiVertex vc = f.vertex(c);
  for (size_t i = 0; i + 1 < rim.size(); ++i) mesh.add_triangle(vc, f.vertex(rim[i].second), f.vertex(rim[i + 1].second));
}

void filled(UiMesh& mesh, const Frame& f, FillMethod method, int origin, bool clockwise, float amount) {
  if (amount <= 0.0f) return;
  const Vec2 size = f.p1 - f.p0;
  if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
    Frame part = f;
    const int axis = method == FillMethod::Horizontal ? 0 : 1;
    // The band ends at the far side and grows back from it: for x from 0 to 200 and an amount of
    // 0.25, it covers 150 to 200.
    if (origin == 1) part.p0[axis] = f.p1[axis] - size[axis] * amount;  // Right / Top
    else part.p1[axis] = f.p0[axis] + size[axis] * amount;
    mesh.add_rect(part.p0, part.p1, f.uv_at(part.p0), f.uv_at(part.p1), f.color);
    return;
  }
  const float deg = math::kDeg2Rad;
  const Vec2 mid = (f.p0 + f.p1) * 0.5f;
  Vec2 c = mid;
  float lo = 0.0f, span = 360.0f;  // sector of the full fill, degrees counter-clockwise from +x
  bool full_turn = false;
  if (method == FillMethod::Radial90) {
    // Indexed by origin, the angle at which the quarter inside the rectangle begins. From the
    // top-left corner it runs from 270 to 360 degrees, which is right and down.
    static constexpr float kLo[4] = {0.0f, 270.0f, 180.0f, 90.0f};
    const int o = std::clamp(origin, 0, 3);
    c = o == 0 ? f.p0 : o == 1 ? Vec2(f.p0.x, f.p1.y) : o == 2 ? f.p1 : Vec2(f.p1.x, f.p0.y);
    lo = kLo[o];
    span = 90.0f;
  } else if (method == FillMethod::Radial180) {
    // Same idea for the half turn: from the left edge's midpoint the sector runs from -90 to 90
    // degrees.
    static constexpr float kLo[4] = {0.0f, -90.0f, 180.0f, 90.0f};
    const int o = std::clamp(origin, 0, 3);
    c = o == 0 ? Vec2(mid.x, f.p0.y) : o == 1 ? Vec2(f.p0.x, mid.y) : o == 2 ? Vec2(mid.x, f.p1.y) : Vec2(f.p1.x, mid.y);
    lo = kLo[o];
    span = 180.0f;
  } else {
    static constexpr float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};
    lo = kStart[std::clamp(origin, 0, 3)];
    span = 360.0f;
    full_turn = true;
  }
  // Example for the full turn: origin 0 starts at 270 degrees, so a clockwise amount of 0.25
  // covers 180 to 270, the bottom-left part. For the quarter at the bottom-left corner, a
  // clockwise amount of 0.5 covers 45 to 90 degrees.
  const float swept = span * amount;
  float a0, a1;
  if (full_turn) {
    // The start direction is fixed; clockwise sweeps toward smaller angles.
    a0 = clockwise ? lo - swept : lo;
    a1 = clockwise ? lo : lo + swept;
  } else {
    // Clockwise starts at the sector's counter-clockwise end so it sweeps into the rectangle.
    a0 = clockwise ? lo + span - swept : lo;
    a1 = clockwise ? lo + span : lo + swept;
  }
  sector(mesh, f, c, a0 * deg, a1 * deg);
}

}  // namespace

// NaN is replaced by 0 before clamping, so it empties the fill.
void Image::set_fill_amount(float v) { fill_amount_ = math::clamp01(std::isnan(v) ? 0.0f : v); }

void Image::populate(UiMesh& mesh, const RectLayout& layout) {
  const Sprite* s = sprite.get();
  // A sprite without a texture is drawn as plain colour, the same as no sprite.
  if (s && !s->texture) s = nullptr;
  const Rect r = layout.rect;
  // Written as a negated test so that NaN sizes are rejected along with zero and negative ones.
  if (!(r.width > 0.0f && r.height > 0.0f)) return;
  Frame f;
  f.p0 = r.min();
  f.p1 = r.max();
  f.color = draw_color();
  if (s) {
    const Rect uv = s->uv_rect();
    f.uv0 = uv.min();
    f.uv1 = uv.max();
  } else {
    f.uv0 = Vec2(0.0f);
    f.uv1 = Vec2(1.0f);
  }
  mesh.set_texture(s ? s->texture.get() : nullptr);
  const float ppu = s && s->pixels_per_unit > 0.0f ? s->pixels_per_unit : 100.0f;
  // With a reference of 100 and a sprite at 50 pixels per unit, a texel spans 2 units, so a
  // 32-texel border is 64 units wide.
  const float units_per_texel = layout.reference_pixels_per_unit / ppu;
  switch (type) {
    case ImageType::Simple:
      simple(mesh, f);
      break;
    case ImageType::Sliced:
      if (s && s->border != Vec4(0.0f))
        sliced(mesh, f, *s, units_per_texel, fill_center);
      else
        simple(mesh, f);
      break;
    case ImageType::Tiled: {
      const Vec2 tile = s ? s->rect.size() * units_per_texel : Vec2(0.0f);
      // Without a sprite the tile size is zero, and the first test stops before tiled can divide
      // by it.
      if (!(tile.x > 0.0f && tile.y > 0.0f) || !tiled(mesh, f, tile, object().path())) simple(mesh, f);
      break;
    }
    case ImageType::Filled:
      // Clamped again because reflect exposes the field directly, bypassing set_fill_amount.
      filled(mesh, f, fill_method, fill_origin, fill_clockwise, math::clamp01(fill_amount_));
      break;
  }
}

void Image::reflect(TypeBuilder<Image>& t) {
  reflect_graphic(t);
  t.field("sprite", &Image::sprite);
  t.field("image_type", &Image::type);  // "type" names the component in documents
  t.field("fill_center", &Image::fill_center);
  t.field("fill_method", &Image::fill_method);
  t.field("fill_origin", &Image::fill_origin);
  t.field("fill_clockwise", &Image::fill_clockwise);
  t.field("fill_amount", &Image::fill_amount_);
}

}  // namespace engine
