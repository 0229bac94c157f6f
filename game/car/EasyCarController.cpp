/*
 * Turns throttle, steering and hand-brake inputs into a drivable car. Move stores the inputs,
 * update converts them into torques, steer angles, friction, lights and revs, and fixed_update
 * settles the travel direction, the ground flag and the wheel smoke. A gear routine launched in
 * start runs beside both. These parts communicate through fields: reversing, currentGear, the
 * shift flags, Clutch, enginePower and currentSpeed. The start step has to come before the first
 * drive step, because it records the default stiffnesses and full power that later steps restore.
 * A missing reference is logged once per field and the work that needs it is skipped.
 */
#include "game/car/EasyCarController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "game/ai/Car_AI.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/WheelSkidmarks.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/Shake_Utility.h"
#include "game/utility/SmoothFollow.h"
#include "game/utility/SmoothFollow2.h"

#include <algorithm>
#include <cmath>
#include <string>

// Contents
//   Registration   reflect
//   Creation       awake, start, validate, report
//   Per frame      update, camera_effects, pose_wheels
//   Drive step     Move, VehicleEngine, friction writes, drive_torques, steer, lights
//   Engine         CalculateGearFactor, CalculateRevs, CurveFactor, ULerp, GearChanging
//   Physics step   fixed_update, Ground_Check, update_smoke

