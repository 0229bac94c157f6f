#pragma once
// Small race worlds built in code for the progress, checkpoint and race-UI tests.
//
//   racetest::RaceRuntime env;            // physics, silent audio, every type, a fresh store
//   Quenlar::Race_Manager* race = racetest::make_race_manager(env.world());
//   racetest::RaceCar car = racetest::make_car(env.world(), "Red", "Player", {0, 0, 0});
//   racetest::enrol(*race, {car.position, ...}, car.position);   // as the race's set-up does
//   env.frames(64);                       // fixed frame time 1/64 s (exact in binary, so game
//                                         // clocks land on whole multiples of the waits)

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class BoxCollider;
class RigidBody;
class SettingsStore;
}  // namespace engine

namespace Quenlar {
class Car_Position;
class Race_Manager;
}  // namespace Quenlar

namespace racetest {

inline constexpr float kDt = 1.0f / 64.0f;  // real seconds per test frame

// A runtime with the physics and a silent audio subsystem, every engine and game component type
// registered, an in-memory settings store installed as the current one and the listener volume
// at 1, for its lifetime (the previous store comes back afterwards).
class RaceRuntime {
 public:
  RaceRuntime();
  ~RaceRuntime();
  RaceRuntime(const RaceRuntime&) = delete;
  RaceRuntime& operator=(const RaceRuntime&) = delete;

  engine::Runtime& runtime() { return *runtime_; }
  engine::World& world() { return runtime_->world(); }
  void frames(int n, float dt = kDt);

 private:
  std::unique_ptr<engine::SettingsStore> previous_store_;
  std::unique_ptr<engine::Runtime> runtime_;
};

struct RaceCar {
  engine::Object* root = nullptr;
  Quenlar::Car_Position* position = nullptr;
  engine::BoxCollider* collider = nullptr;  // 2 x 1 x 4 m, on the root
  engine::RigidBody* body = nullptr;        // only with a body: no gravity, so it can be pushed
  std::vector<engine::Object*> markers;     // hidden rank markers under the root, one per rank
};

// A car root tagged `tag` at `at` with its Car_Position (RacerName `name`), its collider, and
// `ranks` hidden markers in localPositions; with `body`, a 1000 kg rigid body without gravity.
RaceCar make_car(engine::World& w, const std::string& name, const std::string& tag, const engine::Vec3& at,
                 bool body = false, int ranks = 4);

// A "Race Manager" object with a switched-off Race_Manager: its own set-up (spawning from
// templates, the start sequence) is not under test here and never starts, while scene lookups
// still find it and its ranking and finish run when they are called.
Quenlar::Race_Manager* make_race_manager(engine::World& w);

// What the race's set-up does for the ranking: RacerID i for cars[i], one record per car appended
// to both positions and sortedPositions, carPositions, and the player's progress.
void enrol(Quenlar::Race_Manager& race, const std::vector<Quenlar::Car_Position*>& cars,
           Quenlar::Car_Position* player);

}  // namespace racetest
