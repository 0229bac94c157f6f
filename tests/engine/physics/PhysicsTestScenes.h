#pragma once
// Small physics scenes built in code, shared by the physics tests and benchmarks: a runtime with
// the physics subsystem, static ground, a test car (a box body on four wheel colliders, wheel
// order 0 front right, 1 front left, 2 rear right, 3 rear left) and a per-frame driver that applies
// the car controller's drive rules (rear torque with its clamp, the drag switch at the top speed,
// the forward stiffness switch at 7 mph, brakes and hand brake).

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"

#include <array>
#include <cmath>
#include <memory>

namespace physics_test {

using namespace engine;

inline constexpr float kMph = 2.2369363f;

// A runtime stepping physics, with the settings reset.
struct PhysicsScene {
  std::unique_ptr<Runtime> rt;
  PhysicsScene() {
    physics::reset_settings();
    register_physics_types();
    rt = std::make_unique<Runtime>();
    rt->add_subsystem(std::make_unique<PhysicsSubsystem>());
  }
  World& world() { return rt->world(); }
  PhysicsWorld& physics() { return rt->world().service<PhysicsWorld>(); }
  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) rt->frame(dt);
  }
  void seconds(float s, float dt = 0.02f) { frames(int(std::lround(s / dt)), dt); }
};

// A static box whose top face is at `top` (y), centred on x/z.
inline BoxCollider* add_ground(World& w, float top = 0.0f, float size = 4000.0f, const char* name = "Ground") {
  Object* g = w.create_object(name);
  g->set_tag("Ground");
  g->transform().set_position(Vec3(0, top - 0.5f, 0));
  auto* box = g->add_component<BoxCollider>();
  box->set_size(Vec3(size, 1.0f, size));
  return box;
}

// A gently rolling grid, `cells` x `cells` quads of `cell` metres (2·cells² triangles).
inline PhysicsMesh make_terrain(int cells, float cell, float amplitude) {
  PhysicsMesh m;
  const int n = cells + 1;
  const float half = 0.5f * cells * cell;
  m.vertices.reserve(size_t(n) * n);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      float px = x * cell - half, pz = z * cell - half;
      float h = amplitude * (std::sin(px * 0.05f) * std::cos(pz * 0.043f));
      m.vertices.push_back(Vec3(px, h, pz));
    }
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      uint32_t a = uint32_t(z * n + x), b = a + 1, c = a + uint32_t(n), d = c + 1;
      // Counter-clockwise seen from above in these axes, so the faces point up.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

inline MeshCollider* add_terrain(World& w, int cells, float cell, float amplitude) {
  Object* g = w.create_object("Terrain");
  g->set_tag("Ground");
  auto* mc = g->add_component<MeshCollider>();
  mc->set_mesh(make_terrain(cells, cell, amplitude));
  return mc;
}

struct CarSpec {
  float mass = 1200.0f;
  float wheel_radius = 0.34f;
  float suspension = 0.25f;
  float half_track = 0.8f;
  float half_wheelbase = 1.3f;
  float mount_height = 0.3f;                 // mounts above the root, wheel centres at full compression
  Vec3 body_size{1.8f, 0.6f, 4.2f};
  Vec3 body_center{0.0f, 0.55f, 0.0f};
  Vec3 center_of_mass{0.0f, 0.35f, 0.0f};
  bool wheels = true;
};

struct TestCar {
  Object* root = nullptr;
  RigidBody* body = nullptr;
  BoxCollider* shell = nullptr;
  std::array<WheelCollider*, 4> wheel{};
  float speed_mph() const { return glm::length(body->velocity()) * kMph; }
};

