// The computer driver's sensors, its steering and throttle, and the back-up manoeuvre, on the test
// car with real physics and a fixed frame time of 1/64 s (one physics step per frame, exact clocks).

#include "game/ai/Car_AI.h"

#include "../TestCar.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Checkpoint_Manager.h"
#include "game/ai/Waypoint_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using Quenlar::Car_AI;
using testcar::TestCar;
using testcar::TestCarOptions;

namespace {

constexpr float kDt = 1.0f / 64.0f;
constexpr int kObstacleLayer = 8;
constexpr float kDeg = 3.14159265f / 180.0f;

struct Box {
  Vec3 position;
  float yaw = 0.0f;  // degrees
  Vec3 size{1.0f};
  int layer = kObstacleLayer;
  bool trigger = false;
};

// A thin panel whose near face crosses the ray of `yaw` from `origin` at `distance`, square to it.
Box panel_on_ray(const Vec3& origin, float yaw, float distance) {
  const Vec3 dir(std::sin(yaw * kDeg), 0.0f, std::cos(yaw * kDeg));
  return {origin + dir * (distance + 0.05f), yaw, Vec3(1.0f, 3.0f, 0.1f)};
}

// A world with physics for one driver: obstacles, a path and the test car.
class AiWorld {
 public:
  AiWorld() {
    env.runtime().time().set_fixed_delta_time(kDt);
    testcar::build_main_camera(env.world());
    World& w = env.world();
    w.begin_load();  // the progress set-up every driver's start expects, far away
    Object* checkpoint = w.create_object("Checkpoint 0", w.create_object("Checkpoints"));
    checkpoint->transform().set_position({0.0f, 0.0f, 400.0f});
    checkpoint->parent()->add_component<Quenlar::Checkpoint_Manager>()->checkpoints.emplace_back(&checkpoint->transform());
    w.end_load();
  }

  Object* box(const Box& b) {
    World& w = env.world();
    w.begin_load();
    Object* o = w.create_object("Obstacle");
    o->set_layer(b.layer);
    o->transform().set_position_and_rotation(b.position, math::euler(0.0f, b.yaw, 0.0f));
    BoxCollider* c = o->add_component<BoxCollider>();
    c->set_size(b.size);
    c->set_is_trigger(b.trigger);
    w.end_load();
    return o;
  }

  // A path object "Path_1" whose waypoints sit at the given world points.
  Quenlar::Waypoint_System* path(const std::vector<Vec3>& points) {
    World& w = env.world();
    w.begin_load();
    Object* holder = w.create_object("Path_1");
    auto* system = holder->add_component<Quenlar::Waypoint_System>();
    for (const Vec3& p : points) {
      Object* way = w.create_object("Way", holder);
      way->transform().set_position(p);
      system->waypoints.emplace_back(&way->transform());
    }
    w.end_load();
    return system;
  }

  // The test car facing +z at the origin, its ray origin just ahead of the front bumper. Without
  // gravity it floats still, so the rays keep their exact directions.
  TestCar car(bool gravity, std::function<void(TestCar&)> configure = {}) {
    TestCarOptions options;
    options.tag = "Racer";
    options.configure = [gravity, configure](TestCar& c) {
      c.body->set_use_gravity(gravity);
      c.ray_position->set_local_position({0.0f, 0.6f, 2.3f});
      c.ai->raycastLayers = LayerMask(1u << kObstacleLayer);
      c.root->add_component<Quenlar::Car_Position>();
      if (configure) configure(c);
    };
    return testcar::build_test_car(env.world(), options);
  }

  void frames(int n) { env.frames(n, kDt); }
  float now() { return env.runtime().time().time(); }

