// Rigid bodies: gravity, drag, mass and centre of mass, forces, teleports, interpolation,
// kinematic bodies, sleeping, and bodies added at run time.

#include "tests/engine/physics/PhysicsTestScenes.h"

#include "engine/core/Log.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physics_test;

namespace {

RigidBody* floating_box(World& w, const Vec3& at, float mass = 2.0f) {
  Object* o = w.create_object("Box");
  o->transform().set_position(at);
  o->add_component<BoxCollider>();
  auto* b = o->add_component<RigidBody>();
  b->set_mass(mass);
  b->set_use_gravity(false);
  b->set_angular_drag(0.0f);
  b->set_sleep_threshold(0.0f);
  return b;
}

TEST(RigidBody, GravityAndTheSwitch) {
  PhysicsScene s;
  RigidBody* falling = floating_box(s.world(), Vec3(0, 100, 0));
  falling->set_use_gravity(true);
  RigidBody* held = floating_box(s.world(), Vec3(5, 100, 0));
  s.frames(50);
  EXPECT_NEAR(falling->velocity().y, -9.81f, 1e-3f);
  EXPECT_NEAR(falling->transform().position().y, 100.0f - 0.5f * 9.81f * 1.02f, 1e-2f);  // symplectic steps
  EXPECT_EQ(held->velocity(), Vec3(0.0f));
  EXPECT_EQ(held->transform().position().y, 100.0f);
}

TEST(RigidBody, DragIsMassIndependentPerStep) {
  struct Case {
    float drag, mass;
  };
  for (Case k : {Case{0.05f, 1.0f}, Case{0.05f, 1200.0f}, Case{0.3f, 400.0f}, Case{80.0f, 10.0f}}) {
    PhysicsScene s;
    RigidBody* b = floating_box(s.world(), Vec3(0), k.mass);
    b->set_velocity(Vec3(0, 0, 30));
    b->set_angular_velocity(Vec3(0, 2, 0));
    b->set_drag(k.drag);
    b->set_angular_drag(k.drag);
    s.frames(10);
    float expected = 30.0f, spin = 2.0f;
    for (int i = 0; i < 10; ++i) {
      expected *= std::max(0.0f, 1.0f - k.drag * 0.02f);
      spin *= std::max(0.0f, 1.0f - k.drag * 0.02f);
    }
    EXPECT_NEAR(b->velocity().z, expected, 1e-4f * 30.0f) << k.drag << " " << k.mass;
    EXPECT_NEAR(b->angular_velocity().y, spin, 1e-4f) << k.drag << " " << k.mass;
  }
}

TEST(RigidBody, MassChangeKeepsVelocityAndRescalesInertia) {
  PhysicsScene s;
  RigidBody* b = floating_box(s.world(), Vec3(0), 1200.0f);
  b->set_velocity(Vec3(1, 2, 3));
  b->set_angular_velocity(Vec3(0, 1, 0));
  s.frames(1);
  Vec3 inertia = b->inertia_tensor();
  EXPECT_NEAR(inertia.x, 1200.0f / 6.0f, 0.5f);  // a unit cube: m/6 about each axis
  b->set_mass(400.0f);
  EXPECT_EQ(b->mass(), 400.0f);
  EXPECT_NEAR(b->inertia_tensor().y, inertia.y / 3.0f, 1e-3f);
  s.frames(1);
  EXPECT_NEAR(b->velocity().z, 3.0f, 1e-5f);
  EXPECT_NEAR(b->angular_velocity().y, 1.0f, 1e-5f);
  // Bad masses are refused.
  engine::log::Capture capture;
  b->set_mass(-1.0f);
  b->set_mass(NAN);
  EXPECT_EQ(b->mass(), 400.0f);
  EXPECT_TRUE(capture.contains("mass"));
}

TEST(RigidBody, CentreOfMassShiftsTheShapesNotTheTransform) {
  PhysicsScene s;
  RigidBody* b = floating_box(s.world(), Vec3(0, 10, 0));
  b->set_center_of_mass(Vec3(0, 0, 1));
  s.frames(1);
  EXPECT_EQ(b->transform().position(), Vec3(0, 10, 0));
  EXPECT_EQ(b->center_of_mass(), Vec3(0, 0, 1));
  EXPECT_NEAR(glm::distance(b->world_center_of_mass(), Vec3(0, 10, 1)), 0.0f, 1e-5f);
  // Spinning, it turns about the centre of mass: that point stays, the object's origin circles it.
  b->set_angular_velocity(Vec3(0, math::kPi, 0));
  s.frames(50);
  EXPECT_NEAR(glm::distance(b->world_center_of_mass(), Vec3(0, 10, 1)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(0, 10, 2)), 0.0f, 2e-3f);  // half a turn
  // The collider went with it: a ray finds the box around the new origin.
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(0, 10, 10), Vec3(0, 0, -1), hit, 20));
  EXPECT_NEAR(hit.point.z, 2.5f, 2e-3f);
}

