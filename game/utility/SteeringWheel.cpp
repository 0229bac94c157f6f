/*
 * Pointer events change wheelAngle and update draws it: start hooks the handlers to the graphic,
 * and update springs the angle back while the wheel is not held. centerPoint is measured once in
 * start, so it does not follow a graphic that moves later. wheelPrevAngle links the events, since
 * a drag measures its turn from the angle the event before it left there.
 */
#include "game/utility/SteeringWheel.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/utility/SettingsKeys.h"

#include <cmath>

namespace Quenlar {

namespace {
enum : std::uint32_t { kNoElement = 1 };
constexpr float kDeadRadius = 20.0f;  // pixels around the centre where drags do not turn the wheel
const engine::Vec2 kUp{0.0f, 1.0f};
}  // namespace

// reported_ holds one bit per fault, so a fault is logged once per component. It is mutable so
// that this const method can set the bit. The result is false on both paths.
bool SteeringWheel::report(std::uint32_t fault, const char* line) const {
  if (reported_ & fault) return false;
  reported_ |= fault;
  engine::log::warning("SteeringWheel on \"" + object().path() + "\": " + line);
  return false;
}

void SteeringWheel::start() {
  maximumSteeringAngle = settings::read(settings::SteeringWheelSens());
  engine::Graphic* element = UI_Element.get();
  rectT = element ? element->rect_transform() : nullptr;
  if (!rectT) {
    report(kNoElement, "UI_Element is not set (or has no RectTransform); the wheel takes no input");
    return;
  }
  engine::Object& target = element->object();
  auto* trigger = target.get_component<engine::EventTrigger>();
  if (!trigger) trigger = target.add_component<engine::EventTrigger>();
  // The trigger may outlive this component: each entry checks that the wheel is still there.
  engine::Ref<SteeringWheel> self(this);
  trigger->add(engine::EventTriggerType::PointerDown, [self](engine::PointerEventData& e) {
    if (self) self->PressEvent(e);
  });
  trigger->add(engine::EventTriggerType::Drag, [self](engine::PointerEventData& e) {
    if (self) self->DragEvent(e);
  });
  trigger->add(engine::EventTriggerType::PointerUp, [self](engine::PointerEventData& e) {
    if (self) self->ReleaseEvent(e);
  });
  // Corners 0 and 2 lie diagonally opposite, so their mean is the centre wherever the rect's pivot
  // is.
  const auto corners = rectT->get_world_corners();
  centerPoint = (engine::Vec2(corners[0]) + engine::Vec2(corners[2])) * 0.5f;
}

void SteeringWheel::PressEvent(engine::PointerEventData& eventData) {
  wheelBeingHeld = true;
  // Without this fresh reference the first drag would turn the wheel by the gap between this touch
  // and the last one.
  wheelPrevAngle = engine::math::angle(kUp, eventData.position - centerPoint);
}

void SteeringWheel::DragEvent(engine::PointerEventData& eventData) {
  const engine::Vec2 pointer = eventData.position;
  // The angle from up has no sign, so it grows clockwise on the right half and anticlockwise on
  // the left. On the right, 30 to 50 adds 20; on the left, the clockwise move from 50 to 30
  // subtracts -20, which also adds 20.
  const float wheelNewAngle = engine::math::angle(kUp, pointer - centerPoint);
  if (glm::length(pointer - centerPoint) > kDeadRadius) {
    if (pointer.x > centerPoint.x)
      wheelAngle += wheelNewAngle - wheelPrevAngle;
    else
      wheelAngle -= wheelNewAngle - wheelPrevAngle;
  }
  // Clamping at each event stores no excess, so turning back from the limit takes effect at once.
  wheelAngle = engine::math::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
  // Kept up to date inside the dead radius too, so the wheel does not jump when the finger leaves
  // it.
  wheelPrevAngle = wheelNewAngle;
}

void SteeringWheel::ReleaseEvent(engine::PointerEventData& eventData) {
  DragEvent(eventData);
  wheelBeingHeld = false;
}

float SteeringWheel::GetClampedValue() {
  return maximumSteeringAngle != 0.0f ? wheelAngle / maximumSteeringAngle : 0.0f;
}

float SteeringWheel::GetAngle() { return wheelAngle; }

void SteeringWheel::update() {
  if (!wheelBeingHeld && !engine::math::approximately(0.0f, wheelAngle)) {
    const float step = wheelReleasedSpeed * engine::time().delta_time();
    // A step larger than the angle left would overshoot zero. At 200 degrees per second and a 0.02
    // s frame the step is 4, so a remaining 3 goes straight to 0.
    if (std::fabs(step) > std::fabs(wheelAngle))
      wheelAngle = 0.0f;
    else if (wheelAngle > 0.0f)
      wheelAngle -= step;
    else
      wheelAngle += step;
  }
  // A positive z rotation turns anticlockwise, hence the minus for an angle that counts to the
  // right.
  if (engine::RectTransform* r = rectT.get()) r->set_local_euler_angles({0.0f, 0.0f, -wheelAngle});
}

void SteeringWheel::reflect(engine::TypeBuilder<SteeringWheel>& t) {
  t.field("UI_Element", &SteeringWheel::UI_Element);
  t.field("rectT", &SteeringWheel::rectT);
  t.field("centerPoint", &SteeringWheel::centerPoint);
  t.field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle);
  t.field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed);
  t.field("wheelAngle", &SteeringWheel::wheelAngle);
  t.field("wheelPrevAngle", &SteeringWheel::wheelPrevAngle);
  t.field("wheelBeingHeld", &SteeringWheel::wheelBeingHeld);
}

}  // namespace Quenlar
