/*
 * Carries the ride height both ways between a slider and the first Suspension_Loader in the world,
 * which is looked up again on each call.
 */
#include "game/utility/customize/Car_Suspension.h"

#include "engine/core/World.h"
#include "engine/ui/Slider.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/customize/Suspension_Loader.h"

namespace Quenlar {

void Car_Suspension::start() { start_routine(Update_Slider_Later()); }

engine::Routine Car_Suspension::Update_Slider_Later() {
  // Waiting for the end of the frame lets a loader created later in this same frame be found
  // before the slider is filled.
  co_await engine::end_of_frame();
  Update_Slider();
}

void Car_Suspension::Set_Suspension() {
  engine::Slider* slider = suspensionDistance.get();
  Suspension_Loader* loader = world().find_first<Suspension_Loader>();
  if (slider && loader) loader->Select_Suspension(slider->value());
}

void Car_Suspension::Update_Slider() {
  engine::Slider* slider = suspensionDistance.get();
  Suspension_Loader* loader = world().find_first<Suspension_Loader>();
  // The value comes from the settings store, with the loader supplying just the carID that picks
  // the key.
  if (slider && loader) slider->set_value_without_notify(settings::read(settings::car_suspension(loader->carID)));
}

void Car_Suspension::reflect(engine::TypeBuilder<Car_Suspension>& t) {
  t.field("suspensionDistance", &Car_Suspension::suspensionDistance);
  t.operation("Set_Suspension", &Car_Suspension::Set_Suspension);
  t.operation("Update_Slider", &Car_Suspension::Update_Slider);
}

}  // namespace Quenlar
