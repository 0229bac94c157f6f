#pragma once
// The race manager: the one central component of a race scene. It spawns the cars, holds them
// until the player asks for the start, runs the start sequence, writes the race texts, keeps the
// ranking and ends the race for the player.
//
// Contents
//   Racer_Position   the ranking record of one car
//   Fields           editor data and runtime state, in the order data files list them
//   Operations       StartRace_Button, StartRace (bindable), StartRaceDelay, Update_Position,
//                    Update_Positions_Display, Finish_Race (bindable)
//   Callbacks        start (the set-up routine), update (start key, race texts)
//
// T is `timeScale`, installed as the game time scale for the race, so a wait of k x T game
// seconds lasts k real seconds. All times are game seconds.
//
// Set-up (the start routine, synchronous up to its one wait, so the cars exist and start in the
// scene's first frame, before anything that looks for "Player" or "Racer" one frame later):
//   listener volume 1, time scale T, frame-rate target "Target FPS" when above 25; startUI, raceUI
//   and mobileControls hidden; the countdown takes T; racerPrefabs[0] := playerPrefabs["CarID"];
//   car i spawned at spawnPositions[i] (markers off, driver not started, RacerID i) and enrolled
//   in the ranking; the player's car (tagged "Player") held by its Clutch, player input off.
//   3 x T later: startUI shown, canStart set, the finish rows and money label filled.
//
// Start: the start key (once canStart) or the start button, once per race (dontGetKey):
//   0        input on, startUI hidden, raceUI shown, mobileControls for Mobile control only,
//            positionUI when "ShowPositionUI" is 3
//   1        the countdown starts
//   1 + 3T   release: every Car_AI raceStarted, every Clutch cleared, the player's random
//            flames stopped; start wheelspin for the player above 0.6 throttle and every racer;
//            pause and nitro allowed
//   + startDuration   the player's body shake ends
//   + 1      every Car_AI may check for being stuck
// With the runner's autopilot the player's car is handed to its own computer driver at the
// release, as the finish does.
//
// Finish (from the checkpoint at the start line, for the player above totalLaps laps): the
// player's car goes to its computer driver with the hand brake released, input off, camera 0,
// the finish panel with the rows and the place 0 to 3 (first three ranks by name) passed to the
// award. It is not latched: every later such crossing runs it again (the award itself pays once).
//
// Bad scene data never crashes the race: the scene is checked at set-up (RaceSceneValidator.h),
// each problem logged once naming the object and the field, and the step that needs the piece
// skips. A "CarID" outside playerPrefabs uses car 0; a car slot without its template or spawn
// point is not spawned (the cars that are spawned take consecutive RacerIDs).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Text;
}

namespace Quenlar {

class Car_Position;

class Race_Manager : public engine::Component {
 public:
  // The ranking record of one car. Held by shared pointer: `positions` and `sortedPositions`
  // hold the same records, never copies.
  struct Racer_Position {
    int ID = 0;             // never assigned
    std::string Name;       // the car's RacerName: the key ranks are matched by
    float Position = 0.0f;  // the car's last progress value; 0 until its first report
  };

  // ---- fields, in declaration order ------------------------------------------------------------
  int levelID = 0;                 // index of this level; the award key is "Award_Level_" + levelID
  bool showLocalPosition = false;  // runtime: show the cars' rank markers once the countdown ends
  float timeScale = 1.0f;          // game time scale during the race (T)
  int counterNumbers = 3;          // countdown steps (T each) before the release
  int totalLaps = 3;               // the player finishes when its lap count exceeds it
  engine::Ref<engine::Object> startCounter;    // runtime: the countdown's object
  engine::Ref<engine::Object> startUI;         // required: start panel, carries the Start_Finish_UI
  engine::Ref<engine::Object> raceUI;          // optional: race HUD panel
  engine::Ref<engine::Object> raceFinishUI;    // required: finish panel (the same object as startUI)
  engine::Ref<engine::Object> positionUI;      // required: ranking panel ("ShowPositionUI" == 3)
  engine::Ref<engine::Object> mobileControls;  // required: on-screen driving controls
  engine::KeyCode startKey = engine::KeyCode::F;  // requests the start
  engine::Ref<engine::Text> playerInfo;        // optional: "Pos : rank / cars"
  engine::Ref<engine::Text> lapInfo;           // optional: "Lap : lap / totalLaps"
  std::vector<engine::Ref<engine::Text>> racerInfo;  // ranking rows, row i shows rank i + 1; may be empty
  std::vector<std::shared_ptr<Racer_Position>> positions;        // runtime: index = RacerID
  std::vector<std::shared_ptr<Racer_Position>> sortedPositions;  // runtime: the same records, best first
  std::vector<std::string> racerNames;                  // runtime: RacerName of every car, index = RacerID
  std::vector<engine::Ref<engine::Object>> playerPrefabs;  // the player's car templates, index = "CarID"
  engine::Ref<engine::Object> playerPrefab;             // declared; nothing reads or writes it
  std::vector<engine::Ref<engine::Object>> racerPrefabs;   // the race's cars in grid order; [0] = the player's
  std::vector<engine::Ref<engine::Transform>> spawnPositions;  // spawn pose of car i; [0] = the player's
  std::vector<engine::Ref<Car_Position>> carPositions;  // runtime: the cars, index = RacerID
  engine::Ref<Car_Position> playerPosition;             // runtime: the player car's progress
  bool raceStarted = false;        // declared; nothing reads or writes it
  bool dontGetKey = false;         // runtime: a start was requested; later requests are ignored
  std::string playerName = "Player";  // runtime: the player car's RacerName
  bool canStart = false;           // runtime: the start key is accepted

  // ---- operations --------------------------------------------------------------------------------

  // The start button: starts StartRaceDelay unless a start was requested before.
  void StartRace_Button();
  // Starts StartRaceDelay without looking at dontGetKey (a scene may bind it).
  void StartRace();
  // The start-race sequence (see above).
  engine::Routine StartRaceDelay();

  // Stores car `racerID`'s progress (a progress text) and re-ranks: sortedPositions becomes the
  // records sorted by value ascending with a stable sort, then reversed, so among equal values
  // the higher RacerID ranks first. The player's rank goes to its currentPosition, and every
  // car's marker shows its rank. A text that does not parse keeps the previous value; an unknown
  // racerID is logged once and ignored.
  void Update_Position(int racerID, const std::string& totalPoints);

  // Fills the finish rows of the first active Start_Finish_UI with the ranking's names (rows
  // without a car or a label keep their text) and the start panel's money label.
  void Update_Positions_Display();

  // The end of the race for the player (see above).
  void Finish_Race();

  // ---- callbacks ---------------------------------------------------------------------------------
  void start() override;
  void update() override;

  // ---- race state for reports and tests ----------------------------------------------------------
  bool released() const { return released_; }            // the cars have been released
  double release_time() const { return release_time_; }  // game time of the release
  bool player_finished() const { return finish_place_ >= 0; }
  int finish_place() const { return finish_place_; }     // last finishing place, -1 before the finish

  static void reflect(engine::TypeBuilder<Race_Manager>& t);

 private:
  engine::Routine SetUpRace();
  void spawn_cars(int carID);
  void write_race_texts();
  void hand_player_to_driver();
  // Logs `line` the first time this manager reports `key`.
  void report(std::string_view key, const std::string& line) const;

  bool released_ = false;
  double release_time_ = 0.0;
  int finish_place_ = -1;
};

}  // namespace Quenlar
