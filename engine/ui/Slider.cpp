/*
 * Keeps a slider's value, its visuals and its pointer input in step. Value changes made through
 * the setters or by dragging pass through set, which clamps, stores, updates the anchors of the
 * fill and handle, and then notifies. Dragging converts the pointer position to a fraction of the
 * track and feeds it back through the same path.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/UiLayout.h"

#include <cmath>

namespace engine {

namespace {
int axis_of(SliderDirection d) {
  return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
bool reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
}  // namespace

float Slider::clamp_value(float v) const {
  // Ordering the limits here allows max_value to lie below min_value.
  const float lo = std::fmin(min_value_, max_value_), hi = std::fmax(min_value_, max_value_);
  v = math::clamp(v, lo, hi);
  if (whole_numbers_) v = std::nearbyint(v);  // halves to even
  return v;
}

float Slider::normalized_value() const {
  // An empty range would otherwise divide by zero.
  if (min_value_ == max_value_) return 0.0f;
  return math::inverse_lerp(min_value_, max_value_, value_);
}

void Slider::set(float v, bool notify) {
  if (std::isnan(v)) {
    log::once("slider-nan:" + object().path(), LogLevel::Warning,
              "slider \"" + object().path() + "\": NaN value ignored");
    return;
  }
  const float nv = clamp_value(v);
  // The visuals are refreshed even for an equal value, because the range may have changed: 5 is
  // halfway in 0 to 10 but a quarter of 0 to 20.
  if (nv == value_) {
    update_visuals();
    return;
  }
  // Stored and shown before notifying, so listeners that read the slider see the new state.
  value_ = nv;
  update_visuals();
  if (notify) on_value_changed.invoke(value_);
}

void Slider::set_min_value(float v) {
  min_value_ = v;
  set(value_, true);
}
void Slider::set_max_value(float v) {
  max_value_ = v;
  set(value_, true);
}
void Slider::set_whole_numbers(bool on) {
  whole_numbers_ = on;
  set(value_, true);
}

// Loaded fields are written without going through set, so the value is brought into range here,
// without notifying.
void Slider::awake() { set(value_, false); }

void Slider::on_enable() {
  Selectable::on_enable();
  update_visuals();
}

void Slider::update_visuals() {
  const int axis = axis_of(direction);
  const float t = normalized_value();
  // For RightToLeft at 0.25 this is 0.75: the fill spans 0.75 to 1 and the handle sits at 0.75.
  const float at = reversed(direction) ? 1.0f - t : t;
  if (RectTransform* f = fill_rect.get()) {
    f->anchor_min = Vec2(0.0f);
    f->anchor_max = Vec2(1.0f);
    if (reversed(direction))
      f->anchor_min[axis] = at;
    else
      f->anchor_max[axis] = at;
  }
  if (RectTransform* h = handle_rect.get()) {
    h->anchor_min = Vec2(0.0f);
    h->anchor_max = Vec2(1.0f);
    h->anchor_min[axis] = h->anchor_max[axis] = at;
  }
}

// The anchors set by update_visuals are fractions of the parent's rectangle, so pointer positions
// must be measured in that same rectangle.
RectTransform* Slider::track() const {
  for (RectTransform* r : {handle_rect.get(), fill_rect.get()})
    if (r && r->object().parent())
      if (RectTransform* p = r->object().parent()->get_component<RectTransform>()) return p;
  return object().get_component<RectTransform>();
}

void Slider::on_pointer_down(PointerEventData& e) {
  Selectable::on_pointer_down(e);
  if (!is_interactive()) return;
  grab_offset_ = Vec2(0.0f);
  // Grabbing the handle keeps it under the finger instead of jumping its centre there.
  if (RectTransform* h = handle_rect.get(); h && ui::rectangle_contains_screen_point(*h, e.position, e.press_event_camera)) {
    const auto c = h->get_world_corners();
    // A handle centred at 300 and pressed at 308 stores 8; dragging to 358 then places the centre
    // at 350.
    grab_offset_ = e.position - Vec2((c[0] + c[2]) * 0.5f);
  }
  update_drag(e);
}

void Slider::on_drag(PointerEventData& e) {
  if (is_interactive()) update_drag(e);
}

void Slider::update_drag(const PointerEventData& e) {
  RectTransform* t = track();
  if (!t) return;
  Vec2 local;
  if (!ui::screen_point_to_local_point_in_rectangle(*t, e.position - grab_offset_, e.press_event_camera, local)) return;
  const Rect r = t->rect();
  const int axis = axis_of(direction);
  const float size = axis == 0 ? r.width : r.height;
  if (!(size > 0.0f)) return;
  // The rectangle is relative to its pivot, so its minimum is subtracted first. With a range of
  // -100 to 100, a local position of 50 gives 0.75.
  float k = math::clamp01((local[axis] - r.min()[axis]) / size);
  if (reversed(direction)) k = 1.0f - k;
  set_normalized_value(k);
}

void Slider::reflect(TypeBuilder<Slider>& t) {
  reflect_selectable(t);
  t.field("fill_rect", &Slider::fill_rect);
  t.field("handle_rect", &Slider::handle_rect);
  t.field("direction", &Slider::direction);
  t.field("min_value", &Slider::min_value_);
  t.field("max_value", &Slider::max_value_);
  t.field("whole_numbers", &Slider::whole_numbers_);
  t.field("value", &Slider::value_);
  t.field("on_value_changed", &Slider::on_value_changed);
}

}  // namespace engine
