#pragma once
// A small drivable car and the world around it, built in code for the game's tests.
//
//   testcar::CarRuntime env;                 // engine subsystems, silent audio, first-run settings
//   testcar::build_ground(env.world());      // a flat static box tagged "Ground", top at y = 0
//   testcar::build_main_camera(env.world()); // "Main Camera" tagged "MainCamera", 55 degrees,
//                                            // with the scene's camera shake
//   testcar::TestCar car = testcar::build_test_car(env.world(), {.tag = "Player"});
//   env.frames(50);                          // fixed frame time, 0.02 s by default
//
// The car meets the car template contract as far as the controller needs it: a 1200 kg box body
// with its collider, four wheel colliders in wheel order (front right, front left, rear right,
// rear left) with parallel wheel meshes and smoke, brake and reverse lights, a brake material
// (a named asset, shared like any template's), a body object, a steering wheel, a centre of mass,
// and the controller, its audio (with an engine source and one ground flag per wheel) and Car_AI
// with its ray position under the chassis. Resting on the ground its root sits about 8 cm below
// the ground's top.

#include "engine/app/EngineSetup.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "game/car/EasyCarController.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class BoxCollider;
class RigidBody;
class SettingsStore;
class WheelCollider;
namespace render {
class Camera;
class Light;
class Material;
class ParticleSystem;
}  // namespace render
}  // namespace engine

namespace Quenlar {
class Car_AI;
class EasyCarAudio;
}  // namespace Quenlar

namespace testcar {

// A runtime for car tests: the engine's subsystems as the game installs them (UI events, physics,
// silent audio; no renderer), every engine and game component type registered, and an in-memory settings store with the fixed first-run values
// (as the menu leaves a first run), installed as the current one for its lifetime (the previous
// store comes back afterwards).
class CarRuntime {
 public:
  // Loopback audio lets a test mix and measure what the cars play.
  explicit CarRuntime(engine::AudioMode audio = engine::AudioMode::None);
  ~CarRuntime();
  CarRuntime(const CarRuntime&) = delete;
  CarRuntime& operator=(const CarRuntime&) = delete;

  engine::Runtime& runtime() { return *runtime_; }
  engine::World& world() { return runtime_->world(); }
  // Runs `n` frames of `dt` real seconds each.
  void frames(int n, float dt = 0.02f);

 private:
  std::unique_ptr<engine::SettingsStore> previous_store_;
  std::unique_ptr<engine::Runtime> runtime_;
};

struct TestCar {
  engine::Object* root = nullptr;
  Quenlar::EasyCarController* controller = nullptr;
  Quenlar::EasyCarAudio* audio = nullptr;
  Quenlar::Car_AI* ai = nullptr;
  engine::RigidBody* body = nullptr;
  engine::BoxCollider* collider = nullptr;
  engine::AudioSource* engine_source = nullptr;
  engine::Object* body_mesh = nullptr;
  engine::Transform* steering_wheel = nullptr;
  engine::Transform* ray_position = nullptr;
  engine::Transform* center_of_mass = nullptr;
  std::array<engine::WheelCollider*, 4> wheels{};
  std::array<engine::Transform*, 4> wheel_meshes{};
  std::array<engine::render::ParticleSystem*, 4> smoke{};
  std::array<engine::render::Light*, 2> brake_lights{};
  std::array<engine::render::Light*, 2> reverse_lights{};
  engine::render::Material* brake_material = nullptr;

  // Every wheel's motor torque, brake torque, steer angle and stiffnesses, for comparisons.
  struct WheelValues {
    float motor = 0, brake = 0, steer = 0, forward_stiffness = 0, sideways_stiffness = 0;
    bool operator==(const WheelValues&) const = default;
  };
  std::array<WheelValues, 4> wheel_values() const;
};

struct TestCarOptions {
  std::string name = "Car";
  std::string tag = "Player";
  Quenlar::DriveType drive = Quenlar::DriveType::Rear;
  engine::Vec3 position{0.0f, 0.0f, 0.0f};
  engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float mass = 1200.0f;  // kg
  // Index 0 unused; one entry per gear after it.
  std::vector<float> gear_ratio{0.0f, 2.0f, 1.7f, 1.45f, 1.25f, 1.1f, 1.0f, 0.9f};
  std::string brake_material_name = "BrakeLight";
  // Runs after the car is assembled and before its creation callbacks: edit fields, remove parts.
  std::function<void(TestCar&)> configure = nullptr;
};

// Builds the car at the top level of `world`; its creation callbacks run before this returns.
TestCar build_test_car(engine::World& world, const TestCarOptions& options = {});

// A static box collider with its top face at `top` (metres), 4000 m square, with that tag.
engine::Object* build_ground(engine::World& world, const std::string& tag = "Ground", float top = 0.0f);

// "Main Camera" tagged "MainCamera" with a camera of that field of view (degrees) and the scene's
// Shake_Utility. Build it before the cars, so that their audio finds the shake.
engine::render::Camera* build_main_camera(engine::World& world, float field_of_view = 55.0f);

// m/s for a speed in mph, as the controller converts.
inline float metres_per_second(float mph) { return mph / 2.2369363f; }

}  // namespace testcar
