/*
 * Resolves the Ring_Loader at the moment of each selection and holds no state, so the choice goes
 * to the car currently on display.
 */
#include "game/utility/customize/Car_Ring.h"

#include "engine/core/World.h"
#include "game/utility/customize/Ring_Loader.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void Car_Ring::Select_Ring(int id) {
  if (Ring_Loader* loader = customize::find_on_display_car<Ring_Loader>(world())) loader->Select_Ring(id);
}

void Car_Ring::reflect(engine::TypeBuilder<Car_Ring>& t) { t.operation("Select_Ring", &Car_Ring::Select_Ring); }

}  // namespace Quenlar
