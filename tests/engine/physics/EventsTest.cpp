// Trigger and collision events: which pairs, in which order, to which objects, with what record.

#include "tests/engine/physics/PhysicsTestScenes.h"

#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace physics_test;

namespace {

// Logs "<object> <event> <other object>" for every contact callback it gets.
class Recorder : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  std::vector<Collision> collisions;  // enter and stay records, in order
  void on_trigger_enter(Collider& c) override { add("trigger_enter", c); }
  void on_trigger_stay(Collider& c) override { add("trigger_stay", c); }
  void on_trigger_exit(Collider& c) override { add("trigger_exit", c); }
  void on_collision_enter(const Collision& c) override {
    add("collision_enter", *c.collider);
    collisions.push_back(c);
  }
  void on_collision_stay(const Collision& c) override {
    add("collision_stay", *c.collider);
    collisions.push_back(c);
  }
  void on_collision_exit(const Collision& c) override { add("collision_exit", *c.collider); }

 private:
  void add(const char* what, Collider& other) {
    if (log) log->push_back(object().name() + " " + what + " " + other.object().name());
  }
};

Recorder* record(Object* o, std::vector<std::string>& log) {
  auto* r = o->add_component<Recorder>();
  r->log = &log;
  return r;
}

// Collapses runs of equal lines: "a x b" x3 -> "a x b *3".
std::vector<std::string> runs(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < log.size()) {
    size_t j = i;
    while (j < log.size() && log[j] == log[i]) ++j;
    out.push_back(j - i == 1 ? log[i] : log[i] + " *" + std::to_string(j - i));
    i = j;
  }
  return out;
}

Object* ball(World& w, const char* name, const Vec3& at, const Vec3& velocity) {
  Object* o = w.create_object(name);
  o->transform().set_position(at);
  o->add_component<SphereCollider>()->set_radius(0.5f);
  auto* b = o->add_component<RigidBody>();
  b->set_use_gravity(false);
  b->set_velocity(velocity);
  return o;
}

TEST(Triggers, ThinRotatedSlabCrossedAtSpeedGivesEnterStaysExit) {
  PhysicsScene s;
  std::vector<std::string> log;
  Object* slab = s.world().create_object("Slab");
  slab->transform().set_rotation(math::euler(0, 40, 0));
  auto* box = slab->add_component<BoxCollider>();
  box->set_size(Vec3(10, 10, 0.2f));
  box->set_is_trigger(true);
  record(slab, log);
  Object* b = ball(s.world(), "Ball", Vec3(0, 0, -5), Vec3(0, 0, 30));  // 0.6 m per step
  record(b, log);
  s.seconds(0.5f);
  auto r = runs(log);
  ASSERT_EQ(r.size(), 6u) << testing::PrintToString(r);
  EXPECT_EQ(r[0], "Slab trigger_enter Ball");
  EXPECT_EQ(r[1], "Ball trigger_enter Slab");
  EXPECT_EQ(r[4], "Slab trigger_exit Ball");
  EXPECT_EQ(r[5], "Ball trigger_exit Slab");
  EXPECT_EQ(glm::length(b->get_component<RigidBody>()->velocity()), 30.0f);  // triggers do not push
}

TEST(Triggers, OverlapIsExactNotBoundingBoxes) {
  PhysicsScene s;
  std::vector<std::string> log;
  Object* slab = s.world().create_object("Slab");
  slab->transform().set_rotation(math::euler(0, 45, 0));
  auto* box = slab->add_component<BoxCollider>();
  box->set_size(Vec3(10, 10, 0.2f));
  box->set_is_trigger(true);
  record(slab, log);
  // Inside the slab's bounding box, two metres off the slab itself.
  ball(s.world(), "Ball", Vec3(2, 0, 2), Vec3(0));
  ball(s.world(), "Touching", Vec3(1, 0, -1), Vec3(0));
  s.frames(3);
  EXPECT_EQ(runs(log), (std::vector<std::string>{"Slab trigger_enter Touching", "Slab trigger_stay Touching *2"}));
}

