/*
 * Routes pointer events into click(), which fires on_click only while the button is interactive.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::click() {
  if (is_interactive()) on_click.invoke();
}

void Button::on_pointer_down(PointerEventData& e) {
  Selectable::on_pointer_down(e);
  if (repeat_while_held) click();
}

void Button::on_pointer_click(PointerEventData&) {
  // In repeat mode the press has already fired, so firing here would add a step at release.
  if (!repeat_while_held) click();
}

void Button::on_pointer_held(PointerEventData&) {
  if (repeat_while_held) click();
}

void Button::reflect(TypeBuilder<Button>& t) {
  reflect_selectable(t);
  t.field("on_click", &Button::on_click);
  t.field("repeat_while_held", &Button::repeat_while_held);
}

}  // namespace engine
