#pragma once
// The layout of a UI element inside its parent's rectangle. The anchors pick a sub-rectangle of
// the parent (fractions, 0..1 from its bottom-left); the pivot is the point of this rectangle that
// sits at the anchored position and around which it rotates and scales. With both anchors at one
// point, size_delta is the size; with spread anchors it is what is added to the anchor span.
// Rotation and scale are the object's Transform (local_rotation, local_scale); the Transform's
// position is not used under a canvas.
//
// Units are canvas units (reference pixels); the root canvas maps them to screen pixels, origin
// bottom-left. Layout is computed from these fields when asked, so a write shows at once.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiTypes.h"

#include <array>

namespace engine {

class Canvas;

class RectTransform final : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position{0.0f};  // pivot offset from the anchors' reference point, canvas units
  Vec2 size_delta{100.0f, 100.0f};  // canvas units

  // This rectangle relative to its pivot, canvas units: rect().width and rect().height are the size.
  Rect rect() const;
  // Corners in screen pixels, origin bottom-left: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> get_world_corners() const;
  // Local (pivot-relative, canvas units) to screen pixels.
  Mat4 local_to_screen_matrix() const;

  // Makes the rectangle this size with the current anchors (changes size_delta).
  void set_size(Vec2 size);
  // Stretches over the whole parent rectangle.
  void stretch_to_parent();

  // The object's Transform rotation and scale (Euler z turns it in the screen plane).
  Quat local_rotation() const;
  void set_local_rotation(const Quat& q);
  Vec3 local_euler_angles() const;
  void set_local_euler_angles(const Vec3& e);
  Vec3 local_scale() const;
  void set_local_scale(const Vec3& s);

  // The root canvas this element belongs to, or null.
  Canvas* canvas() const;

  static void reflect(TypeBuilder<RectTransform>& t);
};

}  // namespace engine
