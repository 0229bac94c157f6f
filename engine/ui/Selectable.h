#pragma once
// The base of the interactive widgets (Button, Slider, Toggle, Dropdown): the interactable flag
// and a colour tint on a target graphic for the normal, pressed and disabled looks. A widget that
// is not interactable still catches the pointers that hit it, so what lies below does not react.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  Selectable() = default;
  Selectable(const Selectable& o);

  Ref<Graphic> target_graphic;  // tinted by state; none: the object's own graphic
  Color normal_color{1, 1, 1, 1};
  Color pressed_color{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1};
  Color disabled_color{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};

  bool interactable() const { return interactable_; }
  void set_interactable(bool on);
  // Held by at least one pointer.
  bool is_pressed() const { return presses_ > 0; }
  // Enabled on an active object and interactable: the state in which it reacts.
  bool is_interactive() const { return interactable_ && is_active_and_enabled(); }

  void on_pointer_down(PointerEventData& e) override;
  void on_pointer_up(PointerEventData& e) override;
  void on_enable() override;
  void on_disable() override;

 protected:
  void refresh_look();
  template <class T> static void reflect_selectable(TypeBuilder<T>& t) {
    t.field("interactable", &Selectable::interactable_);
    t.field("target_graphic", &Selectable::target_graphic);
    t.field("normal_color", &Selectable::normal_color);
    t.field("pressed_color", &Selectable::pressed_color);
    t.field("disabled_color", &Selectable::disabled_color);
  }

  bool interactable_ = true;

 private:
  int presses_ = 0;  // pointers holding it now (runtime)
};

}  // namespace engine
