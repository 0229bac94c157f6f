/*
 * Turns anchors, pivots and local transforms into rectangles with a matrix to screen pixels, and
 * inverts that matrix to answer pointer queries. A layout starts at the root canvas and is carried
 * down one parent-to-child step at a time. layout_of repeats that whole chain on each call, since
 * no layout is cached here. The installed camera projection is the one piece of state kept between
 * calls.
 */
#include "engine/ui/UiLayout.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

namespace engine::ui {

namespace {
CameraProjection& projection() {
  static CameraProjection p;
  return p;
}
}  // namespace

Vec2 screen_size() {
  if (!Runtime::has_current()) return {1280.0f, 720.0f};
  const App& app = Runtime::current().app();
  return {float(app.screen_width()), float(app.screen_height())};
}

RectLayout canvas_layout(const Canvas& canvas, Vec2 screen) {
  RectLayout l;
  l.canvas_scale = canvas.scale_for(screen);
  l.reference_pixels_per_unit = canvas.reference_pixels_per_unit > 0.0f ? canvas.reference_pixels_per_unit : 100.0f;
  const Vec2 size = canvas.size_for(screen);
  l.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  // Scale applies first, then the move to the screen centre: at 1920 pixels wide and scale 2,
  // canvas x = 10 lands on pixel 960 + 20 = 980.
  l.to_screen = glm::scale(glm::translate(Mat4(1.0f), Vec3(screen * 0.5f, 0.0f)), Vec3(l.canvas_scale, l.canvas_scale, 1.0f));
  return l;
}

// Anchors are fractions of the parent's rectangle, and size_delta is added to the span between
// them. With a parent from x = -100 to 100, anchors 0 and 1, size_delta -20 and pivot 0.5, the
// width is 180, the pivot sits at 0 and the rect starts at -90.
RectLayout child_layout(const RectLayout& parent, const Object& child) {
  const RectTransform* rt = child.get_component<RectTransform>();
  if (!rt) return parent;
  RectLayout l = parent;
  const Vec2 pmin = parent.rect.min(), psize = parent.rect.size();
  const Vec2 amin = pmin + rt->anchor_min * psize;
  const Vec2 amax = pmin + rt->anchor_max * psize;
  const Vec2 size = (amax - amin) + rt->size_delta;
  const Vec2 pivot_pos = amin + (amax - amin) * rt->pivot + rt->anchored_position;
  l.rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  const Transform& t = child.transform();
  // The rectangle is stored relative to its pivot, so rotation and scale turn about that point.
  Mat4 local = glm::translate(Mat4(1.0f), Vec3(pivot_pos, 0.0f)) * glm::mat4_cast(t.local_rotation());
  local = glm::scale(local, t.local_scale());
  l.to_screen = parent.to_screen * local;
  return l;
}

Canvas* root_canvas(const Object& object) {
  Canvas* found = nullptr;
  // The walk goes on past the first canvas found, so the outermost one wins over nested ones.
  for (const Object* o = &object; o; o = o->parent())
    if (Canvas* c = o->get_component<Canvas>()) found = c;
  return found;
}

RectLayout layout_of(const Object& object) {
  const Vec2 screen = screen_size();
  Canvas* canvas = root_canvas(object);
  std::vector<const Object*> chain;
  const Object* stop = canvas ? &canvas->object() : nullptr;
  // The canvas object itself stays out of the chain, because canvas_layout already supplies its
  // rectangle.
  for (const Object* o = &object; o && o != stop; o = o->parent()) chain.push_back(o);
  RectLayout l;
  if (canvas) {
    l = canvas_layout(*canvas, screen);
  } else {
    l.rect = {0, 0, screen.x, screen.y};  // no canvas: the bare screen, one unit per pixel
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) l = child_layout(l, **it);
  return l;
}

bool screen_to_local(const RectLayout& l, Vec2 screen, Vec2& local) {
  const Mat4 inv = glm::inverse(l.to_screen);
  // Cast along the screen's z axis onto the rectangle's plane (local z = 0).
  const Vec4 a = inv * Vec4(screen, 0.0f, 1.0f);
  const Vec4 b = inv * Vec4(0.0f, 0.0f, 1.0f, 0.0f);
  // The limit is relative to the direction's length, so canvas scale does not affect it. The
  // negated test also turns away NaN, which inverting a singular matrix can give.
  if (!(std::fabs(b.z) > 1e-5f * glm::length(Vec3(b)))) return false;  // the plane is seen edge-on
  const float t = -a.z / b.z;
  const Vec2 p(a.x + t * b.x, a.y + t * b.y);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  local = p;
  return true;
}

bool screen_point_to_local_point_in_rectangle(const RectTransform& rect, Vec2 screen, const Component*, Vec2& local) {
  return screen_to_local(layout_of(rect.object()), screen, local);
}

bool rectangle_contains_screen_point(const RectTransform& rect, Vec2 screen, const Component* camera) {
  Vec2 p;
  // p holds a value only after a successful conversion, so the order of the two tests matters.
  return screen_point_to_local_point_in_rectangle(rect, screen, camera, p) && rect.rect().contains(p);
}

Vec3 world_to_screen_point(const Component* camera, const Vec3& world) {
  if (!camera) return world;
  if (!projection()) {
    log::once("ui-no-camera-projection", LogLevel::Warning,
              "world_to_screen_point: no camera projection is installed; using the identity");
    return world;
  }
  return projection()(*camera, world);
}

void set_camera_projection(CameraProjection p) { projection() = std::move(p); }

}  // namespace engine::ui
