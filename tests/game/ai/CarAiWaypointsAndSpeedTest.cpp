// The path's waypoint list rebuild and the random top speed. Fixed frame time 1/64 s, so waits end
// in exactly the frame that reaches them.

#include "game/ai/Random_Car_Speed.h"

#include "../TestCar.h"
#include "engine/core/Random.h"
#include "game/ai/Waypoint_System.h"
#include "game/car/EasyCarController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Quenlar::Waypoint_System;

namespace {

// A power of two, so frame times add up without rounding and interval / kDt is a whole number: 5 s
// is 320 frames, 0.5 s is 32.
constexpr float kDt = 1.0f / 64.0f;

class AiWorld {
 public:
  AiWorld() { env.runtime().time().set_fixed_delta_time(kDt); }
  World& world() { return env.world(); }
  void frames(int n) { env.frames(n, kDt); }

  testcar::CarRuntime env;
};

// ---- the path's list ---------------------------------------------------------------------------

TEST(WaypointSystem, RebuildListsActiveDescendantsDepthFirstAndNamesThem) {
  AiWorld w;
  World& world = w.world();
  Object* holder = world.create_object("Path_1");
  auto* system = holder->add_component<Waypoint_System>();
  Object* a = world.create_object("a", holder);
  Object* a1 = world.create_object("a1", a);
  Object* a1x = world.create_object("a1x", a1);
  Object* off = world.create_object("off", holder);
  world.create_object("under off", off);
  Object* b = world.create_object("b", holder);
  // Switching off the parent must hide "under off" as well, although that child's own flag stays
  // on.
  off->set_active(false);
  system->waypoints.emplace_back(&off->transform());  // stale entries go

  // The second pass runs on the list and names the first one left behind. It must again give four
  // entries, so a rebuild has to replace the list instead of appending to it.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    system->rebuild_waypoints();
    // Depth first puts a's whole branch before its sibling b; going level by level would give a,
    // b, a1, a1x.
    const std::vector<Object*> expected = {a, a1, a1x, b};
    // Stops the test on a wrong size, before the loop below indexes the list.
    ASSERT_EQ(system->waypoints.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(system->waypoints[i].get(), &expected[i]->transform());
      EXPECT_EQ(expected[i]->name(), "Way " + std::to_string(i));
    }
    // One past the last number handed out: the names run from "Way 0" to "Way 3".
    EXPECT_EQ(system->index, 4);
  }
  EXPECT_EQ(holder->name(), "Path_1");
  EXPECT_EQ(off->name(), "off");
  Waypoint_System fresh;
  EXPECT_EQ(fresh.lineColor, Color(1, 0, 0, 1));
}

// ---- random top speed --------------------------------------------------------------------------

TEST(RandomCarSpeed, SetsTopAndRestoredSpeedToTheSeededDrawEveryIntervalFromTheStart) {
  struct Case {
    const char* name;
    float min, max, interval;
    uint32_t seed;
  };
  const std::vector<Case> cases = {
      {"defaults", 40.0f, 110.0f, 5.0f, 7u},
      {"another seed", 40.0f, 110.0f, 5.0f, 8u},
      {"both bounds 40", 40.0f, 40.0f, 5.0f, 7u},
      {"a short interval", 60.0f, 61.0f, 0.5f, 3u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AiWorld w;
    w.env.runtime().random().seed(c.seed);
    // Same seed as the runtime's generator, so both yield the same sequence as long as nothing
    // else in the world draws from it. One extra draw would shift every later comparison.
    Random reference(c.seed);
    World& world = w.world();
    world.begin_load();
    Object* o = world.create_object("Racer");
    // The controller is switched off so that its own routines draw no numbers.
    auto* controller = o->add_component<Quenlar::EasyCarController>();
    controller->set_enabled(false);
    auto* speed = o->add_component<Quenlar::Random_Car_Speed>();
    // Bounds and interval must be in place before the first frame, since that frame already draws
    // with them.
    speed->speedMin = c.min;
    speed->speedMax = c.max;
    speed->delayInterval = c.interval;
    world.end_load();

    w.frames(1);  // the start: the first change, before any release
    float expected = reference.range(c.min, c.max);
    EXPECT_EQ(controller->maxSpeed, expected);
    EXPECT_EQ(controller->originalMaxSpeed, expected);
    if (c.min == c.max) {
      EXPECT_EQ(expected, 40.0f);
    }
    for (int change = 1; change <= 3; ++change) {
      // With a 5 s interval this runs 319 frames on the old value, and the single frame below is
      // the 320th, which brings the new draw. With equal bounds both values are 40, so that case
      // can't show the timing.
      w.frames(int(c.interval / kDt) - 1);
      EXPECT_EQ(controller->maxSpeed, expected) << "still the previous value before change " << change;
      w.frames(1);
      expected = reference.range(c.min, c.max);
      EXPECT_EQ(controller->maxSpeed, expected) << "change " << change;
      EXPECT_EQ(controller->originalMaxSpeed, expected);
      EXPECT_GE(expected, c.min);
      EXPECT_LE(expected, c.max);
    }
  }
}

TEST(RandomCarSpeed, ACarWithoutAControllerKeepsTheLoopRunning) {
  AiWorld w;
  World& world = w.world();
  Object* o = world.create_object("Racer");
  o->add_component<Quenlar::Random_Car_Speed>();
  // 384 frames, so the changes at 0 s and 5 s both find no controller. The loop has to survive
  // them to reach the one at 10 s.
  w.frames(int(6.0f / kDt));
  world.begin_load();
  auto* controller = o->add_component<Quenlar::EasyCarController>();
  controller->set_enabled(false);
  world.end_load();
  // Another 320 frames end at 11 s, past the change at 10 s and before the one at 15 s.
  w.frames(int(5.0f / kDt));  // the change at 10 s finds it
  EXPECT_NE(controller->maxSpeed, 74.0f);
  EXPECT_EQ(controller->maxSpeed, controller->originalMaxSpeed);
}

}  // namespace