TEST(RigidBody, ForceModes) {
  struct Case {
    ForceMode mode;
    float dv;  // velocity change of a 2 kg body from (10, 0, 0) over one step of 0.02 s
  };
  for (Case k : {Case{ForceMode::Force, 0.1f}, Case{ForceMode::Acceleration, 0.2f}, Case{ForceMode::Impulse, 5.0f},
                 Case{ForceMode::VelocityChange, 10.0f}}) {
    PhysicsScene s;
    RigidBody* b = floating_box(s.world(), Vec3(0), 2.0f);
    s.frames(1);
    b->add_force(Vec3(10, 0, 0), k.mode);
    s.frames(1);
    EXPECT_NEAR(b->velocity().x, k.dv, 1e-5f) << int(k.mode);
    s.frames(1);  // forces do not linger
    EXPECT_NEAR(b->velocity().x, k.dv, 1e-5f) << int(k.mode);
  }
  // Off-centre forces turn the body; torques in all modes.
  PhysicsScene s;
  RigidBody* b = floating_box(s.world(), Vec3(0), 2.0f);
  s.frames(1);
  b->add_force_at_position(Vec3(0, 0, 6), Vec3(1, 0, 0), ForceMode::Impulse);
  EXPECT_NEAR(b->velocity().z, 3.0f, 1e-5f);
  // Pushing the right side forward yaws to the left: impulse x arm / inertia.
  EXPECT_NEAR(b->angular_velocity().y, -6.0f / (2.0f / 6.0f), 1e-3f);
  b->set_angular_velocity(Vec3(0));
  b->add_torque(Vec3(0, 2, 0), ForceMode::VelocityChange);
  EXPECT_NEAR(b->angular_velocity().y, 2.0f, 1e-4f);
}

TEST(RigidBody, TeleportByTransformKeepsVelocityAndRestartsInterpolation) {
  PhysicsScene s;
  RigidBody* b = floating_box(s.world(), Vec3(0));
  b->set_interpolation(RigidBodyInterpolation::Interpolate);
  b->set_velocity(Vec3(0, 0, 5));
  b->set_angular_velocity(Vec3(0, 1, 0));
  s.frames(10);
  b->transform().set_position(Vec3(100, 0, 0));
  EXPECT_EQ(b->position(), Vec3(100, 0, 0));  // reads see the pending teleport
  s.rt->frame(1.0f / 60.0f);
  s.rt->frame(1.0f / 60.0f);
  // Where it was put, plus at most one step of its own motion; the rendered pose is not dragged
  // from the old place.
  EXPECT_LT(glm::distance(b->transform().position(), Vec3(100, 0, 0)), 0.11f);
  EXPECT_NEAR(b->velocity().z, 5.0f, 1e-5f);
  EXPECT_NEAR(b->angular_velocity().y, 1.0f, 1e-5f);
  EXPECT_NEAR(b->position().x, 100.0f, 1e-4f);
}

