#pragma once
// One row of a shown dropdown popup (index >= 0), or the blocker behind it (index -1). The
// dropdown makes these when it opens and destroys them when it closes.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Dropdown;

class DropdownItem final : public Component, public PointerClickHandler {
 public:
  Ref<Dropdown> owner;
  int index = -1;

  void on_pointer_click(PointerEventData& e) override;

  static void reflect(TypeBuilder<DropdownItem>& t);
};

}  // namespace engine
