#pragma once
// A checkpoint volume: a trigger collider below the scene's Checkpoint_Manager. When a car's
// collider enters it (the collider's own object tagged PlayerTag or RacerTag, carrying the
// car's Car_Position), with c = currentCheckpoint and n = the manager's checkpoint count:
//
//   1. the car's checkpoint becomes c and its next checkpoint the one after c (0 after the last);
//   2. c == n / 2 arms lap counting;
//   3. at c == 0 an armed car counts a lap; then, for the player only, a lap count above the race
//      manager's totalLaps finishes the race (at every such entry, counted or not); the lap is
//      disarmed.
//
// Volumes may be entered in any order: only the half-way volume re-arms the lap.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace Quenlar {

class Checkpoint_Trigger : public engine::Component {
 public:
  std::string PlayerTag = "Player";
  std::string RacerTag = "Racer";
  int currentCheckpoint = 0;  // this volume's index in Checkpoint_Manager::checkpoints

  void on_trigger_enter(engine::Collider& other) override;

  static void reflect(engine::TypeBuilder<Checkpoint_Trigger>& t);
};

}  // namespace Quenlar
