// The two chase cameras and the per-car camera view. The first camera follows the real test car
// driven on flat ground (real physics); the second is checked against a plain target with walls
// behind it for its line of sight.

#include "game/utility/SmoothFollow.h"

#include "../TestCar.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/ai/Car_AI.h"
#include "game/utility/CustomCameraView.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/SmoothFollow2.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace engine;
using Quenlar::CustomCameraView;
using Quenlar::SmoothFollow;
using Quenlar::SmoothFollow2;

namespace {

// Horizontal direction of a yaw in degrees.
Vec3 heading(float yaw) { return math::euler(0.0f, yaw, 0.0f) * Vec3(0, 0, 1); }
Vec3 flat(Vec3 v) { return {v.x, 0.0f, v.z}; }
// Whether `v` points along `direction` within `radians`.
bool points_along(const Vec3& v, const Vec3& direction, float radians) {
  const Vec3 a = glm::normalize(v), b = glm::normalize(direction);
  return glm::dot(a, b) > 0.0f && glm::length(glm::cross(a, b)) < radians;
}

class SmoothFollowTest : public ::testing::Test {
 protected:
  void SetUp() override { log::reset_once(); }

  // Ground, the main camera, a chase camera and the player's car at that yaw, created in this
  // order, as a race scene has them before the race spawns the car.
  void build(float car_yaw) {
    World& w = env.world();
    // The car eases the camera's distance offset toward 0 while the dynamic camera is on; off,
    // the offset stays as the camera holds it.
    Quenlar::settings::write(Quenlar::settings::DynamicCamera(), 0);
    testcar::build_ground(w);
    testcar::build_main_camera(w);
    w.begin_load();
    follow = w.create_object("Chase Camera")->add_component<SmoothFollow>();
    w.end_load();
    car = testcar::build_test_car(w, {.tag = "Player", .rotation = math::euler(0.0f, car_yaw, 0.0f)});
  }
  Transform& cam() { return follow->transform(); }
  float cam_yaw() { return cam().euler_angles().y; }
  float car_yaw() { return car.root->transform().euler_angles().y; }

