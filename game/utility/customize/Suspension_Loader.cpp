/*
 * Moves the body up or down by a stored offset. The local position is recorded in awake, and both
 * awake and Select_Suspension add their offset to that record, so awake has to run before
 * Select_Suspension is called.
 */
#include "game/utility/customize/Suspension_Loader.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/customize/CustomizeParts.h"

#include <cmath>
#include <string>

namespace Quenlar {

void Suspension_Loader::awake() {
  // Recorded ahead of the early return, so Select_Suspension has its base even when the stored
  // value is unusable.
  originalPosition = transform().local_position();
  const float offset = settings::read(settings::car_suspension(carID));
  if (!std::isfinite(offset)) {
    customize::warn_once(object(), "Suspension_Loader: stored ride height is not a number; modelled height kept");
    return;
  }
  transform().set_local_position({originalPosition.x, originalPosition.y + offset, originalPosition.z});
}

void Suspension_Loader::Select_Suspension(float value) {
  if (!std::isfinite(value)) {
    engine::log::warning(object().path() + ": Suspension_Loader.Select_Suspension: value is not finite; skipped");
    return;
  }
  settings::write(settings::car_suspension(carID), value);
  // With a modelled y of 0.40, a value of 0.05 gives 0.45 and a later 0.02 gives 0.42, not 0.47.
  transform().set_local_position(originalPosition + engine::Vec3(0.0f, value, 0.0f));
}

void Suspension_Loader::reflect(engine::TypeBuilder<Suspension_Loader>& t) {
  t.field("carID", &Suspension_Loader::carID);
  t.field("originalPosition", &Suspension_Loader::originalPosition);
  t.operation("Select_Suspension", &Suspension_Loader::Select_Suspension);
}

}  // namespace Quenlar
