#pragma once
// A car's progress in the race (on every car template's root): its lap, the last checkpoint it
// entered, its distance to the next one and its rank marker.
//
// From its start the car reports its progress every `updateInterval` game seconds to the race
// manager (the first report one interval after the start): the distance to `nextCheckpoint` is
// measured, the progress text is built from `currentLap`, `currentCheckpoint` and that distance
// (see RaceProgress.h), kept in `totalPoints` and passed to Race_Manager::Update_Position, which
// re-ranks every car. The checkpoint volumes (Checkpoint_Trigger) move `currentCheckpoint`,
// `nextCheckpoint`, `canPassLap` and `currentLap`; the computer driver's start sets the first
// three for every spawned car.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <vector>

namespace Quenlar {

class Race_Manager;

class Car_Position : public engine::Component {
 public:
  int RacerID = 0;                   // runtime: the car's index in the race, set at spawn
  std::string RacerName;             // the name shown in the ranking; unique within a race
  int currentPosition = 0;           // runtime: rank, 0 = first; written for the player's car only
  int currentLap = 0;                // runtime: laps counted
  int currentCheckpoint = 0;         // runtime: index of the last checkpoint entered
  float nextCheckpointDistance = 0;  // runtime: last distance to nextCheckpoint, metres
  bool canPassLap = true;            // runtime: lap counting armed
  std::string totalPoints;           // runtime: the last progress text
  engine::Ref<engine::Transform> nextCheckpoint;  // runtime: the checkpoint the distance is measured to
  engine::Ref<Race_Manager> race_Manager;         // runtime: the scene's race manager
  bool displayPosition = false;      // runtime: show the rank marker
  std::vector<engine::Ref<engine::Object>> localPositions;  // rank markers, index = rank
  float updateInterval = 0.1f;       // game seconds between progress reports

  // Hides every marker, then shows the one of `position` when displayPosition is set. A rank
  // without a marker is logged once and shows none.
  void Update_Position(int position);
  // The endless progress routine (started by start()).
  engine::Routine Check_Distance();
  // Re-arms lap counting 20 game seconds from now.
  void CanPass_Lap();

  void start() override;

  static void reflect(engine::TypeBuilder<Car_Position>& t);

 private:
  engine::Routine CanPassLap_Delay();
};

}  // namespace Quenlar
