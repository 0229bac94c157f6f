#pragma once
// Makes the toggles that name it behave as radio buttons: turning one on turns the others off;
// unless allow_switch_off is set, the toggle that is on cannot be turned off by clicking it.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace engine {

class Toggle;

class ToggleGroup final : public Component {
 public:
  bool allow_switch_off = false;

  // Toggles on active objects whose group is this one, in scene order.
  std::vector<Toggle*> toggles() const;
  bool any_toggles_on() const;
  // Turns every member off, notifying each that changes.
  void set_all_toggles_off();

  static void reflect(TypeBuilder<ToggleGroup>& t);
};

}  // namespace engine
