/*
 * Turns pointer events into a deflection vector and moves a knob image to match. Each press or
 * drag computes the deflection afresh from the pointer's place in the background, and release
 * zeroes it. Between events the result stays in position for other code to read.
 */
#include "game/utility/Joystick.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

#include <glm/geometric.hpp>

#include <string>

namespace Quenlar {

namespace {
enum : std::uint32_t { kNoBackground = 1, kNoHandle = 2, kEmptyBackground = 4 };
constexpr float kKnobDivisor = 4.0f;  // the knob travels a quarter of the background size per unit deflection
}  // namespace

bool Joystick::report(std::uint32_t fault, const char* line) const {
  if (reported_ & fault) return false;
  reported_ |= fault;
  engine::log::warning("Joystick on \"" + object().path() + "\": " + line);
  return false;
}

void Joystick::OnPointerDown(engine::PointerEventData& pointerEventData) { OnDrag(pointerEventData); }

void Joystick::OnDrag(engine::PointerEventData& pointerEventData) {
  engine::Image* bg = background.get();
  engine::RectTransform* area = bg ? bg->rect_transform() : nullptr;
  if (!area) {
    report(kNoBackground, "background is not set (or has no RectTransform); drag ignored");
    return;
  }
  engine::Vec2 local;
  if (!engine::ui::screen_point_to_local_point_in_rectangle(*area, pointerEventData.position,
                                                            pointerEventData.press_event_camera, local))
    return;
  const engine::Rect r = area->rect();
  // Must come before the divisions by width and height below.
  if (r.width == 0.0f || r.height == 0.0f) {
    report(kEmptyBackground, "background has no size; drag ignored");
    return;
  }
  // On a 200 x 200 background the local point (50, -100) gives (0.25, -0.5). A pointer dragged out
  // to (300, 400) gives (1.5, 2), length 2.5, which is scaled back to (0.6, 0.8).
  position = {local.x / r.width, local.y / r.height};
  if (glm::length(position) > 1.0f) position = glm::normalize(position);
  // position is already stored at this point, so a missing knob costs only the visual movement.
  engine::Image* knob = handle.get();
  engine::RectTransform* knob_rect = knob ? knob->rect_transform() : nullptr;
  if (!knob_rect) {
    report(kNoHandle, "handle is not set (or has no RectTransform); the knob does not move");
    return;
  }
  // For (0.6, 0.8) on a 200 x 200 background the knob sits at (30, 40).
  knob_rect->anchored_position = {position.x * r.width / kKnobDivisor, position.y * r.height / kKnobDivisor};
}

void Joystick::OnPointerUp(engine::PointerEventData&) {
  position = engine::Vec2(0.0f);
  engine::Image* knob = handle.get();
  if (engine::RectTransform* knob_rect = knob ? knob->rect_transform() : nullptr)
    knob_rect->anchored_position = engine::Vec2(0.0f);
  else
    report(kNoHandle, "handle is not set (or has no RectTransform); the knob does not move");
}

// A value past the threshold is returned whole: with minValue 0.2, 0.25 gives 0.25 and 0.2 gives
// 0.
float Joystick::GetHorizontal(float minValue) {
  return (position.x > minValue || position.x < -minValue) ? position.x : 0.0f;
}

void Joystick::reflect(engine::TypeBuilder<Joystick>& t) {
  t.field("background", &Joystick::background);
  t.field("handle", &Joystick::handle);
  t.field("position", &Joystick::position);
}

}  // namespace Quenlar
