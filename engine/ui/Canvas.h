#pragma once
// A screen-space overlay: the root of a tree of UI objects drawn over the 3D scene, in sibling
// order (later siblings on top). Canvases are drawn by sort_order, then in scene order. The
// canvas maps its units to screen pixels: with ScaleWithScreenSize the reference resolution is
// scaled to the screen, blending the width and height ratios in log space by
// match_width_or_height (0: match width, 1: match height); with ConstantPixelSize one unit is
// scale_factor pixels. A canvas below another canvas is part of that canvas's tree.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Canvas final : public Component {
 public:
  CanvasScaleMode scale_mode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 reference_resolution{800.0f, 600.0f};  // canvas units that fill the screen
  float match_width_or_height = 0.0f;         // 0..1
  float scale_factor = 1.0f;                  // pixels per unit in ConstantPixelSize
  int sort_order = 0;                         // higher draws later (on top) and is hit first
  float reference_pixels_per_unit = 100.0f;   // sprite texels per canvas unit is this / sprite ppu

  // Pixels per canvas unit for a screen of that size (pixels); always positive.
  float scale_for(Vec2 screen) const;
  // The canvas rectangle in canvas units for that screen.
  Vec2 size_for(Vec2 screen) const;
  // True when no ancestor carries a canvas.
  bool is_root() const;

  static void reflect(TypeBuilder<Canvas>& t);
};

}  // namespace engine
