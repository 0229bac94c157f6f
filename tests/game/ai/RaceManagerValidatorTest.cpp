// The race-scene check on broken copies of a complete race scene: each fault is named in one line,
// and the race still sets up, starts and releases its cars without it.

#include "game/ai/RaceSceneValidator.h"

#include "RaceManagerTestScene.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Text.h"
#include "game/ai/Car_AI.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Race_Manager.h"
#include "game/utility/InputSystem.h"
#include "game/utility/SettingsKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace Quenlar;
using racescene::RaceScene;

namespace {

// One second at time scale 1 is 64 frames of 1/64 s, so 5 * kSecond below runs 320 frames.
constexpr int kSecond = racescene::kFramesPerSecond;

// Finds a racer template, not a spawned car. The race spawns from the templates in the first
// frame, so a change made here before that frame reaches the car on the grid. An unknown name
// gives null, and the cases below use the result unchecked, so they may only ask for Red, Yellow
// or Black.
Object* racer(RaceScene& s, const char* name) {
  for (Object* t : s.racer_templates)
    if (t->name() == name) return t;
  return nullptr;
}

// The baseline for the fault table: if the untouched scene reported anything, the exact lists
// below could not match. The failure message is only evaluated when the check fails, so front() is
// not called on an empty list.
TEST(RaceSceneValidator, CompleteSceneHasNoProblems) {
  RaceScene s;
  const RaceSceneReport report = validate_race_scene(*s.race, 1);
  EXPECT_TRUE(report.ok()) << report.problems.front();
  // Id 1 lies within the two player cars, so the report keeps it.
  EXPECT_EQ(report.carID, 1);
}

TEST(RaceSceneValidator, EachFaultIsNamedOnceAndTheRaceStillRuns) {
  const std::string rm = "Race Manager: ";
  struct Case {
    const char* what;
    // Runs on a built scene before its first frame, so both the check and the race's own set-up
    // meet the fault.
    std::function<void(RaceScene&)> spoil;
    // The full report in order; a fault that hits two cars, such as two missing spawn points,
    // gives two lines.
    std::vector<std::string> problems;
    // Counts only cars that are both spawned and carry a Car_Position. An empty slot and a racer
    // without Car_Position both bring 4 down to 3, while a wrong tag or a doubled name leaves it
    // at 4.
    size_t ranked;  // cars in the ranking after the set-up
  };
  // With the default stored id 1 the player drives player_templates[1], which is why the name
  // clash with Black is set up on that template.
  const std::vector<Case> cases = {
      {"CarID outside the player cars", [](RaceScene&) { settings::write(settings::CarID(), 5); },
       {rm + "Race_Manager.playerPrefabs: \"CarID\" 5 is outside the 2 player cars; car 0 is used"}, 4},
      {"fewer spawn points than cars", [](RaceScene& s) { s.race->spawnPositions.resize(2); },
       {rm + "Race_Manager.spawnPositions[2]: missing (2 spawn points for 4 cars); car 2 is not spawned",
        rm + "Race_Manager.spawnPositions[3]: missing (2 spawn points for 4 cars); car 3 is not spawned"},
       2},
      {"an empty racer slot", [](RaceScene& s) { s.race->racerPrefabs[2] = nullptr; },
       {rm + "Race_Manager.racerPrefabs[2]: empty; car 2 is not spawned"}, 3},
      {"no racers at all", [](RaceScene& s) { s.race->racerPrefabs.clear(); },
       {rm + "Race_Manager.racerPrefabs: empty; no car is spawned"}, 0},
      {"fewer rank markers than cars",
       [](RaceScene& s) { racer(s, "Yellow")->get_component<Car_Position>()->localPositions.resize(2); },
       {rm + "Race_Manager.racerPrefabs[2] (Yellow): Car_Position.localPositions: 2 rank markers for 4 cars; ranks "
             "from 3 show none"},
       4},
      {"a countdown without its beep",
       [](RaceScene& s) { s.env.world().destroy(s.countdown->get_component<AudioSource>()); },
       {"Countdown: Start_Counter: no AudioSource on its object; the countdown runs without its beep"}, 4},
      {"a racer without its driver",
       [](RaceScene& s) { s.env.runtime().templates().destroy(racer(s, "Red")->get_component<Car_AI>()); },
       {rm + "Race_Manager.racerPrefabs[1] (Red): Car_AI: missing; the car has no computer driver"}, 4},
      {"a racer without its progress",
       [](RaceScene& s) { s.env.runtime().templates().destroy(racer(s, "Black")->get_component<Car_Position>()); },
       {rm + "Race_Manager.racerPrefabs[3] (Black): Car_Position: missing; the car is spawned but not ranked"}, 3},
      {"two colliders on a root",
       [](RaceScene& s) { racer(s, "Black")->add_component<BoxCollider>(); },
       {rm + "Race_Manager.racerPrefabs[3] (Black): 2 colliders on the root, where exactly one belongs; each one "
             "enters every checkpoint, so laps and the finish count twice"},
       4},
      {"a racer tagged as the player", [](RaceScene& s) { racer(s, "Red")->set_tag("Player"); },
       {rm + "Race_Manager.racerPrefabs[1] (Red): tagged \"Player\" instead of \"Racer\"; the car is not treated as "
             "a racer"},
       4},
      {"a tagged child", [](RaceScene& s) { racer(s, "Red")->find_child("Body")->set_tag("Racer"); },
       {rm + "Race_Manager.racerPrefabs[1] (Red): child Red/Body is tagged \"Racer\"; track zones and lookups by "
             "tag would count it as a car"},
       4},
      {"two racers with one name",
       [](RaceScene& s) { racer(s, "Yellow")->get_component<Car_Position>()->RacerName = "Red"; },
       {rm + "Car_Position.RacerName: \"Red\" is carried by racerPrefabs[1], racerPrefabs[2]; ranks and the "
             "finishing place are matched by name, so these cars are confused"},
       4},
      {"the player named like a racer",
       [](RaceScene& s) { s.player_templates[1]->get_component<Car_Position>()->RacerName = "Black"; },
       {rm + "Car_Position.RacerName: \"Black\" is carried by playerPrefabs[1], racerPrefabs[3]; ranks and the "
             "finishing place are matched by name, so these cars are confused"},
       4},
      {"a finish panel apart from the start panel", [](RaceScene& s) { s.race->raceFinishUI = s.hud; },
       {rm + "Race_Manager.raceFinishUI: Canvas/HUD is not startUI (Canvas/Start Finish Panel); the finish looks "
             "its award up on the start panel, which stays hidden"},
       4},
      {"two input systems",
       [](RaceScene& s) { s.env.world().create_object("Second Input", &s.race->object())->add_component<InputSystem>(); },
       {rm + "InputSystem: 2 on the race manager's object and below it, where exactly one belongs; only the first "
             "is switched"},
       4},
      {"no path for the drivers", [](RaceScene& s) { s.env.world().find("Path_1")->set_name("Path_2"); },
       {rm + "Car_AI.pathName: no active object named \"Path_1\"; its computer drivers stand still"}, 4},
  };
  for (const Case& c : cases) {
    // Each case gets a scene of its own, so faults do not add up and the set-up runs anew.
    RaceScene s;
    c.spoil(s);
    // The id is read back after the fault is applied; that is how the first case hands 5 to the
    // check instead of the usual 1.
    const RaceSceneReport report = validate_race_scene(*s.race, settings::read(settings::CarID()));
    // Comparing whole lists also catches an extra line, a missing one or a changed order.
    EXPECT_EQ(report.problems, c.problems) << c.what;

    // The set-up logs exactly these lines and degrades; the race starts and releases its cars.
    log::Capture capture;
    // The set-up runs in this frame, so the capture has to be open before it.
    s.frames(1);
    for (const std::string& line : c.problems) EXPECT_TRUE(capture.contains(line)) << c.what << ": " << line;
    EXPECT_EQ(s.race->carPositions.size(), c.ranked) << c.what;
    EXPECT_EQ(s.race->positions.size(), c.ranked) << c.what;
    // RacerIDs have no gaps: with slot 2 empty, the three remaining cars carry 0, 1 and 2, not 0,
    // 1 and 3.
    for (size_t i = 0; i < c.ranked; ++i) EXPECT_EQ(s.position(int(i))->RacerID, int(i)) << c.what;
    s.race->StartRace_Button();
    // The button is pressed without waiting for the start panel; the countdown must have let the
    // cars go within these 320 frames.
    s.frames(5 * kSecond);
    EXPECT_TRUE(s.race->released()) << c.what;
    // With no ranked car position(0) has nothing to return, so the label is checked only when
    // there is one. Ranks count from 0 and the label from 1: rank 0 among 3 ranked cars reads "Pos
    // : 1 / 3".
    if (c.ranked > 0) {
      EXPECT_EQ(s.player_info->text, "Pos : " + std::to_string(s.position(0)->currentPosition + 1) + " / " +
                                         std::to_string(c.ranked))
          << c.what;
    }
  }
}

}  // namespace