TEST(Triggers, CarAtRestInAZoneStaysEveryStepAlsoAsleep) {
  PhysicsScene s;
  add_ground(s.world());
  std::vector<std::string> log;
  Object* zone = s.world().create_object("Zone");
  auto* box = zone->add_component<BoxCollider>();
  box->set_size(Vec3(20, 4, 20));
  box->set_is_trigger(true);
  zone->set_layer(layers::kIgnoreRaycast);
  record(zone, log);
  TestCar car = make_car(s.world(), Vec3(0, 0.5f, 0));
  s.seconds(5.0f);
  EXPECT_TRUE(car.body->is_sleeping());
  auto r = runs(log);
  // The shell is the car's only collider: wheels take no part in triggers.
  EXPECT_EQ(r, (std::vector<std::string>{"Zone trigger_enter Car", "Zone trigger_stay Car *249"}));
}

TEST(Triggers, IgnoredPairsLayersAndToggledTriggersDropOut) {
  PhysicsScene s;
  std::vector<std::string> log;
  auto zone = [&](const char* name, float x) {
    Object* o = s.world().create_object(name);
    o->transform().set_position(Vec3(x, 0, 0));
    auto* b = o->add_component<BoxCollider>();
    b->set_size(Vec3(2));
    b->set_is_trigger(true);
    record(o, log);
    return b;
  };
  BoxCollider* ignored = zone("Ignored", 0);
  BoxCollider* layered = zone("Layered", 10);
  BoxCollider* toggled = zone("Toggled", 20);
  Object* a = ball(s.world(), "A", Vec3(0, 0, 0), Vec3(0));
  Object* b = ball(s.world(), "B", Vec3(10, 0, 0), Vec3(0));
  ball(s.world(), "C", Vec3(20, 0, 0), Vec3(0));
  physics::ignore_collision(*a->get_component<Collider>(), *ignored);
  EXPECT_TRUE(physics::get_ignore_collision(*ignored, *a->get_component<Collider>()));  // symmetric
  layered->object().set_layer(8);
  b->set_layer(9);
  physics::ignore_layer_collision(8, 9);
  s.frames(2);
  EXPECT_EQ(runs(log), (std::vector<std::string>{"Toggled trigger_enter C", "Toggled trigger_stay C"}));
  // Switched to solid mid-overlap the trigger pair vanishes without an exit (the two now collide);
  // switched back, the contact vanishes the same way and the trigger pair is new.
  log.clear();
  toggled->set_is_trigger(false);
  s.frames(1);
  toggled->set_is_trigger(true);
  s.frames(1);
  EXPECT_EQ(runs(log), (std::vector<std::string>{"Toggled collision_enter C", "Toggled trigger_enter C"}));
  // The ignore survives the trigger switch.
  log.clear();
  ignored->set_is_trigger(false);
  s.frames(1);
  ignored->set_is_trigger(true);
  s.frames(1);
  EXPECT_EQ(runs(log), (std::vector<std::string>{"Toggled trigger_stay C *2"}));
}

TEST(Triggers, OnlyRunningComponentsHearAndOrderFollowsCreation) {
  PhysicsScene s;
  std::vector<std::string> log;
  Object* zone = s.world().create_object("Zone");
  auto* box = zone->add_component<BoxCollider>();
  box->set_size(Vec3(4));
  box->set_is_trigger(true);
  record(zone, log);
  record(zone, log)->set_enabled(false);
  ball(s.world(), "First", Vec3(0, 0, 0), Vec3(0));
  ball(s.world(), "Second", Vec3(1, 0, 0), Vec3(0));
  s.frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Zone trigger_enter First", "Zone trigger_enter Second"}));
}

