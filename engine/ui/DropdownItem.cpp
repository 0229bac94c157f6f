/*
 * Passes a click on to the owner's select_item with this item's index, or does nothing when owner
 * resolves to null.
 */
#include "engine/ui/DropdownItem.h"

#include "engine/ui/Dropdown.h"

namespace engine {

void DropdownItem::on_pointer_click(PointerEventData&) {
  if (Dropdown* d = owner.get()) d->select_item(index);
}

void DropdownItem::reflect(TypeBuilder<DropdownItem>& t) {
  t.field("owner", &DropdownItem::owner);
  t.field("index", &DropdownItem::index);
}

}  // namespace engine
