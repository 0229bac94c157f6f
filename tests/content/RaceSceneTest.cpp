// The built race scenes: the document against the race's contract (validator, fixed names, layers,
// the track's arrangement), and a whole race of Race_Track_1 run by the autopilot as a player
// would start it.
#include "ContentRuntime.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Text.h"
#include "game/RaceRunner.h"
#include "game/ai/Car_AI.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Checkpoint_Manager.h"
#include "game/ai/Checkpoint_Trigger.h"
#include "game/ai/RaceSceneValidator.h"
#include "game/ai/Race_Manager.h"
#include "game/ai/Waypoint_System.h"
#include "game/utility/InputSystem.h"
#include "game/utility/Pause_Menu.h"
#include "game/utility/SmoothFollow2.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/Start_Finish_UI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Object;

// The race's own checks against its scene and templates, and what the other builders' hooks rely
// on, in every race scene the build makes.
class RaceSceneDocument : public testing::TestWithParam<const char*> {};

TEST_P(RaceSceneDocument, MeetsTheRaceContract) {
  contenttest::ContentRuntime content;
  engine::TestRunner& run = *content.runner;
  ASSERT_TRUE(run.load_scene(GetParam())) << run.error();
  engine::World& w = run.world();
  auto* race = w.find_first<Quenlar::Race_Manager>();
  ASSERT_NE(race, nullptr);
  const Quenlar::RaceSceneReport check = Quenlar::validate_race_scene(*race, 0);
  EXPECT_TRUE(check.ok()) << testing::PrintToString(check.problems);

  // The fixed names other builders hook into.
  for (const char* path : {"Race Manager", "Race UI", "Sun", "Chase Camera/Main Camera",
                           "Race Manager/Player Input", "Track", "Path_1", "Checkpoints"})
    EXPECT_NE(w.find(path), nullptr) << path;
  // Inactive objects drop out of find(), so the pause panel is read through the pause menu.
  auto* pause = w.find_first<Quenlar::Pause_Menu>();
  ASSERT_NE(pause, nullptr);
  ASSERT_NE(pause->pauseMenu.get(), nullptr);
  EXPECT_EQ(pause->pauseMenu->path(), "Race UI/Pause Panel");
  EXPECT_FALSE(pause->pauseMenu->active_self());
  EXPECT_EQ(w.find("Race UI")->layer(), engine::layers::index("UI"));
  EXPECT_EQ(w.find("Chase Camera/Main Camera")->tag(), "MainCamera");
  EXPECT_NE(w.find("Sun")->get_component<engine::render::Light>(), nullptr);
  EXPECT_EQ(race->startUI.get(), race->raceFinishUI.get());
  ASSERT_NE(race->startUI.get(), nullptr);
  EXPECT_NE(race->startUI->get_component<Quenlar::Start_Finish_UI>(), nullptr);
  EXPECT_EQ(race->totalLaps, 3);

  // Checkpoints: trigger boxes on "Ignore Raycast" under the manager, each knowing its index.
  auto* checkpoints = w.find_first<Quenlar::Checkpoint_Manager>();
  ASSERT_NE(checkpoints, nullptr);
  ASSERT_GE(checkpoints->checkpoints.size(), 4u);
  for (size_t i = 0; i < checkpoints->checkpoints.size(); ++i) {
    Object& cp = checkpoints->checkpoints[i]->object();
    EXPECT_EQ(cp.layer(), 2) << cp.name();
    auto* box = cp.get_component<engine::BoxCollider>();
    ASSERT_NE(box, nullptr) << cp.name();
    EXPECT_TRUE(box->is_trigger()) << cp.name();
    auto* trigger = cp.get_component<Quenlar::Checkpoint_Trigger>();
    ASSERT_NE(trigger, nullptr) << cp.name();
    EXPECT_EQ(trigger->currentCheckpoint, int(i));
    EXPECT_EQ(cp.transform().parent(), &checkpoints->object().transform());
  }

  // The path: a loop of waypoints more than 22 m apart (one advances per frame at most), the
  // first ahead of the grid.
  auto* path = w.find("Path_1")->get_component<Quenlar::Waypoint_System>();
  ASSERT_NE(path, nullptr);
  const auto& ways = path->waypoints;
  ASSERT_GE(ways.size(), 10u);
  for (size_t i = 0; i < ways.size(); ++i) {
    const engine::Vec3 a = ways[i]->position(), b = ways[(i + 1) % ways.size()]->position();
    EXPECT_GT(glm::length(a - b), 22.0f) << "Way " << i;
  }
  const engine::Transform& grid0 = *race->spawnPositions.at(0);
  const engine::Vec3 ahead = grid0.inverse_transform_point(ways[0]->position());
  EXPECT_GT(ahead.z, 5.0f);

  // The grid: a slot per car, just before checkpoint 0 and outside its volume (the first crossing
  // counts lap 1).
  const engine::Transform& cp0 = *checkpoints->checkpoints[0];
  // The box may reach further forward than back (over the first waypoint): its entry face counts.
  const auto* cp0_box = cp0.object().get_component<engine::BoxCollider>();
  const float entry = cp0_box->center().z - 0.5f * cp0_box->size().z;
  ASSERT_GE(race->spawnPositions.size(), race->racerPrefabs.size());
  for (size_t i = 0; i < race->racerPrefabs.size(); ++i) {
    const engine::Vec3 local = cp0.inverse_transform_point(race->spawnPositions[i]->position());
    EXPECT_LT(local.z, entry - 2.2f) << "Spawn " << i;  // a car's half length clear of it
    EXPECT_GT(local.z, -60.0f) << "Spawn " << i;
  }

  // At least four cars, with distinct names and a computer driver that sees other cars.
  ASSERT_GE(race->racerPrefabs.size(), 4u);
  std::set<std::string> names;
  for (size_t i = 1; i < race->racerPrefabs.size(); ++i) {
    const Object* car = race->racerPrefabs[i].get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->tag(), "Racer");
    names.insert(car->get_component<Quenlar::Car_Position>()->RacerName);
    const auto* ai = car->get_component<Quenlar::Car_AI>();
    EXPECT_EQ(ai->pathName, "Path_1");
    EXPECT_TRUE(ai->raycastLayers.contains(car->layer()));
  }
  for (const auto& p : race->playerPrefabs) {
    EXPECT_EQ(p->tag(), "Player");
    names.insert(p->get_component<Quenlar::Car_Position>()->RacerName);
  }
  // The racers' names and the one all player cars share ("Player"): one per car of the race.
  EXPECT_EQ(names.size(), race->racerPrefabs.size()) << "racers and the player need distinct names";

  // The first frame spawns every car on its slot; the chase camera's line of sight stops at
  // neither a car nor a trigger.
  run.step(2);
  ASSERT_EQ(race->carPositions.size(), race->racerPrefabs.size());
  EXPECT_EQ(w.find_all_with_tag("Player").size(), 1u);
  for (size_t i = 0; i < race->carPositions.size(); ++i) {
    const Object& car = race->carPositions[i]->object();
    EXPECT_LT(glm::length(car.transform().position() - race->spawnPositions[i]->position()), 1.0f) << car.name();
  }
  auto* follow2 = w.find_first<Quenlar::SmoothFollow2>();
  ASSERT_NE(follow2, nullptr);
  EXPECT_FALSE(follow2->lineOfSightMask.contains(race->carPositions[0]->object().layer()));
  EXPECT_FALSE(follow2->lineOfSightMask.contains(engine::layers::kIgnoreRaycast));
  EXPECT_TRUE(follow2->lineOfSightMask.contains(engine::layers::kDefault));
}

