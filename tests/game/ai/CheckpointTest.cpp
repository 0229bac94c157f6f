// Checkpoint volumes and lap counting: the rules on direct entries, then cars pushed through real
// trigger boxes with the progress reports, the ranking, the finish and its award running.

#include "game/ai/Checkpoint_Trigger.h"

#include "RaceTestWorld.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Checkpoint_Manager.h"
#include "game/ai/Lap_Trigger.h"
#include "game/ai/Race_Manager.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/Start_Finish_UI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Quenlar::Car_Position;
using Quenlar::Checkpoint_Manager;
using Quenlar::Checkpoint_Trigger;
using Quenlar::Lap_Trigger;
using Quenlar::Race_Manager;
using Quenlar::Start_Finish_UI;
namespace settings = Quenlar::settings;

namespace {

// `n` checkpoint volumes under a manager, volume i at z = 10 + 20 i (a straight 20 m apart, each
// a 20 x 10 x 2 m trigger box).
struct Checkpoints {
  Checkpoint_Manager* manager = nullptr;
  std::vector<Checkpoint_Trigger*> volumes;
};

Checkpoints make_checkpoints(World& w, int n) {
  Checkpoints out;
  Object* root = w.create_object("Checkpoints");
  out.manager = root->add_component<Checkpoint_Manager>();
  for (int i = 0; i < n; ++i) {
    Object* v = w.create_object("Checkpoint " + std::to_string(i), root);
    v->set_layer(layers::kIgnoreRaycast);
    v->transform().set_position(Vec3(0, 0, 10.0f + 20.0f * float(i)));
    auto* box = v->add_component<BoxCollider>();
    box->set_size(Vec3(20, 10, 2));
    box->set_is_trigger(true);
    auto* trigger = v->add_component<Checkpoint_Trigger>();
    trigger->currentCheckpoint = i;
    out.manager->checkpoints.emplace_back(&v->transform());
    out.volumes.push_back(trigger);
  }
  return out;
}

// A car as the computer driver's start leaves it: lap 0, checkpoint 0, heading for checkpoint 0.
void reset_progress(Car_Position& car, const Checkpoints& cps) {
  car.currentLap = 0;
  car.currentCheckpoint = 0;
  car.canPassLap = true;
  car.nextCheckpoint = cps.manager->checkpoints[0];
}

TEST(CheckpointRules, LapsCountAtCheckpointZeroOnlyOnceArmedAtHalfWay) {
  struct Case {
    int n;
    std::vector<int> entries;
    int lap, checkpoint, next;
    bool armed;
  };
  const Case cases[] = {
      {6, {0}, 1, 0, 1, false},           // armed from the start: the first crossing is lap 1
      {6, {0, 0}, 1, 0, 1, false},        // not re-armed
      {6, {0, 3, 0}, 2, 0, 1, false},     // 3 = 6 / 2 arms
      {6, {0, 1, 2, 0}, 1, 0, 1, false},  // half-way left out: no lap, checkpoint back to 0
      {6, {0, 4, 3, 5}, 1, 5, 0, true},   // any order; after the last comes checkpoint 0
      {1, {0, 0, 0}, 3, 0, 0, false},     // a single volume counts every entry
      {2, {0, 1, 0}, 2, 0, 1, false},     // 1 = 2 / 2 arms
      {5, {0, 2, 0}, 2, 0, 1, false},     // 2 = 5 / 2
  };
  for (const Case& c : cases) {
    racetest::RaceRuntime env;
    Checkpoints cps = make_checkpoints(env.world(), c.n);
    racetest::RaceCar car = racetest::make_car(env.world(), "Car", "Racer", Vec3(0, 0, -50));
    reset_progress(*car.position, cps);
    for (int e : c.entries) cps.volumes[size_t(e)]->on_trigger_enter(*car.collider);
    std::string what = "n " + std::to_string(c.n) + ", entries";
    for (int e : c.entries) what += " " + std::to_string(e);
    EXPECT_EQ(car.position->currentLap, c.lap) << what;
    EXPECT_EQ(car.position->currentCheckpoint, c.checkpoint) << what;
    EXPECT_EQ(car.position->nextCheckpoint.get(), cps.manager->checkpoints[size_t(c.next)].get()) << what;
    EXPECT_EQ(car.position->canPassLap, c.armed) << what;
  }
}

TEST(CheckpointRules, OnlyTaggedCollidersOnTheCarObjectCount) {
  racetest::RaceRuntime env;
  Checkpoints cps = make_checkpoints(env.world(), 4);
  racetest::RaceCar untagged = racetest::make_car(env.world(), "Truck", "Untagged", Vec3(0.0f));
  racetest::RaceCar other_tag = racetest::make_car(env.world(), "Van", "Racer", Vec3(0.0f));
  other_tag.root->set_tag("Traffic");
  for (racetest::RaceCar* c : {&untagged, &other_tag}) {
    reset_progress(*c->position, cps);
    c->position->currentCheckpoint = 2;
    cps.volumes[0]->on_trigger_enter(*c->collider);
    EXPECT_EQ(c->position->currentLap, 0) << c->root->name();
    EXPECT_EQ(c->position->currentCheckpoint, 2) << c->root->name();
  }
  // A custom tag set on the volume is honoured.
  cps.volumes[0]->RacerTag = "Traffic";
  cps.volumes[0]->on_trigger_enter(*other_tag.collider);
  EXPECT_EQ(other_tag.position->currentLap, 1);

  // A tagged part without Car_Position (a child collider) is skipped with one line.
  Object* bumper = env.world().create_object("Bumper", other_tag.root);
  bumper->set_tag("Traffic");
  auto* bumper_box = bumper->add_component<BoxCollider>();
  log::Capture capture;
  cps.volumes[0]->on_trigger_enter(*bumper_box);
  cps.volumes[0]->on_trigger_enter(*bumper_box);
  EXPECT_EQ(other_tag.position->currentLap, 1);
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.contains("Van/Bumper: tagged \"Traffic\" but has no Car_Position"));
}

