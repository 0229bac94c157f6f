// Ray and sphere casts: nearest hit, masks, triggers, rays from inside colliders, back faces,
// wheels, and what a hit reports.

#include "tests/engine/physics/PhysicsTestScenes.h"

#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace physics_test;

namespace {

// A closed cube of side 2 around the origin, faces pointing out.
PhysicsMesh cube_mesh() {
  PhysicsMesh m;
  for (int i = 0; i < 8; ++i) m.vertices.push_back(Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
  // Each face as two triangles wound so that (b - a) x (c - a) points out.
  const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (auto& f : faces) m.indices.insert(m.indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
  return m;
}

// Along +z from the origin: a trigger at z 5, an "Ignore Raycast" box at 7, a box at 10, a sphere
// at 20, a hull at 30, a closed mesh at 40, a wall at 50. Each 2 m deep.
struct QueryScene : PhysicsScene {
  QueryScene() {
    auto place = [&](const char* name, float z) {
      Object* o = world().create_object(name);
      o->transform().set_position(Vec3(0, 0, z));
      return o;
    };
    auto* trigger = place("Trigger", 5)->add_component<BoxCollider>();
    trigger->set_size(Vec3(2));
    trigger->set_is_trigger(true);
    Object* ignored = place("IgnoreRaycast", 7);
    ignored->set_layer(layers::kIgnoreRaycast);
    ignored->add_component<BoxCollider>()->set_size(Vec3(2, 2, 0.5f));
    place("Box", 10)->add_component<BoxCollider>()->set_size(Vec3(2));
    place("Sphere", 20)->add_component<SphereCollider>()->set_radius(1);
    auto* hull = place("Hull", 30)->add_component<MeshCollider>();
    hull->set_convex(true);
    hull->set_mesh(cube_mesh());
    place("Mesh", 40)->add_component<MeshCollider>()->set_mesh(cube_mesh());
    place("Wall", 50)->add_component<BoxCollider>()->set_size(Vec3(20, 20, 2));
  }
};

std::string name_of(const std::optional<RaycastHit>& h) {
  return h ? h->collider->object().name() : std::string("none");
}

TEST(Raycast, NearestHitByMaskTriggersAndStart) {
  QueryScene s;
  const LayerMask def = LayerMask::default_raycast();
  const auto Ignore = QueryTriggerInteraction::Ignore, Collide = QueryTriggerInteraction::Collide,
             Global = QueryTriggerInteraction::UseGlobal;
  struct Case {
    const char* what;
    Vec3 origin, dir;
    float max;
    LayerMask mask;
    QueryTriggerInteraction triggers;
    bool global_triggers;
    const char* hit;
    float distance;
  };
  const Case cases[] = {
      {"a trigger is hit by default", {0, 0, 0}, {0, 0, 1}, 100, def, Global, true, "Trigger", 4},
      {"per call: triggers ignored", {0, 0, 0}, {0, 0, 1}, 100, def, Ignore, true, "Box", 9},
      {"global switch off", {0, 0, 0}, {0, 0, 1}, 100, def, Global, false, "Box", 9},
      {"per call overrides the switch", {0, 0, 0}, {0, 0, 1}, 100, def, Collide, false, "Trigger", 4},
      {"only layer 2", {0, 0, 0}, {0, 0, 1}, 100, LayerMask(1u << 2), Ignore, true, "IgnoreRaycast", 6.75f},
      {"empty mask", {0, 0, 0}, {0, 0, 1}, 100, LayerMask(0), Collide, true, "none", 0},
      {"too short", {0, 0, 0}, {0, 0, 1}, 3.9f, def, Collide, true, "none", 0},
      {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, 100, def, Ignore, true, "Box", 9},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 100, def, Collide, true, "none", 0},
      {"from inside a box", {0, 0, 10}, {0, 0, 1}, 100, def, Ignore, true, "Sphere", 9},
      {"from inside a sphere", {0, 0, 20}, {0, 0, 1}, 100, def, Ignore, true, "Hull", 9},
      {"from inside a hull", {0, 0, 30}, {0, 0, 1}, 100, def, Ignore, true, "Mesh", 9},
      {"from inside a trigger", {0, 0, 5}, {0, 0, 1}, 100, def, Collide, true, "Box", 4},
      {"from inside a mesh: back faces", {0, 0, 40}, {0, 0, 1}, 100, def, Ignore, true, "Wall", 9},
      {"a mesh's faces from its far side", {0, 0, 45}, {0, 0, -1}, 100, def, Ignore, true, "Mesh", 4},
      {"backwards", {0, 0, 12}, {0, 0, -1}, 100, def, Ignore, true, "Box", 1},
  };
  for (const Case& k : cases) {
    physics::set_queries_hit_triggers(k.global_triggers);
    auto hit = physics::raycast(k.origin, k.dir, k.max, k.mask, k.triggers);
    EXPECT_EQ(name_of(hit), k.hit) << k.what;
    // Hulls carry a 1 cm collision margin.
    if (hit) {
      EXPECT_NEAR(hit->distance, k.distance, hit->collider->object().name() == "Hull" ? 0.011f : 1e-3f) << k.what;
    }
  }
}

TEST(Raycast, HitReportsPointNormalColliderAndBodyObject) {
  PhysicsScene s;
  add_ground(s.world());
  // A car whose shell collider sits on a child object.
  TestCar car = make_car(s.world(), Vec3(0, 0.5f, 20));
  car.shell->set_enabled(false);
  Object* shell = s.world().create_object("Shell", car.root);
  auto* box = shell->add_component<BoxCollider>();
  box->set_size(Vec3(1.8f, 0.6f, 4.2f));
  box->set_center(Vec3(0, 0.55f, 0));
  s.seconds(1.0f);

  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(0, 0.8f, 0), Vec3(0, 0, 1), hit, 100));
  EXPECT_EQ(hit.collider, box);
  EXPECT_EQ(hit.body, car.body);
  EXPECT_EQ(hit.object, car.root);  // the body's object, so its root and tag
  EXPECT_EQ(hit.transform(), &car.root->transform());
  EXPECT_NEAR(hit.point.z, car.root->transform().position().z - 2.1f, 1e-2f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

  ASSERT_TRUE(physics::raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit, 10));  // static ground
  EXPECT_EQ(hit.object->name(), "Ground");
  EXPECT_EQ(hit.body, nullptr);
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);

  // Rays through the wheels (below the shell) meet nothing of the car.
  Vec3 wheel_pos;
  Quat wheel_rot;
  car.wheel[0]->get_world_pose(wheel_pos, wheel_rot);
  const Vec3 below_shell = wheel_pos - Vec3(0, 0.15f, 0);
  EXPECT_FALSE(physics::raycast(below_shell + Vec3(5, 0, 0), Vec3(-1, 0, 0), hit, 10));
  EXPECT_FALSE(physics::raycast(below_shell - Vec3(0, 0, 5), Vec3(0, 0, 1), hit, 10));
}

