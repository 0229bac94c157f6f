// The progress value (text built from lap, checkpoint and distance, read back as a float), the
// ranking built from the reports, and the progress routine of a car in a running scene.

#include "game/ai/RaceProgress.h"

#include "RaceTestWorld.h"
#include "engine/core/Log.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Race_Manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using Quenlar::Car_Position;
using Quenlar::Race_Manager;
namespace progress = Quenlar::progress;

namespace {

// The value works out as lap * 100000000 + checkpoint * 100000 + (100000 - distance), so a greater
// value is further along. Lap 1, checkpoint 3 and 12.3456 m give 100000000 + 300000 + 99987.66,
// written as 0100399987.66.
TEST(ProgressText, BuildsLapCheckpointAndClampedDistanceAndReadsBackAsFloat) {
  struct Row {
    int lap, checkpoint;
    float distance;
    const char* text;
    // What a float keeps of the text. Near 100 million floats lie 8 apart, so 100399987.66 becomes
    // 100399984, the closest multiple of 8.
    float value;
  };
  // The distance part stays between 10000 and 99999.99, which keeps five digits before the point.
  // At 95000 m the plain result would be 5000, one digit short, and the lap and checkpoint digits
  // would shift to a lower place; the clamp gives 10000 instead.
  const Row rows[] = {
      {0, 0, 12.3456f, "0000099987.66", 99987.66f},
      {1, 3, 12.3456f, "0100399987.66", 100399984.0f},
      {2, 1, 45.5f, "0200199954.5", 200199954.5f},
      {12, 0, 1000.0f, "1200099000", 1200099000.0f},
      {123, 45, 0.5f, "12304599999.5", 12304599999.5f},  // wider laps and checkpoints just grow
      // Clamped: within millimetres (or at) the checkpoint the part would be 100000 with a sixth digit.
      {1, 3, 0.001f, "0100399999.99", 100399999.99f},
      {1, 3, 0.0f, "0100399999.99", 100399999.99f},
      // Clamped: 95 km and 150 km away would lose a digit or turn negative.
      {1, 3, 95000.0f, "0100310000", 100310000.0f},
      {1, 3, 150000.0f, "0100310000", 100310000.0f},
  };
  for (const Row& r : rows) {
    const std::string text = progress::text(r.lap, r.checkpoint, r.distance);
    EXPECT_EQ(text, r.text) << r.lap << " " << r.checkpoint << " " << r.distance;
    // The comparison is exact, because the literal in the table rounds to the same float as the
    // parsed text.
    EXPECT_EQ(progress::value(text), std::optional<float>(r.value)) << text;
  }
}

// A NaN distance passes through the text and fails in the parse, so it never becomes a rank. The
// bad strings cover nothing at all, letters, a trailing character, a leading space, an exponent
// and a minus sign in the middle.
TEST(ProgressText, OnlyAWholeDecimalNumberParses) {
  EXPECT_EQ(progress::value(progress::text(1, 3, std::numeric_limits<float>::quiet_NaN())), std::nullopt);
  for (const char* bad : {"", "abc", "0100399987.66x", " 0100399987.66", "1e5", "0100-5000"})
    EXPECT_EQ(progress::value(bad), std::nullopt) << '"' << bad << '"';
}

TEST(ProgressText, NearbyCarsAtOneCheckpointReadBackEqual) {
  // Lap 1 values lie 8 apart, so 2 m make no difference; a checkpoint further always does.
  const float a = *progress::value(progress::text(1, 3, 12.3456f));
  // 14.3456 m gives about 100399985.65 and 12.3456 m gives 100399987.66; both round to 100399984.
  const float b = *progress::value(progress::text(1, 3, 14.3456f));
  EXPECT_EQ(a, b);
  // The far car's distance is clamped to 10000, so checkpoint 4 still gives 100410000 against
  // 100399984 at checkpoint 3.
  EXPECT_LT(a, *progress::value(progress::text(1, 4, 99999.0f)));
  // The same holds for laps: the best value here on lap 0 stays just under 1000000, while lap 1
  // starts above 100000000.
  EXPECT_LT(*progress::value(progress::text(0, 9, 0.0f)), *progress::value(progress::text(1, 0, 89000.0f)));
}

// A race manager and three cars Ann (0), Bob (1) and Cid (2), every marker switched on.
class RankingTest : public ::testing::Test {
 protected:
  // No frame is run in these tests: the records are enrolled by hand and the tests call
  // Update_Position directly, so only the ranking itself is at work. Without displayPosition the
  // markers would stay hidden whatever the rank.
  void SetUp() override {
    race = racetest::make_race_manager(env.world());
    for (const char* name : {"Ann", "Bob", "Cid"}) {
      cars.push_back(racetest::make_car(env.world(), name, "Racer", Vec3(0.0f)));
      cars.back().position->displayPosition = true;
    }
    // Bob becomes the player in the middle of the order, so his rank can move both up and down.
    cars[1].root->set_tag("Player");
    racetest::enrol(*race, {cars[0].position, cars[1].position, cars[2].position}, cars[1].position);
  }