// A race with an award panel: money 500, best place of level 2 stored as 3.
class FinishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    race = racetest::make_race_manager(env.world());
    race->levelID = 2;
    Object* panel = env.world().create_object("Start Finish UI");
    award = panel->add_component<Start_Finish_UI>();
    award->goldIcon = env.world().create_object("Gold", panel);
    award->bronzeIcon = env.world().create_object("Bronze", panel);
    award->silverIcon = env.world().create_object("Silver", panel);
    award->noAward = env.world().create_object("No Award", panel);
    settings::write(settings::TotalScores(), 500);
    settings::write(settings::award_level(2), 3);
  }
  int money() const { return settings::read(settings::TotalScores()); }

  racetest::RaceRuntime env;
  Race_Manager* race = nullptr;
  Start_Finish_UI* award = nullptr;
  Checkpoints cps;
};

TEST_F(FinishTest, PlayerFinishesAtTheEntryThatExceedsTotalLapsAndIsPaidOnce) {
  cps = make_checkpoints(env.world(), 6);
  racetest::RaceCar player = racetest::make_car(env.world(), "Player Car", "Player", Vec3(0.0f));
  racetest::RaceCar racer = racetest::make_car(env.world(), "Racer Car", "Racer", Vec3(0.0f));
  racetest::enrol(*race, {player.position, racer.position}, player.position);  // player ranks first
  for (racetest::RaceCar* c : {&player, &racer}) reset_progress(*c->position, cps);

  // Three laps: 0, (3, 0) x 3. The racer does the same and more, and never finishes.
  struct Step {
    int entry;
    int lap;
    int money;
  };
  const Step steps[] = {{0, 1, 500}, {3, 1, 500}, {0, 2, 500}, {3, 2, 500}, {0, 3, 500}, {3, 3, 500},
                        {0, 4, 3500},  // 4 > totalLaps 3: finished in first place
                        {3, 4, 3500}, {0, 5, 3500},  // the finish runs again, the prize does not
                        {0, 5, 3500}};
  for (const Step& s : steps) {
    const int before = money();
    cps.volumes[size_t(s.entry)]->on_trigger_enter(*racer.collider);
    EXPECT_EQ(money(), before);  // a racer's entries never finish
    cps.volumes[size_t(s.entry)]->on_trigger_enter(*player.collider);
    EXPECT_EQ(player.position->currentLap, s.lap);
    EXPECT_EQ(racer.position->currentLap, s.lap);
    EXPECT_EQ(money(), s.money) << "lap " << s.lap << " entry " << s.entry;
  }
  EXPECT_EQ(settings::read(settings::award_level(2)), 0);
  EXPECT_TRUE(award->goldIcon->active_self());
  EXPECT_FALSE(award->bronzeIcon->active_self());
}

