#pragma once
// The base of everything the UI draws (Image, Text). A graphic fills its RectTransform's
// rectangle; it is drawn while it is enabled on an active object under a canvas, and it is hit by
// pointers while raycast_target is also set. A graphic whose colour is fully transparent still
// draws nothing visible but, as a raycast target, still catches pointers: a non-target overlay
// must clear raycast_target.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};     // RGBA, multiplied into every vertex
  bool raycast_target = true;  // receives pointers (and blocks them for what lies below)

  // Multiplies `color` when drawing; selectables set it for their pressed and disabled looks.
  // Runtime state, not saved.
  Color tint{1, 1, 1, 1};
  Color draw_color() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

  RectTransform* rect_transform() const;

  // Fills `mesh` with this graphic's triangles in units relative to its pivot.
  virtual void populate(UiMesh& mesh, const RectLayout& layout) = 0;
  // Whether a point (relative to the pivot) hits it: the whole rectangle by default.
  virtual bool hit(Vec2 local, const RectLayout& layout) const { return layout.rect.contains(local); }

 protected:
  template <class T> static void reflect_graphic(TypeBuilder<T>& t) {
    t.field("color", &T::color);
    t.field("raycast_target", &T::raycast_target);
  }
};

}  // namespace engine