// A car driving head-on into a wall at 10 m/s; its shell collider sits on a child object.
struct WallScene : PhysicsScene {
  std::vector<std::string> log;
  TestCar car;
  Recorder* root_rec = nullptr;
  Recorder* shell_rec = nullptr;
  Recorder* wall_rec = nullptr;
  WallScene() {
    add_ground(world());
    Object* wall = world().create_object("Wall");
    wall->transform().set_position(Vec3(0, 1, 20));
    wall->add_component<BoxCollider>()->set_size(Vec3(10, 2, 1));
    car = make_car(world(), Vec3(0, 0.5f, 0));
    car.shell->set_enabled(false);
    Object* shell = world().create_object("Shell", car.root);
    auto* box = shell->add_component<BoxCollider>();
    box->set_size(Vec3(1.8f, 0.6f, 4.2f));
    box->set_center(Vec3(0, 0.55f, 0));
    seconds(1.0f);
    root_rec = record(car.root, log);
    shell_rec = record(shell, log);
    wall_rec = record(wall, log);
    frames(1);  // the recorders start
    car.body->set_velocity(Vec3(0, 0, 10));
  }
};

TEST(Collisions, WallHeadOnAtTenMetresPerSecond) {
  WallScene s;
  // Light throttle keeps it pressed against the wall after the hit.
  TestDriver* driver = add_driver(s.car);
  driver->throttle = 0.2f;
  float speed_before = 0.0f;
  while (s.log.empty() && s.rt->time().time() < 5.0f) {
    speed_before = glm::length(s.car.body->velocity());
    s.frames(1);
  }
  EXPECT_GT(speed_before, 9.5f);
  s.seconds(1.0f);
  // The wall hears about the shell; the shell's own object and then the body's about the wall;
  // then stays, in the same order, every step while pressed.
  const std::vector<std::string> order{"Wall collision_enter Shell", "Shell collision_enter Wall",
                                       "Car collision_enter Wall"};
  ASSERT_EQ(s.log.size(), 3u * 51u);
  for (size_t i = 0; i < s.log.size(); ++i) {
    std::string expected = order[i % 3];
    if (i >= 3) expected.replace(expected.find("enter"), 5, "stay");
    ASSERT_EQ(s.log[i], expected) << i;
  }

  ASSERT_FALSE(s.root_rec->collisions.empty());
  const Collision& hit = s.root_rec->collisions.front();
  EXPECT_NEAR(glm::length(hit.relative_velocity), speed_before, 0.05f);  // before the solver stopped it
  EXPECT_EQ(hit.object->name(), "Wall");
  EXPECT_EQ(hit.body, nullptr);
  ASSERT_FALSE(hit.contacts.empty());
  const ContactPoint& c = hit.contacts[0];
  EXPECT_LT(c.normal.z, -0.99f);  // into the car
  Vec3 centre = s.car.root->transform().position();
  EXPECT_GT(glm::dot(c.normal, math::normalize(centre - c.point)), 0.0f);
  EXPECT_NEAR(c.point.z, 19.5f, 0.15f);
  EXPECT_EQ(c.other_collider, hit.collider);
  EXPECT_LT(hit.impulse.z, 0.0f);  // the wall pushed the car back
  const Collision& wall_side = s.wall_rec->collisions.front();
  EXPECT_GT(wall_side.contacts[0].normal.z, 0.99f);  // into the wall
  EXPECT_EQ(wall_side.body, s.car.body);
  for (const Collision& stay : s.root_rec->collisions) EXPECT_EQ(stay.object->name(), "Wall");

  // Backing away, it leaves: one exit for each of the three.
  s.log.clear();
  driver->throttle = -1.0f;
  s.seconds(1.0f);
  EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "Wall collision_exit Shell"), 1);
  EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "Shell collision_exit Wall"), 1);
  EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "Car collision_exit Wall"), 1);
  EXPECT_EQ(std::count_if(s.log.begin(), s.log.end(), [](auto& l) { return l.find("enter") != std::string::npos; }), 0);
}

TEST(Collisions, IgnoredPairsPassThrough) {
  WallScene s;
  Collider* wall = s.world().find("Wall")->get_component<Collider>();
  for (Collider* c : s.car.root->get_components_in_children<Collider>()) physics::ignore_collision(*c, *wall);
  s.seconds(2.5f);
  EXPECT_TRUE(s.log.empty());
  EXPECT_GT(s.car.root->transform().position().z, 21.0f);
}

}  // namespace
