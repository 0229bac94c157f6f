/*
 * Counts the pointers holding a widget and recolours its graphic whenever that count, the
 * interactable flag or the enabled state changes.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Object.h"

namespace engine {

// Leaves out presses_, so a copy of a held widget starts unpressed.
Selectable::Selectable(const Selectable& o)
    : Component(o),
      PointerDownHandler(o),
      PointerUpHandler(o),
      target_graphic(o.target_graphic),
      normal_color(o.normal_color),
      pressed_color(o.pressed_color),
      disabled_color(o.disabled_color),
      interactable_(o.interactable_) {}

void Selectable::set_interactable(bool on) {
  interactable_ = on;
  refresh_look();
}

void Selectable::on_pointer_down(PointerEventData&) {
  ++presses_;
  refresh_look();
}

void Selectable::on_pointer_up(PointerEventData&) {
  if (presses_ > 0) --presses_;
  refresh_look();
}

void Selectable::on_enable() { refresh_look(); }

void Selectable::on_disable() {
  presses_ = 0;
  refresh_look();
}

void Selectable::refresh_look() {
  Graphic* g = target_graphic.get();
  // The own graphic is used only if no target was assigned; an assigned target that no longer
  // resolves leaves nothing tinted.
  if (!g && !target_graphic.assigned()) g = object().get_component<Graphic>();
  if (!g) return;
  g->tint = !interactable_ ? disabled_color : presses_ > 0 ? pressed_color : normal_color;
}

}  // namespace engine
