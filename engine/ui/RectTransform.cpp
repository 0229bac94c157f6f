/*
 * Answers geometry questions about a UI element by asking the layout code for a fresh result each
 * time; no result is kept here. Rotation and scale calls pass straight through to the object's
 * Transform, so there is a single copy of each.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiLayout.h"

namespace engine {

Rect RectTransform::rect() const { return ui::layout_of(object()).rect; }

Mat4 RectTransform::local_to_screen_matrix() const { return ui::layout_of(object()).to_screen; }

std::array<Vec3, 4> RectTransform::get_world_corners() const {
  const RectLayout l = ui::layout_of(object());
  const Vec2 lo = l.rect.min(), hi = l.rect.max();
  // Slider takes the centre as the mean of corners 0 and 2, so these must stay diagonal opposites.
  const Vec2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
  std::array<Vec3, 4> out;
  for (int i = 0; i < 4; ++i) out[size_t(i)] = Vec3(l.to_screen * Vec4(local[i], 0.0f, 1.0f));
  return out;
}

void RectTransform::set_size(Vec2 size) {
  const Object* parent = object().parent();
  const Vec2 psize = parent ? ui::layout_of(*parent).rect.size() : ui::screen_size();
  // The anchors already contribute their span of the parent, so only the difference is stored.
  // Anchors 0 to 1 in a 400-wide parent with a wanted width of 300 give -100; with both anchors at
  // one point the span is 0 and the size is stored as is.
  size_delta = size - (anchor_max - anchor_min) * psize;
}

void RectTransform::stretch_to_parent() {
  anchor_min = Vec2(0.0f);
  anchor_max = Vec2(1.0f);
  size_delta = Vec2(0.0f);
  anchored_position = Vec2(0.0f);
}

Quat RectTransform::local_rotation() const { return transform().local_rotation(); }
void RectTransform::set_local_rotation(const Quat& q) { transform().set_local_rotation(q); }
Vec3 RectTransform::local_euler_angles() const { return transform().local_euler_angles(); }
void RectTransform::set_local_euler_angles(const Vec3& e) { transform().set_local_euler_angles(e); }
Vec3 RectTransform::local_scale() const { return transform().local_scale(); }
void RectTransform::set_local_scale(const Vec3& s) { transform().set_local_scale(s); }

Canvas* RectTransform::canvas() const { return ui::root_canvas(object()); }

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
  t.field("anchor_min", &RectTransform::anchor_min);
  t.field("anchor_max", &RectTransform::anchor_max);
  t.field("pivot", &RectTransform::pivot);
  t.field("anchored_position", &RectTransform::anchored_position);
  t.field("size_delta", &RectTransform::size_delta);
}

}  // namespace engine
