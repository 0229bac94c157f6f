#pragma once
// An on/off switch: a click flips is_on (within its group's rules); `graphic` (the check mark) is
// drawn only while it is on. set_is_on notifies on_value_changed when the state changes,
// set_is_on_without_notify never does.

#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ToggleGroup;

class Toggle final : public Selectable, public PointerClickHandler {
 public:
  Ref<Graphic> graphic;     // shown while on
  Ref<ToggleGroup> group;   // optional
  UiEvent<bool> on_value_changed;

  bool is_on() const { return is_on_; }
  void set_is_on(bool on) { set(on, true); }
  void set_is_on_without_notify(bool on) { set(on, false); }
  // What a click does (only while interactive); the test hook.
  void toggle();

  void awake() override;
  void on_pointer_click(PointerEventData& e) override;

  static void reflect(TypeBuilder<Toggle>& t);

 private:
  void set(bool on, bool notify);
  void update_graphic();
  bool is_on_ = true;
};

}  // namespace engine
