// The computer driver on its path: the start set-up of the path and the car's progress, following
// a waypoint loop with real physics and the respawn of a stranded car. Fixed frame time 1/64 s:
// one physics step per frame and exact clocks.

#include "game/ai/Car_AI.h"

#include "../TestCar.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Checkpoint_Manager.h"
#include "game/ai/Waypoint_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using Quenlar::Car_AI;
using Quenlar::Car_Position;
using Quenlar::Checkpoint_Manager;
using Quenlar::Waypoint_System;
using testcar::TestCar;
using testcar::TestCarOptions;

namespace {

// A power of two is exact in binary floating point, so 64 frames add up to exactly one second and
// the clocks gather no rounding error.
constexpr float kDt = 1.0f / 64.0f;

// One self-contained world per test or table row. The camera is built in the constructor, ahead of
// any car, so that the cars' audio finds its shake. Paths and checkpoints should be added before
// the car that is to use them.
class AiWorld {
 public:
  AiWorld() {
    // The physics step has to match the frame time; otherwise a frame could run no step or several
    // at normal time scale.
    env.runtime().time().set_fixed_delta_time(kDt);
    testcar::build_main_camera(env.world());
  }

  World& world() { return env.world(); }
  void frames(int n) { env.frames(n, kDt); }
  // Game time, so it follows the time scale: at scale 2 a frame of 1/64 s advances it by 1/32 s.
  float now() { return env.runtime().time().time(); }

  // An object with a Waypoint_System whose children sit at the given points.
  Waypoint_System* path(const std::vector<Vec3>& points, const std::string& name = "Path_1") {
    World& w = world();
    // The load stays open until the list is filled, so the path's creation callbacks see the
    // waypoints and not an empty list.
    w.begin_load();
    Object* holder = w.create_object(name);
    auto* system = holder->add_component<Waypoint_System>();
    for (const Vec3& p : points) {
      Object* way = w.create_object("Way", holder);
      way->transform().set_position(p);
      system->waypoints.emplace_back(&way->transform());
    }
    w.end_load();
    return system;
  }

  // Built like a path. An empty list of points is allowed and gives a manager without checkpoints,
  // which the missing-piece test relies on.
  Checkpoint_Manager* checkpoints(const std::vector<Vec3>& points) {
    World& w = world();
    w.begin_load();
    Object* holder = w.create_object("Checkpoints");
    auto* manager = holder->add_component<Checkpoint_Manager>();
    for (const Vec3& p : points) {
      Object* c = w.create_object("Checkpoint", holder);
      c->transform().set_position(p);
      manager->checkpoints.emplace_back(&c->transform());
    }
    w.end_load();
    return manager;
  }

  // The test car facing +z, its ray origin just ahead of the front bumper. Without `progress` it
  // carries no Car_Position.
  TestCar car(std::function<void(TestCar&)> configure, Vec3 position = Vec3(0.0f), bool progress = true) {
    // Progress needs a manager to point at, so one is supplied unless the test made its own. Its
    // single checkpoint is 400 m ahead, far outside the waypoint loop.
    if (progress && !world().find_first<Checkpoint_Manager>()) checkpoints({Vec3(0.0f, 0.0f, 400.0f)});
    TestCarOptions options;
    options.tag = "Racer";
    options.position = position;
    options.configure = [configure, progress](TestCar& c) {
      // The body collider is 4.2 m long, so its front face is at z = 2.1; starting the ray at 2.3
      // keeps it 0.2 m clear of the car's own box.
      c.ray_position->set_local_position({0.0f, 0.6f, 2.3f});
      // Added before the test's own configure runs, so that configure can already find it on the
      // car.
      if (progress) c.root->add_component<Car_Position>();
      if (configure) configure(c);
    };
    return testcar::build_test_car(world(), options);
  }

