#pragma once
// The race-scene check: what the race manager's set-up and the car components rely on in a race
// scene and in its car templates, checked once when the scene starts, before anything uses it.
// It changes nothing; the race manager logs each problem once and skips the steps that need the
// missing piece, so a broken scene degrades instead of crashing mid-race.
//
// Checked:
//   the race manager   "CarID" inside playerPrefabs (else car 0 is used); racerPrefabs not empty
//                      and without empty entries; a spawn point for every car; startUI,
//                      raceFinishUI (the same object, carrying the Start_Finish_UI), positionUI
//                      and mobileControls set; exactly one InputSystem on it or below it
//   the scene          an active Start_Counter with an AudioSource on its object (the beep); a
//                      Pause_Menu, a CameraSwitch, a Checkpoint_Manager with checkpoints, a
//                      camera tagged "MainCamera", a Shake_Utility, each car's path object
//   each car template  (every playerPrefabs entry, which "CarID" may pick, and racerPrefabs from
//                      1) the root tagged "Player" (player cars) or "Racer", children untagged;
//                      EasyCarController with wheels 0 to 3, EasyCarAudio, Car_AI with its
//                      rayPosition, Car_Position, a RigidBody and exactly one collider on the
//                      root; a RacerName unique among the race's cars; one rank marker per car
//
// Each problem is one line naming the object path, the component and field, what is wrong and
// what the race does about it:
//   "Race Manager: Race_Manager.spawnPositions[3]: missing (3 spawn points for 4 cars); car 3 is not spawned"

#include <string>
#include <vector>

namespace Quenlar {

class Race_Manager;

struct RaceSceneReport {
  std::vector<std::string> problems;  // one line each, in the order above
  int carID = 0;  // the player's template index the set-up uses: the stored "CarID", or 0 when outside playerPrefabs
  bool ok() const { return problems.empty(); }
};

// Checks `manager`'s scene and templates. `storedCarID` is the value of "CarID".
RaceSceneReport validate_race_scene(const Race_Manager& manager, int storedCarID);

}  // namespace Quenlar