// A car whose root stands at `position`, facing +z; it settles onto its springs in the first
// second.
inline TestCar make_car(World& w, const Vec3& position, const CarSpec& spec = {}, const char* name = "Car") {
  TestCar car;
  car.root = w.create_object(name);
  car.root->set_tag("Player");
  car.root->transform().set_position(position);
  car.shell = car.root->add_component<BoxCollider>();
  car.shell->set_size(spec.body_size);
  car.shell->set_center(spec.body_center);
  car.body = car.root->add_component<RigidBody>();
  car.body->set_mass(spec.mass);
  car.body->set_angular_drag(0.05f);
  car.body->set_center_of_mass(spec.center_of_mass);
  if (!spec.wheels) return car;
  const char* names[4] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
  const float xs[4] = {spec.half_track, -spec.half_track, spec.half_track, -spec.half_track};
  const float zs[4] = {spec.half_wheelbase, spec.half_wheelbase, -spec.half_wheelbase, -spec.half_wheelbase};
  for (int i = 0; i < 4; ++i) {
    Object* o = w.create_object(names[i], car.root);
    o->transform().set_local_position(Vec3(xs[i], spec.mount_height, zs[i]));
    auto* wc = o->add_component<WheelCollider>();
    wc->set_radius(spec.wheel_radius);
    wc->set_suspension_distance(spec.suspension);
    car.wheel[size_t(i)] = wc;
  }
  return car;
}

// The car controller's drive rules, per frame, for a rear-driven car (torques act from the next
// physics step, as in the game).
class TestDriver : public Component {
 public:
  TestCar car;
  float throttle = 0.0f;       // -1..1
  float steer = 0.0f;          // degrees on both front wheels
  bool hand_brake = false;
  float engine_power = 2000.0f;
  float brake_power = 2000.0f;
  float gear_ratio = 1.0f;
  float max_speed = 74.0f;     // mph
  float brake_friction = 4.0f;
  float hand_brake_friction = 0.75f;
  float forward_stiffness = 1.0f;
  float sideways_stiffness = 1.0f;
  float speed = 0.0f;          // mph, measured after the drive step like the controller

  void update() override {
    const float p = engine_power, t = throttle, v = speed;
    car.body->set_drag(v >= max_speed ? 0.3f : 0.05f);
    set_forward(v <= 7.0f ? brake_friction : forward_stiffness, {0, 1, 2, 3});
    for (int i : {2, 3}) {
      float torque = t * (p * gear_ratio);
      car.wheel[size_t(i)]->set_motor_torque(std::clamp(torque, -p / 2.0f, p));
    }
    for (int i : {0, 1}) car.wheel[size_t(i)]->set_steer_angle(steer);
    if (hand_brake) {
      set_sideways(hand_brake_friction, {2, 3});
      for (int i : {2, 3}) car.wheel[size_t(i)]->set_brake_torque(brake_power);
    } else {
      set_sideways(sideways_stiffness, {2, 3});
      if (t < 0.0f && v > 3.0f) {
        set_forward(brake_friction, {0, 1});
        for (int i : {0, 1}) car.wheel[size_t(i)]->set_brake_torque(brake_power * std::fabs(t));
        for (int i : {2, 3}) car.wheel[size_t(i)]->set_brake_torque(brake_power * std::fabs(t * 0.5f));
      } else {
        for (int i : {2, 3, 0, 1}) car.wheel[size_t(i)]->set_brake_torque(0.0f);
        if (v > 7.0f) set_forward(forward_stiffness, {0, 1});
      }
    }
    speed = car.speed_mph();
  }

 private:
  void set_forward(float stiffness, std::initializer_list<int> which) {
    for (int i : which) {
      WheelFrictionCurve c = car.wheel[size_t(i)]->forward_friction();
      c.stiffness = stiffness;
      car.wheel[size_t(i)]->set_forward_friction(c);
    }
  }
  void set_sideways(float stiffness, std::initializer_list<int> which) {
    for (int i : which) {
      WheelFrictionCurve c = car.wheel[size_t(i)]->sideways_friction();
      c.stiffness = stiffness;
      car.wheel[size_t(i)]->set_sideways_friction(c);
    }
  }
};

inline TestDriver* add_driver(TestCar& car) {
  auto* d = car.root->add_component<TestDriver>();
  d->car = car;
  return d;
}

}  // namespace physics_test
