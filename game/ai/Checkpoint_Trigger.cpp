/*
 * Turns a car's entry into this volume into changes of that car's Car_Position, and ends the race
 * once the player's lap count passes the limit. The tag, the Car_Position and the manager are
 * tested before anything is written, so a rejected entry leaves the car's progress as it was. Lap
 * counting takes two volumes working together through canPassLap: the half-way one sets it, and
 * volume 0 reads and clears it.
 */
#include "game/ai/Checkpoint_Trigger.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Checkpoint_Manager.h"
#include "game/ai/Race_Manager.h"

namespace Quenlar {

void Checkpoint_Trigger::on_trigger_enter(engine::Collider& other) {
  engine::Object& car_object = other.object();
  const bool is_player = car_object.compare_tag(PlayerTag);
  if (!is_player && !car_object.compare_tag(RacerTag)) return;
  Car_Position* car = car_object.get_component<Car_Position>();
  if (!car) {
    engine::log::once("Checkpoint_Trigger.car:" + car_object.path(), engine::LogLevel::Warning,
                      car_object.path() + ": tagged \"" + car_object.tag() +
                          "\" but has no Car_Position on the collider's object; checkpoint ignored");
    return;
  }
  Checkpoint_Manager* manager = get_component_in_parent<Checkpoint_Manager>();
  if (!manager) {
    engine::log::once("Checkpoint_Trigger.manager:" + object().path(), engine::LogLevel::Warning,
                      object().path() + ": Checkpoint_Trigger has no Checkpoint_Manager above it; checkpoint ignored");
    return;
  }
  const int c = currentCheckpoint;
  const int n = int(manager->checkpoints.size());

  car->currentCheckpoint = c;
  // With 8 checkpoints, c = 2 leads to entry 3, while c = 7 fails this test and wraps to entry 0
  // below. An index of 8 or more matches neither test, so the old next checkpoint stays.
  if (c < n - 1) {
    if (c + 1 >= 0)
      car->nextCheckpoint = manager->checkpoints[size_t(c + 1)];
    else
      engine::log::once("Checkpoint_Trigger.index:" + object().path(), engine::LogLevel::Warning,
                        object().path() + ": Checkpoint_Trigger.currentCheckpoint " + std::to_string(c) +
                            " is negative; next checkpoint kept");
  }
  if (c + 1 == n) car->nextCheckpoint = manager->checkpoints[0];
  // Integer division: 9 checkpoints give 4. This must come before the lap count, since with a
  // single checkpoint n / 2 is 0 and the line volume arms the lap it is about to count.
  if (c == n / 2) car->canPassLap = true;  // armed at the half-way checkpoint
  if (c != 0) return;

  if (car->canPassLap) car->currentLap += 1;
  if (is_player) {
    if (Race_Manager* race = world().find_first<Race_Manager>()) {
      // With totalLaps 3 and a count starting at 0, the fourth counted crossing makes it 4 and
      // finishes the race.
      if (race->totalLaps < car->currentLap) race->Finish_Race();
    } else {
      engine::log::once("Checkpoint_Trigger.race:" + object().path(), engine::LogLevel::Warning,
                        object().path() + ": no Race_Manager in the scene; the finish is not checked");
    }
  }
  // Cleared even when no lap was counted, so rolling back and forth over the line adds nothing
  // more.
  car->canPassLap = false;
}

void Checkpoint_Trigger::reflect(engine::TypeBuilder<Checkpoint_Trigger>& t) {
  t.field("PlayerTag", &Checkpoint_Trigger::PlayerTag);
  t.field("RacerTag", &Checkpoint_Trigger::RacerTag);
  t.field("currentCheckpoint", &Checkpoint_Trigger::currentCheckpoint);
}

}  // namespace Quenlar
