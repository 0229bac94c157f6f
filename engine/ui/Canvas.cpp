/*
 * Converts between screen pixels and canvas units: scale_for() picks the pixels per unit and
 * size_for() divides the screen by it. Unusable settings fall back to scale 1 with a single
 * warning per canvas path, so callers can divide by the result.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <cmath>

namespace engine {

float Canvas::scale_for(Vec2 screen) const {
  // Sizes below one pixel count as 1, which keeps log2 away from zero.
  const float sw = screen.x >= 1.0f ? screen.x : 1.0f, sh = screen.y >= 1.0f ? screen.y : 1.0f;
  float s = scale_factor;
  if (scale_mode == CanvasScaleMode::ScaleWithScreenSize) {
    if (!(reference_resolution.x > 0.0f && reference_resolution.y > 0.0f)) {
      log::once("canvas-reference:" + object().path(), LogLevel::Warning,
                "canvas \"" + object().path() + "\": reference_resolution must be positive; using scale 1");
      return 1.0f;
    }
    // A log-space blend keeps the result symmetric: twice the width and half the height at 0.5
    // gives 1, where a linear blend would give 1.25.
    const float m = math::clamp01(match_width_or_height);
    // For a 1600x600 screen and an 800x600 reference, lw is 1 and lh is 0; a match of 0.5 gives
    // 2^0.5, about 1.41.
    const float lw = std::log2(sw / reference_resolution.x), lh = std::log2(sh / reference_resolution.y);
    s = std::exp2(lw + (lh - lw) * m);
  }
  // The negated test also catches NaN, and isfinite catches infinity.
  if (!(s > 1e-6f) || !std::isfinite(s)) {
    log::once("canvas-scale:" + object().path(), LogLevel::Warning,
              "canvas \"" + object().path() + "\": scale must be positive; using scale 1");
    return 1.0f;
  }
  return s;
}

Vec2 Canvas::size_for(Vec2 screen) const {
  const float s = scale_for(screen);
  return {(screen.x >= 1.0f ? screen.x : 1.0f) / s, (screen.y >= 1.0f ? screen.y : 1.0f) / s};
}

// The walk starts at the parent, so the canvas does not count itself.
bool Canvas::is_root() const {
  for (const Object* o = object().parent(); o; o = o->parent())
    if (o->get_component<Canvas>()) return false;
  return true;
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
  t.field("scale_mode", &Canvas::scale_mode);
  t.field("reference_resolution", &Canvas::reference_resolution);
  t.field("match_width_or_height", &Canvas::match_width_or_height);
  t.field("scale_factor", &Canvas::scale_factor);
  t.field("sort_order", &Canvas::sort_order);
  t.field("reference_pixels_per_unit", &Canvas::reference_pixels_per_unit);
}

}  // namespace engine
