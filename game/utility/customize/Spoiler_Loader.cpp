/*
 * Shows the chosen spoiler and stores its id; at start the stored id goes through the same range
 * check as a clicked one.
 */
#include "game/utility/customize/Spoiler_Loader.h"

#include "engine/core/Object.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void Spoiler_Loader::start() { Select_Spoiler(settings::read(settings::car_spoiler(carID))); }

void Spoiler_Loader::Select_Spoiler(int id) {
  // Showing comes first and decides whether to save, so an id outside the list never reaches the
  // settings.
  if (customize::show_only(spoilers, id, object(), "Spoiler_Loader.Select_Spoiler", "spoilers"))
    settings::write(settings::car_spoiler(carID), id);
}

void Spoiler_Loader::reflect(engine::TypeBuilder<Spoiler_Loader>& t) {
  t.field("carID", &Spoiler_Loader::carID);
  t.field("spoilers", &Spoiler_Loader::spoilers);
  t.operation("Select_Spoiler", &Spoiler_Loader::Select_Spoiler);
}

}  // namespace Quenlar
