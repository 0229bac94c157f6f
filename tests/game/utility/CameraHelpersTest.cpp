// The small camera components: cull distances, the orbit, billboards and the trackside markers.

#include "game/utility/Billboard.h"
#include "game/utility/CameraCulling.h"
#include "game/utility/CameraRotator.h"
#include "game/utility/Track_Camera_Manager.h"

#include "../TestCar.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace engine;
using Quenlar::TrackCameraGizmo;

namespace {

// Whether `v` points along `direction`, to about 1e-5 rad (acos-based angles are too coarse
// near zero for that).
bool points_along(const Vec3& v, const Vec3& direction) {
  // The length of the cross product is the sine of the angle, which stays precise near zero. It is
  // also zero for opposite vectors, hence the test that the dot product is positive. A zero-length
  // argument normalizes to NaN and yields false.
  const Vec3 a = glm::normalize(v), b = glm::normalize(direction);
  return glm::dot(a, b) > 0.0f && glm::length(glm::cross(a, b)) < 1e-5f;
}

TEST(CameraCullingTest, LayerPairsApplyInOrderOverTheDefault) {
  struct Row {
    const char* name;
    std::array<int, 4> ids;
    std::array<std::pair<int, float>, 3> expect;  // layer, distance
  };
  const Row rows[] = {
      // Every pair on layer 0: the last one wins, every other layer keeps the default.
      {"all on layer 0", {0, 0, 0, 0}, {{{0, 40.0f}, {1, 1000.0f}, {31, 1000.0f}}}},
      {"distinct layers", {3, 5, 9, 31}, {{{3, 10.0f}, {9, 30.0f}, {31, 40.0f}}}},
      // A later pair on the same layer overwrites; an id outside 0..31 is skipped.
      {"repeat and out of range", {4, 4, 32, -1}, {{{4, 20.0f}, {0, 1000.0f}, {8, 1000.0f}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testcar::CarRuntime env;
    log::Capture capture;
    World& w = env.world();
    // The ids and distances are all in place before the load ends, so the component sees the
    // complete set when it starts.
    w.begin_load();
    Object* o = w.create_object("Main Camera");
    auto* camera = o->add_component<render::Camera>();
    auto* culling = o->add_component<Quenlar::CameraCulling>();
    culling->LayerID1 = row.ids[0];
    culling->LayerID2 = row.ids[1];
    culling->LayerID3 = row.ids[2];
    culling->LayerID4 = row.ids[3];
    // The four distances differ, so a value found on a layer tells which pair wrote it.
    culling->LayerDistance1 = 10.0f;
    culling->LayerDistance2 = 20.0f;
    culling->LayerDistance3 = 30.0f;
    culling->LayerDistance4 = 40.0f;
    w.end_load();
    env.frames(1);
    EXPECT_EQ(camera->far_clip, 1000.0f);
    // In the last row, layer 4 first gets 10 and then 20, while 30 and 40 have no valid layer to
    // go to. Layers 0 and 8 keep the default of 1000, equal to the far clip distance.
    for (auto [layer, distance] : row.expect) EXPECT_EQ(camera->layerCullDistances[size_t(layer)], distance) << layer;
    EXPECT_EQ(camera->layerCullDistances, culling->layer_distances());
    // Only the last row contains the id 32. Comparing with this flag also checks that the other
    // rows log neither message.
    const bool bad_ids = row.ids[2] == 32;
    EXPECT_EQ(capture.contains("LayerID3 32 is not a layer"), bad_ids);
    EXPECT_EQ(capture.contains("LayerID4 -1 is not a layer"), bad_ids);
  }
}

TEST(CameraRotatorTest, OrbitsTheTargetAtItsAngularSpeed) {
  testcar::CarRuntime env;
  World& w = env.world();
  w.begin_load();
  Object* centre = w.create_object("Display Car");
  centre->transform().set_position({5.0f, 1.0f, 5.0f});
  Object* cam = w.create_object("Orbit Camera");
  cam->transform().set_position({15.0f, 3.0f, 5.0f});
  auto* rotator = cam->add_component<Quenlar::CameraRotator>();
  rotator->target = centre;
  w.end_load();
  env.frames(50);  // 1 s at 20 degrees per second
  // The starting offset from the target is (10, 2, 0). Turned 20 degrees about y it is about
  // (9.397, 2, -3.420), which puts the camera near (14.397, 3, 1.580) with its height unchanged.
  const Vec3 expected = Vec3(5.0f, 1.0f, 5.0f) + math::angle_axis(20.0f, {0, 1, 0}) * Vec3(10.0f, 2.0f, 0.0f);
  EXPECT_LT(glm::length(cam->transform().position() - expected), 1e-3f);
  // The camera starts with no yaw, so the orbit must also turn the camera itself by the same 20
  // degrees.
  EXPECT_NEAR(cam->transform().euler_angles().y, 20.0f, 1e-3f);
  // Without a target it stays, with one line.
  log::Capture capture;
  rotator->target = nullptr;
  // Taken after the target is cleared; the position must then stay exactly equal, with no
  // tolerance.
  const Vec3 before = cam->transform().position();
  env.frames(3);
  EXPECT_EQ(cam->transform().position(), before);
  EXPECT_TRUE(capture.contains("target is not set"));
}

TEST(BillboardTest, TurnsEveryBillboardTowardTheMainCamera) {
  testcar::CarRuntime env;
  World& w = env.world();
  w.begin_load();
  Object* cam = w.create_object("Main Camera");
  cam->set_tag("MainCamera");
  cam->transform().set_position({0.0f, 10.0f, -10.0f});
  cam->add_component<render::Camera>();
  std::vector<Object*> signs;
  auto* board = w.create_object("Billboards")->add_component<Quenlar::Billboard>();
  // The second sign stands off to the side, so a single direction applied to the whole list would
  // fail for it.
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(20, 0, 5)}) {
    signs.push_back(w.create_object("Sign"));
    signs.back()->transform().set_position(p);
    board->billboards.push_back(&signs.back()->transform());
  }
  board->billboards.push_back(nullptr);  // a gap in the list is skipped
  w.end_load();
  env.frames(1);
  for (Object* s : signs) {
    // The full direction is compared, height included: the first sign has to pitch up 45 degrees
    // to face a camera at (0, 10, -10).
    const Vec3 to_camera = cam->transform().position() - s->transform().position();
    EXPECT_TRUE(points_along(s->transform().forward(), to_camera)) << s->transform().position().x;
  }
  // The camera moves: the signs follow next frame.
  cam->transform().set_position({-30.0f, 2.0f, 0.0f});
  env.frames(1);
  const Vec3 to_camera = cam->transform().position() - signs[0]->transform().position();
  EXPECT_TRUE(points_along(signs[0]->transform().forward(), to_camera));
}

TEST(TrackCameraManagerTest, MarkersSkipTheFirstPoint) {
  testcar::CarRuntime env;
  World& w = env.world();
  auto* manager = w.create_object("Track Cameras")->add_component<Quenlar::Track_Camera_Manager>();
  // An empty camera list yields no markers.
  EXPECT_TRUE(manager->OnDrawGizmos().empty());
  for (int i = 0; i < 4; ++i) {
    Object* p = w.create_object("Point " + std::to_string(i));
    // Each point's x equals its index, so the positions below show directly which point a marker
    // belongs to.
    p->transform().set_position({float(i), 0.0f, 0.0f});
    manager->cameraList.push_back(&p->transform());
  }
  using Shape = TrackCameraGizmo::Shape;
  const Color green{0, 1, 0, 1}, yellow{1, 0.92156863f, 0.015686275f, 1};
  const std::vector<TrackCameraGizmo> gizmos = manager->OnDrawGizmos();
  // Four points give spheres on points 1, 2 and 3 and lines from 1 to 2 and from 2 to 3, five
  // markers in all.
  ASSERT_EQ(gizmos.size(), 5u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gizmos[i].shape, Shape::Sphere);
    EXPECT_EQ(gizmos[i].from, Vec3(float(i + 1), 0, 0));
    EXPECT_EQ(gizmos[i].radius, 1.0f);
    EXPECT_EQ(gizmos[i].color, green);
  }
  // The lines come after all the spheres, so they start at index 3.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(gizmos[3 + i].shape, Shape::Line);
    EXPECT_EQ(gizmos[3 + i].from, Vec3(float(i + 1), 0, 0));
    EXPECT_EQ(gizmos[3 + i].to, Vec3(float(i + 2), 0, 0));
    EXPECT_EQ(gizmos[3 + i].color, yellow);
  }
}

}  // namespace
