/*
 * Assembles in code the runtime, car, ground and camera that the driving tests use. A CarRuntime
 * comes first, since it registers the component types and installs the settings store that the
 * rest relies on. Each builder then creates its objects between begin_load and end_load, so
 * creation callbacks find the references already filled in. The camera goes before the cars,
 * because a car looks up the camera's shake while it is being built. The returned pointers refer
 * to objects owned by the world and are valid no longer than the CarRuntime.
 */
#include "TestCar.h"

#include "engine/app/EngineSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "game/GameTypes.h"
#include "game/ai/Car_AI.h"
#include "game/car/EasyCarAudio.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/Shake_Utility.h"

namespace testcar {

using engine::Vec3;

CarRuntime::CarRuntime(engine::AudioMode audio) {
  engine::register_engine_types();
  game::register_game_types();
  // Physics settings outlive a single runtime, so values changed by an earlier test are put back
  // before this one starts.
  engine::physics::reset_settings();
  previous_store_ = engine::SettingsStore::set_current(
      std::make_unique<engine::SettingsStore>(engine::SettingsStore::in_memory()));
  // As the menu leaves a first run: the fixed first-run values ("Wheel Smoke" 1, "Dynamic Camera" 1, ...).
  for (const Quenlar::settings::FirstRunValue& v : Quenlar::settings::kFirstRunValues) {
    // Entries from another source are skipped, and their keys stay unset in the new store.
    if (v.source != Quenlar::settings::FirstRunSource::Literal) continue;
    if (v.is_float) engine::SettingsStore::current().set_float(v.key, v.float_value);
    else engine::SettingsStore::current().set_int(v.key, v.int_value);
  }
  // Created after the store is current and filled, so that whatever reads settings during set-up
  // gets the first-run values.
  runtime_ = std::make_unique<engine::Runtime>();
  engine::EngineSetup setup;
  setup.audio = audio;
  engine::install_engine_subsystems(*runtime_, setup);
}

CarRuntime::~CarRuntime() {
  // The runtime goes first, so components being torn down still see this test's store and not the
  // previous one.
  runtime_.reset();
  engine::SettingsStore::set_current(std::move(previous_store_));
}

void CarRuntime::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) runtime_->frame(dt);
}

// Snapshots the wheels in wheel order. WheelValues compares its floats exactly, so two snapshots
// are equal only if no value differs at all.
std::array<TestCar::WheelValues, 4> TestCar::wheel_values() const {
  std::array<WheelValues, 4> out;
  for (size_t i = 0; i < 4; ++i) {
    const engine::WheelCollider& w = *wheels[i];
    out[i] = {w.motor_torque(), w.brake_torque(), w.steer_angle(), w.forward_friction().stiffness,
              w.sideways_friction().stiffness};
  }
  return out;
}

namespace {

engine::Object* child(engine::World& w, engine::Object* parent, const std::string& name, const Vec3& local) {
  engine::Object* o = w.create_object(name, parent);
  o->transform().set_local_position(local);
  return o;
}

}  // namespace