  testcar::CarRuntime env;
};

// ---- sensors -----------------------------------------------------------------------------------

TEST(CarAiSensors, WeighEachRayByItsHitDistanceAndIgnoreTriggersTheirOwnCarAndUnmaskedLayers) {
  const Vec3 origin(0.0f, 0.6f, 2.3f);
  const float both_centre = 2.0f - 12.0f / std::cos(13.0f * kDeg) / 30.0f;  // right term forced to 1
  const float corner_at_wall = -0.5f + 0.5f * (12.0f / std::cos(39.0f * kDeg) / 20.0f);
  const Box wall_12m{origin + Vec3(0.0f, 0.0f, 12.05f), 0.0f, Vec3(60.0f, 3.0f, 0.1f)};
  struct Case {
    const char* name;
    std::vector<Box> boxes;
    std::function<void(TestCar&)> configure;
    // cornerRight, cornerLeft, centerRight, centerLeft
    bool hits[4];
    float terms[4];
    float sum;
    bool follow;
  };
  const std::vector<Case> cases = {
      {"corner right at 10 of 20 m", {panel_on_ray(origin, 39.0f, 10.0f)}, {},
       {true, false, false, false}, {-0.25f, 0, 0, 0}, -0.25f, true},
      {"corner left at 10 of 20 m", {panel_on_ray(origin, -39.0f, 10.0f)}, {},
       {false, true, false, false}, {0, 0.25f, 0, 0}, 0.25f, true},
      {"centre right at 12 of 30 m", {panel_on_ray(origin, 13.0f, 12.0f)}, {},
       {false, false, true, false}, {0, 0, -0.6f, 0}, -0.6f, false},
      {"centre left at 12 of 30 m", {panel_on_ray(origin, -13.0f, 12.0f)}, {},
       {false, false, false, true}, {0, 0, 0, 0.6f}, 0.6f, false},
      {"a wall straight ahead turns the car right", {wall_12m}, {},
       {true, true, true, true}, {corner_at_wall, -corner_at_wall, 1.0f, both_centre - 1.0f}, both_centre, false},
      {"a trigger in front of the wall blinds every ray",
       {wall_12m, {origin + Vec3(0.0f, 0.0f, 5.0f), 0.0f, Vec3(60.0f, 3.0f, 1.0f), kObstacleLayer, true}}, {},
       {false, false, false, false}, {0, 0, 0, 0}, 0.0f, true},
      {"a wall on a layer outside the mask", {{wall_12m.position, 0.0f, wall_12m.size, 9}}, {},
       {false, false, false, false}, {0, 0, 0, 0}, 0.0f, true},
      {"the empty default mask hits nothing", {wall_12m},
       [](TestCar& c) { c.ai->raycastLayers = Car_AI().raycastLayers; },
       {false, false, false, false}, {0, 0, 0, 0}, 0.0f, true},
      {"rays that meet the car's own body", {},
       [](TestCar& c) {
         c.ray_position->set_local_position({0.0f, 0.75f, -2.6f});  // behind the car, looking at its back
         c.ai->raycastLayers = LayerMask::default_raycast();
       },
       {false, false, false, false}, {0, 0, 0, 0}, 0.0f, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AiWorld w;
    w.path({Vec3(0.0f, 0.0f, 500.0f)});
    for (const Box& b : k.boxes) w.box(b);
    TestCar c = w.car(false, k.configure);
    w.frames(1);
    const Car_AI& ai = *c.ai;
    EXPECT_EQ(ai.cornerRight_Hit, k.hits[0]);
    EXPECT_EQ(ai.cornerLeft_Hit, k.hits[1]);
    EXPECT_EQ(ai.centerRight_Hit, k.hits[2]);
    EXPECT_EQ(ai.centerLeft_Hit, k.hits[3]);
    EXPECT_NEAR(ai.steerInput_cornerRight, k.terms[0], 1e-4f);
    EXPECT_NEAR(ai.steerInput_cornerLeft, k.terms[1], 1e-4f);
    EXPECT_NEAR(ai.steerInput_centerRight, k.terms[2], 1e-4f);
    EXPECT_NEAR(ai.steerInput_centerLeft, k.terms[3], 1e-4f);
    EXPECT_NEAR(ai.steerInput_Temp, k.sum, 1e-4f);
    EXPECT_EQ(ai.raysHit, k.hits[0] || k.hits[1] || k.hits[2] || k.hits[3]);
    EXPECT_EQ(ai.followWaypoint, k.follow);
  }
}

// ---- steering and throttle ---------------------------------------------------------------------

TEST(CarAiSteering, BlendsTowardTheWaypointAndWritesTheThrottleOfItsState) {
  const float k = 20.0f * kDt;           // steerSensibility x frame time
  const float g = 10.0f / std::sqrt(500.0f);  // waypoint 10 m right, 20 m ahead
  const float s0 = 0.2f;                 // the controller's steer before the frame
  const float blend = s0 + (g - s0) * k;
  const Vec3 ahead_right(10.0f, 0.0f, 20.0f), far(0.0f, 0.0f, 100.0f), near(0.0f, 0.0f, 10.0f);
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    int start_waypoint;
    bool started, reversing, brake;
    int frames;
    float steer, throttle;
    int waypoint_after;
  };
  const std::vector<Case> cases = {
      {"toward a waypoint ahead right", {ahead_right, far}, 0, true, false, false, 1, blend, 1.0f, 0},
      {"the waypoint's height is the car's own", {ahead_right + Vec3(0, 30, 0), far}, 0, true, false, false, 1, blend,
       1.0f, 0},
      {"backing up negates the blend", {ahead_right, far}, 0, true, true, false, 1, -blend, -1.0f, 0},
      {"backing up settles at -g k / (2 - k)", {ahead_right, far}, 0, true, true, false, 200, -g * k / (2.0f - k),
       -1.0f, 0},
      {"the brake trigger cuts the throttle", {ahead_right, far}, 0, true, false, true, 1, blend, 0.0f, 0},
      {"held before the release: nothing is written", {ahead_right, far}, 0, false, false, false, 1, s0, 0.25f, 0},
      {"a waypoint within 22 m is passed", {near, far}, 0, true, false, false, 1, s0 * (1.0f - k), 1.0f, 1},
      {"the last waypoint leads to the first", {far, near}, 1, true, false, false, 1, s0 * (1.0f - k), 1.0f, 0},
      {"a waypoint on the car steers straight", {Vec3(0.0f)}, 0, true, false, false, 1, s0 * (1.0f - k), 1.0f, 0},
      {"an index past the list starts again at 0", {far, far}, 7, true, false, false, 1, s0 * (1.0f - k), 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AiWorld w;
    w.path(c.points);
    TestCar car = w.car(false, [&](TestCar& t) {
      t.ai->raceStarted = c.started;
      t.ai->isReversing = c.reversing;
      t.ai->brakeTrigger = c.brake;
      t.ai->currentWaypoint = c.start_waypoint;
      t.controller->steerInput = s0;
      t.controller->throttleInput = 0.25f;
    });
    log::Capture capture;
    w.frames(c.frames);
    EXPECT_NEAR(car.controller->steerInput, c.steer, 1e-5f);
    EXPECT_EQ(car.controller->throttleInput, c.throttle);
    EXPECT_EQ(car.ai->currentWaypoint, c.waypoint_after);
    EXPECT_EQ(capture.contains("currentWaypoint"), c.start_waypoint >= int(c.points.size()));
  }
}

// ---- the back-up manoeuvre -----------------------------------------------------------------------

// When the driver's flags change, in game seconds.
struct Timeline {
  std::optional<float> reverse_check_on, reversing_on, reversing_off, reverse_check_off, second_check_on;
};

Timeline run_against_wall(AiWorld& w, TestCar& car, float seconds, float* z_at_start = nullptr,
                          float* z_after_backing = nullptr) {
  Timeline t;
  bool checking = false, reversing = false;
  const int n = int(seconds / kDt);
  for (int i = 0; i < n; ++i) {
    w.frames(1);
    const Car_AI& ai = *car.ai;
    const float now = w.now();
    if (ai.checkReversing && !checking) (t.reverse_check_on ? t.second_check_on : t.reverse_check_on) = now;
    if (!ai.checkReversing && checking && !t.reverse_check_off) t.reverse_check_off = now;
    if (ai.isReversing && !reversing && !t.reversing_on) {
      t.reversing_on = now;
      if (z_at_start) *z_at_start = car.root->transform().position().z;
    }
    if (!ai.isReversing && reversing && !t.reversing_off) {
      t.reversing_off = now;
      if (z_after_backing) *z_after_backing = car.root->transform().position().z;
    }
    // The routine switches after the frame's update, so the throttle follows one frame later.
    if (ai.isReversing && reversing) {
      EXPECT_EQ(car.controller->throttleInput, -1.0f) << "at " << now;
    }
    checking = ai.checkReversing;
    reversing = ai.isReversing;
  }
  return t;
}

TEST(CarAiReversing, BacksUpForThreeSecondsWhenStuckAgainstAWallAndWaitsSixBeforeTheNext) {
  AiWorld w;
  testcar::build_ground(w.env.world());
  w.path({Vec3(0.0f, 0.0f, 60.0f)});
  w.box({Vec3(0.0f, 1.0f, 4.0f), 0.0f, Vec3(20.0f, 2.0f, 1.0f)});  // 1.2 m ahead of the ray origin
  TestCar car = w.car(true, [](TestCar& t) {
    t.ai->raceStarted = true;
    t.ai->canReverseCheck = true;
    t.ai->canRespawn = false;
  });
  float z_start = 0.0f, z_back = 0.0f;
  const Timeline t = run_against_wall(w, car, 14.0f, &z_start, &z_back);
  ASSERT_TRUE(t.reverse_check_on && t.reversing_on && t.reversing_off && t.reverse_check_off);
  EXPECT_NEAR(*t.reverse_check_on, kDt, 1e-6f);  // the first physics step with a hit at rest
  // Exact with a power-of-two frame time: each wait ends in the frame that reaches it.
  EXPECT_NEAR(*t.reversing_on - *t.reverse_check_on, 1.0f, 1e-4f);
  EXPECT_NEAR(*t.reversing_off - *t.reversing_on, 3.0f, 1e-4f);
  EXPECT_NEAR(*t.reverse_check_off - *t.reverse_check_on, 6.0f, 1e-4f);
  EXPECT_LT(z_back, z_start - 5.0f) << "the car backed away from the wall";
  // Driving on, it meets the wall again and is stuck once more: a new manoeuvre, never before the
  // previous one has ended.
  ASSERT_TRUE(t.second_check_on);
  EXPECT_GE(*t.second_check_on, *t.reverse_check_off);
}

TEST(CarAiReversing, ACarThatGetsAwayInTheFirstSecondDoesNotBackUpYetStartsNoNewManoeuvreForSix) {
  AiWorld w;
  testcar::build_ground(w.env.world());
  w.path({Vec3(0.0f, 0.0f, 200.0f)});
  // Seen by the centre rays from rest; the car passes 10 km/h long before the first second ends.
  w.box({Vec3(0.0f, 1.0f, 30.0f), 0.0f, Vec3(40.0f, 2.0f, 1.0f)});
  TestCar car = w.car(true, [](TestCar& t) {
    t.ai->raceStarted = true;
    t.ai->canReverseCheck = true;
    t.ai->canRespawn = false;
  });
  const Timeline t = run_against_wall(w, car, 5.9f);
  ASSERT_TRUE(t.reverse_check_on);
  EXPECT_FALSE(t.reversing_on);
  EXPECT_FALSE(t.reverse_check_off) << "the manoeuvre still runs";
  EXPECT_TRUE(car.ai->checkReversing);
}

TEST(CarAiReversing, NoHitMeansNoManoeuvreEvenAtRest) {
  AiWorld w;
  testcar::build_ground(w.env.world());
  w.path({Vec3(0.0f, 0.0f, 60.0f)});
  TestCar car = w.car(true, [](TestCar& t) {
    t.ai->canReverseCheck = true;  // held at the grid: at rest, no obstacle
    t.ai->canRespawn = false;
  });
  w.frames(128);
  EXPECT_LT(car.ai->carSpeed, 1.0f);
  EXPECT_FALSE(car.ai->checkReversing);
}

}  // namespace