TEST(LapTrigger, EachExitOfATaggedCarCountsALap) {
  racetest::RaceRuntime env;
  Object* gate = env.world().create_object("Lap Gate");
  gate->set_layer(layers::kIgnoreRaycast);
  gate->transform().set_position(Vec3(0, 0, 10));
  auto* box = gate->add_component<BoxCollider>();
  box->set_size(Vec3(20, 10, 2));
  box->set_is_trigger(true);
  gate->add_component<Lap_Trigger>();
  racetest::RaceCar car = racetest::make_car(env.world(), "Car", "Player", Vec3(-4, 0, 0), true);
  racetest::RaceCar truck = racetest::make_car(env.world(), "Truck", "Untagged", Vec3(4, 0, 0), true);
  car.position->canPassLap = false;  // no arming involved
  for (RigidBody* b : {car.body, truck.body}) b->set_velocity(Vec3(0, 0, 20));
  env.frames(64);  // through the gate once
  EXPECT_EQ(car.position->currentLap, 1);
  for (RigidBody* b : {car.body, truck.body}) b->set_velocity(Vec3(0, 0, -20));
  env.frames(64);  // and back
  EXPECT_EQ(car.position->currentLap, 2);
  EXPECT_EQ(truck.position->currentLap, 0);
}

// Two cars pushed down a 100 m straight through four volumes, and put back to its start each
// time they reach its end: a lap every 100 m, checkpoint 0 at 10 m.
TEST_F(FinishTest, CarsDrivenThroughTriggerVolumesCountLapsRankAndFinish) {
  race->totalLaps = 2;
  cps = make_checkpoints(env.world(), 4);  // z = 10, 30, 50, 70; 2 arms
  racetest::RaceCar player = racetest::make_car(env.world(), "Blue", "Player", Vec3(-4, 0, 0), true, 2);
  racetest::RaceCar racer = racetest::make_car(env.world(), "Red", "Racer", Vec3(4, 0, 0), true, 2);
  racetest::enrol(*race, {player.position, racer.position}, player.position);
  for (racetest::RaceCar* c : {&player, &racer}) {
    reset_progress(*c->position, cps);
    c->position->displayPosition = true;
  }
  player.body->set_velocity(Vec3(0, 0, 20));
  racer.body->set_velocity(Vec3(0, 0, 15));

  struct Sample {
    float seconds;  // since the start
    int player_lap, player_checkpoint, racer_lap, racer_checkpoint;
    int money;
  };
  // A car enters volume i when its centre reaches 7 + 20 i (+ 100 per lap). Player (20 m/s):
  // checkpoint 0 at 0.35 s, 5.35 s, 10.35 s (lap 3 > 2: finished), 15.35 s. Racer (15 m/s): at
  // 0.47 s, 7.13 s, 13.8 s (lap 3, but a racer never finishes).
  const Sample samples[] = {
      {1.0f, 1, 0, 1, 0, 500},  {2.0f, 1, 1, 1, 1, 500},   {6.0f, 2, 0, 1, 3, 500},
      {11.0f, 3, 0, 2, 2, 3500}, {14.5f, 3, 3, 3, 0, 3500}, {16.0f, 4, 0, 3, 1, 3500},
  };
  float now = 0.0f;
  for (const Sample& s : samples) {
    while (now < s.seconds) {
      env.frames(1);
      now += racetest::kDt;
      for (racetest::RaceCar* c : {&player, &racer}) {
        Vec3 p = c->root->transform().position();
        if (p.z > 100.0f) c->root->transform().set_position(Vec3(p.x, p.y, p.z - 100.0f));
      }
    }
    EXPECT_EQ(player.position->currentLap, s.player_lap) << s.seconds;
    EXPECT_EQ(player.position->currentCheckpoint, s.player_checkpoint) << s.seconds;
    EXPECT_EQ(racer.position->currentLap, s.racer_lap) << s.seconds;
    EXPECT_EQ(racer.position->currentCheckpoint, s.racer_checkpoint) << s.seconds;
    EXPECT_EQ(money(), s.money) << s.seconds;
    // The faster car leads from its first report on, and both show their rank.
    EXPECT_EQ(player.position->currentPosition, 0) << s.seconds;
    EXPECT_TRUE(player.markers[0]->active_self() && !player.markers[1]->active_self()) << s.seconds;
    EXPECT_TRUE(racer.markers[1]->active_self() && !racer.markers[0]->active_self()) << s.seconds;
  }
  EXPECT_EQ(settings::read(settings::award_level(2)), 0);
}

}  // namespace
