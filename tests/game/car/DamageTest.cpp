// Car damage: the dent's size and reach from a head-on hit, hits that face away, the manipulator's
// horizontal push, meshes that are rotated and scaled under the car, the R key's repair, the mesh
// list, and two cars of one template.

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/car/CarDamage.h"
#include "tests/game/TestCar.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Vec3;
using engine::render::Mesh;
using engine::render::MeshFilter;
using Quenlar::CarDamage;

// Hits small hand-made meshes with chosen collisions and compares the moved vertices with values
// worked out from the distance to the contact. The fixture's build makes a car root with one child
// per mesh, adds CarDamage and runs a frame, so the component is set up before a test calls
// on_collision_enter or OnMeshForce. Results are read back through the mesh filters. The car and
// damage members refer to the latest build, so a test that builds again destroys the old car
// first.
std::shared_ptr<Mesh> make_mesh(const std::vector<Vec3>& vertices) {
  auto mesh = std::make_shared<Mesh>();
  mesh->set_vertices(vertices);
  std::vector<std::uint32_t> triangles;
  // Fans out from vertex 0: four vertices give (0, 1, 2) and (0, 2, 3). Testing k + 1 < size
  // instead of k < size - 1 keeps an empty list from wrapping around to a huge count.
  for (std::uint32_t k = 1; k + 1 < vertices.size(); ++k) triangles.insert(triangles.end(), {0, k, k + 1});
  mesh->set_triangles(std::move(triangles));
  mesh->set_normals(std::vector<Vec3>(vertices.size(), Vec3(0.0f)));  // wrong on purpose: a repair recomputes them
  return mesh;
}

// A head-on hit at the front of the car (+z) at `speed`, the normal pointing into the car.
engine::Collision head_on(float speed, const Vec3& point = {0.0f, 0.0f, 2.0f}, const Vec3& normal = {0, 0, -1}) {
  engine::Collision c;
  c.relative_velocity = {0.0f, 0.0f, -speed};
  c.contacts.push_back({point, normal, 0.0f, nullptr, nullptr});
  return c;
}

struct Damage : ::testing::Test {
  testcar::CarRuntime env;
  engine::Object* car = nullptr;
  CarDamage* damage = nullptr;

  // A car root at the origin with one body mesh per entry, each on its own child at `local`.
  std::vector<MeshFilter*> build(const std::vector<std::vector<Vec3>>& meshes, const Vec3& local = Vec3(0.0f),
                                 const engine::Quat& rotation = {1, 0, 0, 0}, const Vec3& scale = Vec3(1.0f)) {
    engine::World& w = env.world();
    // Loading stays open until the parts have their meshes and CarDamage is attached, so the
    // component finds a complete car when it sets itself up.
    w.begin_load();
    car = w.create_object("Car");
    std::vector<MeshFilter*> out;
    for (const std::vector<Vec3>& v : meshes) {
      engine::Object* part = w.create_object("Body", car);
      part->transform().set_local_position(local);
      part->transform().set_local_rotation(rotation);
      part->transform().set_local_scale(scale);
      out.push_back(part->add_component<MeshFilter>());
      out.back()->set_mesh(make_mesh(v));
    }
    damage = car->add_component<CarDamage>();
    w.end_load();
    env.frames(1);
    return out;
  }
  // Vertices are stored in mesh space; this gives the place where one ends up in the world,
  // whatever the part's rotation and scale.
  static Vec3 world_vertex(MeshFilter& f, size_t k) { return f.object().transform().transform_point(f.mesh()->vertices()[k]); }
};

TEST_F(Damage, HeadOnHitDentsByDistance) {
  // At 25 m/s, dot 1: strength 25, force 0.5.
  MeshFilter& f = *build({{{0.01f, 0, 2}, {0.5f, 0, 2}, {0, 0, 2}, {0.25f, 0, 2}, {0, 0, -2}}})[0];
  damage->on_collision_enter(head_on(25.0f));
  const std::vector<Vec3>& v = f.mesh()->vertices();
  // The shift is force x (1 - d² / range²) with force and range both 0.5: at 0.01 m that is 0.5 x
  // 0.9996 = 0.4998.
  EXPECT_NEAR(v[0].x, 0.01f + 0.5f * (1.0f - 0.0001f / 0.25f), 1e-5f) << "about 0.4998 m straight away";
  EXPECT_NEAR(v[0].y, 0.0f, 1e-6f);
  EXPECT_NEAR(v[0].z, 2.0f, 1e-6f);
  EXPECT_EQ(v[1], Vec3(0.5f, 0, 2)) << "exactly demolutionRange away stays";
  // Normalizing a zero offset would give NaN, and since NaN equals nothing, this check would catch
  // it.
  EXPECT_EQ(v[2], Vec3(0, 0, 2)) << "at the contact there is no direction";
  // At half the range, d² / range² is 0.0625 / 0.25 = 0.25, so three quarters of the force is
  // left: 0.375 m.
  EXPECT_NEAR(v[3].x, 0.25f + 0.5f * 0.75f, 1e-5f);
  EXPECT_EQ(v[4], Vec3(0, 0, -2));
  EXPECT_EQ(f.mesh()->normals()[0], Vec3(0.0f)) << "normals stay until a repair";
}

