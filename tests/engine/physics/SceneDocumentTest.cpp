// The physics components as scene documents write them: registered names, fields and records.

#include "tests/engine/physics/PhysicsTestScenes.h"

#include "engine/core/Log.h"
#include "engine/data/Content.h"

#include <gtest/gtest.h>

#include <string>

using namespace physics_test;

namespace {

// Builds the scene's JSON text, with the four wheels as children of Car. wheel_extra is pasted
// after the last field of every WheelCollider, so it must begin with a comma; left empty, the text
// is still valid JSON.
std::string car_scene(const std::string& wheel_extra = "") {
  std::string wheels;
  const char* names[4] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
  const float xs[4] = {0.8f, -0.8f, 0.8f, -0.8f}, zs[4] = {1.3f, 1.3f, -1.3f, -1.3f};
  for (int i = 0; i < 4; ++i) {
    // JSON allows no trailing comma, so the separator goes in front of each wheel but the first.
    wheels += std::string(i ? "," : "") + R"({"name": ")" + names[i] + R"(", "transform": {"position": [)" +
              std::to_string(xs[i]) + ", 0.3, " + std::to_string(zs[i]) +
              R"(]}, "components": [{"type": "WheelCollider", "radius": 0.34, "suspension_distance": 0.25,
                 "suspension_spring": {"spring": 30000, "target_position": 0.4},
                 "forward_friction": {"stiffness": 1.5}, "sideways_friction": {"extremumSlip": 0.25})" +
              wheel_extra + "}]}";
  }
  // The ground box is 1 m thick and centred at y -0.5, which puts its top face at y 0, half a
  // metre below the car's root.
  return R"({"name": "PhysicsDoc", "objects": [
    {"name": "Ground", "tag": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [400, 1, 400], "material": {"friction": 0.8}}]},
    {"name": "Zone", "layer": "Ignore Raycast",
     "components": [{"type": "BoxCollider", "is_trigger": true, "size": [50, 20, 2]}]},
    {"name": "Car", "tag": "Player", "transform": {"position": [0, 0.5, 10]},
     "components": [
       {"type": "BoxCollider", "center": [0, 0.55, 0], "size": [1.8, 0.6, 4.2]},
       {"type": "RigidBody", "mass": 1200, "angular_drag": 0.05, "interpolation": "Interpolate",
        "collision_detection": "Continuous"}],
     "children": [)" + wheels + "]}]}";
}

TEST(SceneDocument, LoadsACarOnFourWheelsThatStandsAndRolls) {
  PhysicsScene s;
  // The text has to be registered first, under the same name the load asks for.
  engine::data::register_scene_text(*s.rt, "PhysicsDoc", car_scene());
  ASSERT_TRUE(s.rt->load_scene_now("PhysicsDoc"));
  Object* car = s.world().find("Car");
  ASSERT_NE(car, nullptr);
  auto* body = car->get_component<RigidBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->mass(), 1200.0f);
  EXPECT_EQ(body->interpolation(), RigidBodyInterpolation::Interpolate);
  EXPECT_EQ(body->collision_detection(), CollisionDetectionMode::Continuous);
  // The torque loop below counts on document order here: 2 and 3 are the rear wheels.
  auto wheels = car->get_components_in_children<WheelCollider>();
  ASSERT_EQ(wheels.size(), 4u);
  const WheelCollider& w = *wheels[0];
  EXPECT_EQ(w.suspension_spring().spring, 30000.0f);
  EXPECT_EQ(w.suspension_spring().damper, JointSpring{}.damper);  // not written: the default
  EXPECT_EQ(w.suspension_spring().target_position, 0.4f);
  EXPECT_EQ(w.forward_friction().stiffness, 1.5f);
  EXPECT_EQ(w.forward_friction().extremumSlip, WheelFrictionCurve{}.extremumSlip);
  EXPECT_EQ(w.sideways_friction().extremumSlip, 0.25f);
  EXPECT_EQ(w.sideways_friction().asymptoteValue, 0.75f);  // the sideways default, not the forward one
  EXPECT_EQ(s.world().find("Ground")->get_component<BoxCollider>()->material().friction, 0.8f);

  // 100 steps of 0.02 s let the car drop and settle, so that every wheel has ground contact to
  // report.
  s.seconds(2.0f);
  for (WheelCollider* wc : wheels) {
    WheelHit hit;
    EXPECT_TRUE(wc->get_ground_hit(hit));
    EXPECT_EQ(hit.collider->object().name(), "Ground");
  }
  EXPECT_NEAR(car->transform().position().x, 0.0f, 1e-3f);
  // Rear torque drives it out through the zone (ignored by ground rays: layer 2).
  for (int i : {2, 3}) wheels[size_t(i)]->set_motor_torque(-400.0f);
  // Two wheels at 400 on a 0.34 m radius push with about 2350 N, or 2 m/s² for 1200 kg. Without
  // losses that is nearly 9 m towards -z in 3 s, from z 10 to well below 5.
  s.seconds(3.0f);
  EXPECT_LT(car->transform().position().z, 5.0f);
  RaycastHit hit;
  // The ray starts inside Zone, which spans x -25 to 25 and y -10 to 10, and 20 m to the side of
  // the car, so only the ground is left to hit.
  ASSERT_TRUE(physics::raycast(Vec3(20, 5, 0), Vec3(0, -1, 0), hit, 10));
  EXPECT_EQ(hit.object->name(), "Ground");
}

TEST(SceneDocument, BadPhysicsFieldsFailWithFileObjectAndField) {
  PhysicsScene s;
  // This gives each wheel a second forward_friction key after the valid one, so the expected error
  // depends on the loader reading the later value.
  engine::data::register_scene_text(*s.rt, "Bad", car_scene(R"(, "forward_friction": {"stiffnes": 2})"));
  engine::log::Capture capture;
  EXPECT_FALSE(s.rt->load_scene_now("Bad"));
  EXPECT_TRUE(capture.contains("Bad.json")) << capture.lines().back().text;
  // All four wheels carry the bad field; WheelFR is the first in the document.
  EXPECT_TRUE(capture.contains("Car/WheelFR")) << capture.lines().back().text;
  EXPECT_TRUE(capture.contains("stiffnes")) << capture.lines().back().text;
}

}  // namespace