  testcar::CarRuntime env;
};

// ---- start -------------------------------------------------------------------------------------

TEST(CarAiStart, TakesThePathByNameAndStartsTheCarsProgressAtCheckpointZero) {
  AiWorld w;
  Checkpoint_Manager* manager = w.checkpoints({Vec3(0, 0, 40), Vec3(0, 0, 300)});
  // Made before the wanted path, so a driver that simply took the first Waypoint_System it found
  // would fail here.
  w.path({Vec3(0, 0, 50), Vec3(50, 0, 50)}, "Other path");
  Waypoint_System* path = w.path({Vec3(0, 0, 30), Vec3(30, 0, 30), Vec3(30, 0, 0)});
  Car_Position* progress = nullptr;
  TestCar car = w.car(
      [&](TestCar& t) {
        // The test adds its own Car_Position and passes false for `progress`, so the car has just
        // one. The laps and checkpoints below are deliberately stale: the start has to put them
        // back to zero.
        progress = t.root->add_component<Car_Position>();
        progress->currentLap = 3;
        progress->currentCheckpoint = 2;
        progress->nextCheckpoint = manager->checkpoints[1];
        t.ai->currentLap = 5;
      },
      Vec3(0.0f), false);
  // The start set-up has run by the end of the first frame.
  w.frames(1);
  Car_AI& ai = *car.ai;
  EXPECT_EQ(ai.path.get(), path);
  ASSERT_EQ(ai.waypoints.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ai.waypoints[i].get(), path->waypoints[i].get());
  EXPECT_EQ(ai.vController.get(), car.controller);
  EXPECT_EQ(ai.currentLap, 0);
  EXPECT_EQ(progress->currentLap, 0);
  EXPECT_EQ(progress->currentCheckpoint, 0);
  EXPECT_EQ(progress->nextCheckpoint.get(), manager->checkpoints[0].get());

  // GotoNextPoint, as a scene's button calls it: the progress points at the target waypoint.
  struct Case {
    int waypoint, lap;
    size_t expected_point;
  };
  // The last row has a waypoint number one past the end of the three-point path: the target wraps
  // to point 0, while currentCheckpoint keeps the unwrapped 3.
  for (const Case& c : {Case{1, 2, 1}, Case{2, 0, 2}, Case{3, 1, 0}}) {
    SCOPED_TRACE(c.waypoint);
    ai.currentWaypoint = c.waypoint;
    ai.currentLap = c.lap;
    // Invoked by name through the registry, so the test also fails if the method is not
    // registered.
    ASSERT_TRUE(TypeRegistry::instance().invoke(ai, "GotoNextPoint", {}));
    EXPECT_EQ(progress->nextCheckpoint.get(), path->waypoints[c.expected_point].get());
    EXPECT_EQ(progress->currentCheckpoint, c.waypoint);
    EXPECT_EQ(progress->currentLap, c.lap);
  }
}

// Each row leaves out or breaks one piece and expects one log line for it. The car then keeps
// running for five seconds, so a message repeated every frame or at every check would be counted
// many times over.
TEST(CarAiStart, AMissingPieceIsLoggedOnceNamingTheCarAndTheRaceGoesOn) {
  struct Case {
    const char* name;
    std::function<void(AiWorld&)> scene;
    std::function<void(TestCar&)> car;
    std::string log;
  };
  // The smallest complete scene: one waypoint and one checkpoint.
  const auto full_scene = [](AiWorld& w) {
    w.path({Vec3(0, 0, 50)});
    w.checkpoints({Vec3(0, 0, 40)});
  };
  const auto with_progress = [](TestCar& t) { t.root->add_component<Car_Position>(); };
  const std::vector<Case> cases = {
      {"no path object", [](AiWorld& w) { w.checkpoints({Vec3(0, 0, 40)}); }, with_progress,
       "Car_AI on \"Car\": pathName: no active object named \"Path_1\""},
      {"a path object without a Waypoint_System",
       [](AiWorld& w) {
         w.checkpoints({Vec3(0, 0, 40)});
         w.world().create_object("Path_1");
       },
       with_progress, "Car_AI on \"Car\": pathName: object \"Path_1\" has no Waypoint_System"},
      {"an empty path",
       [](AiWorld& w) {
         w.checkpoints({Vec3(0, 0, 40)});
         w.path({});
       },
       with_progress, "Car_AI on \"Car\": path: the Waypoint_System on \"Path_1\" has no waypoints"},
      {"no Car_Position", full_scene, {}, "Car_AI on \"Car\": Car_Position: no Car_Position"},
      {"no Checkpoint_Manager", [](AiWorld& w) { w.path({Vec3(0, 0, 50)}); }, with_progress,
       "Car_AI on \"Car\": Checkpoint_Manager: no Checkpoint_Manager in the scene"},
      {"an empty checkpoint list",
       [](AiWorld& w) {
         w.path({Vec3(0, 0, 50)});
         w.checkpoints({});
       },
       with_progress, "Car_AI on \"Car\": Checkpoint_Manager.checkpoints: the Checkpoint_Manager on \"Checkpoints\" has no checkpoint 0"},
      {"no ray origin", full_scene,
       [](TestCar& t) {
         t.root->add_component<Car_Position>();
         t.ai->rayPosition = nullptr;
       },
       "Car_AI on \"Car\": rayPosition: not set"},
      {"a waypoint destroyed during the race", full_scene,
       [](TestCar& t) {
         t.root->add_component<Car_Position>();
         // Makes the waypoint that is destroyed below the car's current target.
         t.ai->currentWaypoint = 0;
       },
       "Car_AI on \"Car\": waypoints: entry 0 is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AiWorld w;
    c.scene(w);
    w.car(
        [&](TestCar& t) {
          // There is no ground in these scenes, so with gravity on the car would fall for the
          // whole run.
          t.body->set_use_gravity(false);
          // Both flags are set so that driving and the stuck checks run and meet the missing piece
          // themselves.
          t.ai->raceStarted = true;
          t.ai->canReverseCheck = true;
          if (c.car) c.car(t);
        },
        Vec3(0.0f), false);
    // Starts after the car is built, so the expected line must come from the frames run below.
    log::Capture capture;
    w.frames(1);
    if (std::string(c.name) == "a waypoint destroyed during the race") {
      // The waypoint is removed after the first frame, when the driver has already taken its list
      // from the path. The scene has a single "Way", so the lookup cannot pick another one.
      Object* way = w.world().find("Way");
      ASSERT_NE(way, nullptr);
      w.world().destroy(way);
    }
    w.frames(320);  // long enough for the stuck checks to run on what is there
    size_t lines = 0;
    // Adds 1 for each line that contains the text, so the log may put other words around it.
    for (const LogLine& line : capture.lines()) lines += line.text.find(c.log) != std::string::npos;
    EXPECT_EQ(lines, 1u) << "expected once: " << c.log;
  }
}

// ---- following the loop ------------------------------------------------------------------------

TEST(CarAiPath, FollowsAWaypointLoopLapAfterLapOnFlatGround) {
  AiWorld w;
  testcar::build_ground(w.world());
  // Sixteen waypoints on a circle of 80 m, 31 m apart, counter-clockwise seen from above; the car
  // starts on the circle heading along it, with the last waypoint under its wheels.
  constexpr float kRadius = 80.0f;
  constexpr int kCount = 16;
  std::vector<Vec3> points;
  for (int i = 0; i < kCount; ++i) {
    // The i + 1 puts waypoint 0 at 22.5 degrees, one step ahead of the car, and waypoint 15 at 360
    // degrees, which is the start point (80, 0, 0). The circle's tangent there is +z, the way the
    // car faces.
    const float a = float(i + 1) * 2.0f * math::kPi / float(kCount);
    points.emplace_back(kRadius * std::cos(a), 0.0f, kRadius * std::sin(a));
  }
  w.path(points);
  TestCar car = w.car(
      [](TestCar& t) {
        t.ai->raceStarted = true;
        t.ai->canReverseCheck = true;
        // Tuned as a template for this loop would be: a capped speed, and a lock that keeps the
        // tyres within their grip when the next waypoint swings 22.5 degrees at that speed.
        t.controller->maxSpeed = 40.0f;
        t.controller->maxSteer = 20.0f;
      },
      Vec3(kRadius, 0.0f, 0.0f));
  // Records the target each time it changes, beginning with waypoint 0. Two laps make 2 * 16 + 1 =
  // 33 entries, ending with the return to 0; the loop stops there or after 80 s.
  std::vector<int> visited{0};
  float worst_off_path = 0.0f;
  for (int frame = 0; frame < int(80.0f / kDt) && visited.size() < size_t(2 * kCount + 1); ++frame) {
    w.frames(1);
    if (car.ai->currentWaypoint != visited.back()) visited.push_back(car.ai->currentWaypoint);
    const Vec3 p = car.root->transform().position();
    // Measured from the circle and not from the straight lines between waypoints. Those lines
    // already cut about 1.5 m inside it halfway, which the 10 m limit below has to include.
    worst_off_path = std::max(worst_off_path, std::fabs(std::hypot(p.x, p.z) - kRadius));
    // An up vector with y of 0.5 means a tilt of 60 degrees.
    ASSERT_GT(car.root->transform().up().y, 0.5f) << "the car rolled over at " << w.now() << " s";
  }
  ASSERT_EQ(visited.size(), size_t(2 * kCount + 1)) << "two laps within 80 s";
  for (size_t i = 0; i < visited.size(); ++i) EXPECT_EQ(visited[i], int(i % kCount)) << "visit " << i;
  EXPECT_LT(worst_off_path, 10.0f);
  EXPECT_FALSE(car.ai->isReversing);
}

// ---- respawn -----------------------------------------------------------------------------------

TEST(CarAiRespawn, AStrandedCarIsPutAboveThePreviousWaypointFacingTheTargetAndKeepsItsVelocity) {
  // With waypoint 5 as the target the car must land 1 m above waypoint 4, at (40, 9, 80). From
  // there waypoint 5 is 10 m away in both x and z, so the level heading is (0.707, 0, 0.707).
  const std::vector<Vec3> points = {Vec3(0, 0, 40), Vec3(10, 2, 50), Vec3(20, 4, 60),
                                    Vec3(30, 6, 70), Vec3(40, 8, 80), Vec3(50, 10, 90)};
  const Vec3 slow(0.5f, 0.0f, 0.0f);  // 1.8 km/h
  struct Kick {
    float at;  // game seconds
    Vec3 velocity;
  };
  struct Case {
    const char* name;
    int waypoint;
    bool can_reverse_check, can_respawn;
    float time_scale;
    std::vector<Kick> kicks;
    // Empty when the car must stay where it is.
    std::optional<float> respawn_at;  // game seconds
    float run;                        // game seconds
  };
  // In the third row the faster speed lasts from 2.5 s to 3.25 s and so covers just the check at 3
  // s. The new run starts at 3.25 s and ends four seconds later, at 7.25 s. Rows with a respawn
  // stop before another four checks could finish, so a second jump there is an error.
  const std::vector<Case> cases = {
      {"stranded with waypoint 5 ahead", 5, true, true, 1.0f, {{0.0f, slow}}, 4.0f, 6.0f},
      {"at time scale 2 the checks last real seconds", 5, true, true, 2.0f, {{0.0f, slow}}, 8.0f, 10.0f},
      {"11 km/h at the third check ends the run; the next slow step starts another", 5, true, true, 1.0f,
       {{0.0f, slow}, {2.5f, Vec3(3.05f, 0, 0)}, {3.25f, slow}}, 7.25f, 9.0f},
      {"waypoint 0 has no previous waypoint: not moved", 0, true, true, 1.0f, {{0.0f, slow}}, std::nullopt, 9.0f},
      {"held at the grid before canReverseCheck", 5, false, true, 1.0f, {{0.0f, slow}}, std::nullopt, 6.0f},
      {"respawn switched off", 5, true, false, 1.0f, {{0.0f, slow}}, std::nullopt, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AiWorld w;
    w.env.runtime().time().set_time_scale(c.time_scale);
    w.path(points);
    TestCar car = w.car([&](TestCar& t) {
      t.body->set_use_gravity(false);  // floating: nothing but the kicks moves it
      t.controller->Clutch = true;     // and the drive step leaves the drag alone
      t.ai->currentWaypoint = c.waypoint;
      t.ai->canReverseCheck = c.can_reverse_check;
      t.ai->canRespawn = c.can_respawn;
    });
    std::optional<float> jumped_at;
    size_t next_kick = 0;
    Vec3 last = car.root->transform().position();
    while (w.now() < c.run) {
      // Applied before the frame runs, so the physics step and the checks of that frame already
      // see the new speed.
      if (next_kick < c.kicks.size() && w.now() >= c.kicks[next_kick].at)
        car.body->set_velocity(c.kicks[next_kick++].velocity);
      // Taken after the kick, so the comparison below shows what the respawn frame itself did to
      // the velocity.
      const Vec3 before_velocity = car.body->velocity();
      w.frames(1);
      const Vec3 p = car.root->transform().position();
      // The fastest kick, 3.05 m/s, moves the car about 5 cm per frame, so a step of more than a
      // metre can only be the respawn.
      if (math::distance(p, last) > 1.0f) {
        ASSERT_FALSE(jumped_at) << "moved twice";
        jumped_at = w.now();
        EXPECT_NEAR(math::distance(p, Vec3(40, 9, 80)), 0.0f, 1e-4f) << "1 m above waypoint 4";
        const Vec3 f = car.root->transform().forward();
        EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-4f) << "facing waypoint 5 level";
        EXPECT_NEAR(f.y, 0.0f, 1e-4f);
        EXPECT_NEAR(f.z, std::sqrt(0.5f), 1e-4f);
        EXPECT_NEAR(math::distance(car.body->velocity(), before_velocity), 0.0f, 1e-4f) << "velocity kept";
        EXPECT_FALSE(car.ai->respawnCheking);
        EXPECT_FALSE(car.ai->respawnCheck_1 || car.ai->respawnCheck_2 || car.ai->respawnCheck_3 ||
                     car.ai->respawnCheck_4);
      }
      last = p;
    }
    if (c.respawn_at) {
      ASSERT_TRUE(jumped_at);
      // Allows three frames, measured in game time: about 0.05 s at scale 1 and twice that at
      // scale 2.
      EXPECT_NEAR(*jumped_at, *c.respawn_at, 3.0f * kDt * c.time_scale);
    } else {
      EXPECT_FALSE(jumped_at);
    }
  }
}

// A back-up lasts 6 s and the respawn comes at 4 s, in the middle of the first one. If the rest of
// that first back-up lived on, it would end the next one about 2 s after it began; the test times
// the second from start to end to show that it does not.
TEST(CarAiRespawn, EndsTheBackUpSoThatTheNextManoeuvreRunsItsFullSixSeconds) {
  AiWorld w;
  w.path({Vec3(0, 0, 20), Vec3(0, 0, 40), Vec3(0, 0, 60), Vec3(0, 0, 80), Vec3(0, 0, 100), Vec3(0, 0, 150)});
  // A wall ahead at the start and another ahead of the respawn point, 1 m above waypoint 4.
  World& world = w.world();
  world.begin_load();
  // Both walls stand at the same distance from the ray: it starts at z = 2.3 before the respawn
  // and at 102.3 after it, 7.6 m from the near face each time. The walls reach from y = 0 to 3,
  // which covers the ray at both heights, 0.6 m and 1.6 m.
  for (float z : {10.0f, 110.0f}) {
    Object* wall = world.create_object("Wall");
    wall->set_layer(8);
    wall->transform().set_position({0.0f, 1.5f, z});
    wall->add_component<BoxCollider>()->set_size({20.0f, 3.0f, 0.2f});
  }
  world.end_load();
  TestCar car = w.car([](TestCar& t) {
    t.body->set_use_gravity(false);  // floating at rest: stuck and stranded at once
    t.controller->Clutch = true;
    // Must match the layer given to the walls above, or the ray would not see them.
    t.ai->raycastLayers = LayerMask(1u << 8);
    t.ai->currentWaypoint = 5;
    t.ai->canReverseCheck = true;
  });
  std::optional<float> respawned, next_on, next_reversing_on, next_reversing_off, next_off;
  // The flags as they were at the end of the previous frame; comparing them with the current ones
  // finds the frame in which each changes.
  bool checking = false, reversing = false;
  while (w.now() < 11.0f && !next_off) {
    w.frames(1);
    Car_AI& ai = *car.ai;
    const float now = w.now();
    // The car starts at z = 0 behind the wall at 10, so being past 50 means it was put at waypoint
    // 4, at z = 100.
    if (!respawned && car.root->transform().position().z > 50.0f) {
      respawned = now;
      ai.canRespawn = false;  // one respawn: a second one would end the next manoeuvre as well
    }
    // Leaves out the respawn frame itself: there the old manoeuvre's flags drop, and that would be
    // taken for the end of the next one.
    if (respawned && now > *respawned) {
      if (ai.checkReversing && !checking) {
        ASSERT_FALSE(next_on) << "a second manoeuvre at " << now;
        next_on = now;
      }
      if (!ai.checkReversing && checking) next_off = now;
      if (ai.isReversing && !reversing) next_reversing_on = now;
      if (!ai.isReversing && reversing) next_reversing_off = now;
    }
    if (respawned && now == *respawned) {
      EXPECT_FALSE(ai.checkReversing);
      EXPECT_FALSE(ai.isReversing);
    }
    checking = ai.checkReversing;
    reversing = ai.isReversing;
  }
  // The times are dereferenced below, so every one has to be present. The second manoeuvre should
  // end a little after 10 s, inside the 11 s limit of the loop.
  ASSERT_TRUE(respawned && next_on && next_reversing_on && next_reversing_off && next_off);
  EXPECT_NEAR(*respawned, 4.0f, 2.0f * kDt);
  EXPECT_NEAR(*next_on - *respawned, kDt, 1e-4f) << "the next physics step sees the wall";
  EXPECT_NEAR(*next_reversing_on - *next_on, 1.0f, 1e-4f);
  // Reversing therefore lasts 3 s, from 1 s to 4 s into the manoeuvre, and the remaining 2 s pass
  // before the check ends.
  EXPECT_NEAR(*next_reversing_off - *next_on, 4.0f, 1e-4f);
  EXPECT_NEAR(*next_off - *next_on, 6.0f, 1e-4f) << "not cut short by the manoeuvre before the respawn";
}

}  // namespace
