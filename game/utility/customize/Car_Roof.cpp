/*
 * Keeps no link to a particular car: each selection searches for the Roof_Loader again, which lets
 * the display car be replaced between calls.
 */
#include "game/utility/customize/Car_Roof.h"

#include "engine/core/World.h"
#include "game/utility/customize/Roof_Loader.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void Car_Roof::Select_Roof(int id) {
  if (Roof_Loader* loader = customize::find_on_display_car<Roof_Loader>(world())) loader->Select_Roof(id);
}

void Car_Roof::reflect(engine::TypeBuilder<Car_Roof>& t) { t.operation("Select_Roof", &Car_Roof::Select_Roof); }

}  // namespace Quenlar