  // Names from the front of the race to the back, taken from the sorted list rather than from the
  // cars.
  std::vector<std::string> ranking() const {
    std::vector<std::string> names;
    for (const auto& r : race->sortedPositions) names.push_back(r->Name);
    return names;
  }
  // The rank whose marker each car shows (-1: none, -2: more than one).
  std::vector<int> markers() const {
    std::vector<int> out;
    for (const racetest::RaceCar& c : cars) {
      // A marker left on from an earlier rank turns the result into -2 instead of hiding behind
      // the new one.
      int shown = -1;
      for (size_t k = 0; k < c.markers.size(); ++k)
        if (c.markers[k]->active_self()) shown = shown == -1 ? int(k) : -2;
      out.push_back(shown);
    }
    return out;
  }

  // Its world holds the objects behind the raw pointers below, so it is declared first and goes
  // last.
  racetest::RaceRuntime env;
  Race_Manager* race = nullptr;
  std::vector<racetest::RaceCar> cars;
};

TEST_F(RankingTest, ReportsRankByValueWithTiesToTheLaterCar) {
  struct Report {
    int id;
    const char* text;
  };
  struct Case {
    const char* what;
    // Applied in this order; a car may report more than once, and its latest value counts.
    std::vector<Report> reports;
    std::vector<std::string> ranking;
    // Bob's expected rank, counted from 0.
    int player_rank;
  };
  // In the row of equal values, 100399987.66 and 100399985.66 both read back as 100399984, so all
  // three cars tie and the RacerID alone decides: Cid (2), Bob (1), Ann (0).
  const Case cases[] = {
      {"before the others report, they keep 0 in reverse spawn order", {{0, "0000099000"}}, {"Ann", "Cid", "Bob"}, 2},
      {"lap 1 ahead of any lap 0", {{0, "0000099999.99"}, {1, "0100010000"}, {2, "0000199000"}}, {"Bob", "Cid", "Ann"}, 0},
      {"checkpoint before distance", {{0, "0100299990"}, {1, "0100199999"}, {2, "0100390000"}}, {"Cid", "Ann", "Bob"}, 2},
      {"equal values: the higher RacerID first",
       {{0, "0100399987.66"}, {1, "0100399985.66"}, {2, "0100399987.66"}}, {"Cid", "Bob", "Ann"}, 1},
      {"a later report moves only its own car", {{0, "0200010000"}, {1, "0100010000"}, {2, "0100020000"}, {0, "0000010000"}},
       {"Cid", "Bob", "Ann"}, 1},
  };
  for (const Case& c : cases) {
    // The records live on from case to case, so each case starts again from zero for every car.
    for (auto& r : race->positions) r->Position = 0.0f;
    for (const Report& r : c.reports) race->Update_Position(r.id, r.text);
    EXPECT_EQ(ranking(), c.ranking) << c.what;
    EXPECT_EQ(cars[1].position->currentPosition, c.player_rank) << c.what;
    // Turns the expected names into a rank per car in the order Ann, Bob, Cid: the ranking Bob,
    // Cid, Ann becomes 2, 0, 1. The search has no end check, so each expected ranking must name
    // all three cars.
    std::vector<int> ranks;
    for (const racetest::RaceCar& car : cars) {
      int k = 0;
      while (c.ranking[size_t(k)] != car.position->RacerName) ++k;
      ranks.push_back(k);
    }
    EXPECT_EQ(markers(), ranks) << c.what;
    // The records are shared, not copied.
    for (const auto& r : race->sortedPositions)
      EXPECT_NE(std::find(race->positions.begin(), race->positions.end(), r), race->positions.end());
  }
}

// Four bad reports leave two lines: one for text that does not parse and one for an unknown
// RacerID, each quoting the first offender. Ann keeps the value of her last good report.
TEST_F(RankingTest, BadReportsKeepTheRankingAndAreLoggedOnce) {
  race->Update_Position(0, "0100399987.66");
  log::Capture capture;
  race->Update_Position(0, "not a number");
  race->Update_Position(0, "0100399987.66x");
  race->Update_Position(7, "0200010000");
  race->Update_Position(-1, "0200010000");
  EXPECT_EQ(race->positions[0]->Position, 100399984.0f);
  EXPECT_EQ(ranking(), (std::vector<std::string>{"Ann", "Cid", "Bob"}));
  EXPECT_EQ(capture.lines().size(), 2u);
  EXPECT_TRUE(capture.contains("\"not a number\" is not a number"));
  EXPECT_TRUE(capture.contains("no record for RacerID 7"));
}

// Ranks reach the cars by RacerName, so the renamed car gets none: its currentPosition stays 5
// although the record named Bob is still sorted.
TEST_F(RankingTest, UnmatchedNamesAndHiddenMarkersLeaveThingsAlone) {
  cars[1].position->currentPosition = 5;
  cars[1].position->RacerName = "Ghost";  // no record carries it
  cars[2].position->displayPosition = false;
  // Switched on by hand to show that the update turns it off while displayPosition is false.
  cars[2].markers[0]->set_active(true);
  race->Update_Position(2, "0100010000");
  EXPECT_EQ(cars[1].position->currentPosition, 5);
  // Cid leads; Bob's record and Ann's tie at 0 and the higher RacerID goes first, which puts Ann
  // at rank 2.
  EXPECT_EQ(markers(), (std::vector<int>{2, -1, -1}));  // Ghost unmatched; Cid's markers all hidden
}

// Cid keeps a marker for rank 0 only. The first report puts Cid at rank 1 and the second at rank
// 2; neither has a marker, yet only the first is logged.
TEST_F(RankingTest, RankWithoutAMarkerShowsNoneAndLogsOnce) {
  cars[2].position->localPositions.resize(1);
  log::Capture capture;
  race->Update_Position(0, "0100010000");  // Ann, Cid, Bob
  race->Update_Position(1, "0100020000");  // Bob, Ann, Cid
  EXPECT_EQ(markers(), (std::vector<int>{1, 0, -1}));
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.contains("Cid: Car_Position.localPositions: no marker for rank 1"));
}

