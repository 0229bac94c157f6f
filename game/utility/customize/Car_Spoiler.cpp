/*
 * Passes the id on unchecked to whichever Spoiler_Loader the lookup finds at that moment; nothing
 * is cached, so replacing the display car needs no update here.
 */
#include "game/utility/customize/Car_Spoiler.h"

#include "engine/core/World.h"
#include "game/utility/customize/Spoiler_Loader.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void Car_Spoiler::Select_Spoiler(int id) {
  if (Spoiler_Loader* loader = customize::find_on_display_car<Spoiler_Loader>(world())) loader->Select_Spoiler(id);
}

void Car_Spoiler::reflect(engine::TypeBuilder<Car_Spoiler>& t) { t.operation("Select_Spoiler", &Car_Spoiler::Select_Spoiler); }

}  // namespace Quenlar
