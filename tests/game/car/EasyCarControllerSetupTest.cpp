// The car controller's creation and set-up, its checks of the car template, copies of a car, the
// player's camera and body effects, the wheel meshes, and the Axle.

#include "game/car/EasyCarController.h"

#include "../TestCar.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "game/ai/Car_AI.h"
#include "game/car/Axle.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/WheelSkidmarks.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/Shake_Utility.h"
#include "game/utility/SmoothFollow.h"
#include "game/utility/SmoothFollow2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using Quenlar::EasyCarController;
using testcar::TestCar;
using testcar::TestCarOptions;
namespace settings = Quenlar::settings;

namespace {

// Fixture that gives each test its own runtime and world in env. Tests that loop over cases build
// a local runtime per case instead, so a car from one case can't affect the next.
class CarSetup : public ::testing::Test {
 protected:
  // Builds the ground and camera before the car, because the car's start looks up the main camera.
  // One frame then runs, so the returned car has already started: a value that must be in place at
  // start has to be set through options.configure, not on the returned car.
  TestCar make(TestCarOptions options = {}, bool camera = true) {
    testcar::build_ground(env.world());
    if (camera) main_camera = testcar::build_main_camera(env.world());
    TestCar car = testcar::build_test_car(env.world(), options);
    env.frames(1);
    return car;
  }
  testcar::CarRuntime env;
  // Points into env's world, so it is valid only as long as env. It stays null until make() builds
  // a camera.
  render::Camera* main_camera = nullptr;
};

// A stored 0 turns the wheel effects off and a stored 1 turns them on, whatever the template says.
// A stored 5 leaves the template's value alone.
TEST_F(CarSetup, WheelSmokeSettingAtCreationOnlyActsOnItsTwoSwitchValues) {
  struct Case {
    int stored;
    bool template_value, expected;
  };
  // The value 5 is tried over both true and false; with one row alone, a rule that turned every
  // other number into that same result would pass too.
  for (const Case& k : std::vector<Case>{{0, true, false}, {1, false, true}, {5, true, true}, {5, false, false}}) {
    SCOPED_TRACE(std::to_string(k.stored) + (k.template_value ? " over true" : " over false"));
    testcar::CarRuntime fresh;
    // The setting has to be written before the car is built, because it is read during creation
    // and no frame runs in this test.
    settings::write(settings::WheelSmoke(), k.stored);
    TestCar car = testcar::build_test_car(
        fresh.world(), {.configure = [&](TestCar& t) { t.controller->enableWheelEffects = k.template_value; }});
    EXPECT_EQ(car.controller->enableWheelEffects, k.expected) << "already at creation, before any frame";
  }
}

TEST_F(CarSetup, StartTakesTheCarsPartsAndFirstValues) {
  settings::write(settings::DifficultyLevel(), 2);
  TestCar car = make({.configure = [](TestCar& t) {
    // The first number of each curve is its extremumSlip and the last its stiffness. The
    // expectations below trace back by value: wheel 2 forward gives 0.3 and 1.5, wheel 2 sideways
    // gives 0.2 and 1.3, and wheel 0 forward gives the stiffness 0.9.
    t.wheels[2]->set_forward_friction({0.3f, 1.2f, 0.9f, 0.6f, 1.5f});
    t.wheels[2]->set_sideways_friction({0.2f, 1.1f, 0.5f, 0.7f, 1.3f});
    t.wheels[0]->set_forward_friction({0.4f, 1.0f, 0.8f, 0.5f, 0.9f});
    // The 9 is a wrong index on purpose. Start must overwrite it with the wheel's position in the
    // list, 1, and must also number wheel 3, whose skidmarks keep their default here.
    t.wheels[1]->object().add_component<Quenlar::WheelSkidmarks>()->wheelID = 9;
    t.wheels[3]->object().add_component<Quenlar::WheelSkidmarks>();
    // A roll of 3 degrees sets the body's rest pose apart from no rotation, so the stored start
    // rotation can only match if it was read from the mesh.
    t.body_mesh->transform().set_local_rotation(math::euler(0.0f, 0.0f, 3.0f));
    t.controller->maxSpeed = 60.0f;
    t.controller->enginePower = 2500.0f;
  }});
  const EasyCarController& c = *car.controller;
  EXPECT_EQ(c.smokesEmission.size(), 4u);
  EXPECT_EQ(c.smokesEmission[3].get(), car.smoke[3]);
  EXPECT_NEAR(math::angle(c.bodyStartRotation, math::euler(0.0f, 0.0f, 3.0f)), 0.0f, 1e-3f);
  EXPECT_EQ(c.mainCamera.get(), main_camera);
  // The 55 is the test camera's own field of view, the base from which the nitro widening is later
  // measured.
  EXPECT_EQ(c.originalFOV, 55.0f);
  EXPECT_EQ(c.enginePowerTemp, 2500.0f);
  EXPECT_EQ(c.difficultyLevel, 2);
  EXPECT_EQ(car.wheels[1]->get_component<Quenlar::WheelSkidmarks>()->wheelID, 1);
  EXPECT_EQ(car.wheels[3]->get_component<Quenlar::WheelSkidmarks>()->wheelID, 3);
  EXPECT_TRUE(c.isPlayer);
  EXPECT_EQ(c.rayPosition.get(), car.ray_position);
  EXPECT_EQ(c.originalMaxSpeed, 60.0f);
  EXPECT_EQ(c.rigid.get(), car.body);
  EXPECT_EQ(car.body->interpolation(), RigidBodyInterpolation::Interpolate);
  // The centre of mass is taken in the car's local space, so the marker's local position is
  // compared and not its world position.
  EXPECT_EQ(car.body->center_of_mass(), car.center_of_mass->local_position());
  EXPECT_EQ(c.vehicleAudio.get(), car.audio);
  EXPECT_EQ(c.handBrakeFrictionCurve.extremumSlip, 0.2f);
  EXPECT_EQ(c.brakeFrictionCurve.extremumSlip, 0.3f);
  EXPECT_EQ(c.defaultStiffness_ForwardWheels, 0.9f);
  EXPECT_EQ(c.defaultStiffness_BackwardWheels, 1.5f);
  EXPECT_EQ(c.defaultStiffness_Sideways, 1.3f);
}

// Only a stored 1 switches the dynamic camera on; 3 counts as off. The Racer row stores 1 as well,
// so its false result comes from the tag and not from the setting.
TEST_F(CarSetup, DynamicCameraIsReadForThePlayersCarOnly) {
  struct Case {
    const char* tag;
    int stored;
    bool expected;
  };
  for (const Case& k : std::vector<Case>{{"Player", 1, true}, {"Player", 0, false}, {"Player", 3, false},
                                         {"Racer", 1, false}}) {
    SCOPED_TRACE(std::string(k.tag) + " " + std::to_string(k.stored));
    testcar::CarRuntime fresh;
    settings::write(settings::DynamicCamera(), k.stored);
    testcar::build_main_camera(fresh.world());
    TestCar car = testcar::build_test_car(fresh.world(), {.tag = k.tag});
    fresh.frames(1);
    EXPECT_EQ(car.controller->isPlayer, std::string(k.tag) == "Player");
    EXPECT_EQ(car.controller->dynamicCamera, k.expected);
  }
}

// ---- the car template contract --------------------------------------------------------------------

TEST_F(CarSetup, BrokenTemplatesLogOneErrorNamingTheFieldAndKeepRunning) {
  // Each case pairs a way to break the car with the field name that the error must carry. With
  // camera set to false, the scene is what is broken and the car stays whole.
  struct Case {
    const char* field;
    std::function<void(TestCar&)> breaks;
    bool camera = true;
  };
  // One break may be reported under several names: the oversized smoke list appears as both smoke
  // and vehicleAudio.checkWheel, and the missing camera as both mainCamera and
  // vehicleAudio.shakeUtility. Lists are broken by length and by a null entry where both matter,
  // since these are separate checks.
  const std::vector<Case> cases = {
      {"Wheel_Colliders", [](TestCar& t) { t.controller->Wheel_Colliders.pop_back(); }},
      {"Wheel_Colliders", [](TestCar& t) { t.controller->Wheel_Colliders[2] = nullptr; }},
      {"Wheel_Transforms", [](TestCar& t) { t.controller->Wheel_Transforms.resize(2); }},
      {"gearRatio", [](TestCar& t) { t.controller->gearRatio.resize(3); }},
      {"gearRatio", [](TestCar& t) { t.controller->gearRatio.clear(); }},
      {"numberOfGears", [](TestCar& t) { t.controller->numberOfGears = 0; }},
      {"nextGearSpeed", [](TestCar& t) { t.controller->nextGearSpeed = 0.0f; }},
      {"rigid", [](TestCar& t) { t.root->world().destroy(t.body); }},
      {"centerOfMass", [](TestCar& t) { t.controller->centerOfMass = nullptr; }},
      {"Car_AI", [](TestCar& t) { t.root->world().destroy(t.ai); }},
      {"rayPosition", [](TestCar& t) { t.ai->rayPosition = nullptr; }},
      {"vehicleAudio", [](TestCar& t) { t.root->world().destroy(t.audio); }},
      {"vehicleAudio.engineSource", [](TestCar& t) { t.audio->engineSource = nullptr; }},
      // The audio finds the scene's shake and makes one flag per wheel at its start, so these break
      // the scene (no camera) and the smoke list (more entries than flags).
      {"vehicleAudio.shakeUtility", [](TestCar&) {}, false},
      {"vehicleAudio.checkWheel", [](TestCar& t) { t.controller->smoke.push_back(t.controller->smoke[0]); }},
      {"smoke", [](TestCar& t) { t.controller->smoke.push_back(t.controller->smoke[0]); }},
      {"smoke", [](TestCar& t) { t.controller->smoke[1] = nullptr; }},
      {"brakeLights", [](TestCar& t) { t.controller->brakeLights[0] = nullptr; }},
      {"reverseLights", [](TestCar& t) { t.controller->reverseLights[1] = nullptr; }},
      {"mainCamera", [](TestCar&) {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    testcar::CarRuntime fresh;
    // The capture must exist before the car is built, so that errors logged during creation or
    // start are counted too.
    log::Capture capture;
    testcar::build_ground(fresh.world());
    if (k.camera) testcar::build_main_camera(fresh.world());
    TestCar car = testcar::build_test_car(fresh.world(), {.configure = k.breaks});
    EasyCarController& c = *car.controller;
    // Drive, brake, reverse, hand-brake, nitro and clutch through every step of the controller.
    for (int i = 0; i < 200; ++i) {
      // Full throttle for 100 frames, then full reverse for 100, with the hand brake on frames 0,
      // 50, 100 and 150.
      c.Move(i < 100 ? 1.0f : -1.0f, 0.5f, i % 50 == 0);
      // Nitro covers frames 151 to 169 and the clutch 181 to 199. They don't overlap, so each
      // engine branch runs without the other over the broken part.
      c.nitro_Mode = i > 150 && i < 170;
      c.Clutch = i > 180;
      // Frames 141 to 149 force reversing. On the other frames the current value is written back,
      // which leaves the controller's own decision in place.
      c.reversing = i > 140 && i < 150 ? true : c.reversing;
      fresh.frames(1);
    }
    // The colon after the field name matters: without it, the search for vehicleAudio would also
    // count errors about vehicleAudio.engineSource.
    const std::string needle = "EasyCarController on \"Car\": " + std::string(k.field) + ": ";
    int errors = 0;
    for (const LogLine& line : capture.lines()) errors += line.level == LogLevel::Error && line.text.find(needle) == 0;
    // Exactly one error after 200 frames means the fault was noticed and then not logged again on
    // each frame.
    EXPECT_EQ(errors, 1);
  }
}

// A copy of a car points at its own parts; assets and scene objects stay shared.
TEST_F(CarSetup, InstantiatedCarsUseTheirOwnParts) {
  testcar::build_ground(env.world());
  testcar::build_main_camera(env.world());
  // The original lives in the templates world and not in the playing one, so it never starts; the
  // last check of this test relies on that.
  TestCar original = testcar::build_test_car(env.runtime().templates(), {.name = "Template"});
  Object* copy = env.world().instantiate(*original.root, Vec3(0.0f, 0.0f, 10.0f));
  // The shake component belongs to the scene and not to the car, so the copy is given the playing
  // world's one before its first frame.
  copy->get_component<Quenlar::EasyCarAudio>()->shakeUtility = env.world().find_first<Quenlar::Shake_Utility>();
  env.frames(2);
  auto* c = copy->get_component<EasyCarController>();
  ASSERT_NE(c, nullptr);
  // A null part fails just as a part of the template does, so one check catches both a lost
  // reference and one that was not moved over to the copy.
  auto own = [&](const Component* part) { return part && part->object().is_descendant_of(copy); };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(own(c->Wheel_Colliders[i].get()));
    EXPECT_TRUE(own(c->Wheel_Transforms[i].get()));
    EXPECT_TRUE(own(c->smoke[i].get()));
    EXPECT_TRUE(own(c->smokesEmission[i].get()));
  }
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(own(c->brakeLights[i].get()));
    EXPECT_TRUE(own(c->reverseLights[i].get()));
  }
  EXPECT_TRUE(c->body.get() && c->body->is_descendant_of(copy));
  EXPECT_TRUE(own(c->steeringWheel.get()));
  EXPECT_TRUE(own(c->centerOfMass.get()));
  EXPECT_TRUE(own(c->rayPosition.get()));
  EXPECT_TRUE(own(c->rigid.get()));
  EXPECT_TRUE(own(c->vehicleAudio.get()));
  // Here the expectation turns round: an asset must be the very same object in the copy and in the
  // template.
  EXPECT_EQ(c->brakeMaterial.get(), original.brake_material) << "the material is shared by reference";
  EXPECT_FALSE(original.controller->started());
}

// Comparing whole vectors makes the test sensitive to order as well as to missing or extra names.
// A new registered field must be added to the expected list at the same position.
TEST_F(CarSetup, FieldsAreRegisteredInDeclarationOrder) {
  const TypeInfo* info = TypeRegistry::instance().find("EasyCarController");
  ASSERT_NE(info, nullptr);
  std::vector<std::string> names;
  for (const FieldInfo& f : info->fields) names.push_back(f.name);
  const std::vector<std::string> expected = {
      "driveWheels", "body", "Wheel_Colliders", "Wheel_Transforms", "steeringWheel", "centerOfMass",
      "currentSpeed", "enginePower", "brakePower", "enginePowerTemp", "nitro_Mode", "maxSteer", "maxSpeed",
      "steerSensibility", "brakeFriction", "handBrakeFriction", "originalMaxSpeed", "throttleInput", "steerInput",
      "handBrake", "reversing", "rigid", "numberOfGears", "currentGear", "GearFactor", "Revs", "GearShiftDelay",
      "nextGearSpeed", "gearRatio", "changingGearUP", "changingGearDown", "Clutch", "vehicleAudio", "brakeLights",
      "reverseLights", "brakeMaterial", "minHDR", "maxHDR", "smoke", "smokeSpeed", "enableWheelEffects",
      "smokesEmission", "rainParticle", "handBrakeFrictionCurve", "brakeFrictionCurve",
      "defaultStiffness_ForwardWheels", "defaultStiffness_BackwardWheels", "defaultStiffness_Sideways",
      "rayPosition", "defaultFOV", "nitroFOV", "dynamicCameraIntensity", "originalFOV", "mainCamera",
      "dynamicCamera", "collisionShakeIntensity", "bodyShakeIntensity", "startDuration", "exhaustFlame", "shaking",
      "isPlayer", "inRoad", "bodyStartRotation", "rnd", "difficultyLevel", "smoothFollow_1", "smoothFollow_2"};
  EXPECT_EQ(names, expected);
  // Operations are checked only for being registered; their order and any additional ones don't
  // matter.
  for (const char* op : {"VehicleEngine", "Ground_Check", "BrakeLights", "ReverseLights", "BrakeMaterial",
                         "CalculateGearFactor", "CalculateRevs"})
    EXPECT_NE(info->operation(op), nullptr) << op;
}

// ---- per-frame effects -----------------------------------------------------------------------

TEST_F(CarSetup, PlayersFieldOfViewFollowsNitroAndRacersLeaveTheCameraAlone) {
  TestCar car = make();
  EasyCarController& c = *car.controller;
  c.nitro_Mode = true;
  env.frames(1);
  // One frame lasts 0.02 s, so the view moves from 55 by 15 * 0.02 = 0.3 to 55.3 degrees.
  EXPECT_NEAR(main_camera->field_of_view, 55.0f + 15.0f * 0.02f, 1e-4f);
  // Setting 70 by hand puts the view a full 15 degrees above its base without waiting for nitro to
  // widen it. One frame of release then gives 70 - 0.231 = 69.769, a slower move than the widening
  // by the factor 0.77.
  main_camera->field_of_view = 70.0f;
  c.nitro_Mode = false;
  env.frames(1);
  EXPECT_NEAR(main_camera->field_of_view, 70.0f - 15.0f * 0.02f * 0.77f, 1e-4f);
  // Nitro is on again, so only the cleared player flag can keep the view where it was for these
  // five frames.
  c.isPlayer = false;
  c.nitro_Mode = true;
  env.frames(5);
  EXPECT_NEAR(main_camera->field_of_view, 70.0f - 15.0f * 0.02f * 0.77f, 1e-4f);
}

TEST_F(CarSetup, DynamicCameraPullsTheFollowCamerasInDuringAnUpShift) {
  // The setting and both follow cameras have to exist before make(), because the car's start reads
  // the first and looks up the others.
  settings::write(settings::DynamicCamera(), 1);
  World& w = env.world();
  w.begin_load();
  auto* follow = w.create_object("Chase 1")->add_component<Quenlar::SmoothFollow>();
  auto* follow2 = w.create_object("Chase 2")->add_component<Quenlar::SmoothFollow2>();
  w.end_load();
  TestCar car = make({.configure = [](TestCar& t) { t.body->set_use_gravity(false); }});
  EasyCarController& c = *car.controller;
  ASSERT_EQ(c.smoothFollow_1.get(), follow);
  ASSERT_EQ(c.smoothFollow_2.get(), follow2);
  // Both intensities start from zero so that the expected values below are absolute.
  follow->daynamicCameraIntensity = follow2->daynamicCameraIntensity = 0.0f;
  c.changingGearUP = true;  // at standstill the gear sequence never ends it
  env.frames(50);           // one second of up-shift
  EXPECT_NEAR(follow->daynamicCameraIntensity, -0.5f, 1e-4f);
  EXPECT_EQ(follow2->daynamicCameraIntensity, follow->daynamicCameraIntensity);
  c.changingGearUP = false;
  env.frames(1);
  // Once the shift ends, a frame takes away 6 percent of the pull: -0.5 becomes -0.47. After 200
  // more frames the rest is a few millionths, well inside the tolerance.
  EXPECT_NEAR(follow->daynamicCameraIntensity, -0.5f * (1.0f - 0.06f), 1e-4f);
  env.frames(200);
  EXPECT_NEAR(follow2->daynamicCameraIntensity, 0.0f, 1e-4f);
}

TEST_F(CarSetup, BodyShakeRollsThePlayersBodyOnlyWhileShaking) {
  TestCar car = make();
  EasyCarController& c = *car.controller;
  Transform& body = car.body_mesh->transform();
  // Euler angles may come back as 359.7 instead of -0.3. Measuring the difference from zero gives
  // a signed roll that can be compared with a sine.
  auto roll = [&] { return math::delta_angle(0.0f, body.local_euler_angles().z); };
  c.shaking = true;
  c.Clutch = true;
  for (int i = 0; i < 3; ++i) {
    env.frames(1);
    // The expected roll uses the runtime's clock as it stands after the frame, so the time has to
    // be read after env.frames and not before.
    EXPECT_NEAR(roll(), std::sin(env.runtime().time().time() * 30.0f) * 0.5f, 1e-3f) << "on the clutch: 5 / 10";
  }
  c.Clutch = false;
  env.frames(1);
  // Off the clutch the divisor is 17 instead of 10, so the swing shrinks from 0.5 to about 0.29
  // degrees.
  EXPECT_NEAR(roll(), std::sin(env.runtime().time().time() * 30.0f) * (5.0f / 17.0f), 1e-3f);
  const float last = roll();
  c.shaking = false;
  env.frames(3);
  EXPECT_EQ(roll(), last) << "not shaking: the body keeps its last roll";
  c.shaking = true;
  c.isPlayer = false;
  env.frames(3);
  EXPECT_EQ(roll(), last) << "computer-driven cars never shake";
}

TEST_F(CarSetup, WheelMeshesTakeTheColliderPoseAndTheSteeringWheelTurnsSixfold) {
  TestCar car = make();
  EasyCarController& c = *car.controller;
  // The steering angle is 43 times the input, so 10 / 43 asks for 10 degrees. The 60 frames give
  // the wheel time to get there.
  c.steerInput = 10.0f / 43.0f;
  c.throttleInput = 0.5f;
  env.frames(60);
  // An assertion, since the -60 degrees expected below follow from -6 * 10 and mean nothing at
  // another angle.
  ASSERT_NEAR(car.wheels[0]->steer_angle(), 10.0f, 1e-3f);
  for (size_t i = 0; i < 4; ++i) {
    Vec3 p;
    Quat q;
    car.wheels[i]->get_world_pose(p, q);
    EXPECT_NEAR(math::distance(car.wheel_meshes[i]->position(), p), 0.0f, 1e-4f);
    EXPECT_NEAR(math::angle(car.wheel_meshes[i]->rotation(), q), 0.0f, 1e-2f);
  }
  // The car's rotation comes first in the product, so the 34 degree tilt and the roll are applied
  // in the car's own space.
  const Quat expected = car.root->transform().rotation() * math::euler(34.0f, 0.0f, -6.0f * car.wheels[0]->steer_angle());
  EXPECT_NEAR(math::angle(car.steering_wheel->rotation(), expected), 0.0f, 1e-2f);
  // Taking the car's rotation out again leaves the steering wheel's local angles, which can be
  // compared with plain numbers.
  const Vec3 local = math::euler_angles(glm::inverse(car.root->transform().rotation()) * car.steering_wheel->rotation());
  EXPECT_NEAR(math::delta_angle(0.0f, local.z), -60.0f, 0.05f);
  EXPECT_NEAR(local.x, 34.0f, 0.05f);
}

TEST_F(CarSetup, AxleFollowsItsWheelsHeightOnly) {
  TestCar car = make();
  World& w = env.world();
  w.begin_load();
  Object* axle_object = w.create_object("Axle", car.root);
  axle_object->transform().set_local_position({0.3f, 0.5f, -1.35f});
  auto* axle = axle_object->add_component<Quenlar::Axle>();
  axle->targetWheel = car.wheel_meshes[2];
  w.end_load();
  env.frames(30);
  const Vec3 wheel = car.wheel_meshes[2]->position();
  const Vec3 own = axle_object->transform().position();
  EXPECT_NEAR(own.y, wheel.y, 1e-4f);
  // The expected point uses height 0 instead of the axle's height. That yields the same x and z as
  // long as the car stands level.
  const Vec3 expected_xz = car.root->transform().transform_point({0.3f, 0.0f, -1.35f});
  EXPECT_NEAR(own.x, expected_xz.x, 1e-3f);
  EXPECT_NEAR(own.z, expected_xz.z, 1e-3f);

  log::Capture capture;
  // The capture begins after the working frames. Three frames without a target must then log one
  // error in total and not one per frame.
  axle->targetWheel = nullptr;
  env.frames(3);
  int errors = 0;
  for (const LogLine& l : capture.lines()) errors += l.level == LogLevel::Error && l.text.find("targetWheel") != std::string::npos;
  EXPECT_EQ(errors, 1);
}

}  // namespace
