#pragma once
// The car controller: the one component that drives every car (the player's, each computer racer
// and the garage's display cars). It sits on the car's root object beside a RigidBody, four or
// more WheelColliders on child objects, EasyCarAudio and Car_AI.
//
// Contents
//   DriveType        which axle gets motor torque
//   Fields           tuning (editor data), then runtime state, in the order data files list them
//   Operations       Move, the drive step VehicleEngine, Ground_Check, lights and brake material,
//                    CalculateGearFactor, CalculateRevs, CurveFactor, ULerp, GearChanging
//   Callbacks        awake (smoke switch), start (set-up), update (effects, drive step, speed,
//                    wheel meshes), fixed_update (direction, ground ray, wheel smoke)
//
// Inputs are throttle (-1..1, negative brakes or reverses), steer (-1..1) and a hand-brake flag.
// The player's arrive through Move once per frame; the computer driver writes throttleInput and
// steerInput itself. Every speed here is in miles per hour (m/s x 2.2369363), angles in degrees,
// torques in N·m, times in scaled game seconds.
//
// Wheel order: Wheel_Colliders, Wheel_Transforms, smoke and the audio's checkWheel flags are
// parallel: 0 front right, 1 front left, 2 rear right, 3 rear left. The drive step addresses
// wheels 0 to 3 by index.
//
// Timing: the drive step runs once per frame, after the frame's physics steps, with the speed
// measured at the end of the previous frame; direction, ground and smoke run once per physics
// step. So torques written in frame N act from the steps of frame N+1.
//
// Bad templates never crash the game: at start every reference and size the car relies on is
// checked and each fault is logged once as an error naming the car and the field; the step that
// needs a missing piece is then skipped (guarded again at use, since references can die later).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class RigidBody;
class WheelCollider;
namespace render {
class Camera;
class Light;
class Material;
class ParticleSystem;
}  // namespace render
}  // namespace engine

namespace Quenlar {

class EasyCarAudio;
class SmoothFollow;
class SmoothFollow2;

// Which wheels get motor torque.
enum class DriveType : int { Front = 0, Rear = 1, FrontRear = 2, AllWheels = 3 };

class EasyCarController : public engine::Component {
 public:
  // ---- fields, in declaration order ------------------------------------------------------------
  DriveType driveWheels = DriveType::Rear;                        // editor: wheels with motor torque
  engine::Ref<engine::Object> body;                               // editor, optional: the body the shake rolls
  std::vector<engine::Ref<engine::WheelCollider>> Wheel_Colliders;  // editor: at least 4, wheel order
  std::vector<engine::Ref<engine::Transform>> Wheel_Transforms;   // editor: wheel meshes, wheel order
  engine::Ref<engine::Transform> steeringWheel;                   // editor, optional: steering-wheel mesh
  engine::Ref<engine::Transform> centerOfMass;                    // editor: its local position is the body's centre of mass
  float currentSpeed = 0.0f;      // mph, measured after each drive step from the body's velocity
  float enginePower = 2000.0f;    // N·m, torque scale P; cut to 2/3 during an up-shift
  float brakePower = 2000.0f;     // N·m, brake torque scale
  float enginePowerTemp = 0.0f;   // N·m, enginePower as it stood before the first frame
  bool nitro_Mode = false;        // nitro burning: Move forces throttle 1
  float maxSteer = 43.0f;         // degrees, full-lock steer angle (editor range 10..50)
  float maxSpeed = 74.0f;         // mph, top speed: drag rises to 0.3 from here on
  float steerSensibility = 10.0f; // 1/s, steering response rate
  float brakeFriction = 4.0f;     // forward stiffness while braking and at low speed
  float handBrakeFriction = 0.75f;  // rear sideways stiffness while the hand brake is held
  float originalMaxSpeed = 74.0f; // mph, maxSpeed before the first frame (track zones restore it)
  float throttleInput = 0.0f;     // -1..1, stored unclamped
  float steerInput = 0.0f;        // -1..1, stored unclamped
  bool handBrake = false;
  bool reversing = false;         // the car moves backwards (set per physics step, with a dead band)
  engine::Ref<engine::RigidBody> rigid;  // the car's own rigid body, found at start
  int numberOfGears = 7;          // forward gears (>= 1)
  int currentGear = 0;            // 0-based
  float GearFactor = 0.0f;        // 0..1, position within the current gear's speed band
  float Revs = 0.0f;              // simulated engine revs, 0..1 times the gear ratio
  float GearShiftDelay = 0.7f;    // s, from an up-shift decision until the gear engages
  float nextGearSpeed = 150.0f;   // mph at which the gear range is full
  std::vector<float> gearRatio;   // numberOfGears + 1 entries, read at currentGear + 1
  bool changingGearUP = false;    // an up-shift is in progress
  bool changingGearDown = false;  // the last shift was a down-shift
  bool Clutch = false;            // holds the car: the drive step computes revs only
  engine::Ref<EasyCarAudio> vehicleAudio;  // the sibling audio component, found at start
  std::vector<engine::Ref<engine::render::Light>> brakeLights;
  std::vector<engine::Ref<engine::render::Light>> reverseLights;
  engine::Ref<engine::render::Material> brakeMaterial;  // editor, optional: its "_EmissionColor" follows the brakes
  float minHDR = 2.0f;            // emission level with the brakes off
  float maxHDR = 4.0f;            // emission level while braking
  std::vector<engine::Ref<engine::render::ParticleSystem>> smoke;  // wheel smoke, wheel order
  float smokeSpeed = 2.0f;        // mph above which wheels may smoke
  bool enableWheelEffects = true; // wheel smoke allowed ("Wheel Smoke" at creation)
  // The emission module of each smoke entry, reached through its particle system so that a
  // destroyed system reads as none instead of leaving a dangling module pointer.
  std::vector<engine::Ref<engine::render::ParticleSystem>> smokesEmission;
  engine::Ref<engine::Object> rainParticle;  // editor, optional: switched on by the rain effect
  engine::WheelFrictionCurve handBrakeFrictionCurve;  // wheel 2's sideways curve, taken at start
  engine::WheelFrictionCurve brakeFrictionCurve;      // wheel 2's forward curve, taken at start
  float defaultStiffness_ForwardWheels = 0.0f;   // wheel 0's forward stiffness at start
  float defaultStiffness_BackwardWheels = 0.0f;  // wheel 2's forward stiffness at start
  float defaultStiffness_Sideways = 0.0f;        // wheel 2's sideways stiffness at start
  engine::Ref<engine::Transform> rayPosition;    // Car_AI.rayPosition: origin of the ground ray
  float defaultFOV = 55.0f;       // degrees, camera field of view without nitro
  float nitroFOV = 70.0f;         // degrees, camera field of view in nitro
  float dynamicCameraIntensity = 0.5f;  // m/s, rate the follow cameras' distance offset falls during an up-shift
  float originalFOV = 55.0f;      // degrees, the main camera's field of view at start
  engine::Ref<engine::render::Camera> mainCamera;  // camera of the object tagged "MainCamera"
  bool dynamicCamera = false;     // player car only: "Dynamic Camera" == 1
  float collisionShakeIntensity = 1.0f;  // camera shake scale on collisions
  float bodyShakeIntensity = 5.0f;       // degrees, body shake amplitude before the divisor
  float startDuration = 1.7f;     // s the race start keeps the player's body shaking
  bool exhaustFlame = true;       // exhaust flames allowed (clutch revving, down-shifts)
  bool shaking = false;           // body shake on
  bool isPlayer = false;          // this car is tagged "Player"
  bool inRoad = true;             // the last ground ray that hit something hit "Ground"
  engine::Quat bodyStartRotation{1.0f, 0.0f, 0.0f, 0.0f};  // the body's local rotation at start
  int rnd = 0;                    // last coin flip of the gear sequence
  int difficultyLevel = 0;        // "Difficulty Level" at start; nothing depends on it
  engine::Ref<SmoothFollow> smoothFollow_1;   // the scene's first SmoothFollow, if any
  engine::Ref<SmoothFollow2> smoothFollow_2;  // the scene's first SmoothFollow2, if any