TEST(Raycast, MeshHitsNameTheTriangle) {
  PhysicsScene s;
  add_terrain(s.world(), 10, 2.0f, 0.0f);  // flat 20 x 20 m grid
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(0.5f, 3, 0.3f), Vec3(0, -1, 0), hit, 10));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
  EXPECT_GE(hit.triangle_index, 0);
  EXPECT_LT(hit.triangle_index, 200);
  EXPECT_FALSE(physics::raycast(Vec3(0.5f, -3, 0.3f), Vec3(0, 1, 0), hit, 10));  // from below: back faces
}

TEST(SphereCast, FirstTouchAlongTheSweep) {
  QueryScene s;
  RaycastHit hit;
  ASSERT_TRUE(s.physics().sphere_cast(Vec3(0, 0, 0), 0.5f, Vec3(0, 0, 1), hit, 100, LayerMask::default_raycast(),
                                      QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->object().name(), "Box");
  EXPECT_NEAR(hit.distance, 8.5f, 1e-2f);  // the centre stops half a metre before the face
  EXPECT_NEAR(hit.point.z, 9.0f, 1e-2f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // Off to the side it passes everything but the wide wall.
  ASSERT_TRUE(s.physics().sphere_cast(Vec3(3, 0, 0), 0.5f, Vec3(0, 0, 1), hit, 100));
  EXPECT_EQ(hit.collider->object().name(), "Wall");
  // It overlaps the box at the start: not reported.
  ASSERT_TRUE(s.physics().sphere_cast(Vec3(0, 0, 10), 0.5f, Vec3(0, 0, 1), hit, 100, LayerMask::default_raycast(),
                                      QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->object().name(), "Sphere");
}

}  // namespace
