// Skid marks: the ring's intensity rules, the quad between two sections, the overwritten ring, the
// wheel detector's slip threshold, ground flags and shared skid sound, and scenes without a
// manager.

#include "effects/skid_marks/Skidmarks_Manager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/WheelSkidmarks.h"
#include "tests/engine/audio/AudioTestUtil.h"
#include "tests/game/TestCar.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using Quenlar::Skidmarks_Manager;

constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};

// The mesh filter goes on before the manager, so the object already has one when the manager is
// added. The object belongs to the world; callers only borrow the returned pointer.
Skidmarks_Manager* build_manager(engine::World& w, const Vec3& at = Vec3(0.0f)) {
  engine::Object* o = w.create_object("Skidmarks");
  o->transform().set_position(at);
  o->add_component<engine::render::MeshFilter>();
  return o->add_component<Skidmarks_Manager>();
}

// Dereferences the filter and its mesh unchecked. Each caller has run at least one frame since
// building the manager, and a new test should do the same.
engine::render::Mesh& mesh_of(Skidmarks_Manager& m) {
  return *m.object().get_component<engine::render::MeshFilter>()->mesh();
}

struct SkidRing : ::testing::Test {
  testcar::CarRuntime env;
  Skidmarks_Manager* m = nullptr;
  void SetUp() override {
    // The position is off the origin, so the zero position checked in the first test can only come
    // from the manager moving its own object.
    m = build_manager(env.world(), {5.0f, 1.0f, 2.0f});
    env.frames(1);
  }
};

TEST_F(SkidRing, StartsAtTheOriginWithAnEmptyMesh) {
  EXPECT_EQ(m->object().transform().position(), Vec3(0.0f));
  EXPECT_EQ(m->skidmarks.size(), 1024u);
  EXPECT_TRUE(mesh_of(*m).vertices().empty());
}

TEST_F(SkidRing, IntensityIsCappedAtOneAndRefusedBelowZero) {
  // A last index of -1 starts a new strip. The return value is the new section's index, which the
  // caller passes back to continue that strip.
  EXPECT_EQ(m->AddSkidMark({0, 0, 0}, kUp, 1.7f, -1), 0);
  EXPECT_EQ(m->skidmarks[0].intensity, 1.0f);
  // A refused mark returns -1 and leaves numMarks at 1, so the zero-intensity mark added below
  // still gets index 1.
  EXPECT_EQ(m->AddSkidMark({0, 0, 1}, kUp, -0.1f, 0), -1);
  EXPECT_EQ(m->numMarks, 1);
  EXPECT_EQ(m->skidmarks[1].intensity, 0.0f) << "the ring is untouched";
  EXPECT_EQ(m->AddSkidMark({0, 0, 1}, kUp, 0.0f, 0), 1) << "zero is a valid, invisible mark";
}

