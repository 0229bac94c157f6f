/*
 * Looks up Neon_Loader anew on each selection and keeps no pointer to it, so a swapped display car
 * is picked up without rewiring.
 */
#include "game/utility/customize/Car_Neon.h"

#include "engine/core/World.h"
#include "game/utility/customize/Neon_Loader.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void Car_Neon::Select_Neon(int id) {
  if (Neon_Loader* loader = customize::find_on_display_car<Neon_Loader>(world())) loader->Select_Neon(id);
}

void Car_Neon::reflect(engine::TypeBuilder<Car_Neon>& t) { t.operation("Select_Neon", &Car_Neon::Select_Neon); }

}  // namespace Quenlar
