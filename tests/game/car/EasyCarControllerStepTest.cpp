// The car controller's physics step (direction dead band, ground ray, wheel smoke) and its engine
// simulation (gears over time, up-shift power cut, clutch revving, nitro).

#include "game/car/EasyCarController.h"

#include "../TestCar.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/car/EasyCarAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using Quenlar::EasyCarController;
using testcar::TestCar;
using testcar::TestCarOptions;

namespace {

// Fixture for tests that set the car's speed and flags by hand, so that each result depends on the
// controller and not on how a car happens to roll over ground.
class PhysicsStep : public ::testing::Test {
 protected:
  // A car floating without gravity (no ground unless asked), after its first frame.
  TestCar floating(TestCarOptions options = {}) {
    testcar::build_main_camera(env.world());
    // The caller's function is copied out before options.configure is replaced, so that the new
    // one can call it. It runs after gravity is switched off and can therefore turn it on again.
    // The check for empty is needed because calling an empty std::function throws.
    auto configure = options.configure;
    options.configure = [configure](TestCar& car) {
      car.body->set_use_gravity(false);
      if (configure) configure(car);
    };
    TestCar car = testcar::build_test_car(env.world(), options);
    env.frames(1);
    return car;
  }
  // Holds the body at `mph` along the car's forward axis (negative: backwards) for `n` frames.
  void hold(TestCar& car, float mph, int n) {
    // The velocity is set again before each frame, since the physics step may change it, and the
    // forward axis is read anew in case the car has turned.
    for (int i = 0; i < n; ++i) {
      car.body->set_velocity(car.root->transform().forward() * testcar::metres_per_second(mph));
      env.frames(1);
    }
  }
  testcar::CarRuntime env;
};

TEST_F(PhysicsStep, DirectionHasADeadBandAroundSidewaysMotionAndStandstill) {
  TestCar car = floating();
  EasyCarController& c = *car.controller;
  const float r3 = std::sqrt(3.0f);  // (sqrt 3, 0, 1) normalises to a z of exactly 0.5
  struct Case {
    const char* name;
    Vec3 velocity;
    bool before, after;
  };
  // The two flags are `reversing` before and after the step. At a cosine of exactly 0.5 or -0.5 it
  // keeps its value, so both limits belong to the dead band; 1.6864 gives 1 / 1.9606 = 0.51, just
  // outside. The creeping row moves straight backwards, yet keeps its value because so short a
  // velocity normalises to zero.
  const std::vector<Case> cases = {
      {"cosine 0.5 keeps forward", {r3, 0, 1}, true, true},
      {"cosine 0.5 keeps backward", {r3, 0, 1}, false, false},
      {"cosine -0.5 keeps forward", {r3, 0, -1}, false, false},
      {"cosine -0.5 keeps backward", {r3, 0, -1}, true, true},
      {"cosine 0.51 clears", {1.6864f, 0, 1}, true, false},
      {"cosine -0.51 sets", {1.6864f, 0, -1}, false, true},
      {"standstill keeps reversing", {0, 0, 0}, true, true},
      {"standstill keeps forward", {0, 0, 0}, false, false},
      {"creeping below 1e-5 m/s keeps", {0, 0, -5e-6f}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    car.body->set_velocity(k.velocity);
    const float cosine = glm::dot(math::normalize(car.root->transform().forward()), math::normalize(car.body->velocity()));
    // The limit rows are only meaningful if the cosine is exactly 0.5; a rounding error in the
    // last bit would test the neighbouring side instead.
    if (std::abs(k.velocity.x) == r3) {
      ASSERT_EQ(std::abs(cosine), 0.5f);
    }
    c.reversing = k.before;
    // The step is called directly, without a frame, so no simulation can alter the velocity
    // between setting it and reading it.
    c.fixed_update();
    EXPECT_EQ(c.reversing, k.after) << "cosine " << cosine;
  }
}

TEST_F(PhysicsStep, GroundRayReadsTheTagOfWhatItHits) {
  struct Case {
    const char* name;
    const char* ground_tag;  // nullptr: nothing below
    bool before, after;
  };
  // Rows with ground start from the opposite of the expected value, so the ray must have written
  // it. The rows in the air try both values, as the flag must simply stay.
  const std::vector<Case> cases = {
      {"road", "Ground", false, true},
      {"verge", "Grass", true, false},
      {"untagged", "Untagged", true, false},
      {"in the air keeps true", nullptr, true, true},
      {"in the air keeps false", nullptr, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testcar::CarRuntime fresh;
    if (k.ground_tag) testcar::build_ground(fresh.world(), k.ground_tag);
    testcar::build_main_camera(fresh.world());
    TestCar car = testcar::build_test_car(fresh.world(), {.position = {0.0f, 0.5f, 0.0f}});
    car.controller->inRoad = k.before;
    fresh.frames(1);
    EXPECT_EQ(car.controller->inRoad, k.after);
  }
  // Farther than 3 m below the ray's origin counts as nothing.
  testcar::CarRuntime fresh;
  // Grass would clear the flag if the ray reached it, so a flag that is still true shows a miss.
  // Gravity is off to stop the car from sinking into range.
  testcar::build_ground(fresh.world(), "Grass", -3.5f);
  testcar::build_main_camera(fresh.world());
  TestCar car = testcar::build_test_car(fresh.world(), {.configure = [](TestCar& t) { t.body->set_use_gravity(false); }});
  fresh.frames(1);
  EXPECT_TRUE(car.controller->inRoad);
}

TEST_F(PhysicsStep, WheelSmokeByEffectsSwitchDirectionSpeedFlagsAndDriver) {
  struct Case {
    const char* name;
    bool effects = true, reversing = false, player = true, in_road = true;
    float v = 20.0f;
    std::array<bool, 4> flags{true, true, true, true};
    std::array<bool, 4> on;  // expected emission; pre-set: wheels 0 and 2 on at rate 7, 1 and 3 off
    float rate = 7.0f;       // expected rate of the wheels that are on
  };
  // For the player the rate is twice the speed, 2 * 20 = 40 and 2 * 2.5 = 5; for a computer driver
  // it is a tenth, 20 / 10 = 2. A speed of exactly 2 still gives no smoke, so the threshold itself
  // is excluded.
  const std::vector<Case> cases = {
      {.name = "effects off", .effects = false, .on = {false, false, false, false}},
      {.name = "reversing keeps every state", .reversing = true, .on = {true, false, true, false}},
      {.name = "player", .on = {true, true, true, true}, .rate = 40.0f},
      {.name = "computer driver", .player = false, .on = {true, true, true, true}, .rate = 2.0f},
      {.name = "at smokeSpeed", .v = 2.0f, .on = {false, false, false, false}},
      {.name = "just above smokeSpeed", .v = 2.5f, .on = {true, true, true, true}, .rate = 5.0f},
      {.name = "wheel 1 off the ground", .flags = {true, false, true, true}, .on = {true, false, true, true},
       .rate = 40.0f},
      {.name = "car off the road", .in_road = false, .on = {false, false, false, false}},
  };
  // One car serves all the cases, so the loop has to write every input again before each step.
  TestCar car = floating();
  EasyCarController& c = *car.controller;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (size_t i = 0; i < 4; ++i) {
      // The mixed on and off pattern with its rate of 7 tells a step that leaves the wheels alone
      // from one that switches them all the same way.
      car.smoke[i]->emission().enabled = i % 2 == 0;
      car.smoke[i]->emission().rate_over_time = 7.0f;
      car.audio->checkWheel[i] = k.flags[i];
    }
    car.body->set_velocity(Vec3(0.0f));  // the dead band keeps `reversing` as set
    c.enableWheelEffects = k.effects;
    c.reversing = k.reversing;
    c.isPlayer = k.player;
    c.inRoad = k.in_road;
    c.currentSpeed = k.v;
    c.fixed_update();  // no ground below: the ray keeps inRoad
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(car.smoke[i]->emission().enabled, k.on[i]) << "wheel " << i;
      // The rate is compared only on wheels that emit; on the others it has no agreed value.
      if (k.on[i]) {
        EXPECT_FLOAT_EQ(car.smoke[i]->emission().rate_over_time, k.rate) << "wheel " << i;
      }
    }
  }
}

// ---- gears and revs ----------------------------------------------------------------------------

TEST_F(PhysicsStep, UpShiftAt22MphTakesTheShiftDelayWithPowerCutThenRestored) {
  TestCar car = floating();
  EasyCarController& c = *car.controller;
  int frame = 0, shift_began = -1, engaged = -1;
  bool power_cut_throughout = true;
  // The limit of 100 frames, or 2 s, ends the loop even if the gear never engages; the assertions
  // below then report it.
  while (frame < 100 && engaged < 0) {
    // Each gear's band is 150 / 7 = 21.43 mph wide, so 22 mph lies just above gear 0 and calls for
    // a single shift.
    hold(car, 22.0f, 1);
    ++frame;
    if (c.changingGearUP && shift_began < 0) shift_began = frame;
    // The frame in which the shift begins is left out, because the power cut is only expected from
    // the next one on.
    if (shift_began >= 0 && frame > shift_began && c.changingGearUP)
      power_cut_throughout = power_cut_throughout && c.enginePower == 2000.0f / 1.5f;
    if (c.currentGear == 1) engaged = frame;
  }
  ASSERT_GE(shift_began, 0);
  ASSERT_GE(engaged, 0);
  EXPECT_LE(shift_began, 2) << "decided on the first pass";
  // The delay of 0.7 s is 35 frames of 0.02 s, and one frame either way is allowed.
  EXPECT_NEAR((engaged - shift_began) * 0.02f, 0.7f, 0.02f + 1e-4f);
  EXPECT_TRUE(power_cut_throughout);
  EXPECT_FALSE(c.changingGearUP);
  // Full power returns one frame after the gear engages, not in the same frame.
  hold(car, 22.0f, 1);
  EXPECT_EQ(c.enginePower, 2000.0f);
  hold(car, 22.0f, 50);
  EXPECT_EQ(c.currentGear, 1) << "22 mph is below gear 2's band";
}

TEST_F(PhysicsStep, GearPassesByGearSpeedAndDirection) {
  struct Case {
    const char* name;
    int gear;
    float mph;  // held along the car's axis; negative drives backwards
    int frames;
    int expected_gear;
    bool down;  // changingGearDown afterwards
  };
  // The 72 frames of the first row last 1.44 s, long enough for a wrong second shift of 0.7 s to
  // finish. Down-shifts have no delay: 5 mph takes gear 4 to 1 in three frames. In reverse, gear 3
  // falls to 0 within two frames instead of stepping down.
  const std::vector<Case> cases = {
      // 40 / 150 lies in gear 1's band (1/7 .. 2/7): one up-shift, then it stays.
      {"40 mph from gear 0", 0, 40.0f, 36 + 36, 1, false},
      {"20 mph in gear 1 drops at once", 1, 20.0f, 1, 0, true},
      {"braking drops one gear per pass", 4, 5.0f, 3, 1, true},
      {"top gear never shifts up", 6, 400.0f, 60, 6, false},
      {"reversing holds gear 0", 3, -20.0f, 2, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testcar::CarRuntime fresh;
    testcar::build_main_camera(fresh.world());
    TestCar car = testcar::build_test_car(fresh.world(), {.configure = [](TestCar& t) { t.body->set_use_gravity(false); }});
    fresh.frames(2);
    EasyCarController& c = *car.controller;
    // The gear is set only after the car has started and run two frames, so start-up cannot
    // overwrite it.
    c.currentGear = k.gear;
    for (int i = 0; i < k.frames; ++i) {
      car.body->set_velocity(car.root->transform().forward() * testcar::metres_per_second(k.mph));
      fresh.frames(1);
      // Checked on each frame, since an up-shift that begins and ends in between would not show in
      // the final state.
      EXPECT_FALSE(k.gear == 6 && c.changingGearUP);
    }
    EXPECT_EQ(c.currentGear, k.expected_gear);
    EXPECT_EQ(c.changingGearDown, k.down);
    EXPECT_FALSE(c.changingGearUP);
  }
}

TEST_F(PhysicsStep, RevsClimbThroughTheGearFromTheCurveFactorToTheRatio) {
  TestCar car = floating();
  EasyCarController& c = *car.controller;
  c.currentGear = 2;  // band 42.86 .. 64.29 mph; starts at CurveFactor(2/7) = 0.4898 of ratio 1.45
  c.changingGearDown = true;  // no smoothing: the revs sit on their target
  c.GearFactor = 0.0f;
  c.currentSpeed = 40.0f;  // below the band: target factor 0
  c.CalculateRevs();
  // The curve is 1 - (1 - x)^2 with x = 2 / 7, which gives 0.4898; times the ratio 1.45 the revs
  // begin this gear at about 0.710.
  EXPECT_NEAR(c.Revs, (1.0f - (5.0f / 7.0f) * (5.0f / 7.0f)) * 1.45f, 1e-5f);
  c.currentSpeed = 70.0f;  // above the band: the factor eases toward 1
  // The volume starts low so that the last check can show CalculateRevs raising it to the audio's
  // engineVolume.
  car.engine_source->set_volume(0.2f);
  for (int i = 0; i < 200; ++i) c.CalculateRevs();
  EXPECT_NEAR(c.GearFactor, 1.0f, 1e-4f);
  EXPECT_NEAR(c.Revs, 1.45f, 1e-4f);
  EXPECT_NEAR(car.engine_source->volume(), car.audio->engineVolume, 1e-3f);
}

TEST_F(PhysicsStep, ClutchFullThrottleBouncesTheRevsAndShakesOtherwiseFollowsThrottle) {
  TestCar car = floating();
  EasyCarController& c = *car.controller;
  c.Clutch = true;
  std::vector<float> revs;
  for (int i = 0; i < 60; ++i) {
    c.throttleInput = 1.0f;
    env.frames(1);
    // The first 20 frames are dropped so that the approach to the bounce does not spoil the range
    // and period checks.
    if (i >= 20) revs.push_back(c.Revs);
  }
  EXPECT_TRUE(c.shaking);
  EXPECT_FALSE(car.audio->stopRandom);
  for (float r : revs) {
    EXPECT_GE(r, 0.6f);
    EXPECT_LE(r, 1.0f);
  }
  // A constant value would pass both the range and the period check, so the swing itself has to be
  // larger than 0.3.
  EXPECT_GT(*std::max_element(revs.begin(), revs.end()) - *std::min_element(revs.begin(), revs.end()), 0.3f);
  // Seven frames of 0.02 s make the 0.14 s period. The bound is written as i + 7 because
  // subtracting from an unsigned size could wrap round.
  for (size_t i = 0; i + 7 < revs.size(); ++i) EXPECT_NEAR(revs[i], revs[i + 7], 1e-3f) << "period 0.14 s";

  // Off full throttle the revs follow the pedal and the shake and flames stop.
  c.Revs = 0.7f;
  c.throttleInput = 0.5f;
  env.frames(1);
  // One frame closes a fifth of the gap to the pedal: 0.7 - 0.2 * (0.7 - 0.5) = 0.66.
  EXPECT_NEAR(c.Revs, 0.66f, 1e-6f);
  EXPECT_FALSE(c.shaking);
  EXPECT_TRUE(car.audio->stopRandom);
  env.frames(60);
  EXPECT_NEAR(c.Revs, 0.5f, 1e-3f);
  EXPECT_EQ(c.currentGear, 0);
}

TEST_F(PhysicsStep, NitroRevsToTheTopAndKeepsAnUpShiftPowerCut) {
  TestCar car = floating();
  EasyCarController& c = *car.controller;
  car.audio->set_enabled(false);  // its per-frame pitch is the second writer; this checks the revs step
  car.engine_source->set_pitch(1.0f);
  for (int i = 0; i < 5 && !c.changingGearUP; ++i) hold(car, 22.0f, 1);
  ASSERT_TRUE(c.changingGearUP);
  // One more frame is needed before nitro starts, because the power cut shows only on the frame
  // after the shift begins.
  hold(car, 22.0f, 1);
  ASSERT_EQ(c.enginePower, 2000.0f / 1.5f);
  c.nitro_Mode = true;
  // At 2 s this outlasts the 0.7 s shift, so gear 1 engages while nitro burns and the power would
  // be back if nitro did not hold it.
  hold(car, 22.0f, 100);
  EXPECT_EQ(c.currentGear, 1);
  EXPECT_EQ(c.enginePower, 2000.0f / 1.5f) << "not restored while nitro burns";
  EXPECT_NEAR(c.Revs, 1.0f, 1e-3f);
  EXPECT_GT(car.engine_source->pitch(), 1.1f);
  // The pitch climbs from 1.0 but stops at 95 percent of PitchMax; the small term only allows for
  // rounding.
  EXPECT_LE(car.engine_source->pitch(), car.audio->PitchMax * 0.95f + 1e-5f);
  c.nitro_Mode = false;
  hold(car, 22.0f, 1);
  EXPECT_EQ(c.enginePower, 2000.0f);
}

}  // namespace
