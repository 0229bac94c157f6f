/*
 * Shows the chosen roof and stores its id; start sends the stored id through the same Select_Roof.
 */
#include "game/utility/customize/Roof_Loader.h"

#include "engine/core/Object.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void Roof_Loader::start() { Select_Roof(settings::read(settings::car_roof(carID))); }

void Roof_Loader::Select_Roof(int id) {
  // The id is saved only when show_only returns true, so a refused id leaves the stored choice as
  // it was.
  if (customize::show_only(roofs, id, object(), "Roof_Loader.Select_Roof", "roofs"))
    settings::write(settings::car_roof(carID), id);
}

void Roof_Loader::reflect(engine::TypeBuilder<Roof_Loader>& t) {
  t.field("carID", &Roof_Loader::carID);
  t.field("roofs", &Roof_Loader::roofs);
  t.operation("Select_Roof", &Roof_Loader::Select_Roof);
}

}  // namespace Quenlar