TEST_F(Damage, ForceFollowsTheHitAndIsClamped) {
  struct Case {
    const char* what;
    engine::Collision hit;
    float moved;  // of the vertex 0.01 m from the contact
  };
  const float falloff = 1.0f - 0.0001f / 0.25f;
  // The force is strength / 50, clamped to 0..1. 100 m/s would give 2 and counts as 1, while 100
  // m/s straight up counts as 10 and gives 0.2. That hit runs at right angles to the normal and
  // still dents, so the facing test cannot rest on velocity against normal.
  std::vector<Case> cases{
      {"normal facing away", head_on(25.0f, {0, 0, 2}, {0, 0, 1}), 0.0f},
      {"100 m/s is full force", head_on(100.0f), falloff},
      {"vertical speed damped", [] { engine::Collision c = head_on(0.0f); c.relative_velocity = {0, 100, 0}; return c; }(),
       0.2f * falloff},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The returned vector is gone after this statement, but the reference stays good because the
    // filter belongs to the car, until that is destroyed below.
    MeshFilter& f = *build({{{0.01f, 0, 2}, {0, 0, -2}, {1, 0, -2}}})[0];
    damage->on_collision_enter(k.hit);
    EXPECT_NEAR(f.mesh()->vertices()[0].x - 0.01f, k.moved, 1e-5f);
    env.world().destroy(car);
    env.frames(1);
  }
  MeshFilter& f = *build({{{0.01f, 0, 2}, {0, 0, -2}, {1, 0, -2}}})[0];
  // The Vec4 form packs the contact point into x, y, z and the force into w; here the point is (0,
  // 0, 2) and the force 3.
  damage->OnMeshForce(engine::Vec4(0, 0, 2, 3.0f));  // clamped to 1
  EXPECT_NEAR(f.mesh()->vertices()[0].x - 0.01f, falloff, 1e-5f);
}

TEST_F(Damage, ManipulatorOnePushesHorizontallyTowardTheCentre) {
  MeshFilter& f = *build({{{0.1f, 0.3f, 2}, {-0.2f, -0.1f, 1.9f}, {0, 0, -2}}})[0];
  // The other tests leave the default, which pushes vertices straight away from the contact; 1
  // replaces that direction completely.
  damage->impactDirManipulator = 1.0f;
  // A copy, not a reference, because the hit changes the mesh's own vertices.
  const std::vector<Vec3> before = f.mesh()->vertices();
  damage->OnMeshForce({0.0f, 0.1f, 2.0f}, 1.0f);
  // Leaves out the third vertex: it lies about 4 m from the contact and does not move, so
  // normalizing its shift would give NaN.
  for (size_t k = 0; k < 2; ++k) {
    const Vec3 moved = f.mesh()->vertices()[k] - before[k];
    EXPECT_NEAR(moved.y, 0.0f, 1e-6f) << k;  // float rounding only
    const Vec3 inward = glm::normalize(Vec3(-before[k].x, 0.0f, -before[k].z));
    EXPECT_NEAR(glm::dot(glm::normalize(moved), inward), 1.0f, 1e-5f) << k;
  }
}

