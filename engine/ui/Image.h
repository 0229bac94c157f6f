#pragma once
// An image: a sprite (or plain colour without one) over the rectangle. Simple stretches it;
// Sliced keeps the sprite's border at its own size and stretches the middle; Tiled repeats it at
// its own size; Filled shows a part of it by fill_method and fill_amount:
//   Horizontal / Vertical   a band growing from fill_origin (Left/Right, Bottom/Top)
//   Radial90                a quarter turn around a corner (BottomLeft, TopLeft, TopRight, BottomRight)
//   Radial180               a half turn around an edge's midpoint (Bottom, Left, Top, Right)
//   Radial360               a full turn around the centre starting toward Bottom, Right, Top or Left
// Radial fills sweep clockwise on screen when fill_clockwise is set.

#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Image final : public Graphic {
 public:
  Ref<Sprite> sprite;
  ImageType type = ImageType::Simple;          // "image_type" in documents
  bool fill_center = true;                      // Sliced: draw the middle
  FillMethod fill_method = FillMethod::Radial360;
  int fill_origin = 0;                          // see fill_origin:: for each method
  bool fill_clockwise = true;

  // 0..1; set clamps.
  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float v);

  void populate(UiMesh& mesh, const RectLayout& layout) override;

  static void reflect(TypeBuilder<Image>& t);

 private:
  float fill_amount_ = 1.0f;
};

}  // namespace engine
