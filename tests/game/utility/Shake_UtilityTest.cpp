// The view's roll shake: which source wins, the roll it gives at a known game time, the rest
// rotation coming back, and the timed shake that ignores a second request while it runs.

#include "game/utility/Shake_Utility.h"

#include "../TestCar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;
using Quenlar::Shake_Utility;

namespace {

constexpr float kDt = 0.02f;

class ShakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World& w = env.world();
    w.begin_load();
    Object* camera = w.create_object("Main Camera");
    Object* holder = w.create_object("Shake", camera);
    holder->transform().set_local_rotation(rest);
    shake = holder->add_component<Shake_Utility>();
    w.end_load();
  }
  // The shake's local rotation is the roll alone: no pitch or yaw of the rest rotation left.
  void expect_roll(float degrees) const {
    const Vec3 e = shake->transform().local_euler_angles();
    EXPECT_NEAR(math::delta_angle(0.0f, e.x), 0.0f, 1e-4f);
    EXPECT_NEAR(math::delta_angle(0.0f, e.y), 0.0f, 1e-4f);
    EXPECT_NEAR(math::delta_angle(degrees, e.z), 0.0f, 1e-4f);
  }
  bool at_rest() const { return std::fabs(glm::dot(shake->transform().local_rotation(), rest)) > 1.0f - 1e-7f; }

  testcar::CarRuntime env;
  Shake_Utility* shake = nullptr;
  const Quat rest = math::euler(10.0f, 0.0f, 0.0f);
};

TEST_F(ShakeTest, FirstOnSourceDecidesTheRoll) {
  struct Row {
    const char* name;
    bool collision, off_road, delay;
    float intensity, speed;
    float amplitude;  // degrees; 0: the rest rotation
  };
  const Row rows[] = {
      {"collision", true, false, false, 5.0f, 60.0f, 0.5f},
      {"rough ground at 60 mph", false, true, false, 5.0f, 60.0f, 5.0f * 60.0f / 1523.0f},
      {"rough ground at rest", false, true, false, 5.0f, 0.0f, 0.0f},
      {"collision over rough ground", true, true, false, 8.0f, 60.0f, 0.8f},
      {"timed", false, false, true, 5.0f, 60.0f, 0.5f},
      {"rough ground over timed", false, true, true, 5.0f, 30.0f, 5.0f * 30.0f / 1523.0f},
  };
  env.frames(1);  // the rest rotation is taken at start
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    shake->collisionShaking = row.collision;
    shake->offRoadShaking = row.off_road;
    shake->delayShaking = row.delay;
    shake->shakeIntensity = row.intensity;
    shake->currentSpeed = row.speed;
    env.frames(3);
    const float t = env.runtime().time().time();
    expect_roll(std::sin(t * 30.0f) * row.amplitude);
  }
  shake->collisionShaking = shake->offRoadShaking = shake->delayShaking = false;
  env.frames(1);
  EXPECT_TRUE(at_rest());
}

TEST_F(ShakeTest, RollPeriodFollowsGameTime) {
  env.frames(1);
  shake->collisionShaking = true;
  shake->shakeIntensity = 10.0f;  // one degree of roll at the peaks
  float lowest = 0.0f, highest = 0.0f;
  for (int i = 0; i < 21; ++i) {  // 0.42 s: two periods of 2π/30 s
    env.frames(1);
    const float z = math::delta_angle(0.0f, shake->transform().local_euler_angles().z);
    lowest = std::min(lowest, z);
    highest = std::max(highest, z);
  }
  EXPECT_NEAR(highest, 1.0f, 0.02f);
  EXPECT_NEAR(lowest, -1.0f, 0.02f);
}

TEST_F(ShakeTest, TimedShakeRunsItsDurationAndIgnoresRequestsMeanwhile) {
  env.frames(1);
  shake->Shake_Now(0.1f, 8.0f);
  EXPECT_TRUE(shake->timed_shake_running());
  EXPECT_TRUE(shake->delayShaking);
  EXPECT_EQ(shake->shakeIntensity, 8.0f);
  shake->Shake_Now(5.0f, 2.0f);  // ignored: the first one runs
  EXPECT_EQ(shake->shakeIntensity, 8.0f);
  env.frames(3);
  EXPECT_TRUE(shake->delayShaking);
  EXPECT_FALSE(at_rest());
  env.frames(3);  // past 0.1 s of game time
  EXPECT_FALSE(shake->timed_shake_running());
  EXPECT_FALSE(shake->delayShaking);
  EXPECT_EQ(shake->shakeIntensity, 8.0f);  // keeps the last value
  env.frames(1);
  EXPECT_TRUE(at_rest());
  // Another flag still on keeps shaking after the timed shake ends.
  shake->Shake_Now(0.04f, 3.0f);
  shake->collisionShaking = true;
  env.frames(5);
  EXPECT_FALSE(shake->delayShaking);
  const float t = env.runtime().time().time();
  expect_roll(std::sin(t * 30.0f) * 0.3f);
}

TEST_F(ShakeTest, TimedShakeStandsStillAtTimeScaleZero) {
  env.frames(1);
  shake->Shake_Now(0.1f, 5.0f);
  env.runtime().time().set_time_scale(0.0f);
  env.frames(20);
  EXPECT_TRUE(shake->delayShaking);
  env.runtime().time().set_time_scale(1.0f);
  env.frames(6);
  EXPECT_FALSE(shake->delayShaking);
}

}  // namespace
