/*
 * Keeps a switch's state, its graphic and the other members of its group in step. Clicks and the
 * public setters all pass through set, which applies the group's rules before changing anything. A
 * disabled or inactive group is treated as no group.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/ToggleGroup.h"

namespace engine {

void Toggle::set(bool on, bool notify) {
  ToggleGroup* g = group.get();
  if (g && !g->is_active_and_enabled()) g = nullptr;
  if (g && is_on_ && !on && !g->allow_switch_off) {
    // The group keeps one member on: switching the last one off is refused.
    bool other_on = false;
    for (Toggle* t : g->toggles())
      if (t != this && t->is_on_) other_on = true;
    if (!other_on) return;
  }
  if (on == is_on_) {
    update_graphic();
    return;
  }
  // The state changes before any listener runs, so the listeners of the toggles being switched off
  // already see this one on.
  is_on_ = on;
  update_graphic();
  if (on && g)
    for (Toggle* t : g->toggles())
      if (t != this && t->is_on_) {
        t->is_on_ = false;
        t->update_graphic();
        if (notify) t->on_value_changed.invoke(false);
      }
  if (notify) on_value_changed.invoke(is_on_);
}

void Toggle::toggle() {
  if (is_interactive()) set_is_on(!is_on_);
}

// is_on is also a reflected field, which can be filled without set, so the graphic is matched
// here.
void Toggle::awake() { update_graphic(); }

void Toggle::on_pointer_click(PointerEventData&) { toggle(); }

void Toggle::update_graphic() {
  if (Graphic* g = graphic.get()) g->set_enabled(is_on_);
}

void Toggle::reflect(TypeBuilder<Toggle>& t) {
  reflect_selectable(t);
  t.field("is_on", &Toggle::is_on_);
  t.field("graphic", &Toggle::graphic);
  t.field("group", &Toggle::group);
  t.field("on_value_changed", &Toggle::on_value_changed);
}

}  // namespace engine
