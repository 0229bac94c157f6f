// The race manager in a whole race scene: the set-up and its timing at T = 1 and T = 2, the start
// request (once), spawning with the player's chosen car in slot 0, hold and release, the race
// texts, the finish with its place and award, the runner's autopilot and report.

#include "game/ai/Race_Manager.h"

#include "RaceManagerTestScene.h"
#include "engine/app/Report.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/RaceRunner.h"
#include "game/ai/Car_AI.h"
#include "game/ai/Car_Position.h"
#include "game/ai/RaceProgress.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/EasyCarController.h"
#include "game/utility/CameraSwitch.h"
#include "game/utility/InputSystem.h"
#include "game/utility/Nitro_Feature.h"
#include "game/utility/Pause_Menu.h"
#include "game/utility/Racer_Nitro.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/Start_Counter.h"
#include "game/utility/Start_Finish_UI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using namespace Quenlar;
using racescene::RaceScene;

namespace {

constexpr int kSecond = racescene::kFramesPerSecond;  // frames per real second

template <class T> T* on(Object* o) { return o ? o->get_component<T>() : nullptr; }

Object* player_car(RaceScene& s) { return s.env.world().find_with_tag("Player"); }

bool released(RaceScene& s) {
  for (Car_AI* ai : s.env.world().find_all<Car_AI>())
    if (!ai->raceStarted || on<EasyCarController>(&ai->object())->Clutch) return false;
  return on<EasyCarAudio>(player_car(s))->stopRandom && s.pause->raceIsStarted;
}

bool reverse_checks(RaceScene& s) {
  for (Car_AI* ai : s.env.world().find_all<Car_AI>())
    if (!ai->canReverseCheck) return false;
  return true;
}

// ---- set-up and start sequence -------------------------------------------------------------------

// Frames counted from the scene's first frame (1), 64 a real second.
struct Timeline {
  int start_panel = 0;     // startUI shown and canStart set
  int countdown = 0;       // counter_0 shown: StartCounter ran
  int countdowns = 0;      // how often counter_0 was shown (one start sequence only)
  int release = 0;         // every driver started and every clutch cleared
  int shake_end = 0;       // the player's body shake cleared
  int reverse_checks = 0;  // every driver may check for being stuck
  bool operator==(const Timeline&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Timeline& t) {
  return os << "{panel " << t.start_panel << ", countdown " << t.countdown << " x" << t.countdowns << ", release "
            << t.release << ", shake end " << t.shake_end << ", reverse checks " << t.reverse_checks << "}";
}

TEST(RaceManagerStart, SequenceLastsRealSecondsAtEveryTimeScaleAndStartsOnce) {
  for (float T : {1.0f, 2.0f}) {
    RaceScene s({.time_scale = T});
    s.input->motorInput = 1.0f;  // full throttle on the clutch: the body shakes until told to stop
    const int key_frame = 200;   // the start key, once the start panel shows
    const int game_second = int(float(kSecond) / T);
    Timeline seen;
    bool was_counting = false;
    for (int f = 1; f <= 800; ++f) {
      Input& in = s.env.runtime().input();
      // A key before the panel is ignored; a second key and the button after the first do nothing.
      if (f == 100 || f == key_frame || f == key_frame + 20) in.inject_key(KeyCode::F, true);
      if (f == 101 || f == key_frame + 1 || f == key_frame + 21) in.inject_key(KeyCode::F, false);
      if (f == key_frame + 10) s.race->StartRace_Button();
      s.frames(1);
      if (f == 1) {
        EXPECT_EQ(s.env.runtime().time().time_scale(), T);
        EXPECT_TRUE(on<EasyCarController>(player_car(s))->Clutch);
        EXPECT_FALSE(s.input->canControl);
        EXPECT_FALSE(s.start_panel->active_self() || s.hud->active_self() || s.mobile_controls->active_self());
        EXPECT_EQ(s.counter->timeScale, T);
        EXPECT_EQ(s.race->startCounter.get(), s.countdown);
      }
      if (f == 150) {
        EXPECT_FALSE(s.race->dontGetKey || s.input->canControl) << "a key before the start panel";
      }
      if (f == key_frame) {
        EXPECT_TRUE(s.input->canControl && s.hud->active_self() && s.mobile_controls->active_self());
        EXPECT_FALSE(s.start_panel->active_self());
      }
      if (!seen.start_panel && s.race->canStart && s.start_panel->active_self()) seen.start_panel = f;
      const bool counting = s.counters[0]->active_self();
      if (counting && !was_counting) {
        ++seen.countdowns;
        if (!seen.countdown) seen.countdown = f;
      }
      was_counting = counting;
      if (!seen.release && released(s)) seen.release = f;
      if (seen.release && !seen.shake_end && !on<EasyCarController>(player_car(s))->shaking) seen.shake_end = f;
      if (!seen.reverse_checks && reverse_checks(s)) seen.reverse_checks = f;
    }
    // 1.7 game seconds of shake are 108.8 frames at T = 1, 54.4 at T = 2: the wait ends in the
    // first frame at or past it.
    const int shake = T == 1.0f ? 109 : 55;
    const Timeline expected{1 + 3 * kSecond,
                            key_frame + game_second,
                            1,
                            key_frame + game_second + 3 * kSecond,
                            key_frame + game_second + 3 * kSecond + shake,
                            key_frame + game_second + 3 * kSecond + shake + game_second};
    EXPECT_EQ(seen, expected) << "T = " << T;
  }
}

TEST(RaceManagerStart, SetUpInstallsVolumeAndFrameRateTarget) {
  struct Case {
    int stored_fps;
    int target;  // the runtime's frame-rate target after the set-up (-1: left alone)
  };
  for (const Case c : {Case{60, 60}, Case{26, 26}, Case{25, -1}, Case{0, -1}}) {
    RaceScene s;
    settings::write(settings::TargetFPS(), c.stored_fps);
    s.env.runtime().time().set_target_frame_rate(-1);
    AudioListener::set_volume(0.0f);  // as a restart from the pause menu leaves it
    s.frames(1);
    EXPECT_EQ(s.env.runtime().time().target_frame_rate(), c.target) << c.stored_fps;
    EXPECT_EQ(AudioListener::volume(), 1.0f);
  }
}

// ---- spawning --------------------------------------------------------------------------------------

TEST(RaceManagerSpawn, ChosenCarTakesSlotZeroAndEveryCarIsEnrolledInGridOrder) {
  struct Case {
    int car_id;
    const char* player;
    bool logged;  // an id outside playerPrefabs falls back to car 0 with one line
  };
  for (const Case c : {Case{0, "Blue", false}, Case{1, "Green", false}, Case{2, "Blue", true}, Case{-1, "Blue", true}}) {
    RaceScene s({.car_id = c.car_id});
    log::Capture capture;
    s.frames(1);
    const std::string what = "CarID " + std::to_string(c.car_id);
    const std::vector<std::string> names{c.player, "Red", "Yellow", "Black"};
    EXPECT_EQ(s.race->racerNames, names) << what;
    EXPECT_EQ(s.race->racerPrefabs[0].get(), s.player_templates[c.car_id == 1 ? 1 : 0]) << what;
    EXPECT_EQ(s.race->playerName, c.player) << what;
    ASSERT_EQ(s.race->carPositions.size(), 4u) << what;
    EXPECT_EQ(s.race->playerPosition.get(), s.position(0)) << what;
    EXPECT_EQ(s.env.world().find_all_with_tag("Player"), std::vector<Object*>{s.car(0)}) << what;
    for (int i = 0; i < 4; ++i) {
      Car_Position* p = s.position(i);
      EXPECT_EQ(p->RacerID, i);
      EXPECT_EQ(p->RacerName, names[size_t(i)]);
      EXPECT_FALSE(p->displayPosition);
      EXPECT_FALSE(on<Car_AI>(&p->object())->raceStarted);
      EXPECT_EQ(p->object().transform().position(), s.spawns[size_t(i)]->position()) << what << " car " << i;
      EXPECT_EQ(s.race->positions[size_t(i)]->Name, names[size_t(i)]);
      EXPECT_EQ(s.race->positions[size_t(i)]->Position, 0.0f);
      EXPECT_EQ(s.race->sortedPositions[size_t(i)], s.race->positions[size_t(i)]);  // the same records
    }
    // The cars started in the frame they were made: their drivers set the progress up.
    EXPECT_EQ(s.position(2)->nextCheckpoint.get(), &s.env.world().find("Checkpoint 0")->transform());
    const std::string line = "Race Manager: Race_Manager.playerPrefabs: \"CarID\" " + std::to_string(c.car_id) +
                             " is outside the 2 player cars; car 0 is used";
    int from_manager = 0;
    for (const LogLine& l : capture.lines()) from_manager += l.text.rfind("Race Manager", 0) == 0;
    EXPECT_EQ(from_manager, c.logged ? 1 : 0) << what;
    EXPECT_EQ(capture.contains(line), c.logged) << what;
  }
}

// ---- hold and release --------------------------------------------------------------------------------

TEST(RaceManagerRelease, HoldsThePlayerByTheClutchAndSpinsTheWheelsAboveSixTenthsThrottle) {
  for (float throttle : {0.6f, 0.61f}) {
    RaceScene s;
    s.input->motorInput = throttle;  // Mobile control: the value persists
    s.frames(1);
    s.race->StartRace_Button();  // the button works before the start panel too
    EXPECT_TRUE(s.race->dontGetKey);
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 4; ++i) bodies.push_back(on<RigidBody>(s.car(i)));
    const Vec3 grid = s.car(0)->transform().position();
    while (!s.race->released()) s.frames(1);

    // Held until now: the player revved on the clutch without moving, the racers never drove.
    EXPECT_NEAR(s.car(0)->transform().position().z, grid.z, 0.05f);
    EXPECT_EQ(on<EasyCarController>(s.car(0))->throttleInput, throttle);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(on<EasyCarController>(s.car(i))->throttleInput, 0.0f);
    EXPECT_TRUE(released(s));
    EXPECT_TRUE(on<Nitro_Feature>(s.car(0))->raceIsStarted);
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(on<Racer_Nitro>(s.car(i))->raceIsStarted);

    // The start wheelspin halves the mass: the player's only above 0.6, every racer's.
    const float player_mass = throttle > 0.6f ? 600.0f : 1200.0f;
    EXPECT_EQ(bodies[0]->mass(), player_mass) << throttle;
    for (int i = 1; i < 4; ++i) EXPECT_EQ(bodies[size_t(i)]->mass(), 600.0f) << throttle;
    s.frames(int(2.3f * kSecond) + 1);
    for (RigidBody* b : bodies) EXPECT_EQ(b->mass(), 1200.0f) << throttle;
    EXPECT_TRUE(on<EasyCarAudio>(s.car(1))->raceIsStarted);

    // Released: everyone drives off.
    s.frames(kSecond);
    for (int i = 0; i < 4; ++i) EXPECT_GT(s.car(i)->transform().position().z, grid.z + 1.0f) << "car " << i;
  }
}

// ---- race texts ---------------------------------------------------------------------------------------

TEST(RaceManagerTexts, PositionLapAndRankingRowsFollowTheReports) {
  RaceScene s;
  s.frames(2);
  // Before any report: rank 1, lap 1, the rows in grid order; the fifth row has no car.
  EXPECT_EQ(s.player_info->text, "Pos : 1 / 4");
  EXPECT_EQ(s.lap_info->text, "Lap : 1 / 3");
  const std::vector<std::string> grid{"   1   |   Green", "   2   |   Red", "   3   |   Yellow", "   4   |   Black", "row"};
  for (size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(s.rows[i]->text, grid[i]);

  struct Case {
    int player_lap;
    int red_lap;
    const char* pos;
    const char* lap;
    const char* first;
  };
  // The cars' own reports rank them: lap first, then distance (Yellow is nearer checkpoint 0).
  const Case cases[] = {
      {1, 0, "Pos : 1 / 4", "Lap : 1 / 3", "   1   |   Green"},  // crossed the line at the start
      {2, 0, "Pos : 1 / 4", "Lap : 2 / 3", "   1   |   Green"},
      {2, 3, "Pos : 2 / 4", "Lap : 2 / 3", "   1   |   Red"},
      {4, 3, "Pos : 1 / 4", "Lap : 4 / 3", "   1   |   Green"},  // after the finish
  };
  for (const Case& c : cases) {
    s.position(0)->currentLap = c.player_lap;
    s.position(1)->currentLap = c.red_lap;
    s.frames(kSecond / 4);  // more than one report interval
    EXPECT_EQ(s.player_info->text, c.pos) << c.player_lap << "/" << c.red_lap;
    EXPECT_EQ(s.lap_info->text, c.lap) << c.player_lap << "/" << c.red_lap;
    EXPECT_EQ(s.rows[0]->text, c.first) << c.player_lap << "/" << c.red_lap;
    EXPECT_EQ(s.rows[2]->text, "   3   |   Yellow");
    EXPECT_EQ(s.rows[3]->text, "   4   |   Black");
    EXPECT_EQ(s.rows[4]->text, "row");
  }

  // Missing labels are named every frame.
  s.race->playerInfo = nullptr;
  s.race->lapInfo = nullptr;
  s.race->racerInfo[1] = nullptr;
  log::Capture capture;
  s.frames(3);
  int pos = 0, lap = 0;
  for (const LogLine& l : capture.lines()) {
    pos += l.text == "Please add -Position Info- text object in the -Race Manager- component";
    lap += l.text == "Please add -Lap Info- text object in the -Race Manager- component";
  }
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(lap, 3);
  EXPECT_EQ(s.rows[0]->text, "   1   |   Green");  // the other rows go on
}

// ---- finish -------------------------------------------------------------------------------------------

// Ranks the cars by direct reports, lap = the number of cars minus the rank wanted.
void rank(RaceScene& s, const std::vector<int>& order) {
  for (size_t r = 0; r < order.size(); ++r)
    s.race->Update_Position(order[r], progress::text(int(order.size() - r), 0, 100.0f));
}

TEST(RaceManagerFinish, PlaceByRankPaysThePrizeOnceAndHandsTheCarToItsDriver) {
  struct Case {
    int cars;
    std::vector<int> order;  // RacerIDs best first; the player is 0
    int place;
    const char* icon;
    int prize;
  };
  const Case cases[] = {
      {4, {0, 1, 2, 3}, 0, "Gold", 3000},     {4, {1, 0, 2, 3}, 1, "Bronze", 2000},
      {4, {1, 2, 0, 3}, 2, "Silver", 1000},   {4, {1, 2, 3, 0}, 3, "No Award", 0},
      {2, {1, 0}, 1, "Bronze", 2000},  // two cars, the player last: second
  };
  for (const Case& c : cases) {
    RaceScene s({.cars = c.cars});
    settings::write(settings::TotalScores(), 500);
    settings::write(settings::award_level(0), 3);
    s.frames(1);
    EXPECT_EQ(s.money->text, "");  // the money label waits for the start panel
    s.race->StartRace_Button();
    s.input->Hand_Brake(true);
    s.cameras->NextCamera();  // the chase camera
    s.frames(2);
    EXPECT_TRUE(on<EasyCarController>(s.car(0))->handBrake);
    EXPECT_FALSE(on<Car_AI>(s.car(0))->enabled());  // the player input took the car

    const std::string what = "order " + std::to_string(c.order[0]) + std::to_string(c.order[1]);
    rank(s, c.order);
    s.race->Finish_Race();
    EXPECT_EQ(s.race->finish_place(), c.place) << what;
    for (const char* icon : {"Gold", "Bronze", "Silver", "No Award"})
      EXPECT_EQ(s.finish_menu->find_child(icon)->active_self(), std::string(icon) == c.icon) << what << " " << icon;
    EXPECT_EQ(settings::read(settings::TotalScores()), 500 + c.prize) << what;
    EXPECT_EQ(settings::read(settings::award_level(0)), c.place) << what;
    EXPECT_EQ(s.money->text, "Total Scores : " + std::to_string(500 + c.prize)) << what;
    for (size_t r = 0; r < 3; ++r)
      EXPECT_EQ(s.finish_names[r]->text, r < c.order.size() ? s.race->racerNames[size_t(c.order[r])] : "driver") << what;
    EXPECT_TRUE(s.finish_menu->active_self() && s.start_panel->active_self());
    EXPECT_FALSE(s.start_button->active_self() || s.hud->active_self() || s.mobile_controls->active_self());
    EXPECT_TRUE(s.main_camera->get_component<render::Camera>()->enabled());
    EXPECT_FALSE(s.second_camera->get_component<render::Camera>()->enabled());
    EXPECT_FALSE(s.input->canControl);
    EXPECT_TRUE(on<Car_AI>(s.car(0))->enabled());
    s.frames(2);
    EXPECT_FALSE(on<EasyCarController>(s.car(0))->handBrake) << "released for the driver";

    // Not latched: a later crossing refreshes the rows, the prize is not paid again.
    rank(s, {c.order.rbegin(), c.order.rend()});
    s.race->Finish_Race();
    EXPECT_EQ(s.finish_names[0]->text, s.race->racerNames[size_t(c.order.back())]) << what;
    EXPECT_EQ(settings::read(settings::TotalScores()), 500 + c.prize) << what;
  }
}

// ---- runner support ------------------------------------------------------------------------------------

TEST(RaceManagerRunner, AutopilotDrivesThePlayerFromTheReleaseAndTheReportTellsTheRace) {
  struct Autopilot {
    Autopilot() { game::set_autopilot(true); }
    ~Autopilot() { game::set_autopilot(false); }
  } autopilot;
  RaceScene s({.car_id = 0});
  s.frames(1 + 3 * kSecond);
  ASSERT_TRUE(s.race->canStart);
  nlohmann::json before = build_report(s.env.runtime(), 0);
  EXPECT_EQ(before["race"], nlohmann::json({{"started", false}, {"finished", false}, {"place", nullptr},
                                            {"time", 0.0}, {"totalLaps", 3}}));

  s.tap_start_key();
  while (!s.race->released()) s.frames(1);
  EXPECT_TRUE(on<Car_AI>(s.car(0))->enabled());
  EXPECT_FALSE(s.input->canControl);
  const float grid_z = s.car(0)->transform().position().z;
  s.frames(3 * kSecond);
  EXPECT_GT(s.car(0)->transform().position().z, grid_z + 5.0f) << "driven by its own computer driver";

  s.position(0)->currentLap = 1;  // the player ahead of all
  s.frames(kSecond / 4);
  s.race->Finish_Race();
  const nlohmann::json report = build_report(s.env.runtime(), 0);
  const nlohmann::json& race = report["race"];
  EXPECT_EQ(race["started"], true);
  EXPECT_EQ(race["finished"], true);
  EXPECT_EQ(race["place"], 0);
  EXPECT_EQ(race["totalLaps"], 3);
  EXPECT_DOUBLE_EQ(race["time"].get<double>(), 3.0 + 0.25);
  // Per car, in creation order: the rank it holds, its lap and checkpoint, its ranked value.
  std::vector<std::string> names;
  std::vector<int> ranks;
  for (const nlohmann::json& o : report["objects"]) {
    const Car_Position* p = s.position(int(names.size()));
    names.push_back(o["name"]);
    ranks.push_back(o["rank"]);
    EXPECT_EQ(o["lap"], p->currentLap) << o;
    EXPECT_EQ(o["checkpoint"], p->currentCheckpoint) << o;
    EXPECT_EQ(o["progress"].get<float>(), s.race->positions[size_t(p->RacerID)]->Position) << o;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Red", "Yellow", "Black"}));
  EXPECT_EQ(report["objects"][0]["progress"].get<float>(), *progress::value(s.position(0)->totalPoints));
  EXPECT_EQ(ranks[0], 0);
  std::sort(ranks.begin(), ranks.end());
  EXPECT_EQ(ranks, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
