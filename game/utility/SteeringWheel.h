#pragma once
// A touch steering wheel: dragging a finger round the wheel's centre turns it, up to
// ±maximumSteeringAngle degrees; released, it springs back at wheelReleasedSpeed degrees per
// second. GetClampedValue gives -1..1. The game's input does not read it; it is part of the
// touch kit for scenes that want it.
//
// Before the first frame it takes its largest angle from "SteeringWheelSens" and adds press, drag
// and release entries to an event trigger on UI_Element's object (adding the trigger when the
// object has none).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>

namespace engine {
class Graphic;
class RectTransform;
}  // namespace engine

namespace Quenlar {

class SteeringWheel : public engine::Component {
 public:
  engine::Ref<engine::Graphic> UI_Element;  // editor: the wheel graphic
  engine::Ref<engine::RectTransform> rectT; // its rect transform, found at start
  engine::Vec2 centerPoint{0.0f};           // screen pixels, the wheel's centre
  float maximumSteeringAngle = 200.0f;      // degrees; from "SteeringWheelSens" at start
  float wheelReleasedSpeed = 200.0f;        // degrees per second back toward 0 when released
  float wheelAngle = 0.0f;                  // degrees, positive turns right
  float wheelPrevAngle = 0.0f;              // degrees, the pointer's angle from up at the last event
  bool wheelBeingHeld = false;

  // wheelAngle / maximumSteeringAngle (0 when the largest angle is 0).
  float GetClampedValue();
  float GetAngle();

  // Pointer handlers the event trigger calls.
  void PressEvent(engine::PointerEventData& eventData);
  // Beyond 20 pixels from the centre the pointer's change of angle from up turns the wheel (the
  // sign by the side of the centre it is on); closer, only the reference angle follows.
  void DragEvent(engine::PointerEventData& eventData);
  void ReleaseEvent(engine::PointerEventData& eventData);

  void start() override;
  void update() override;

  static void reflect(engine::TypeBuilder<SteeringWheel>& t);

 private:
  bool report(std::uint32_t fault, const char* line) const;
  mutable std::uint32_t reported_ = 0;
};

}  // namespace Quenlar