TEST_F(SkidRing, TwoSectionsOfAStripMakeOneQuad) {
  // The two sections use different intensities, 0.5 and 0.8, so the colour check below can tell
  // which section a vertex came from.
  ASSERT_EQ(m->AddSkidMark({0, 0, 0}, kUp, 0.5f, -1), 0);
  env.frames(1);
  EXPECT_TRUE(mesh_of(*m).vertices().empty()) << "a one-section strip draws nothing";
  ASSERT_EQ(m->AddSkidMark({0, 0, 1}, kUp, 0.8f, 0), 1);
  EXPECT_TRUE(m->updated);
  env.frames(1);
  EXPECT_FALSE(m->updated);
  const engine::render::Mesh& mesh = mesh_of(*m);
  // side = normalize(cross(forward, up)) = -x: the left edge lies at -x.
  const float h = 0.275f * 0.5f;
  // Half the width is 0.1375, and each point is raised 0.02 along the normal. The order is left
  // and right of the earlier section, then left and right of the later one.
  const std::vector<Vec3> vertices{{-h, 0.02f, 0}, {h, 0.02f, 0}, {-h, 0.02f, 1}, {h, 0.02f, 1}};
  ASSERT_EQ(mesh.vertices().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(glm::distance(mesh.vertices()[i], vertices[i]), 0.0f, 1e-6f) << i;
    EXPECT_EQ(mesh.normals()[i], kUp);
    // The tangent is the side vector described above, with w set to 1.
    EXPECT_EQ(mesh.tangents()[i], Vec4(-1, 0, 0, 1));
    // Intensity travels in the alpha channel alone: vertices 0 and 1 carry 0.5, vertices 2 and 3
    // carry 0.8.
    EXPECT_EQ(mesh.colors()[i], Vec4(0, 0, 0, i < 2 ? 0.5f : 0.8f));
  }
  EXPECT_EQ(mesh.uv(), (std::vector<Vec2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  // The two triangles share the diagonal between vertices 1 and 2.
  EXPECT_EQ(mesh.triangles(), (std::vector<std::uint32_t>{0, 2, 1, 2, 3, 1}));
  EXPECT_NEAR(glm::distance(mesh.vertices()[0], mesh.vertices()[1]), 0.275f, 1e-6f);
}

TEST_F(SkidRing, OverwrittenPredecessorsGiveNoQuad) {
  int last = -1;
  // Feeding each returned index into the next call makes one unbroken strip of 1030 sections, six
  // more than the ring holds.
  for (int i = 0; i < 1030; ++i) last = m->AddSkidMark({0, 0, float(i)}, kUp, 0.5f, last);
  env.frames(1);
  // A section lives in slot index % 1024, so sections 1024 to 1029 have replaced 0 to 5 in the
  // first six slots.
  for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(m->skidmarks[size_t(slot)].pos.z, float(1024 + slot));
  // Ring holds sections 6..1029; the strict test lastIndex > 1030 - 1024 drops sections 6 and 7.
  EXPECT_EQ(mesh_of(*m).vertices().size(), size_t(4 * (1030 - 8)));
  // Sections 8 to 1029 each still have a usable predecessor, which gives 1022 quads: 4088 vertices
  // and 6132 triangle indices.
  EXPECT_EQ(mesh_of(*m).triangles().size(), size_t(6 * (1030 - 8)));
}

TEST(SkidRingGuard, NoRingMeansNoMarks) {
  testcar::CarRuntime env;
  engine::World& w = env.world();
  w.begin_load();
  engine::Object* o = w.create_object("Skidmarks");
  o->add_component<engine::render::MeshFilter>();
  // maxMarks becomes 0 before the load ends, so the manager has no slots by the time a mark is
  // requested.
  o->add_component<Skidmarks_Manager>()->maxMarks = 0;
  w.end_load();
  auto* m = o->get_component<Skidmarks_Manager>();
  EXPECT_EQ(m->AddSkidMark({0, 0, 0}, kUp, 0.5f, -1), -1);
  env.frames(1);
  EXPECT_EQ(m->numMarks, 0);
}

// ---- the wheel detector ---------------------------------------------------------------------------

struct SkidCar : ::testing::Test {
  // The audio runs in loopback mode here because the tests read the playing state and time of the
  // skid source.
  testcar::CarRuntime env{engine::AudioMode::Loopback};
  engine::Object* ground = nullptr;
  testcar::TestCar car;
  engine::AudioSource* skid = nullptr;
  std::array<Quenlar::WheelSkidmarks*, 4> detectors{};

  // Nothing here is usable until build() has run: it fills the ground, car, skid source and
  // detectors. Pass false to get a scene without a manager.
  void build(bool manager, Vec3 at = Vec3(0.0f)) {
    ground = testcar::build_ground(env.world());
    if (manager) build_manager(env.world());
    testcar::TestCarOptions o;
    o.tag = "Racer";
    o.position = at;
    // Runs as part of build_test_car and hands the new source and detectors back through the
    // fixture's members.
    o.configure = [&](testcar::TestCar& t) {
      skid = t.root->add_component<engine::AudioSource>();
      t.audio->skidSource = skid;
      t.audio->skidClip = audio_test::tone(250.0f, 1.0f);
      for (size_t i = 0; i < 4; ++i) detectors[i] = t.wheels[i]->object().add_component<Quenlar::WheelSkidmarks>();
    };
    car = testcar::build_test_car(env.world(), o);
  }
  // The tests below feed contacts by hand; the detectors' own steps would vote too.
  void hand_fed() {
    // Disabling stops only the detectors' own steps; a direct call to Detect() still works.
    for (Quenlar::WheelSkidmarks* d : detectors) d->set_enabled(false);
  }
  Skidmarks_Manager* manager() { return env.world().find_first<Skidmarks_Manager>(); }
  engine::WheelHit on_ground(float sideways_slip) {
    engine::WheelHit h;
    h.collider = ground->get_component<engine::BoxCollider>();
    h.point = {0.0f, 0.0f, 1.0f};
    h.normal = kUp;
    h.sideways_slip = sideways_slip;
    return h;
  }
};

TEST_F(SkidCar, MarksOnlyAboveTheStartSlip) {
  build(true);
  // The detectors need these frames before hand_fed() switches them off: the wheelID checked below
  // is set by then.
  env.frames(2);
  hand_fed();
  ASSERT_EQ(detectors[1]->wheelID, 1);
  Quenlar::WheelSkidmarks& d = *detectors[1];
  d.Detect(on_ground(0.5f));
  EXPECT_EQ(d.lastSkidmark, manager()->numMarks - 1);
  EXPECT_TRUE(car.audio->checkWheel[1]);
  // Detect() only records the wheel's state. The sound follows in the next frame, so is_playing()
  // is read after one.
  env.frames(1);
  EXPECT_TRUE(skid->is_playing());
  const int marks = manager()->numMarks;
  // The sign of the slip is ignored and the comparison is strict, so 0.4 against 0.4 adds no mark.
  // lastSkidmark returns to -1, which makes the next mark open a new strip.
  d.Detect(on_ground(-0.4f));  // exactly the threshold: the strip ends
  EXPECT_EQ(manager()->numMarks, marks);
  EXPECT_EQ(d.lastSkidmark, -1);
  env.frames(1);
  EXPECT_FALSE(skid->is_playing());

  engine::WheelHit air;  // no contact at all
  air.sideways_slip = 0.0f;
  // This hit has no collider, so the road flag set by the earlier contacts has to be cleared.
  d.Detect(air);
  EXPECT_FALSE(d.inRoad);
  EXPECT_FALSE(car.audio->checkWheel[1]);
}

TEST_F(SkidCar, MarkIntensityIsHalfTheSlipAndOnlyGroundOrRoadCountsAsRoad) {
  build(true);
  env.frames(2);
  hand_fed();
  struct Case {
    const char* tag;
    float slip;
    bool road;
    float intensity;
  };
  // Intensity is half the absolute slip, capped at 1: 0.6 gives 0.3, -1.5 gives 0.75, and 3.0
  // would give 1.5 but stops at 1.
  for (const Case& k : {Case{"Ground", 0.6f, true, 0.3f}, Case{"Road", -1.5f, true, 0.75f},
                        Case{"Untagged", 3.0f, false, 1.0f}}) {
    SCOPED_TRACE(k.tag);
    ground->set_tag(k.tag);
    detectors[2]->Detect(on_ground(k.slip));
    EXPECT_EQ(car.audio->checkWheel[2], k.road);
    const int i = manager()->numMarks - 1;
    EXPECT_FLOAT_EQ(manager()->skidmarks[size_t(i % 1024)].intensity, k.intensity) << "marks on any surface";
  }
}

// One sliding wheel keeps the car's loop playing whatever order the wheels run in.
TEST_F(SkidCar, SharedSkidSoundPlaysWhileAnyWheelMarks) {
  build(true);
  env.frames(2);
  hand_fed();
  for (int step = 0; step < 5; ++step) {
    // Wheel 0 slides and is fed first. The three gripping wheels that report after it must not
    // silence the source they share.
    for (size_t i = 0; i < 4; ++i) detectors[i]->Detect(on_ground(i == 0 ? 0.8f : 0.1f));
    env.frames(1);
    EXPECT_TRUE(skid->is_playing()) << step;
    EXPECT_LT(skid->time(), 0.5f + 0.02f * float(step)) << "never restarted";
  }
  // With no wheel above the threshold, one frame is enough to stop the loop.
  for (size_t i = 0; i < 4; ++i) detectors[i]->Detect(on_ground(0.1f));
  env.frames(1);
  EXPECT_FALSE(skid->is_playing());
}

// Real physics: a car thrown sideways over the ground marks the road, flags its wheels and smokes.
TEST_F(SkidCar, SlidingCarMarksTheGround) {
  build(true);
  env.frames(40);
  car.body->set_velocity({8.0f, 0.0f, 8.0f});
  env.frames(5);
  EXPECT_GT(manager()->numMarks, 0);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(car.audio->checkWheel[i]) << i;
  EXPECT_TRUE(skid->is_playing());
  EXPECT_FALSE(mesh_of(*manager()).vertices().empty());
}

TEST_F(SkidCar, WheelsInTheAirAreNotOnTheRoad) {
  // At 30 units up with gravity off, the car cannot reach the ground during the five frames.
  build(true, {0.0f, 30.0f, 0.0f});
  car.body->set_use_gravity(false);
  env.frames(5);
  EXPECT_EQ(manager()->numMarks, 0);
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(car.audio->checkWheel[i]) << i;
}

// The same push as in the sliding test, so the absent manager is the only difference: without it
// the detectors leave the wheel flags false, and smoke and sound stay off.
TEST_F(SkidCar, WithoutAManagerNothingHappensAndNoWheelSmokes) {
  build(false);
  env.frames(40);
  car.body->set_velocity({8.0f, 0.0f, 8.0f});
  env.frames(5);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(car.audio->checkWheel[i]) << i;
    EXPECT_FALSE(car.smoke[i]->emission().enabled) << i;
  }
  EXPECT_FALSE(skid->is_playing());
}

}  // namespace
