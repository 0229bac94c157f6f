#pragma once
// Layout and screen-space helpers of the UI: where an element's rectangle lies on the screen,
// screen points to rectangle points and world points to screen points.

#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

#include <functional>

namespace engine {

class Canvas;
class Component;
class Object;
class RectTransform;

// An element's rectangle relative to its pivot (canvas units) and the mapping to screen pixels.
struct RectLayout {
  Rect rect;
  Mat4 to_screen{1.0f};
  float canvas_scale = 1.0f;           // pixels per canvas unit
  float reference_pixels_per_unit = 100.0f;
};

namespace ui {

// The screen the UI lays out for: the runtime's screen size, or 1280 x 720 without a runtime.
Vec2 screen_size();

// The root canvas's own layout: its rectangle fills the screen, pivot at the centre.
RectLayout canvas_layout(const Canvas& canvas, Vec2 screen);
// The layout of a child from its parent's; an object without a RectTransform takes its parent's.
RectLayout child_layout(const RectLayout& parent, const Object& child);
// Any object's layout, computed up to its root canvas (or the bare screen when there is none).
RectLayout layout_of(const Object& object);
// The root canvas above (or on) an object, or null.
Canvas* root_canvas(const Object& object);

// The point of a laid-out rectangle (relative to its pivot) under a screen point; false when the
// rectangle is seen edge-on or has no size.
bool screen_to_local(const RectLayout& layout, Vec2 screen, Vec2& local);

// The point of `rect` (relative to its pivot, canvas units) under a screen point (pixels, origin
// bottom-left). False when the rectangle is seen edge-on. Canvases here are screen-space
// overlays, so `camera` (the event's press camera, null for overlays) does not change the result.
bool screen_point_to_local_point_in_rectangle(const RectTransform& rect, Vec2 screen, const Component* camera,
                                              Vec2& local);
bool rectangle_contains_screen_point(const RectTransform& rect, Vec2 screen, const Component* camera);

// A world point in screen pixels (x, y; z is the camera distance). A null camera is the identity
// mapping of overlay canvases (world positions already are screen pixels). A camera goes through
// the projection the renderer installs; without one the identity is used and that is logged once.
Vec3 world_to_screen_point(const Component* camera, const Vec3& world);
using CameraProjection = std::function<Vec3(const Component& camera, const Vec3& world)>;
void set_camera_projection(CameraProjection projection);

}  // namespace ui
}  // namespace engine
