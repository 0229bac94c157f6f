/*
 * Runs an endless routine for each car that measures the distance to the next checkpoint, packs it
 * with the lap and checkpoint into a text, and hands that to the race manager under the car's
 * RacerID. The routine reads the lap and checkpoint fields afresh on each round, so a change made
 * between two rounds shows in the next report. The rank markers are separate: they change only
 * when Update_Position is called, first from start.
 */
#include "game/ai/Car_Position.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/ai/RaceProgress.h"
#include "game/ai/Race_Manager.h"

#include <glm/geometric.hpp>

namespace Quenlar {

namespace {
constexpr float kLapRearmDelay = 20.0f;  // game seconds
}

// Update_Position is called once here so that markers left active in the template do not stay
// visible until a rank arrives.
void Car_Position::start() {
  race_Manager = world().find_first<Race_Manager>();
  Update_Position(currentPosition);
  start_routine(Check_Distance());
}

void Car_Position::Update_Position(int position) {
  for (const engine::Ref<engine::Object>& marker : localPositions)
    if (marker) marker->set_active(false);
  if (!displayPosition) return;
  // The sign is tested before the casts because a negative int would wrap to a huge size_t. With 6
  // markers, position 5 shows the last one and 6 is logged.
  if (position < 0 || size_t(position) >= localPositions.size() || !localPositions[size_t(position)]) {
    engine::log::once("Car_Position.localPositions:" + object().path(), engine::LogLevel::Warning,
                      object().path() + ": Car_Position.localPositions: no marker for rank " +
                          std::to_string(position) + "; none shown");
    return;
  }
  localPositions[size_t(position)]->set_active(true);
}

engine::Routine Car_Position::Check_Distance() {
  for (;;) {
    co_await engine::wait_seconds(updateInterval);
    // A missing checkpoint skips only this round. The continue leads back to the wait above, so
    // the loop cannot spin without pausing.
    engine::Transform* next = nextCheckpoint.get();
    if (!next) {
      engine::log::once("Car_Position.nextCheckpoint:" + object().path(), engine::LogLevel::Warning,
                        object().path() + ": Car_Position.nextCheckpoint: none; progress not reported");
      continue;
    }
    // Straight-line distance between the two origins, height included, not the distance along the
    // track.
    const float d = glm::distance(transform().position(), next->position());
    nextCheckpointDistance = d;
    // Lap 2, checkpoint 14 and 250 m give "0201499750": "02", "014", then 100000 - 250.
    totalPoints = progress::text(currentLap, currentCheckpoint, d);
    if (Race_Manager* manager = race_Manager.get())
      manager->Update_Position(RacerID, totalPoints);
    else
      engine::log::once("Car_Position.race_Manager:" + object().path(), engine::LogLevel::Warning,
                        object().path() + ": Car_Position.race_Manager: no race manager; progress not reported");
  }
}

void Car_Position::CanPass_Lap() { start_routine(CanPassLap_Delay()); }

// Calls do not extend each other's wait: with calls at 0 s and 5 s the flag is set at 20 s and
// again at 25 s.
engine::Routine Car_Position::CanPassLap_Delay() {
  co_await engine::wait_seconds(kLapRearmDelay);
  canPassLap = true;
}

void Car_Position::reflect(engine::TypeBuilder<Car_Position>& t) {
  t.field("RacerID", &Car_Position::RacerID);
  t.field("RacerName", &Car_Position::RacerName);
  t.field("currentPosition", &Car_Position::currentPosition);
  t.field("currentLap", &Car_Position::currentLap);
  t.field("currentCheckpoint", &Car_Position::currentCheckpoint);
  t.field("nextCheckpointDistance", &Car_Position::nextCheckpointDistance);
  t.field("canPassLap", &Car_Position::canPassLap);
  t.field("totalPoints", &Car_Position::totalPoints);
  t.field("nextCheckpoint", &Car_Position::nextCheckpoint);
  t.field("race_Manager", &Car_Position::race_Manager);
  t.field("displayPosition", &Car_Position::displayPosition);
  t.field("localPositions", &Car_Position::localPositions);
  t.field("updateInterval", &Car_Position::updateInterval);
  t.operation("Update_Position", &Car_Position::Update_Position);
  t.operation("CanPass_Lap", &Car_Position::CanPass_Lap);
}

}  // namespace Quenlar