namespace Quenlar {

using engine::math::clamp;
using engine::math::lerp;

namespace {

// Speeds in this class are miles per hour while the body's velocity is in metres per second: 20
// m/s becomes about 44.7. maxSpeed, smokeSpeed and nextGearSpeed are compared on that scale.
constexpr float kMphPerMetrePerSecond = 2.2369363f;
constexpr float kGroundRayLength = 3.0f;  // metres
constexpr float kGearPassSeconds = 0.01f;
constexpr float kLowSpeedFrictionMph = 7.0f;  // at or below: every wheel gets brakeFriction forward
constexpr float kBrakeMinimumMph = 3.0f;      // above: a throttle against the motion brakes
constexpr float kTopSpeedDrag = 0.3f;
constexpr float kCruiseDrag = 0.05f;
constexpr float kClutchRevsFloor = 0.6f;      // from here full throttle on the clutch bounces the revs
constexpr float kRevBouncePeriodHalf = 0.07f; // s, half of the 0.14 s bounce
constexpr float kUpShiftPowerDivisor = 1.5f;
constexpr float kUpShiftRevs = 0.3f;
constexpr float kUpShiftVolume = 0.1f;
constexpr float kSteeringColumnTilt = 34.0f;  // degrees
constexpr float kSteeringWheelTurns = -6.0f;  // steering-wheel angle per degree of front-wheel angle

}  // namespace

// ---- registration ------------------------------------------------------------------------------

void EasyCarController::reflect(engine::TypeBuilder<EasyCarController>& t) {
  using C = EasyCarController;
  // The registered string and the member are given separately, so renaming a member leaves its
  // registered name as it was until the string is changed too.
  t.field("driveWheels", &C::driveWheels);
  t.field("body", &C::body);
  t.field("Wheel_Colliders", &C::Wheel_Colliders);
  t.field("Wheel_Transforms", &C::Wheel_Transforms);
  t.field("steeringWheel", &C::steeringWheel);
  t.field("centerOfMass", &C::centerOfMass);
  t.field("currentSpeed", &C::currentSpeed);
  t.field("enginePower", &C::enginePower);
  t.field("brakePower", &C::brakePower);
  t.field("enginePowerTemp", &C::enginePowerTemp);
  t.field("nitro_Mode", &C::nitro_Mode);
  t.field("maxSteer", &C::maxSteer);
  t.field("maxSpeed", &C::maxSpeed);
  t.field("steerSensibility", &C::steerSensibility);
  t.field("brakeFriction", &C::brakeFriction);
  t.field("handBrakeFriction", &C::handBrakeFriction);
  t.field("originalMaxSpeed", &C::originalMaxSpeed);
  t.field("throttleInput", &C::throttleInput);
  t.field("steerInput", &C::steerInput);
  t.field("handBrake", &C::handBrake);
  t.field("reversing", &C::reversing);
  t.field("rigid", &C::rigid);
  t.field("numberOfGears", &C::numberOfGears);
  t.field("currentGear", &C::currentGear);
  t.field("GearFactor", &C::GearFactor);
  t.field("Revs", &C::Revs);
  t.field("GearShiftDelay", &C::GearShiftDelay);
  t.field("nextGearSpeed", &C::nextGearSpeed);
  t.field("gearRatio", &C::gearRatio);
  t.field("changingGearUP", &C::changingGearUP);
  t.field("changingGearDown", &C::changingGearDown);
  t.field("Clutch", &C::Clutch);
  t.field("vehicleAudio", &C::vehicleAudio);
  t.field("brakeLights", &C::brakeLights);
  t.field("reverseLights", &C::reverseLights);
  t.field("brakeMaterial", &C::brakeMaterial);
  t.field("minHDR", &C::minHDR);
  t.field("maxHDR", &C::maxHDR);
  t.field("smoke", &C::smoke);
  t.field("smokeSpeed", &C::smokeSpeed);
  t.field("enableWheelEffects", &C::enableWheelEffects);
  t.field("smokesEmission", &C::smokesEmission);
  t.field("rainParticle", &C::rainParticle);
  t.field("handBrakeFrictionCurve", &C::handBrakeFrictionCurve);
  t.field("brakeFrictionCurve", &C::brakeFrictionCurve);
  t.field("defaultStiffness_ForwardWheels", &C::defaultStiffness_ForwardWheels);
  t.field("defaultStiffness_BackwardWheels", &C::defaultStiffness_BackwardWheels);
  t.field("defaultStiffness_Sideways", &C::defaultStiffness_Sideways);
  t.field("rayPosition", &C::rayPosition);
  t.field("defaultFOV", &C::defaultFOV);
  t.field("nitroFOV", &C::nitroFOV);
  t.field("dynamicCameraIntensity", &C::dynamicCameraIntensity);
  t.field("originalFOV", &C::originalFOV);
  t.field("mainCamera", &C::mainCamera);
  t.field("dynamicCamera", &C::dynamicCamera);
  t.field("collisionShakeIntensity", &C::collisionShakeIntensity);
  t.field("bodyShakeIntensity", &C::bodyShakeIntensity);
  t.field("startDuration", &C::startDuration);
  t.field("exhaustFlame", &C::exhaustFlame);
  t.field("shaking", &C::shaking);
  t.field("isPlayer", &C::isPlayer);
  t.field("inRoad", &C::inRoad);
  t.field("bodyStartRotation", &C::bodyStartRotation);
  t.field("rnd", &C::rnd);
  t.field("difficultyLevel", &C::difficultyLevel);
  t.field("smoothFollow_1", &C::smoothFollow_1);
  t.field("smoothFollow_2", &C::smoothFollow_2);

  t.operation("VehicleEngine", &C::VehicleEngine);
  t.operation("Ground_Check", &C::Ground_Check);
  t.operation("BrakeLights", &C::BrakeLights);
  t.operation("ReverseLights", &C::ReverseLights);
  t.operation("BrakeMaterial", &C::BrakeMaterial);
  t.operation("CalculateGearFactor", &C::CalculateGearFactor);
  t.operation("CalculateRevs", &C::CalculateRevs);
}

// ---- creation ----------------------------------------------------------------------------------

void EasyCarController::awake() {
  // Only the two switch values count; anything else leaves what the template says.
  const std::int32_t wheel_smoke = settings::read(settings::WheelSmoke());
  if (wheel_smoke == settings::kSwitchOff) enableWheelEffects = false;
  else if (wheel_smoke == settings::kSwitchOn) enableWheelEffects = true;
}

// Collects the scene and sibling references and records template values before any step alters
// them. The call to validate stays last because it checks references that are filled in here, such
// as rigid, vehicleAudio, mainCamera and rayPosition.
void EasyCarController::start() {
  engine::World& w = world();

  // The order is kept, so one index addresses the same wheel in smoke, in smokesEmission and in
  // the audio's checkWheel.
  smokesEmission.assign(smoke.begin(), smoke.end());
  if (engine::Object* b = body.get()) bodyStartRotation = b->transform().local_rotation();
  BrakeMaterial(minHDR);

  engine::Object* camera_object = w.find_with_tag("MainCamera");
  mainCamera = camera_object ? camera_object->get_component<engine::render::Camera>() : nullptr;
  if (engine::render::Camera* cam = mainCamera.get()) originalFOV = cam->field_of_view;
  // Baseline for full power. CalculateRevs derives enginePower from this copy in its up-shift and
  // normal branches, so a lasting power change has to go into enginePowerTemp; one made to
  // enginePower alone is overwritten there.
  enginePowerTemp = enginePower;
  difficultyLevel = settings::read(settings::DifficultyLevel());

  smoothFollow_1 = w.find_first<SmoothFollow>();
  smoothFollow_2 = w.find_first<SmoothFollow2>();

  for (size_t j = 0; j < Wheel_Colliders.size(); ++j)
    if (engine::WheelCollider* wheel = Wheel_Colliders[j].get())
      if (WheelSkidmarks* marks = wheel->get_component<WheelSkidmarks>()) marks->wheelID = int(j);

  // The tag can only switch the flag on; a template that already sets isPlayer keeps it without
  // the tag.
  if (object().compare_tag("Player")) isPlayer = true;
  if (isPlayer) dynamicCamera = settings::read(settings::DynamicCamera()) == settings::kSwitchOn;

  // Without a Car_AI the field keeps its template value, but Ground_Check works from whatever
  // transform ends up here.
  if (Car_AI* ai = get_component<Car_AI>()) rayPosition = ai->rayPosition;
  originalMaxSpeed = maxSpeed;
  // The routine begins with a wait, so no gear is chosen before the rest of this method has filled
  // in the references.
  start_routine(GearChanging());

  rigid = get_component<engine::RigidBody>();
  if (engine::RigidBody* rb = rigid.get()) {
    // The body moves in physics steps while cameras and meshes follow it per frame; interpolation
    // smooths the motion between two steps.
    rb->set_interpolation(engine::RigidBodyInterpolation::Interpolate);
    // The local position is relative to the marker's parent, so the marker has to sit directly
    // under the car's object for the point to mean the same thing to the body.
    if (engine::Transform* com = centerOfMass.get()) rb->set_center_of_mass(com->local_position());
  }
  vehicleAudio = get_component<EasyCarAudio>();

  // Wheel 0 supplies the default for both front wheels and wheel 2 the defaults for both rear
  // wheels. They must be read now, because the drive step overwrites the stiffness on the wheels
  // themselves.
  if (wheels_ok()) {
    engine::WheelCollider& front = *Wheel_Colliders[0];
    engine::WheelCollider& rear = *Wheel_Colliders[2];
    handBrakeFrictionCurve = rear.sideways_friction();
    brakeFrictionCurve = rear.forward_friction();
    defaultStiffness_ForwardWheels = front.forward_friction().stiffness;
    defaultStiffness_BackwardWheels = rear.forward_friction().stiffness;
    defaultStiffness_Sideways = rear.sideways_friction().stiffness;
  }

  validate();
}

// The result is false in both cases, which lets callers write a check as "condition or report" and
// use it directly as the outcome. The key is the field alone: after one message about a field, a
// different message about that same field is not logged.
bool EasyCarController::report(std::string_view field, const std::string& message) const {
  const std::string key(field);
  if (std::find(reported_.fields.begin(), reported_.fields.end(), key) != reported_.fields.end()) return false;
  reported_.fields.push_back(key);
  engine::log::error("EasyCarController on \"" + object().path() + "\": " + key + ": " + message);
  return false;
}

// The car template contract, checked once at start so that a broken template shows every fault
// at once; the steps check again where they use a piece (references can die later).
void EasyCarController::validate() {
  // The result is dropped on purpose; the call is made for the report it writes.
  wheels_ok();
  (void)(Wheel_Transforms.size() >= Wheel_Colliders.size() ||
         report("Wheel_Transforms", "has " + std::to_string(Wheel_Transforms.size()) + " entries for " +
                                        std::to_string(Wheel_Colliders.size()) +
                                        " wheel colliders; wheels without a mesh are not posed"));
  // Gears count from 0 but their ratios start at entry 1, so five gears read entries 1 to 5 and
  // need six entries.
  if (gears_ok())
    (void)(gearRatio.size() >= size_t(numberOfGears) + 1 ||
           report("gearRatio", "has " + std::to_string(gearRatio.size()) + " entries, needs numberOfGears + 1 = " +
                                   std::to_string(numberOfGears + 1) +
                                   "; rear-drive torque and revs are skipped in gears without a ratio"));
  (void)(rigid || report("rigid", "no RigidBody on the car's object; drag, speed and direction are skipped"));
  (void)(centerOfMass || report("centerOfMass", "not set; the body keeps its own centre of mass"));
  // When there is no Car_AI the report yields false, so the nested rayPosition check is not
  // reached and one cause gives one message.
  if (get_component<Car_AI>() || report("Car_AI", "no Car_AI on the car's object; the ground ray is skipped"))
    (void)(rayPosition || report("rayPosition", "Car_AI.rayPosition is not set; the ground ray is skipped"));
  (void)(vehicleAudio || report_no_audio());
  (void)(mainCamera || report("mainCamera", "no camera on an object tagged \"MainCamera\"; the field-of-view "
                                            "effect is skipped"));
  (void)(smoke.size() <= Wheel_Colliders.size() ||
         report("smoke", "has " + std::to_string(smoke.size()) + " entries for " +
                             std::to_string(Wheel_Colliders.size()) + " wheels; entries without a wheel flag do not smoke"));
  for (size_t i = 0; i < smoke.size(); ++i)
    (void)(smoke[i] || report("smoke", "entry " + std::to_string(i) + " is not set; it is skipped"));
}

bool EasyCarController::report_no_audio() const {
  return report("vehicleAudio", "no EasyCarAudio on the car's object; engine sound, flames and wheel smoke are skipped");
}

// Precondition of drive_torques and steer, which dereference entries 0 to 3 without testing them.
// Further entries are allowed but not checked here, so loops over the whole list test each one.
bool EasyCarController::wheels_ok() const {
  bool ok = Wheel_Colliders.size() >= 4;
  for (size_t i = 0; ok && i < 4; ++i) ok = bool(Wheel_Colliders[i]);
  return ok || report("Wheel_Colliders", "needs wheel colliders at entries 0 to 3 (front right, front left, rear "
                                         "right, rear left), has " + std::to_string(Wheel_Colliders.size()) +
                                         " entries or an unset one among them; the wheel writes are skipped");
}

// Guards the divisions by numberOfGears and nextGearSpeed; callers must not compute a gear band
// when it fails.
bool EasyCarController::gears_ok() const {
  return (numberOfGears >= 1 || report("numberOfGears", "is " + std::to_string(numberOfGears) +
                                                            ", needs at least 1; gears and revs are skipped")) &&
         (nextGearSpeed != 0.0f || report("nextGearSpeed", "is 0; gears and revs are skipped"));
}

// Tests the same entry that gear_ratio reads, but logs when it is absent. Callers ask this first,
// so that a missing ratio skips the step instead of being taken as a ratio of 0.
bool EasyCarController::has_gear_ratio() const {
  const bool ok = currentGear >= 0 && size_t(currentGear) + 1 < gearRatio.size();
  return ok || report("gearRatio", "has no entry " + std::to_string(long(currentGear) + 1) + " for gear " +
                                       std::to_string(currentGear) + "; rear-drive torque and revs are skipped");
}

float EasyCarController::gear_ratio() const {
  const size_t i = size_t(currentGear) + 1;
  return (currentGear >= 0 && i < gearRatio.size()) ? gearRatio[i] : 0.0f;
}

// ---- per frame ---------------------------------------------------------------------------------

void EasyCarController::update() {
  engine::Time& clock = world().runtime().time();
  const float dt = clock.delta_time();

  if (isPlayer && shaking) {
    if (engine::Object* b = body.get()) {
      // A stronger roll while the car waits on the clutch than during the start itself.
      const float divisor = Clutch ? 10.0f : 17.0f;
      // The sine swings at 30 radians per second, a little under five rolls each second. With
      // bodyShakeIntensity at 10 the amplitude is 1 on the clutch and about 0.59 off it. The
      // result replaces the local rotation instead of adding to it, so rolls do not accumulate.
      const float angle = std::sin(clock.time() * 30.0f) * (bodyShakeIntensity / divisor);
      b->transform().set_local_rotation(engine::math::angle_axis(angle, engine::Vec3(0.0f, 0.0f, 1.0f)));
    }
  }
  if (isPlayer) camera_effects(dt);

  // Works with the currentSpeed of the previous frame, since the new value is taken from the body
  // just below.
  VehicleEngine();

  if (engine::RigidBody* rb = rigid.get()) currentSpeed = engine::math::magnitude(rb->velocity()) * kMphPerMetrePerSecond;

  // Comes after the drive step so that the meshes are posed once this frame's steer angles are
  // written.
  pose_wheels();

  if (engine::Transform* sw = steeringWheel.get()) {
    // This leaves the whole method, so a step appended below the steering-wheel block would be
    // skipped too when the first wheel is missing.
    if (Wheel_Colliders.empty() || !Wheel_Colliders[0]) return;
    const float front = Wheel_Colliders[0]->steer_angle();
    // Built in world space from the car's rotation, the column tilt and the turn: a front wheel at
    // 10 degrees turns the steering wheel by -60.
    sw->set_rotation(transform().rotation() *
                     engine::math::euler(kSteeringColumnTilt, 0.0f, kSteeringWheelTurns * front));
  }
}

void EasyCarController::camera_effects(float dt) {
  engine::render::Camera* cam = mainCamera.get();
  // Nitro returns before the follow-camera offset is eased, so that offset holds its value until
  // nitro ends.
  if (nitro_Mode) {
    // Each frame closes a share dt of the remaining gap: from 60 towards 80 with dt at 0.02 the
    // first frame adds 0.4, and later frames add less.
    if (cam) cam->field_of_view = lerp(cam->field_of_view, nitroFOV, dt);
    return;
  }
  if (cam) cam->field_of_view = lerp(cam->field_of_view, defaultFOV, dt * 0.77f);
  if (!dynamicCamera) return;
  // During an up-shift the offset falls by about dynamicCameraIntensity per second (it goes
  // negative: the camera pulls in); otherwise it eases back to 0.
  auto ease = [&](float d) {
    return changingGearUP ? lerp(d, d - dynamicCameraIntensity, dt) : lerp(d, 0.0f, 3.0f * dt);
  };
  if (SmoothFollow* f = smoothFollow_1.get()) f->daynamicCameraIntensity = ease(f->daynamicCameraIntensity);
  if (SmoothFollow2* f = smoothFollow_2.get()) f->daynamicCameraIntensity = ease(f->daynamicCameraIntensity);
}

// Wheels and meshes are paired by index. A missing partner skips that one pair, so the two lists
// may differ in length.
void EasyCarController::pose_wheels() {
  for (size_t i = 0; i < Wheel_Colliders.size(); ++i) {
    engine::WheelCollider* wheel = Wheel_Colliders[i].get();
    engine::Transform* mesh = i < Wheel_Transforms.size() ? Wheel_Transforms[i].get() : nullptr;
    if (!wheel || !mesh) continue;
    engine::Vec3 position;
    engine::Quat rotation;
    wheel->get_world_pose(position, rotation);
    mesh->set_position_and_rotation(position, rotation);
  }
}

// ---- drive step --------------------------------------------------------------------------------

void EasyCarController::Move(float motor, float steer, bool hand) {
  // Only stores the inputs; they take effect at the next VehicleEngine call. Nitro replaces the
  // throttle with exactly 1 but leaves steering and hand brake to the driver. Nothing is clamped
  // here, and the clutch branch of CalculateRevs compares the throttle with 1.0 exactly, so
  // callers should pass -1 to 1 and reach the ends precisely.
  handBrake = hand;
  throttleInput = nitro_Mode ? 1.0f : motor;
  steerInput = steer;
}

// A friction write changes only the stiffness of the kept copy and assigns the whole copy, so after
// the first drive step every wheel has wheel 2's curve shapes.
void EasyCarController::forward_friction(engine::WheelCollider& w, float stiffness) {
  brakeFrictionCurve.stiffness = stiffness;
  w.set_forward_friction(brakeFrictionCurve);
}

void EasyCarController::sideways_friction(engine::WheelCollider& w, float stiffness) {
  // Serves the normal stiffness as well as the hand-brake one, so the kept curve holds whichever
  // was written last. The value to go back to lives in defaultStiffness_Sideways.
  handBrakeFrictionCurve.stiffness = stiffness;
  w.set_sideways_friction(handBrakeFrictionCurve);
}

// Forward, the motor may brake with half its power; backwards it pulls with all of it.
float EasyCarController::clamp_torque(float x) const {
  const float P = enginePower;
  // With a power of 1000 the range is -500 to 1000 going forward and -1000 to 1000 in reverse.
  // Power must not be negative, or the bounds would swap.
  return reversing ? clamp(x, -P, P) : clamp(x, -P / 2.0f, P);
}

void EasyCarController::VehicleEngine() {
  // Has to come first: it sets enginePower, which is read into P below, and it must keep running
  // on the clutch so the engine can rev at standstill.
  CalculateRevs();
  // On the clutch nothing below is written, so wheel torques, brakes, friction, drag and lights
  // keep what the last full step gave them.
  if (Clutch) return;

  const float P = enginePower;
  const float t = throttleInput;
  const float v = currentSpeed;

  // Top speed is a soft limit: from maxSpeed on the drag is six times as high, while the motor
  // torque is not cut.
  if (engine::RigidBody* rb = rigid.get()) rb->set_drag(v >= maxSpeed ? kTopSpeedDrag : kCruiseDrag);

  if (isPlayer) {
    EasyCarAudio* audio = vehicleAudio.get();
    Shake_Utility* shake = audio ? audio->shakeUtility.get() : nullptr;
    if (shake || report("vehicleAudio.shakeUtility",
                        "the player's car has no camera-shake component; the off-road shake is skipped")) {
      shake->currentSpeed = v;
      shake->offRoadShaking = !inRoad;
    }
  }

  if (wheels_ok()) {
    engine::WheelCollider& w0 = *Wheel_Colliders[0];
    engine::WheelCollider& w1 = *Wheel_Colliders[1];
    engine::WheelCollider& w2 = *Wheel_Colliders[2];
    engine::WheelCollider& w3 = *Wheel_Colliders[3];

    // Chooses the forward stiffness for all four wheels first; the hand-brake and braking branches
    // below build on it, so they have to stay after it.
    if (v <= kLowSpeedFrictionMph) {
      forward_friction(w0, brakeFriction);
      forward_friction(w1, brakeFriction);
      forward_friction(w2, brakeFriction);
      forward_friction(w3, brakeFriction);
    } else {
      forward_friction(w0, defaultStiffness_ForwardWheels);
      forward_friction(w1, defaultStiffness_ForwardWheels);
      forward_friction(w2, defaultStiffness_BackwardWheels);
      forward_friction(w3, defaultStiffness_BackwardWheels);
    }

    drive_torques(t, P);
    steer(v);

    // The hand brake acts on the rear pair alone. The front wheels' brake torque is not touched in
    // this branch and stays as the step before left it.
    if (handBrake) {
      sideways_friction(w2, handBrakeFriction);
      sideways_friction(w3, handBrakeFriction);
      w2.set_brake_torque(brakePower);
      w3.set_brake_torque(brakePower);
    } else {
      sideways_friction(w2, defaultStiffness_Sideways);
      sideways_friction(w3, defaultStiffness_Sideways);
      // Throttle against the motion brakes: forward rolling with t < 0, backward rolling with t > 0.
      const bool braking = (t < 0.0f && !reversing && v > kBrakeMinimumMph) ||
                           (t > 0.0f && reversing && v > kBrakeMinimumMph);
      // currentSpeed has no sign, so the direction comes from reversing. Up to 3 mph an opposing
      // throttle does not brake but drives, which lets the car pull away the other way. With
      // brakePower at 1000 and a throttle of -0.5 the front wheels get 500 each and the rear
      // wheels 250.
      if (braking) {
        forward_friction(w0, brakeFriction);
        forward_friction(w1, brakeFriction);
        w0.set_brake_torque(brakePower * std::abs(t));
        w1.set_brake_torque(brakePower * std::abs(t));
        w2.set_brake_torque(brakePower * std::abs(t * 0.5f));
        w3.set_brake_torque(brakePower * std::abs(t * 0.5f));
        BrakeLights(1.0f);
        BrakeMaterial(maxHDR);
        ReverseLights(0.0f);
      } else {
        // Brake torque stays on a wheel until it is overwritten, so all four must be cleared here
        // or the car would remain braked after the pedal or hand brake is released.
        w2.set_brake_torque(0.0f);
        w3.set_brake_torque(0.0f);
        w0.set_brake_torque(0.0f);
        w1.set_brake_torque(0.0f);
        // Replaces the speed-based choice made above for the front pair; the rear pair keeps that
        // choice.
        forward_friction(w0, defaultStiffness_ForwardWheels);
        forward_friction(w1, defaultStiffness_ForwardWheels);
        BrakeLights(0.0f);
        BrakeMaterial(minHDR);
        ReverseLights(0.0f);
      }
    }
  }

  // Runs last so that it overrides the light states set above, and stands outside the wheel check
  // so that it also applies with the hand brake on. It cannot meet the braking case, which in
  // reverse needs a positive throttle.
  if (reversing && t < 0.0f) {
    BrakeLights(0.0f);
    BrakeMaterial(minHDR);
    ReverseLights(1.0f);
  }
}

// Motor torque by drive type. The front wheels of FrontRear and every wheel of AllWheels take their
// clamp from the rear wheels' torque before this step writes it, so they follow the rear wheels
// one drive step late; that lag is how these cars have always driven and is kept.
void EasyCarController::drive_torques(float t, float P) {
  engine::WheelCollider& w0 = *Wheel_Colliders[0];
  engine::WheelCollider& w1 = *Wheel_Colliders[1];
  engine::WheelCollider& w2 = *Wheel_Colliders[2];
  engine::WheelCollider& w3 = *Wheel_Colliders[3];
  float T = t * P;
  // Doubled before clamping, so reverse reaches full power at half throttle: with a power of 1000,
  // a throttle of -0.6 gives -1200, which is clamped to -1000.
  if (reversing) T = T * 2.0f;

  switch (driveWheels) {
    case DriveType::Rear: {
      // Leaving here keeps the rear wheels at the torque they already have.
      if (!has_gear_ratio()) return;
      // The ratio scales the pull before the clamp: at full throttle with a power of 1000, a ratio
      // of 0.8 gives 800, while one of 1.2 is cut back to 1000.
      float torque = t * (P * gear_ratio());
      if (reversing) torque = torque * 2.0f;
      w2.set_motor_torque(torque);
      w3.set_motor_torque(torque);
      w2.set_motor_torque(clamp_torque(w2.motor_torque()));
      w3.set_motor_torque(clamp_torque(w3.motor_torque()));
      break;
    }
    case DriveType::Front:
      w0.set_motor_torque(T);
      w1.set_motor_torque(T);
      w0.set_motor_torque(clamp_torque(w0.motor_torque()));
      w1.set_motor_torque(clamp_torque(w1.motor_torque()));
      break;
    case DriveType::FrontRear:
      w0.set_motor_torque(T);
      w1.set_motor_torque(T);
      // From zero rear torque, full forward throttle at a power of 1000 gives the front pair 0 in
      // the first step and 1000 in the second.
      w0.set_motor_torque(clamp_torque(w2.motor_torque()));
      w1.set_motor_torque(clamp_torque(w3.motor_torque()));
      w2.set_motor_torque(T);
      w3.set_motor_torque(T);
      w2.set_motor_torque(clamp_torque(w2.motor_torque()));
      w3.set_motor_torque(clamp_torque(w3.motor_torque()));
      break;
    case DriveType::AllWheels:
      for (const engine::Ref<engine::WheelCollider>& ref : Wheel_Colliders) {
        engine::WheelCollider* w = ref.get();
        if (!w) continue;
        w->set_motor_torque(T);
        // Wheels listed before entry 2 read the torque wheel 2 got in the previous step; entry 2
        // and those after it read the value just written in this loop.
        w->set_motor_torque(clamp_torque(w2.motor_torque()));
      }
      break;
  }
}

void EasyCarController::steer(float v) {
  engine::WheelCollider& w0 = *Wheel_Colliders[0];
  engine::WheelCollider& w1 = *Wheel_Colliders[1];
  const float dt = world().runtime().time().delta_time();
  // Both front wheels are blended from wheel 1's angle, which keeps them equal even if wheel 0 was
  // changed elsewhere.
  const float a1 = w1.steer_angle();
  const float target = maxSteer * steerInput;
  // With dt at 0.02 and a sensibility of 5 the wheels cover a tenth of the way to the target per
  // frame. The upper bound of 1 keeps a long frame from overshooting.
  const float k = clamp(dt * steerSensibility, 0.0f, 1.0f);
  w0.set_steer_angle(a1 + (target - a1) * k);
  w1.set_steer_angle(a1 + (target - a1) * k);
  // The limit maxSteer / (v / 10) narrows with speed; at 0 mph it is infinite, i.e. no limit,
  // which this keeps without dividing by zero.
  if (!(v > 0.0f)) return;
  // With maxSteer at 30 the limit is 5 degrees at 60 mph. Below 10 mph it is wider than maxSteer
  // and has no effect on inputs from -1 to 1.
  const float limit = maxSteer / (v / 10.0f);
  w1.set_steer_angle(clamp(w1.steer_angle(), -limit, limit));
  w0.set_steer_angle(clamp(w0.steer_angle(), -limit, limit));
}

void EasyCarController::BrakeLights(float value) {
  for (size_t i = 0; i < brakeLights.size(); ++i) {
    if (engine::render::Light* l = brakeLights[i].get()) l->intensity = value;
    else report("brakeLights", "entry " + std::to_string(i) + " is not set; it is skipped");
  }
}

void EasyCarController::ReverseLights(float value) {
  for (size_t i = 0; i < reverseLights.size(); ++i) {
    if (engine::render::Light* l = reverseLights[i].get()) l->intensity = value;
    else report("reverseLights", "entry " + std::to_string(i) + " is not set; it is skipped");
  }
}

// The material is shared by reference: every car using it lights up with this one's brakes.
void EasyCarController::BrakeMaterial(float value) {
  if (engine::render::Material* m = brakeMaterial.get()) m->set_color("_EmissionColor", {value, 0.0f, 0.0f, value});
}

// ---- engine simulation -------------------------------------------------------------------------

void EasyCarController::CalculateGearFactor() {
  if (!gears_ok()) return;
  const float dt = world().runtime().time().delta_time();
  const float f = std::abs(currentSpeed / nextGearSpeed);
  const float step = 1.0f / float(numberOfGears);
  // Each gear owns an equal band of the speed ratio. With five gears, nextGearSpeed at 100 and 50
  // mph in gear 2, the band is 0.4 to 0.6 and the target is 0.5. The clamp covers speeds outside
  // the band while a shift is still due.
  const float lo = step * float(currentGear);
  const float hi = step * float(currentGear + 1);
  const float target = lo == hi ? 0.0f : clamp((f - lo) / (hi - lo), 0.0f, 1.0f);
  GearFactor = lerp(GearFactor, target, 5.0f * dt);
}

void EasyCarController::CalculateRevs() {
  // GearFactor is refreshed before the branches, since the normal one uses it in this same call.
  // Below, the clutch outranks nitro, nitro outranks an up-shift, and normal driving takes the
  // rest.
  CalculateGearFactor();
  engine::Time& clock = world().runtime().time();
  const float dt = clock.delta_time();
  EasyCarAudio* audio = vehicleAudio.get();
  if (!audio) report_no_audio();
  engine::AudioSource* engine_source = audio ? audio->engineSource.get() : nullptr;
  auto engine_sound = [&] {
    // True only when both the audio and its engine source exist, so callers may dereference either
    // one after it. Missing audio was already reported above and gets no second message here.
    return audio && (engine_source || report("vehicleAudio.engineSource",
                                             "not set; the engine sound does not follow the revs"));
  };

  if (Clutch) {
    const float t = throttleInput;
    // Below 0.6 the revs ease towards the throttle. Once there, full throttle bounces them between
    // 0.6 and 1, never under the floor, so the bounce lasts until the throttle is eased or the
    // clutch is let go.
    if (Revs < kClutchRevsFloor) {
      Revs = lerp(Revs, std::abs(t), 10.0f * dt);
    } else if (t != 1.0f) {
      shaking = false;
      Revs = lerp(Revs, std::abs(t), 10.0f * dt);
      if (audio) audio->stopRandom = true;
    } else {
      // Full throttle on the clutch: the revs bounce against the limiter, the car shakes and
      // the exhaust pops.
      shaking = true;
      // At 0.035 s into a cycle the ping-pong gives 0.5 and the revs 0.8; at 0.07 s they peak at 1
      // and then fall back.
      Revs = lerp(kClutchRevsFloor, 1.0f, engine::math::ping_pong(clock.time() / kRevBouncePeriodHalf, 1.0f));
      if (audio) {
        // Cleared before the flames are requested, because a set flag ends the sequence. The
        // request repeats each frame and relies on the audio to ignore it while flames already
        // run.
        audio->stopRandom = false;
        if (exhaustFlame) audio->Play_RandomFlame_Sound();
      }
    }
  } else if (nitro_Mode) {
    // This branch leaves enginePower alone, so a value written from outside holds for as long as
    // nitro lasts.
    Revs = lerp(Revs, 1.0f, 5.0f * dt);
    if (engine_sound()) engine_source->set_pitch(lerp(engine_source->pitch(), audio->PitchMax * 0.95f, dt));
  } else if (changingGearUP) {
    // Power, revs and volume drop together for the length of the shift: a base of 1500 pulls with
    // 1000. Dividing the baseline, not the current value, keeps repeated frames from compounding
    // the cut.
    enginePower = enginePowerTemp / kUpShiftPowerDivisor;
    Revs = lerp(Revs, kUpShiftRevs, 5.0f * dt);
    if (engine_sound()) engine_source->set_volume(lerp(engine_source->volume(), kUpShiftVolume, 2.0f * dt));
  } else {
    enginePower = enginePowerTemp;
    if (gears_ok() && has_gear_ratio()) {
      // In gear 2 of 5 the share is 0.4 and the curve lifts it to 0.64. Halfway through the gear
      // that gives 0.82, and a ratio of 0.9 brings the target to 0.738. Higher gears start higher
      // and so sweep a narrower range.
      const float r = float(currentGear) / float(numberOfGears);
      const float lo = CurveFactor(r);
      const float target = ULerp(lo, 1.0f, GearFactor) * gear_ratio();
      // After a down-shift the revs jump to the new gear's level (at frame rates up to 100/s).
      const float k = changingGearDown ? 100.0f * dt : dt;
      Revs = lerp(Revs, target, k);
    }
    if (engine_sound()) engine_source->set_volume(lerp(engine_source->volume(), audio->engineVolume, 2.0f * dt));
  }
}

// Rises fast and flattens towards 1: 0 stays 0, 0.5 becomes 0.75 and 1 stays 1.
float EasyCarController::CurveFactor(float factor) { return 1.0f - (1.0f - factor) * (1.0f - factor); }

float EasyCarController::ULerp(float from, float to, float value) { return (1.0f - value) * from + value * to; }

engine::Routine EasyCarController::GearChanging() {
  for (;;) {
    // The wait heads the loop so that every pass yields, including those that end in continue;
    // without it the endless loop would never hand back control.
    co_await engine::wait_seconds(kGearPassSeconds);
    if (reversing) {
      currentGear = 0;  // no reverse gear: backing up holds first
      continue;
    }
    if (!gears_ok()) continue;
    const float f = std::abs(currentSpeed / nextGearSpeed);
    const float step = 1.0f / float(numberOfGears);
    const int g = currentGear;

    // With five gears and nextGearSpeed at 100, gear 2 drops below 40 mph and rises above 60. A
    // down-shift applies at once, one gear per pass, so hard braking steps down over several
    // passes.
    if (g > 0 && f < step * float(g)) {
      currentGear = g - 1;
      // Remains set until the up-shift below clears it; meanwhile CalculateRevs uses its fast
      // factor.
      changingGearDown = true;
      if (exhaustFlame) {
        rnd = world().runtime().random().range(0, 2);  // a flame on about half the down-shifts
        if (rnd == 1)
          if (EasyCarAudio* audio = vehicleAudio.get()) audio->Play_Flame_Sound();
      }
    }
    // The last gear, numberOfGears - 1, has no up-shift, which keeps currentGear + 1 within a full
    // ratio table. A down-shift in the same pass rules this case out, as the speed then lies below
    // the old gear's band.
    if (f > step * float(g + 1) && currentGear < numberOfGears - 1) {
      changingGearUP = true;
      changingGearDown = false;
      if (isPlayer)
        if (EasyCarAudio* audio = vehicleAudio.get()) audio->Play_ChangeGear_Sound();
      // The old gear stays in force during the delay, and the suspended loop neither shifts down
      // nor resets for reversing. The new gear is taken without looking at the speed again; the
      // next pass corrects it if needed.
      co_await engine::wait_seconds(GearShiftDelay);
      changingGearUP = false;
      currentGear = currentGear + 1;
    }
  }
}

// ---- physics step ------------------------------------------------------------------------------

void EasyCarController::fixed_update() {
  if (engine::RigidBody* rb = rigid.get()) {
    // A dead band around sideways motion and standstill (both normalise to a small cosine or to
    // zero), so the flag only flips on clear forward or backward motion.
    const float d = glm::dot(engine::math::normalize(transform().forward()), engine::math::normalize(rb->velocity()));
    // 0.5 is the cosine of 60 degrees: motion within 60 degrees of the nose counts as forward,
    // within 60 degrees of the tail as reversing, and anything between keeps the flag.
    if (d > 0.5f) reversing = false;
    else if (d < -0.5f) reversing = true;
  }
  // Goes before the smoke, which reads the inRoad value set here.
  Ground_Check();
  update_smoke();
}

void EasyCarController::Ground_Check() {
  engine::Transform* origin = rayPosition.get();
  if (!origin) {
    // A car without its Car_AI was reported at start under that name.
    if (get_component<Car_AI>()) report("rayPosition", "Car_AI.rayPosition is not set; the ground ray is skipped");
    return;
  }
  engine::RaycastHit hit;
  // The ray follows the origin's own down axis, so it tilts with the car and may miss the ground
  // on a steep roll.
  if (!world().service<engine::PhysicsWorld>().raycast(origin->position(), -origin->up(), hit, kGroundRayLength,
                                                         engine::LayerMask::default_raycast()))
    return;  // in the air the car keeps what it last knew
  const engine::Object* hit_object = hit.collider ? &hit.collider->object() : hit.object;
  // A hit on an object without this tag clears the flag, which also switches on the player's
  // off-road shake in VehicleEngine.
  inRoad = hit_object && hit_object->compare_tag("Ground");
}

void EasyCarController::update_smoke() {
  EasyCarAudio* audio = vehicleAudio.get();
  for (size_t i = 0; i < smoke.size(); ++i) {
    engine::render::ParticleSystem* system = i < smokesEmission.size() ? smokesEmission[i].get() : nullptr;
    if (!system) continue;  // reported at start
    engine::render::EmissionModule& emission = system->emission();
    if (!enableWheelEffects) {
      emission.enabled = false;
      continue;
    }
    // In reverse each emitter keeps the state it had when the car began to back up.
    if (reversing) continue;
    if (!audio) continue;  // reported at start
    // The flag list belongs to the audio component and may be shorter than the smoke list, so the
    // index is checked before it is used.
    if (i >= audio->checkWheel.size()) {
      report("vehicleAudio.checkWheel", "has " + std::to_string(audio->checkWheel.size()) + " flags for " +
                                            std::to_string(smoke.size()) + " smoke entries; the rest are skipped");
      continue;
    }
    // Smoke needs speed, this wheel's own contact flag and the car-wide ground flag together. At
    // 50 mph the player's wheels emit 100 particles per second and those of other cars 5.
    if (currentSpeed > smokeSpeed && audio->checkWheel[i] && inRoad) {
      emission.enabled = true;
      emission.rate_over_time = isPlayer ? currentSpeed * 2.0f : currentSpeed / 10.0f;
    } else {
      emission.enabled = false;
    }
  }
}

}  // namespace Quenlar
