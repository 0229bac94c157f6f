#pragma once
// The on-screen stick. Its object receives the UI pointer events: a press or drag moves the knob
// (`handle`) inside `background` and sets `position`, the deflection as a fraction of the
// background's size per axis (-0.5..0.5 for a centre-pivot background, never longer than 1);
// release centres both. The input component steers from position.x.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>

namespace engine {
class Image;
}

namespace Quenlar {

class Joystick : public engine::Component,
                 public engine::PointerDownHandler,
                 public engine::DragHandler,
                 public engine::PointerUpHandler {
 public:
  engine::Ref<engine::Image> background;  // editor: the stick's area
  engine::Ref<engine::Image> handle;      // editor: the knob
  engine::Vec2 position{0.0f};            // deflection, fraction of the background's size per axis

  // Same as OnDrag.
  void OnPointerDown(engine::PointerEventData& pointerEventData);
  // The pointer's screen point (through the event's press camera) in background's rectangle,
  // divided by its size; normalised when longer than 1; the knob sits at a quarter of the
  // background's size times the deflection. Nothing changes when the point cannot be mapped.
  void OnDrag(engine::PointerEventData& pointerEventData);
  // Centres the deflection and the knob.
  void OnPointerUp(engine::PointerEventData& pointerEventData);
  // position.x outside ±minValue, else 0.
  float GetHorizontal(float minValue);

  void on_pointer_down(engine::PointerEventData& e) override { OnPointerDown(e); }
  void on_drag(engine::PointerEventData& e) override { OnDrag(e); }
  void on_pointer_up(engine::PointerEventData& e) override { OnPointerUp(e); }

  static void reflect(engine::TypeBuilder<Joystick>& t);

 private:
  bool report(std::uint32_t fault, const char* line) const;
  mutable std::uint32_t reported_ = 0;
};

}  // namespace Quenlar
