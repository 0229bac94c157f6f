/*
 * Uses one path for restoring and choosing: start feeds the stored index through Select_Item, as a
 * button would.
 */
#include "game/utility/customize/Custume_Item_Loader.h"

#include "engine/core/Object.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void Custume_Item_Loader::start() { Select_Item(settings::read(settings::car_item(carID, itemName))); }

void Custume_Item_Loader::Select_Item(int id) {
  // show_only returns false for an index outside items, so a stale stored value is neither applied
  // nor overwritten.
  if (customize::show_only(items, id, object(), "Custume_Item_Loader.Select_Item", "items"))
    settings::write(settings::car_item(carID, itemName), id);
}

void Custume_Item_Loader::reflect(engine::TypeBuilder<Custume_Item_Loader>& t) {
  t.field("carID", &Custume_Item_Loader::carID);
  t.field("itemName", &Custume_Item_Loader::itemName);
  t.field("items", &Custume_Item_Loader::items);
  t.operation("Select_Item", &Custume_Item_Loader::Select_Item);
}

}  // namespace Quenlar