TEST(RigidBody, InterpolationRendersBetweenTheLastTwoSteps) {
  PhysicsScene s;
  RigidBody* smooth = floating_box(s.world(), Vec3(0));
  smooth->set_interpolation(RigidBodyInterpolation::Interpolate);
  RigidBody* stepped = floating_box(s.world(), Vec3(5, 0, 0));
  smooth->set_velocity(Vec3(0, 0, 6));
  stepped->set_velocity(Vec3(0, 0, 6));
  s.rt->frame(0.02f);
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 60; ++i) {
    s.rt->frame(dt);
    float t = s.rt->time().time();
    // Constant velocity: the interpolated pose is exactly one step behind the clock; the stepped
    // one jumps by whole steps.
    EXPECT_NEAR(smooth->transform().position().z, 6.0f * (t - 0.02f), 2e-3f) << i;
    float steps = std::floor((t + 1e-6f) / 0.02f);
    EXPECT_NEAR(stepped->transform().position().z, 6.0f * steps * 0.02f, 2e-3f) << i;
    // The physics itself is not interpolated.
    EXPECT_NEAR(smooth->position().z, stepped->position().z, 1e-4f) << i;
  }
}

TEST(RigidBody, KinematicBodiesFollowTheirTransformAndPush) {
  PhysicsScene s;
  Object* paddle = s.world().create_object("Paddle");
  paddle->add_component<BoxCollider>()->set_size(Vec3(4, 4, 1));
  auto* k = paddle->add_component<RigidBody>();
  k->set_is_kinematic(true);
  RigidBody* ball = floating_box(s.world(), Vec3(0, 0, 2), 1.0f);
  for (int i = 0; i < 30; ++i) {
    paddle->transform().set_position(Vec3(0, 0, 0.1f * float(i)));
    s.frames(1);
  }
  EXPECT_NEAR(paddle->transform().position().z, 2.9f, 1e-4f);
  EXPECT_NEAR(k->velocity().z, 5.0f, 1e-3f);  // its own motion, 0.1 m per step
  EXPECT_GT(ball->transform().position().z, 3.3f);  // pushed ahead
  EXPECT_GT(ball->velocity().z, 1.0f);
  // Switched to dynamic at run time, it falls.
  k->set_is_kinematic(false);
  s.frames(10);
  EXPECT_LT(paddle->transform().position().y, -0.01f);
}

TEST(RigidBody, RestingBodiesSleepAndWakeWhenTouched) {
  PhysicsScene s;
  add_ground(s.world());
  Object* o = s.world().create_object("Crate");
  o->transform().set_position(Vec3(0, 0.5f, 0));
  o->add_component<BoxCollider>();
  auto* b = o->add_component<RigidBody>();
  s.seconds(4.0f);
  EXPECT_TRUE(b->is_sleeping());
  EXPECT_NEAR(o->transform().position().y, 0.5f, 0.02f);
  b->set_velocity(Vec3(1, 0, 0));
  EXPECT_FALSE(b->is_sleeping());
  s.frames(5);
  EXPECT_GT(o->transform().position().x, 0.05f);
  b->set_sleep_threshold(0.0f);  // never sleeps
  s.seconds(4.0f);
  EXPECT_FALSE(b->is_sleeping());
}

