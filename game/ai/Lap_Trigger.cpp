/*
 * Adds a lap to a tagged car's Car_Position when its collider leaves the volume. The tag and the
 * Car_Position are both looked up on the object that owns the collider, so a tagged object without
 * that component is logged once and counts nothing.
 */
#include "game/ai/Lap_Trigger.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "game/ai/Car_Position.h"

namespace Quenlar {

void Lap_Trigger::on_trigger_exit(engine::Collider& other) {
  engine::Object& car_object = other.object();
  if (!car_object.compare_tag(PlayerTag) && !car_object.compare_tag(RacerTag)) return;
  if (Car_Position* car = car_object.get_component<Car_Position>())
    car->currentLap += 1;
  else
    engine::log::once("Lap_Trigger.car:" + car_object.path(), engine::LogLevel::Warning,
                      car_object.path() + ": tagged \"" + car_object.tag() +
                          "\" but has no Car_Position on the collider's object; lap ignored");
}

void Lap_Trigger::reflect(engine::TypeBuilder<Lap_Trigger>& t) {
  t.field("PlayerTag", &Lap_Trigger::PlayerTag);
  t.field("RacerTag", &Lap_Trigger::RacerTag);
}

}  // namespace Quenlar
