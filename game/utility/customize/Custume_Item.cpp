/*
 * Finds the Custume_Item_Loader afresh for each selection and leaves checking, showing and saving
 * to it, so this selector holds no state about the car or the choice.
 */
#include "game/utility/customize/Custume_Item.h"

#include "engine/core/World.h"
#include "game/utility/customize/Custume_Item_Loader.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void Custume_Item::Select_Item(int id) {
  if (Custume_Item_Loader* loader = customize::find_on_display_car<Custume_Item_Loader>(world())) loader->Select_Item(id);
}

void Custume_Item::reflect(engine::TypeBuilder<Custume_Item>& t) { t.operation("Select_Item", &Custume_Item::Select_Item); }

}  // namespace Quenlar