INSTANTIATE_TEST_SUITE_P(Tracks, RaceSceneDocument,
                         testing::Values("Race_Track_1", "Race_Track_2", "Race_Track_3", "Race_Track_4"));


// ---- a whole race ------------------------------------------------------------------------------

constexpr float kDt = 0.02f;
constexpr int kFps = 50;
constexpr uint32_t kSeed = 7;

// Laps of the test race: RACE_LAPS, else 1.
int laps() {
  const char* env = std::getenv("RACE_LAPS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 1;
}

struct CarTrace {
  std::string name;
  float longest_still = 0.0f;  // s, the longest spell below 7 km/h after the release
  float still = 0.0f;
};

// A race of Race_Track_1 as `offroad --autopilot` runs it, started with the start key once the
// start panel shows. RACE_TRACE=1 prints every car once a second (for tuning the drivers).
class AutopilotRace {
 public:
  AutopilotRace() {
    game::set_autopilot(true);
    run.runtime().random().seed(kSeed);
    loaded = run.load_scene("Race_Track_1");
    if (!loaded) return;
    race = run.find_first<Quenlar::Race_Manager>();
    trace = std::getenv("RACE_TRACE") != nullptr;
  }
  ~AutopilotRace() { game::set_autopilot(false); }

  // Frames until the start panel accepts the key, then the key tapped once.
  bool start() {
    if (!run.step_until([&] { return race->canStart; }, 10 * kFps)) return false;
    start_frame = run.frames();
    run.tap(race->startKey);
    return true;
  }

  // One frame, keeping each car's still spells.
  void step() {
    run.step();
    if (!race->released()) return;
    if (cars.empty())
      for (const auto& p : race->carPositions) cars.push_back(CarTrace{p ? p->RacerName : std::string()});
    for (size_t i = 0; i < cars.size() && i < race->carPositions.size(); ++i) {
      const Quenlar::Car_Position* p = race->carPositions[i].get();
      if (!p) continue;
      const auto* body = p->object().get_component<engine::RigidBody>();
      const float kmh = body ? glm::length(body->velocity()) * 3.6f : 0.0f;
      // Cars that finished may slow at will; the race cares about the laps before.
      if (kmh < 7.0f && p->currentLap <= race->totalLaps) cars[i].still += kDt;
      else cars[i].still = 0.0f;
      cars[i].longest_still = std::max(cars[i].longest_still, cars[i].still);
    }
    if (trace && run.frames() % kFps == 0) {
      std::string line = "t " + std::to_string(int(run.time()));
      for (const auto& p : race->carPositions) {
        if (!p) continue;
        const engine::Vec3 x = p->transform().position();
        const auto* body = p->object().get_component<engine::RigidBody>();
        const auto* ai = p->object().get_component<Quenlar::Car_AI>();
        char buf[200];
        std::snprintf(buf, sizeof buf, " | %s L%d C%d W%d %.0fkm/h (%.0f %.0f %.0f)%s", p->RacerName.c_str(),
                      p->currentLap, p->currentCheckpoint, ai ? ai->currentWaypoint : -1,
                      body ? glm::length(body->velocity()) * 3.6 : 0.0, x.x, x.y, x.z,
                      ai && ai->isReversing ? " R" : "");
        line += buf;
      }
      std::printf("%s\n", line.c_str());
    }
  }

  bool everyone_done() const {
    if (!race->player_finished()) return false;
    for (const auto& p : race->carPositions)
      if (p && p->currentLap <= race->totalLaps) return false;
    return true;
  }

  contenttest::ContentRuntime content;
  engine::TestRunner& run = *content.runner;
  bool loaded = false;
  bool trace = false;
  Quenlar::Race_Manager* race = nullptr;
  uint64_t start_frame = 0;
  std::vector<CarTrace> cars;
};

TEST(AutopilotRaceTest, EveryCarLapsAndThePlayerIsPlacedAndPaid) {
  nlohmann::json at_check;  // the report 20 s after the release, for the repeat below
  int check_frame = 0;
  {
    AutopilotRace r;
    ASSERT_TRUE(r.loaded) << r.run.error();
    const int money_before = r.run.report()["store"].value("TotalScores", -1);
    ASSERT_GE(money_before, 0) << "the scene seeds the first-run settings";
    // One lap keeps the race inside the test budget of a sanitizer build under load; the scene's
    // own three laps run with RACE_LAPS=3 (and in `offroad --autopilot`).
    r.race->totalLaps = laps();
    ASSERT_TRUE(r.start());
    // A lap takes about 65 s; the last car gets a generous margin.
    const int limit = (40 + 90 * r.race->totalLaps) * kFps;
    int frames = 0;
    while (!r.everyone_done() && frames < limit) {
      r.step();
      ++frames;
      if (r.race->released() && check_frame == 0 && r.run.time() - r.race->release_time() >= 20.0) {
        check_frame = int(r.run.frames());
        at_check = r.run.report();
      }
    }
    ASSERT_TRUE(r.everyone_done()) << "after " << frames / kFps << " s";
    for (const CarTrace& c : r.cars) EXPECT_LT(c.longest_still, 8.0f) << c.name << " stood still too long";

    const nlohmann::json report = r.run.report();
    const nlohmann::json& race = report["race"];
    EXPECT_TRUE(race["started"].get<bool>());
    EXPECT_TRUE(race["finished"].get<bool>());
    const int place = race["place"].get<int>();
    ASSERT_GE(place, 0);
    ASSERT_LE(place, 3);
    EXPECT_EQ(race["totalLaps"], r.race->totalLaps);
    const int prize[] = {3000, 2000, 1000, 0};
    EXPECT_EQ(report["store"]["TotalScores"].get<int>(), money_before + prize[place]);
    // The first-run value 3 is "no place yet"; any podium place replaces it.
    EXPECT_EQ(report["store"]["Award_Level_0"].get<int>(), place);
    // The finish panel shows the money with the prize.
    const auto* panel = r.race->startUI->get_component<Quenlar::Start_Finish_UI>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->finishRaceMenu->active_self());
    EXPECT_EQ(panel->totalScores->text, "Total Scores : " + std::to_string(money_before + prize[place]));
    // Every car ranked; lap counts past the finish.
    for (const auto& o : report["objects"]) {
      if (!o.contains("rank")) continue;
      EXPECT_FALSE(o["rank"].is_null()) << o["name"];
      EXPECT_GT(o["lap"].get<int>(), r.race->totalLaps) << o["name"];
    }
  }
  // The same seed repeats the race: the report 20 s after the release is the same.
  ASSERT_GT(check_frame, 0);
  AutopilotRace again;
  ASSERT_TRUE(again.loaded);
  again.race->totalLaps = laps();
  ASSERT_TRUE(again.start());
  while (int(again.run.frames()) < check_frame) again.step();
  EXPECT_EQ(again.run.report().dump(), at_check.dump());
}
}  // namespace