TestCar build_test_car(engine::World& w, const TestCarOptions& options) {
  TestCar car;
  // Holds back the creation callbacks until end_load, so the controller, audio and AI do not start
  // on a half-wired car.
  w.begin_load();
  car.root = w.create_object(options.name);
  car.root->set_tag(options.tag);
  car.root->transform().set_position_and_rotation(options.position, options.rotation);

  car.body = car.root->add_component<engine::RigidBody>();
  car.body->set_mass(options.mass);
  car.body->set_angular_drag(0.05f);
  car.body->set_collision_detection(engine::CollisionDetectionMode::Continuous);
  car.collider = car.root->add_component<engine::BoxCollider>();
  car.collider->set_center({0.0f, 0.75f, 0.0f});
  car.collider->set_size({1.8f, 0.7f, 4.2f});  // bottom 0.4 m above the root
  car.controller = car.root->add_component<Quenlar::EasyCarController>();
  car.audio = car.root->add_component<Quenlar::EasyCarAudio>();
  car.ai = car.root->add_component<Quenlar::Car_AI>();
  car.engine_source = car.root->add_component<engine::AudioSource>();
  // Keeps the source from starting by itself when the load ends.
  car.engine_source->set_play_on_awake(false);

  car.body_mesh = child(w, car.root, "Body", {0.0f, 0.75f, 0.0f});
  car.center_of_mass = &child(w, car.root, "CenterOfMass", {0.0f, 0.35f, 0.0f})->transform();
  car.ray_position = &child(w, car.root, "RayPosition", {0.0f, 0.3f, 0.0f})->transform();
  car.steering_wheel = &child(w, car.root, "SteeringWheel", {-0.4f, 1.0f, 0.5f})->transform();

  // Wheel order: front right, front left, rear right, rear left (+x is right, +z forward).
  const std::array<const char*, 4> names{"FR", "FL", "RR", "RL"};
  const std::array<Vec3, 4> mounts{Vec3(0.85f, 0.5f, 1.35f), Vec3(-0.85f, 0.5f, 1.35f), Vec3(0.85f, 0.5f, -1.35f),
                                   Vec3(-0.85f, 0.5f, -1.35f)};
  for (size_t i = 0; i < 4; ++i) {
    engine::Object* mount = child(w, car.root, std::string("Wheel_") + names[i], mounts[i]);
    engine::WheelCollider* wheel = mount->add_component<engine::WheelCollider>();
    // With the mount 0.5 m above the root, a fully extended wheel reaches down to 0.5 - 0.3 - 0.35
    // = -0.15 m, so a root placed at ground level starts with the suspension partly compressed.
    wheel->set_radius(0.35f);
    wheel->set_suspension_distance(0.3f);
    car.wheels[i] = wheel;
    car.wheel_meshes[i] = &child(w, car.root, std::string("WheelMesh_") + names[i], mounts[i])->transform();
    engine::Object* smoke = child(w, car.root, std::string("Smoke_") + names[i], mounts[i] - Vec3(0.0f, 0.4f, 0.0f));
    car.smoke[i] = smoke->add_component<engine::render::ParticleSystem>();
    car.smoke[i]->max_particles = 64;
    car.smoke[i]->start_lifetime = 1.0f;
  }
  // The first two names, FR and FL, serve here just as right and left labels: the lights sit at
  // the rear, at z = -2.1.
  for (size_t i = 0; i < 2; ++i) {
    const float x = i == 0 ? 0.7f : -0.7f;
    car.brake_lights[i] = child(w, car.root, std::string("BrakeLight_") + names[i], {x, 0.8f, -2.1f})
                              ->add_component<engine::render::Light>();
    car.reverse_lights[i] = child(w, car.root, std::string("ReverseLight_") + names[i], {x, 0.6f, -2.1f})
                                ->add_component<engine::render::Light>();
    car.brake_lights[i]->type = car.reverse_lights[i]->type = engine::render::LightType::Point;
  }
  // The runtime's assets hold the material under this name; the car keeps a plain pointer to it.
  car.brake_material = w.runtime().assets().add(engine::render::Material::create(nullptr), options.brake_material_name);

  Quenlar::EasyCarController& c = *car.controller;
  c.driveWheels = options.drive;
  c.body = car.body_mesh;
  // The three lists are filled in step, so one index means the same wheel in the colliders, the
  // meshes and the smoke.
  for (size_t i = 0; i < 4; ++i) {
    c.Wheel_Colliders.emplace_back(car.wheels[i]);
    c.Wheel_Transforms.emplace_back(car.wheel_meshes[i]);
    c.smoke.emplace_back(car.smoke[i]);
  }
  c.steeringWheel = car.steering_wheel;
  c.centerOfMass = car.center_of_mass;
  c.gearRatio = options.gear_ratio;
  for (size_t i = 0; i < 2; ++i) {
    c.brakeLights.emplace_back(car.brake_lights[i]);
    c.reverseLights.emplace_back(car.reverse_lights[i]);
  }
  c.brakeMaterial = car.brake_material;
  car.audio->engineSource = car.engine_source;
  car.audio->checkWheel.assign(4, true);
  car.ai->rayPosition = car.ray_position;
  // Stays null when no camera with a shake was built before the car.
  car.audio->shakeUtility = w.find_first<Quenlar::Shake_Utility>();  // as the audio finds it at its start

  // Runs after the wiring above, so a test can override or clear any of it. The struct is passed
  // by reference, so changes made to it also reach the caller.
  if (options.configure) options.configure(car);
  w.end_load();
  return car;
}

engine::Object* build_ground(engine::World& w, const std::string& tag, float top) {
  w.begin_load();
  engine::Object* ground = w.create_object(tag + " Plane");
  ground->set_tag(tag);
  // The box is 1 m thick, so its centre lies half a metre under the top: for top = 0 it spans y
  // from -1 to 0.
  ground->transform().set_position({0.0f, top - 0.5f, 0.0f});
  ground->add_component<engine::BoxCollider>()->set_size({4000.0f, 1.0f, 4000.0f});
  w.end_load();
  return ground;
}

engine::render::Camera* build_main_camera(engine::World& w, float field_of_view) {
  w.begin_load();
  engine::Object* o = w.create_object("Main Camera");
  o->set_tag("MainCamera");
  o->transform().set_position({0.0f, 3.0f, -8.0f});
  engine::render::Camera* cam = o->add_component<engine::render::Camera>();
  cam->field_of_view = field_of_view;
  o->add_component<Quenlar::Shake_Utility>();
  w.end_load();
  return cam;
}

}  // namespace testcar