  // ---- operations --------------------------------------------------------------------------------

  // Stores the player's inputs unclamped: throttle 1 while nitro burns, else `motor`.
  void Move(float motor, float steer, bool hand);
  // The drive step: revs, then (unless held by the clutch) drag, camera shake, friction, motor
  // torque, steering, brakes and lights. Once per frame.
  void VehicleEngine();
  // A 3 m ray down from rayPosition: a hit sets inRoad to whether the hit object is tagged
  // "Ground"; no hit keeps it.
  void Ground_Check();
  // Intensity of every brake light, every reverse light; the brake material's "_EmissionColor"
  // := (value, 0, 0, value) when it is set.
  void BrakeLights(float value);
  void ReverseLights(float value);
  void BrakeMaterial(float value);

  // GearFactor eases toward where the speed lies inside the current gear's band.
  void CalculateGearFactor();
  // The engine simulation: gear factor, then revs, engine power, shaking and the engine sound by
  // the first case that applies (clutch, nitro, up-shift, driving).
  void CalculateRevs();
  // 1 - (1 - factor)^2.
  float CurveFactor(float factor);
  // (1 - value) x from + value x to, unclamped.
  float ULerp(float from, float to, float value);
  // The automatic gearbox, for the life of the car: every 0.01 s at most one shift; an up-shift
  // engages GearShiftDelay later. Started once at start.
  engine::Routine GearChanging();

  // ---- callbacks ---------------------------------------------------------------------------------
  void awake() override;
  void start() override;
  void update() override;
  void fixed_update() override;

  static void reflect(engine::TypeBuilder<EasyCarController>& t);

 private:
  // The contract checks. Each returns false and reports the fault (once per car and field) when
  // the step that needs the piece must be skipped.
  bool wheels_ok() const;       // entries 0..3 of Wheel_Colliders are set
  bool gears_ok() const;        // numberOfGears >= 1 and nextGearSpeed != 0
  bool has_gear_ratio() const;  // gearRatio has entry currentGear + 1
  float gear_ratio() const;     // gearRatio[currentGear + 1], 0 when out of range
  // Logs an error naming the car and `field`, the first time this car reports that field;
  // returns false so that checks read `ok || report(...)`.
  bool report(std::string_view field, const std::string& message) const;
  bool report_no_audio() const;
  void validate();

  void forward_friction(engine::WheelCollider& w, float stiffness);
  void sideways_friction(engine::WheelCollider& w, float stiffness);
  float clamp_torque(float x) const;
  void drive_torques(float t, float P);
  void steer(float v);
  void camera_effects(float dt);
  void pose_wheels();
  void update_smoke();

  // Fields already reported for this car; a copy of the car reports its own faults again.
  struct ReportedFields {
    std::vector<std::string> fields;
    ReportedFields() = default;
    ReportedFields(const ReportedFields&) {}
    ReportedFields& operator=(const ReportedFields&) { return *this; }
  };
  mutable ReportedFields reported_;
};

}  // namespace Quenlar

template <>
struct engine::EnumNames<Quenlar::DriveType> {
  static constexpr std::array names{"Front", "Rear", "FrontRear", "AllWheels"};
};