// Dents follow the world: a body part turned and scaled under the root dents where it was hit and
// by the world distance, as an unturned one does.
TEST_F(Damage, RotatedScaledMeshesDentInTheirOwnSpace) {
  const engine::Quat turned = engine::math::euler(0.0f, 90.0f, 0.0f);
  const Vec3 scale(2.0f, 1.0f, 0.5f), local(0.0f, 0.5f, 1.0f);
  // A placeholder vertex, because the real ones can be worked out only once the part's transform
  // exists.
  std::vector<MeshFilter*> f0 = build({{{0, 0, 0}}}, local, turned, scale);
  const engine::Transform& t = f0[0]->object().transform();
  // Mesh-space points whose world positions are (0.01, 0, 2) and (0, 0, -2).
  const Vec3 a = t.inverse_transform_point({0.01f, 0.0f, 2.0f}), b = t.inverse_transform_point({0.0f, 0.0f, -2.0f});
  f0[0]->mesh()->set_vertices({a, b, a + Vec3(0.01f, 0, 0)});
  // Set-up saw a mesh with one vertex; reloading makes the stored originals match the three that
  // are there now.
  damage->LoadOriginalMeshData();
  damage->on_collision_enter(head_on(25.0f));
  const Vec3 w = world_vertex(*f0[0], 0);
  // The same 0.01 + 0.4998 = 0.5098 as on an unturned mesh. Adding that shift in mesh space
  // instead would let the part's scale stretch or shrink it.
  EXPECT_NEAR(glm::distance(w, Vec3(0.01f + 0.5f * (1.0f - 0.0001f / 0.25f), 0.0f, 2.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(world_vertex(*f0[0], 1), Vec3(0, 0, -2)), 0.0f, 1e-5f);
}

TEST_F(Damage, RKeyRepairsWithNormalsRecomputed) {
  const std::vector<Vec3> shape{{0.01f, 0, 2}, {0.3f, 0.1f, 2}, {0.2f, -0.2f, 2}, {-0.1f, 0.2f, 2}};
  MeshFilter& f = *build({shape})[0];
  damage->on_collision_enter(head_on(25.0f));
  damage->on_collision_enter(head_on(40.0f, {0.2f, 0, 2}));
  // Makes sure the hits left a dent; without one the repair check below would pass with nothing
  // repaired.
  ASSERT_NE(f.mesh()->vertices(), shape);
  env.runtime().input().inject_key(engine::KeyCode::R, true);
  env.frames(1);
  env.runtime().input().inject_key(engine::KeyCode::R, false);
  // Exact equality after two overlapping hits means the repair must copy stored vertices back;
  // undoing the shifts would leave rounding errors.
  EXPECT_EQ(f.mesh()->vertices(), shape);
  std::shared_ptr<Mesh> expected = make_mesh(shape);
  expected->recalculate_normals();
  EXPECT_EQ(f.mesh()->normals(), expected->normals());
  // The normals started as zero, so a nonzero one shows that they were computed and not just put
  // back.
  EXPECT_NE(f.mesh()->normals()[0], Vec3(0.0f));
}

TEST_F(Damage, EmptyMeshListDeformsEveryChildMeshAndAListOnlyItsOwn) {
  const std::vector<Vec3> shape{{0.01f, 0, 2}, {0, 0, -2}, {1, 0, -2}};
  std::vector<MeshFilter*> all = build({shape, shape, shape, shape});
  damage->on_collision_enter(head_on(25.0f));
  for (MeshFilter* f : all) EXPECT_NE(f->mesh()->vertices(), shape);
  env.world().destroy(car);
  env.frames(1);

  // Built by hand because the fixture's build closes the load before a test could fill MeshList.
  engine::World& w = env.world();
  w.begin_load();
  car = w.create_object("Car");
  std::vector<MeshFilter*> parts;
  for (int k = 0; k < 2; ++k) {
    parts.push_back(w.create_object("Body", car)->add_component<MeshFilter>());
    parts.back()->set_mesh(make_mesh(shape));
  }
  damage = car->add_component<CarDamage>();
  // Set before end_load so that the list is in place when the component sets itself up. One entry
  // is enough to turn off the search through the children.
  damage->MeshList.emplace_back(parts[1]);
  w.end_load();
  env.frames(1);
  damage->on_collision_enter(head_on(25.0f));
  EXPECT_EQ(parts[0]->mesh()->vertices(), shape);
  EXPECT_NE(parts[1]->mesh()->vertices(), shape);
}

TEST_F(Damage, TwoCarsOfOneTemplateDentApart) {
  const std::vector<Vec3> shape{{0.01f, 0, 2}, {0, 0, -2}, {1, 0, -2}};
  engine::World& w = env.world();
  Mesh* shared = env.runtime().assets().add(make_mesh(shape), "CarBody");
  w.begin_load();
  engine::Object* templ = w.create_object("Template");
  w.create_object("Body", templ)->add_component<MeshFilter>()->set_shared_mesh(shared);
  templ->add_component<CarDamage>();
  // The template stays inactive and serves only as a source for copies, which is why both copies
  // are switched on below.
  templ->set_active(false);
  w.end_load();
  engine::Object* a = w.instantiate(*templ);
  engine::Object* b = w.instantiate(*templ);
  a->set_active(true);
  b->set_active(true);
  env.frames(1);
  // Both cars stand in the same place, but the callback goes to a alone, so a change in b could
  // come only from shared mesh data.
  a->get_component<CarDamage>()->on_collision_enter(head_on(25.0f));
  EXPECT_NE(a->get_component_in_children<MeshFilter>()->mesh()->vertices(), shape);
  EXPECT_EQ(b->get_component_in_children<MeshFilter>()->mesh()->vertices(), shape);
  // The asset itself must keep its shape, or later cars built from it would start out dented.
  EXPECT_EQ(shared->vertices(), shape);
}

}  // namespace
