#pragma once
// The race manager of a race scene. Minimal for now (completed by the race manager's own work):
// the members the progress, checkpoint, countdown, pause, award and settings components use, with their
// final names and defaults, and the ranking, which belongs with the progress reports.
//
// Ranking. Every car's progress routine reports its progress text here; the car's record takes
// the value read from it, and the records are re-ranked at once, highest value first. Ranks are
// matched to cars by name (`Racer_Position.Name` against `Car_Position.RacerName`).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <memory>
#include <string>
#include <vector>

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

  int levelID = 0;                 // index of this level; the award key is "Award_Level_" + levelID
  bool showLocalPosition = false;  // show the cars' rank markers once the countdown ends
  float timeScale = 1.0f;          // game time scale during the race (T)
  int totalLaps = 3;               // the player finishes when its lap count exceeds it
  engine::Ref<engine::Object> positionUI;  // ranking panel, shown only when "ShowPositionUI" is 3
  std::vector<std::shared_ptr<Racer_Position>> positions;        // runtime: index = RacerID
  std::vector<std::shared_ptr<Racer_Position>> sortedPositions;  // runtime: the same records, best first
  std::vector<engine::Ref<Car_Position>> carPositions;  // runtime: the cars, index = RacerID
  engine::Ref<Car_Position> playerPosition;             // runtime: the player car's progress
  std::string playerName = "Player";                    // runtime: the player car's RacerName

  // Stores car `racerID`'s progress (a progress text) and re-ranks: sortedPositions becomes the
  // records sorted by value ascending with a stable sort, then reversed, so among equal values
  // the higher RacerID ranks first. The player's rank goes to its currentPosition, and every
  // car's marker shows its rank. A text that does not parse keeps the previous value; an unknown
  // racerID is logged once and ignored.
  void Update_Position(int racerID, const std::string& totalPoints);

  // The end of the race for the player. For now only the finishing place (0 to 3: the first of
  // the first three ranks named playerName) and the award on the scene's first Start_Finish_UI.
  void Finish_Race();

  static void reflect(engine::TypeBuilder<Race_Manager>& t);
};

}  // namespace Quenlar
