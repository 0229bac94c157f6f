// The drive step of the car controller: torques, brakes, lights and friction by speed, throttle,
// hand brake, clutch, drive type and nitro; steering; and the car driving on real physics.

#include "game/car/EasyCarController.h"

#include "../TestCar.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using Quenlar::DriveType;
using Quenlar::EasyCarController;
using testcar::TestCar;
using testcar::TestCarOptions;

namespace {

class DriveStep : public ::testing::Test {
 protected:
  // The car on the ground with the main camera, after its first frame (set-up done).
  TestCar make(TestCarOptions options = {}) {
    testcar::build_ground(env.world());
    testcar::build_main_camera(env.world());
    TestCar car = testcar::build_test_car(env.world(), options);
    env.frames(1);
    return car;
  }
  // One drive step with these inputs at speed v (mph), as the per-frame update runs it.
  static void step(TestCar& car, float v, float t, bool reversing = false, bool hand = false) {
    EasyCarController& c = *car.controller;
    c.currentSpeed = v;
    c.throttleInput = t;
    c.reversing = reversing;
    c.handBrake = hand;
    c.VehicleEngine();
  }
  static std::array<float, 4> brakes(const TestCar& car) {
    std::array<float, 4> out;
    for (size_t i = 0; i < 4; ++i) out[i] = car.wheels[i]->brake_torque();
    return out;
  }
  static std::array<float, 4> forward_stiffness(const TestCar& car) {
    std::array<float, 4> out;
    for (size_t i = 0; i < 4; ++i) out[i] = car.wheels[i]->forward_friction().stiffness;
    return out;
  }
  static glm::vec4 emission(const TestCar& car) { return car.brake_material->get_color("_EmissionColor"); }

  testcar::CarRuntime env;
};

// Defaults: P 2000, brake power 2000, rear drive, gear 0 with ratio 2 (so P x ratio = 4000).
struct BrakeCase {
  const char* name;
  float v;
  float t;
  bool reversing;
  std::array<float, 4> brakes;
  float brake_lights;
  float reverse_lights;
  float emission;  // red and alpha of "_EmissionColor"
  float rear_motor;
};

TEST_F(DriveStep, BrakesLightsAndRearTorqueByThrottleSpeedAndDirection) {
  const std::vector<BrakeCase> cases = {
      // Forward above 3 mph, throttle back: full front brakes, half rear; the motor pulls back too,
      // clamped to -P/2 going forward.
      {"brake at 20 mph", 20.0f, -1.0f, false, {2000, 2000, 1000, 1000}, 1, 0, 4, -1000},
      {"half brake at 20 mph", 20.0f, -0.5f, false, {1000, 1000, 500, 500}, 1, 0, 4, -1000},
      // At exactly 3 mph the brakes release and the negative torque backs the car up.
      {"brake released at 3 mph", 3.0f, -1.0f, false, {0, 0, 0, 0}, 0, 0, 2, -1000},
      // Once reversing, the torque doubles (clamped to -P) and the reverse lights come on.
      {"reverse", 5.0f, -1.0f, true, {0, 0, 0, 0}, 0, 1, 2, -2000},
      // Throttle forward while rolling backwards brakes the car.
      {"forward throttle while reversing", 5.0f, 1.0f, true, {2000, 2000, 1000, 1000}, 1, 0, 4, 2000},
      {"forward throttle while reversing at 3 mph", 3.0f, 1.0f, true, {0, 0, 0, 0}, 0, 0, 2, 2000},
      {"accelerate", 30.0f, 1.0f, false, {0, 0, 0, 0}, 0, 0, 2, 2000},
      {"part throttle", 30.0f, 0.2f, false, {0, 0, 0, 0}, 0, 0, 2, 800},
  };
  TestCar car = make();
  for (const BrakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    step(car, c.v, c.t, c.reversing);
    EXPECT_EQ(brakes(car), c.brakes);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(car.brake_lights[i]->intensity, c.brake_lights);
      EXPECT_EQ(car.reverse_lights[i]->intensity, c.reverse_lights);
    }
    EXPECT_EQ(emission(car), glm::vec4(c.emission, 0, 0, c.emission));
    EXPECT_FLOAT_EQ(car.wheels[2]->motor_torque(), c.rear_motor);
    EXPECT_FLOAT_EQ(car.wheels[3]->motor_torque(), c.rear_motor);
    EXPECT_EQ(car.wheels[0]->motor_torque(), 0.0f) << "rear drive never writes the front wheels";
  }
}