TEST(RigidBody, AddedAtRunTimePicksUpTheObjectsColliders) {
  PhysicsScene s;
  add_ground(s.world());
  Object* piece = s.world().create_object("Piece");
  piece->transform().set_position(Vec3(0, 5, 0));
  piece->add_component<BoxCollider>();
  Object* child = s.world().create_object("Part", piece);
  child->transform().set_local_position(Vec3(1, 0, 0));
  child->add_component<SphereCollider>()->set_radius(0.5f);
  s.frames(5);
  EXPECT_EQ(piece->transform().position().y, 5.0f);  // static so far
  auto* b = piece->add_component<RigidBody>();
  EXPECT_EQ(b->mass(), 1.0f);
  EXPECT_TRUE(b->use_gravity());
  EXPECT_FALSE(b->is_kinematic());
  s.seconds(3.0f);
  // It fell and came to rest on both colliders (the sphere is part of it).
  EXPECT_LT(piece->transform().position().y, 1.0f);
  RaycastHit hit;
  Vec3 part = child->transform().position();
  ASSERT_TRUE(physics::raycast(part + Vec3(0, 3, 0), Vec3(0, -1, 0), hit, 10));
  EXPECT_EQ(hit.collider, child->get_component<SphereCollider>());
  EXPECT_EQ(hit.body, b);
  EXPECT_EQ(piece->get_component<BoxCollider>()->attached_body(), b);
  // Removing the body leaves static colliders behind.
  s.world().destroy(b);
  s.frames(2);
  EXPECT_EQ(piece->get_component<BoxCollider>()->attached_body(), nullptr);
  ASSERT_TRUE(physics::raycast(part + Vec3(0, 3, 0), Vec3(0, -1, 0), hit, 10));
  EXPECT_EQ(hit.body, nullptr);
}

TEST(RigidBody, SlidingAcrossMeshEdgesDoesNotCatch) {
  // A flat triangle grid: a box sliding over it crosses hundreds of shared edges. Unsmoothed, the
  // edges launch it (metres per second up, many radians per second of spin); smoothed, a ripple.
  PhysicsScene s;
  add_terrain(s.world(), 40, 1.0f, 0.0f)->set_material(PhysicsMaterial{0.0f, 0.0f});
  Object* o = s.world().create_object("Sled");
  o->transform().set_position(Vec3(-15.0f, 0.25f, -15.0f));
  o->transform().set_rotation(math::euler(0, 45, 0));
  auto* box = o->add_component<BoxCollider>();
  box->set_size(Vec3(1.0f, 0.5f, 1.0f));
  box->set_material(PhysicsMaterial{0.0f, 0.0f});
  auto* b = o->add_component<RigidBody>();
  b->set_angular_drag(0.0f);
  s.frames(10);
  b->set_velocity(Vec3(10, 0, 10));
  float max_up = 0.0f, max_spin = 0.0f;
  for (int i = 0; i < 150; ++i) {
    s.frames(1);
    max_up = std::max(max_up, std::fabs(b->velocity().y));
    max_spin = std::max(max_spin, glm::length(b->angular_velocity()));
  }
  EXPECT_LT(max_up, 0.3f);
  EXPECT_LT(max_spin, 1.0f);
  EXPECT_NEAR(glm::length(b->velocity()), 10.0f * std::sqrt(2.0f), 0.3f);
}

TEST(RigidBody, InstantiatedCopiesSimulateOnTheirOwn) {
  PhysicsScene s;
  add_ground(s.world());
  TestCar car = make_car(s.world(), Vec3(0, 0.5f, 0));
  s.seconds(1.0f);
  car.wheel[2]->set_motor_torque(500.0f);
  Object* copy = s.world().instantiate(*car.root, Vec3(10, 0.5f, 0));
  auto* copy_body = copy->get_component<RigidBody>();
  ASSERT_NE(copy_body, nullptr);
  EXPECT_EQ(copy_body->mass(), 1200.0f);
  auto wheels = copy->get_components_in_children<WheelCollider>();
  ASSERT_EQ(wheels.size(), 4u);
  EXPECT_EQ(wheels[2]->motor_torque(), 500.0f);
  EXPECT_EQ(wheels[2]->angular_velocity(), 0.0f);  // a copy starts at rest
  s.seconds(2.0f);
  EXPECT_GT(copy->transform().position().z, 0.5f);  // driven by its own wheel
  EXPECT_NEAR(copy->transform().position().x, 10.0f, 0.5f);
  WheelHit hit;
  EXPECT_TRUE(wheels[0]->get_ground_hit(hit));
}

}  // namespace