// The only ranking test here where the cars report by themselves: nothing calls Update_Position,
// the frames drive it.
TEST(ProgressRoutine, ReportsEveryIntervalOfGameTimeFromOneIntervalAfterStart) {
  racetest::RaceRuntime env;
  env.runtime().time().set_time_scale(2.0f);  // the race's T: 0.1 game seconds are 0.05 real
  auto* race = racetest::make_race_manager(env.world());
  Object* checkpoint = env.world().create_object("Checkpoint 0");
  checkpoint->transform().set_position(Vec3(0, 0, 100));
  // Offset by 3, 4 and 12 m from the checkpoint, so the distance is a whole 13 m and the text ends
  // in 100000 - 13 = 99987.
  racetest::RaceCar near = racetest::make_car(env.world(), "Near", "Player", Vec3(3, 4, 100 - 12));
  racetest::RaceCar far = racetest::make_car(env.world(), "Far", "Racer", Vec3(0, 0, 50));
  for (racetest::RaceCar* c : {&near, &far}) c->position->nextCheckpoint = &checkpoint->transform();
  racetest::enrol(*race, {near.position, far.position}, near.position);
  near.position->displayPosition = true;

  env.frames(1);  // start: the race manager found, the markers set for rank 0
  EXPECT_EQ(near.position->race_Manager.get(), race);
  EXPECT_TRUE(near.markers[0]->active_self());
  // 0.1 game seconds = 3.2 frames at T = 2: the first report comes in the 4th frame after start.
  env.frames(3);
  // Three frames are 0.09375 game seconds, still short of the 0.1 second wait.
  EXPECT_EQ(near.position->totalPoints, "");
  env.frames(1);
  EXPECT_EQ(near.position->nextCheckpointDistance, 13.0f);  // |(3, 4, 12)|
  EXPECT_EQ(near.position->totalPoints, "0000099987");
  EXPECT_EQ(far.position->totalPoints, "0000099950");
  EXPECT_EQ(race->sortedPositions[0]->Name, "Near");

  far.root->transform().set_position(Vec3(0, 0, 99));  // overtakes
  // Four frames are 0.125 game seconds, longer than one interval, so the new place is reported.
  // Far is now 1 m from the checkpoint, against 13 m for Near.
  env.frames(4);
  EXPECT_EQ(far.position->totalPoints, "0000099999");
  EXPECT_EQ(race->sortedPositions[0]->Name, "Far");
  EXPECT_EQ(near.position->currentPosition, 1);
  EXPECT_TRUE(near.markers[1]->active_self());
  EXPECT_FALSE(near.markers[0]->active_self());
}

// At time scale 2 a frame is 1/32 game second, so 20 game seconds take exactly 640 frames: the
// flag is still down after 639 and up after one more.
TEST(ProgressRoutine, CanPassLapReArmsAfterTwentyGameSeconds) {
  racetest::RaceRuntime env;
  env.runtime().time().set_time_scale(2.0f);
  racetest::RaceCar car = racetest::make_car(env.world(), "Car", "Racer", Vec3(0.0f));
  env.frames(1);
  car.position->canPassLap = false;
  // Called by its registered name, and asserted because a call that did not happen would make the
  // checks below meaningless.
  ASSERT_TRUE(TypeRegistry::instance().invoke(*car.position, "CanPass_Lap", {}));
  env.frames(639);  // 19.97 game seconds
  EXPECT_FALSE(car.position->canPassLap);
  env.frames(1);
  EXPECT_TRUE(car.position->canPassLap);
}

}  // namespace