TEST_F(DriveStep, ForwardFrictionAndDragBySpeed) {
  TestCar car = make();
  EasyCarController& c = *car.controller;
  ASSERT_EQ(c.defaultStiffness_ForwardWheels, 1.0f);
  ASSERT_EQ(c.brakeFriction, 4.0f);
  struct Case {
    const char* name;
    float v, t;
    std::array<float, 4> stiffness;
    float drag;
  };
  const float below_top = std::nextafter(c.maxSpeed, 0.0f);
  const std::vector<Case> cases = {
      // At low speed the rear wheels keep the braking stiffness; the front return to their default.
      {"7 mph", 7.0f, 0.0f, {1, 1, 4, 4}, 0.05f},
      {"7.01 mph", 7.01f, 0.0f, {1, 1, 1, 1}, 0.05f},
      {"braking at 20 mph", 20.0f, -1.0f, {4, 4, 1, 1}, 0.05f},
      {"braking at 7 mph", 7.0f, -1.0f, {4, 4, 4, 4}, 0.05f},
      {"just below top speed", below_top, 1.0f, {1, 1, 1, 1}, 0.05f},
      {"at top speed", c.maxSpeed, 1.0f, {1, 1, 1, 1}, 0.3f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    step(car, k.v, k.t);
    EXPECT_EQ(forward_stiffness(car), k.stiffness);
    EXPECT_EQ(car.body->drag(), k.drag);
  }
}

TEST_F(DriveStep, EveryFrictionWriteCarriesWheelTwosCurveShape) {
  WheelFrictionCurve rear_forward{0.3f, 1.2f, 0.9f, 0.6f, 1.5f};
  WheelFrictionCurve rear_sideways{0.2f, 1.1f, 0.5f, 0.7f, 1.3f};
  TestCar car = make({.configure = [&](TestCar& t) {
    t.wheels[2]->set_forward_friction(rear_forward);
    t.wheels[2]->set_sideways_friction(rear_sideways);
    t.wheels[0]->set_forward_friction({0.5f, 2.0f, 1.0f, 1.0f, 0.8f});  // the front's own shape is replaced
  }});
  step(car, 30.0f, 1.0f);
  WheelFrictionCurve front = rear_forward;
  front.stiffness = 0.8f;  // wheel 0's stiffness before the first frame
  EXPECT_EQ(car.wheels[0]->forward_friction(), front);
  EXPECT_EQ(car.wheels[2]->forward_friction(), rear_forward);
  EXPECT_EQ(car.wheels[3]->sideways_friction(), rear_sideways);
}

TEST_F(DriveStep, HandBrakeLocksTheRearAndLeavesFrontBrakesAndLights) {
  TestCar car = make();
  step(car, 20.0f, -1.0f);  // lights on, front brakes 2000
  car.wheels[0]->set_brake_torque(123.0f);
  step(car, 40.0f, 0.0f, false, true);
  EXPECT_EQ(brakes(car), (std::array<float, 4>{123, 2000, 2000, 2000}));
  EXPECT_EQ(car.wheels[2]->sideways_friction().stiffness, 0.75f);
  EXPECT_EQ(car.wheels[3]->sideways_friction().stiffness, 0.75f);
  EXPECT_EQ(car.brake_lights[0]->intensity, 1.0f);
  step(car, 40.0f, 0.0f);
  EXPECT_EQ(car.wheels[2]->sideways_friction().stiffness, 1.0f) << "released: back to the default";
}

TEST_F(DriveStep, ClutchHoldsEveryWheelLightAndDragValueWhileTheRevsRun) {
  TestCar car = make();
  step(car, 20.0f, -1.0f);
  const auto wheels = car.wheel_values();
  const float drag = car.body->drag();
  const glm::vec4 glow = emission(car);
  EasyCarController& c = *car.controller;
  c.Clutch = true;
  c.steerInput = 1.0f;
  const float revs = c.Revs;
  step(car, 60.0f, 1.0f, true, true);
  EXPECT_EQ(car.wheel_values(), wheels);
  EXPECT_EQ(car.body->drag(), drag);
  EXPECT_EQ(emission(car), glow);
  EXPECT_EQ(car.brake_lights[0]->intensity, 1.0f);
  EXPECT_EQ(car.reverse_lights[0]->intensity, 0.0f);
  EXPECT_NE(c.Revs, revs);
}

TEST_F(DriveStep, MotorTorqueByDriveType) {
  struct Case {
    const char* name;
    DriveType drive;
    float t;
    bool reversing;
    std::array<float, 4> first, second;  // motor torques after two steps from rear torques 555 / 444
  };
  const std::vector<Case> cases = {
      {"front", DriveType::Front, 1.0f, false, {2000, 2000, 555, 444}, {2000, 2000, 555, 444}},
      {"front braking with the motor", DriveType::Front, -1.0f, false, {-1000, -1000, 555, 444},
       {-1000, -1000, 555, 444}},
      {"front reversing", DriveType::Front, -1.0f, true, {-2000, -2000, 555, 444}, {-2000, -2000, 555, 444}},
      // The front wheels take the rear wheels' torque of the previous step.
      {"front and rear", DriveType::FrontRear, 1.0f, false, {555, 444, 2000, 2000}, {2000, 2000, 2000, 2000}},
      {"all wheels", DriveType::AllWheels, 0.5f, false, {555, 555, 1000, 1000}, {1000, 1000, 1000, 1000}},
      {"all wheels clamped", DriveType::AllWheels, 1.0f, false, {555, 555, 2000, 2000}, {2000, 2000, 2000, 2000}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testcar::CarRuntime fresh;
    testcar::build_main_camera(fresh.world());
    TestCar car = testcar::build_test_car(fresh.world(), {.drive = k.drive});
    fresh.frames(1);
    for (auto* w : car.wheels) w->set_motor_torque(0.0f);
    car.wheels[2]->set_motor_torque(555.0f);
    car.wheels[3]->set_motor_torque(444.0f);
    step(car, 30.0f, k.t, k.reversing);
    std::array<float, 4> got;
    for (size_t i = 0; i < 4; ++i) got[i] = car.wheels[i]->motor_torque();
    EXPECT_EQ(got, k.first);
    step(car, 30.0f, k.t, k.reversing);
    for (size_t i = 0; i < 4; ++i) got[i] = car.wheels[i]->motor_torque();
    EXPECT_EQ(got, k.second);
  }
}

TEST_F(DriveStep, SteeringEasesTowardFullLockAndNarrowsWithSpeed) {
  TestCar car = make();  // frame time 0.02 s, steerSensibility 10: k = 0.2
  EasyCarController& c = *car.controller;
  c.steerInput = 1.0f;
  step(car, 0.0f, 0.0f);
  EXPECT_NEAR(car.wheels[0]->steer_angle(), 8.6f, 1e-4f);
  EXPECT_EQ(car.wheels[1]->steer_angle(), car.wheels[0]->steer_angle());

  // At 0 mph there is no limit: the wheels reach full lock, with no division by zero.
  for (int i = 0; i < 100; ++i) step(car, 0.0f, 0.0f);
  EXPECT_NEAR(car.wheels[1]->steer_angle(), 43.0f, 1e-3f);
  // At 43 mph the limit is 43 / 4.3 = 10 degrees; at 74 mph about 5.81.
  for (int i = 0; i < 5; ++i) step(car, 43.0f, 0.0f);
  EXPECT_NEAR(car.wheels[0]->steer_angle(), 10.0f, 1e-4f);
  EXPECT_NEAR(car.wheels[1]->steer_angle(), 10.0f, 1e-4f);
  for (int i = 0; i < 5; ++i) step(car, 74.0f, 0.0f);
  EXPECT_NEAR(car.wheels[0]->steer_angle(), 5.8108f, 1e-3f);
  c.steerInput = -1.0f;
  for (int i = 0; i < 100; ++i) step(car, 74.0f, 0.0f);
  EXPECT_NEAR(car.wheels[1]->steer_angle(), -5.8108f, 1e-3f);
  // A zero full lock at standstill would be 0 / 0 in the raw formula.
  c.maxSteer = 0.0f;
  for (int i = 0; i < 100; ++i) step(car, 0.0f, 0.0f);
  EXPECT_NEAR(car.wheels[0]->steer_angle(), 0.0f, 1e-3f);
  EXPECT_FALSE(std::isnan(car.wheels[1]->steer_angle()));
}

TEST_F(DriveStep, MoveStoresInputsUnclampedAndNitroForcesFullThrottle) {
  TestCar car = make();
  EasyCarController& c = *car.controller;
  c.Move(-2.5f, 3.0f, true);
  EXPECT_EQ(c.throttleInput, -2.5f);
  EXPECT_EQ(c.steerInput, 3.0f);
  EXPECT_TRUE(c.handBrake);
  c.nitro_Mode = true;
  c.Move(-1.0f, -0.4f, false);
  EXPECT_EQ(c.throttleInput, 1.0f);
  EXPECT_EQ(c.steerInput, -0.4f);
  EXPECT_FALSE(c.handBrake);
  // The clamp bounds the torque of an oversized throttle.
  c.nitro_Mode = false;
  c.Move(5.0f, 0.0f, false);
  step(car, 30.0f, c.throttleInput);
  EXPECT_EQ(car.wheels[2]->motor_torque(), 2000.0f);
}

// ---- on real physics --------------------------------------------------------------------------

float forward_speed(const TestCar& car) {
  return glm::dot(car.body->velocity(), car.root->transform().forward()) * 2.2369363f;
}

TEST_F(DriveStep, ReachesAboutTopSpeedShiftingUpThenBrakesToAStopAndReverses) {
  TestCar car = make();
  EasyCarController& c = *car.controller;
  int highest_gear = 0;
  bool gears_only_rise = true;
  bool power_cut_seen = false;
  for (int i = 0; i < 1250; ++i) {  // 25 s of full throttle
    c.throttleInput = 1.0f;
    const int before = c.currentGear;
    env.frames(1);
    gears_only_rise = gears_only_rise && c.currentGear >= before;
    highest_gear = std::max(highest_gear, c.currentGear);
    if (c.changingGearUP) power_cut_seen = power_cut_seen || c.enginePower == 2000.0f / 1.5f;
  }
  EXPECT_GT(c.currentSpeed, 0.9f * c.maxSpeed);
  EXPECT_LT(c.currentSpeed, 1.05f * c.maxSpeed);
  EXPECT_GT(forward_speed(car), 0.0f);
  EXPECT_FALSE(c.reversing);
  EXPECT_TRUE(gears_only_rise);
  EXPECT_EQ(highest_gear, 3) << "74 mph of a 150 mph range over 7 gears";
  EXPECT_TRUE(power_cut_seen);
  EXPECT_GE(c.Revs, 0.0f);
  EXPECT_LE(c.Revs, c.gearRatio[size_t(c.currentGear) + 1]);

  // Hold the brake: lights on while it slows, then it stops and backs up with reverse lights.
  bool lit_while_braking = false;
  int frames_to_stop = 0;
  while (c.currentSpeed > 3.0f && frames_to_stop < 1000) {
    c.throttleInput = -1.0f;
    env.frames(1);
    ++frames_to_stop;
    lit_while_braking = lit_while_braking || car.brake_lights[0]->intensity == 1.0f;
  }
  EXPECT_TRUE(lit_while_braking);
  EXPECT_LT(frames_to_stop, 500) << "about 74 mph to a stop within 10 s";
  for (int i = 0; i < 200; ++i) {
    c.throttleInput = -1.0f;
    env.frames(1);
  }
  EXPECT_TRUE(c.reversing);
  EXPECT_LT(forward_speed(car), -3.0f);
  EXPECT_EQ(car.reverse_lights[0]->intensity, 1.0f);
  EXPECT_EQ(car.brake_lights[0]->intensity, 0.0f);
  EXPECT_EQ(c.currentGear, 0);
}

TEST_F(DriveStep, EveryDriveTypeAcceleratesForwardAndSteersRight) {
  for (DriveType drive : {DriveType::Rear, DriveType::Front, DriveType::FrontRear, DriveType::AllWheels}) {
    SCOPED_TRACE(int(drive));
    testcar::CarRuntime fresh;
    testcar::build_ground(fresh.world());
    testcar::build_main_camera(fresh.world());
    TestCar car = testcar::build_test_car(fresh.world(), {.drive = drive});
    EasyCarController& c = *car.controller;
    for (int i = 0; i < 150; ++i) {
      c.throttleInput = 1.0f;
      fresh.frames(1);
    }
    EXPECT_GT(forward_speed(car), 10.0f) << "3 s of full throttle";
    const float heading = car.root->transform().euler_angles().y;
    EXPECT_TRUE(heading < 1.0f || heading > 359.0f) << heading;
    for (int i = 0; i < 50; ++i) {
      c.throttleInput = 0.3f;
      c.steerInput = 1.0f;
      fresh.frames(1);
    }
    const float turned = car.root->transform().euler_angles().y;
    EXPECT_GT(turned, 5.0f);
    EXPECT_LT(turned, 180.0f) << "a positive yaw turns toward +x";
  }
}

}  // namespace