  testcar::CarRuntime env;
  testcar::TestCar car;
  SmoothFollow* follow = nullptr;
};

TEST_F(SmoothFollowTest, AppearsHighAboveTheCarOneFrameAfterStart) {
  build(0.0f);
  env.frames(1);
  EXPECT_EQ(follow->target.get(), &car.root->transform());
  EXPECT_EQ(follow->car_rigid_body(), car.body);
  EXPECT_EQ(follow->car_controller(), car.controller);
  const Vec3 d = cam().position() - car.root->transform().position();
  EXPECT_NEAR(d.x, 0.0f, 1e-4f);
  EXPECT_NEAR(d.y, 300.0f, 1e-3f);
  EXPECT_NEAR(d.z, 0.0f, 1e-4f);
  // Looking down at the ray point under the chassis.
  EXPECT_TRUE(points_along(cam().forward(), Vec3(0, -1, 0), 1e-5f));
}

TEST_F(SmoothFollowTest, ConvergesBehindAMovingCar) {
  build(90.0f);
  car.controller->Move(1.0f, 0.0f, false);  // full throttle from here on
  env.frames(400);                           // 8 s
  ASSERT_GT(glm::length(car.body->velocity()), 40.0f / 3.0f);
  EXPECT_FLOAT_EQ(follow->rotationDamping, 3.0f);
  EXPECT_NEAR(math::delta_angle(cam_yaw(), car_yaw()), 0.0f, 1.0f);
  const Vec3 car_pos = car.root->transform().position();
  // 10.5 m behind (distance plus the dynamic-camera offset) and 5 m up, looking at the car.
  const Vec3 behind = flat(cam().position() - car_pos);
  EXPECT_NEAR(glm::length(behind), 10.5f, 0.3f);
  EXPECT_GT(glm::dot(glm::normalize(behind), -heading(car_yaw())), 0.999f);
  EXPECT_NEAR(cam().position().y - car_pos.y, 5.0f, 0.05f);
  EXPECT_TRUE(points_along(cam().forward(), car_pos - cam().position(), 1e-4f));
}

TEST_F(SmoothFollowTest, StandingCarIsNotFollowedInYaw) {
  build(90.0f);
  env.frames(2);
  const float first = cam_yaw();
  const float height = cam().position().y;
  env.frames(100);
  EXPECT_NEAR(follow->rotationDamping, 0.0f, 1e-4f);  // the resting car barely creeps
  EXPECT_NEAR(math::delta_angle(first, cam_yaw()), 0.0f, 0.01f);
  // The height still eases down toward 5 m above the car.
  EXPECT_LT(cam().position().y, height - 200.0f);
}

TEST_F(SmoothFollowTest, ReversingCarIsChasedAtTheNegatedYaw) {
  build(30.0f);
  car.controller->Move(-1.0f, 0.0f, false);
  env.frames(400);
  ASSERT_TRUE(car.controller->reversing);
  EXPECT_TRUE(follow->is_reversing());
  EXPECT_NEAR(math::delta_angle(cam_yaw(), -car_yaw()), 0.0f, 2.0f);
}

TEST_F(SmoothFollowTest, DistanceOffsetWrittenByTheCarLengthensTheChase) {
  build(90.0f);
  car.controller->Move(1.0f, 0.0f, false);
  follow->daynamicCameraIntensity = 3.0f;
  env.frames(400);
  const Vec3 behind = flat(cam().position() - car.root->transform().position());
  EXPECT_NEAR(glm::length(behind), 13.0f, 0.3f);
}

TEST_F(SmoothFollowTest, WithoutAPlayerTheCameraStaysIdle) {
  log::Capture capture;
  World& w = env.world();
  w.begin_load();
  follow = w.create_object("Chase Camera")->add_component<SmoothFollow>();
  follow->transform().set_position({1, 2, 3});
  w.end_load();
  env.frames(5);
  EXPECT_EQ(follow->transform().position(), Vec3(1, 2, 3));
  EXPECT_TRUE(capture.contains("no object tagged \"Player\""));
}

class SmoothFollow2Test : public ::testing::Test {
 protected:
  void SetUp() override { log::reset_once(); }

  // A fresh scene: a player target at the origin facing +z (its computer driver switched off, the
  // ray point ahead of it), the second chase camera, and two walls straight behind the target:
  // one on layer 8 whose face is `wall` m behind, one on layer 9 a metre nearer.
  void build(LayerMask mask, float wall) {
    env.reset();
    env = std::make_unique<testcar::CarRuntime>();
    World& w = env->world();
    w.begin_load();
    target = w.create_object("Car");
    target->set_tag("Player");
    auto* ai = target->add_component<Quenlar::Car_AI>();
    ai->set_enabled(false);
    ai->rayPosition = &w.create_object("RayPosition", target)->transform();
    ai->rayPosition->set_local_position({0.0f, 0.3f, 2.0f});
    if (wall > 0.0f) {
      for (int layer : {8, 9}) {
        Object* o = w.create_object("Wall " + std::to_string(layer));
        o->set_layer(layer);
        const float face = layer == 8 ? wall : wall - 1.0f;
        o->transform().set_position({0.0f, 0.0f, -face - 0.5f});
        o->add_component<BoxCollider>()->set_size({20.0f, 40.0f, 1.0f});
      }
    }
    follow = w.create_object("Chase Camera 2")->add_component<SmoothFollow2>();
    follow->lineOfSightMask = mask;
    w.end_load();
  }
  Vec3 pivot() const { return target->transform().position() + Vec3(0.0f, follow->height, 0.0f); }

  std::unique_ptr<testcar::CarRuntime> env;
  Object* target = nullptr;
  SmoothFollow2* follow = nullptr;
};

TEST_F(SmoothFollow2Test, EasesToThePitchOffsetAndPullsInAlongTheLineOfSight) {
  struct Row {
    const char* name;
    uint32_t mask;
    float wall;  // m behind the pivot to the layer 8 wall's face (0: no walls)
    float hit;   // m behind the pivot where the line of sight ends (0: nothing in the way)
  };
  const Row rows[] = {
      {"no mask, no walls", 0u, 0.0f, 0.0f},
      {"no mask", 0u, 3.0f, 0.0f},
      {"layer 8 only: through the nearer layer 9 wall", 1u << 8, 3.0f, 3.0f},
      {"both layers: the nearer wall", (1u << 8) | (1u << 9), 3.0f, 2.0f},
      {"another layer", 1u << 7, 3.0f, 0.0f},
      {"walls beyond the distance", (1u << 8) | (1u << 9), 6.0f, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    build(LayerMask(row.mask), row.wall);
    env->frames(1);
    EXPECT_TRUE(follow->is_started());
    EXPECT_NEAR(follow->transform().position().y, 300.0f, 1e-3f);
    env->frames(200);  // 4 s: settled (smoothing time 0.33 s)
    const Vec3 angles = follow->transform().euler_angles();
    EXPECT_NEAR(math::delta_angle(angles.x, 6.39f), 0.0f, 1e-3f);
    EXPECT_NEAR(math::delta_angle(angles.y, 0.0f), 0.0f, 1e-3f);
    const Vec3 d = follow->transform().position() - pivot();
    const Vec3 back = follow->transform().rotation() * Vec3(0, 0, -1);
    EXPECT_GT(glm::dot(glm::normalize(d), back), 0.99999f);
    if (row.hit > 0.0f) {
      EXPECT_NEAR(follow->transform().position().z, -row.hit, 1e-3f);  // at the wall's face
      EXPECT_NEAR(follow->AdjustLineOfSight(pivot(), Vec3(0, 0, -1)), row.hit, 1e-4f);
    } else {
      EXPECT_NEAR(glm::length(d), 4.56f, 1e-4f);
      EXPECT_EQ(follow->AdjustLineOfSight(pivot(), Vec3(0, 0, -1)), 4.56f);
    }
  }
}

TEST_F(SmoothFollow2Test, NothingMovesBeforeTheStartSequenceOrWithoutATarget) {
  log::Capture capture;
  env = std::make_unique<testcar::CarRuntime>();
  World& w = env->world();
  w.begin_load();
  follow = w.create_object("Chase Camera 2")->add_component<SmoothFollow2>();
  follow->transform().set_position({4, 5, 6});
  w.end_load();
  env->frames(10);
  EXPECT_FALSE(follow->is_started());
  EXPECT_EQ(follow->transform().position(), Vec3(4, 5, 6));
  EXPECT_TRUE(capture.contains("no object tagged \"Player\""));
}

TEST(CustomCameraViewTest, LastCarToStartSetsBothChaseCameras) {
  testcar::CarRuntime env;
  World& w = env.world();
  w.begin_load();
  auto* first = w.create_object("Chase Camera")->add_component<SmoothFollow>();
  auto* second = w.create_object("Chase Camera 2")->add_component<SmoothFollow2>();
  for (float d : {7.0f, 8.0f}) {
    auto* view = w.create_object("Car " + std::to_string(int(d)))->add_component<CustomCameraView>();
    view->distance = d;
    view->height = d / 2.0f;
    view->heightOffset = d / 4.0f;
  }
  w.end_load();
  env.frames(1);
  EXPECT_EQ(first->distance, 8.0f);
  EXPECT_EQ(first->height, 4.0f);
  EXPECT_EQ(first->offset, Vec3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(second->distance, 8.0f);
  EXPECT_EQ(second->height, 4.0f);
  EXPECT_EQ(second->Angle, 2.0f);
  // A scene without chase cameras: nothing to set.
  testcar::CarRuntime bare;
  bare.world().create_object("Car")->add_component<CustomCameraView>();
  bare.frames(1);
}

}  // namespace
