#pragma once
// The computer driver. It drives a car by writing its controller's throttleInput and steerInput:
// it follows the closed waypoint loop of the scene's Waypoint_System, corrects its steering with
// four sensor rays, backs up when it is stuck in front of an obstacle, and puts itself back on the
// path when it stays nearly still for four checks in a row.
//
// Contents
//   Fields       tuning (editor data), then runtime state, in the order data files list them
//   Operations   AI_Sensors (each physics step), Respawn_Check, GotoNextPoint (bindable), and the
//                routines Check_Reversing and Check_Respawn
//   Callbacks    start (path and progress set-up), update (steering and throttle), fixed_update
//
// Every car template carries one. On racers it drives from the release (raceStarted, set by the
// race manager) to the end of the scene; on the player's car the player input switches it off
// until the finish hands the car back to it. A switched-off driver runs nothing and starts no
// routine; routines already running end only with the car's object.
//
// Timing: the sensors run in the physics step, the steering in the frame update, so the steering
// of a frame uses the sensor results of the frame's last physics step. Speeds here are km/h
// (|velocity in m/s| x 3.6), while the controller's top speed is mph. Distances in metres, angles
// in degrees (a positive yaw turns to the car's right), times in game seconds.
//
// Bad data never crashes a race: a missing path, controller, checkpoint list, progress component
// or ray origin, or an index outside the waypoint list, skips the step that needs it and is logged
// once per car and field, naming the car.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class RigidBody;
}  // namespace engine

namespace Quenlar {

class EasyCarController;
class Waypoint_System;

class Car_AI : public engine::Component {
 public:
  // ---- fields, in declaration order ------------------------------------------------------------
  float steerSensibility = 20.0f;  // 1/s, rate the steer input blends toward its target
  bool canRespawn = true;          // the respawn check is allowed
  float respawnYOffset = 1.0f;     // m, height above the previous waypoint at which a respawned car is placed
  std::string pathName = "Path_1"; // name of the scene object that carries the Waypoint_System
  float remainingDistance = 22.0f; // m, a waypoint counts as reached within this distance, taken at the car's height
  // Origin of the sensor rays and of the controller's ground ray (3 m down): just ahead of the
  // front bumper, outside the car's own collider.
  engine::Ref<engine::Transform> rayPosition;
  int cornerSensorLength = 20;     // m, length of the two corner rays
  int cornerSensorAngle = 39;      // degrees, yaw of the corner rays
  int centerSensorLength = 30;     // m, length of the two centre rays
  int centerSensorAngle = 13;      // degrees, yaw of the centre rays
  engine::LayerMask raycastLayers{0u};  // layers the rays hit; the empty default hits nothing
  float steerInput_Temp = 0.0f;    // sum of the four ray terms of the last physics step
  bool raysHit = false;            // at least one ray hit in the last physics step
  bool followWaypoint = false;     // steer toward the waypoint: |steerInput_Temp| <= 0.5
  bool raceStarted = false;        // driving allowed; cleared at spawn, set at the release
  bool brakeTrigger = false;       // when set the throttle is 0 (nothing in the game sets it)
  int currentWaypoint = 0;         // index of the target waypoint
  int currentLap = 0;              // copied into Car_Position.currentLap at start
  engine::Ref<Waypoint_System> path;  // the path, found at start by pathName
  float newSteer = 0.0f;           // -1..1, steer toward the waypoint
  bool centerLeft_Hit = false;     // per-ray hit flags of the last physics step
  bool centerRight_Hit = false;
  bool cornerLeft_Hit = false;
  bool cornerRight_Hit = false;
  float steerInput_cornerRight = 0.0f;  // per-ray steer terms of the last physics step
  float steerInput_centerLeft = 0.0f;
  float steerInput_centerRight = 0.0f;
  float steerInput_cornerLeft = 0.0f;
  // The path's waypoint list, copied at start (the path's list does not change during a race).
  std::vector<engine::Ref<engine::Transform>> waypoints;
  engine::Ref<EasyCarController> vController;  // the car's controller, found at start
  bool checkReversing = false;     // a back-up manoeuvre (Check_Reversing) is running
  bool isReversing = false;        // backing up: throttle -1, steer negated
  float carSpeed = 0.0f;           // km/h, measured each physics step
  bool canReverseCheck = false;    // stuck and respawn checks allowed; set by the race manager after the start
  bool respawnCheck_1 = false;     // results of the four respawn checks of the running Check_Respawn
  bool respawnCheck_2 = false;
  bool respawnCheck_3 = false;
  bool respawnCheck_4 = false;
  bool respawnCheking = false;     // a respawn check (Check_Respawn) is running

  // ---- operations --------------------------------------------------------------------------------

  // Each physics step: the speed, the four rays and their steer terms, then the stuck and respawn
  // triggers. Runs before the release too (only the checks wait for canReverseCheck).
  void AI_Sensors();
  // Starts Check_Respawn when canReverseCheck is set, carSpeed <= 7 km/h and none is running.
  void Respawn_Check();
  // Points the car's progress at the target waypoint: Car_Position.nextCheckpoint := that waypoint
  // (entry 0 when currentWaypoint is past the list), currentCheckpoint := currentWaypoint,
  // currentLap := currentLap. Nothing in the game calls it; a scene may bind it to a button.
  void GotoNextPoint();
  // The back-up manoeuvre, 6 game seconds long: after 1 s, backs up for 3 s when the car is still
  // at 10 km/h or less, then 2 s more before a new manoeuvre may start.
  engine::Routine Check_Reversing();
  // Four checks of carSpeed <= 7 km/h, one per time-scale game seconds (one real second); after
  // the fourth the car is placed respawnYOffset above the previous waypoint facing the target one,
  // keeping its velocity. A failed check ends the run at once.
  engine::Routine Check_Respawn();

  // ---- callbacks ---------------------------------------------------------------------------------
  void start() override;
  void update() override;
  void fixed_update() override;

  static void reflect(engine::TypeBuilder<Car_AI>& t);

 private:
  // One ray of AI_Sensors: true when it meets a solid collider of raycastLayers that is not part
  // of this car within `length` metres; `q` gets hit distance / length clamped to 0..1.
  bool cast_sensor(float yaw, int length, float& q);
  void respawn_on_path();
  void init_progress();
  // Logs an error naming the car and `field` the first time this car reports that field; returns
  // false so that checks read `ok || report(...)`.
  bool report(std::string_view field, const std::string& message) const;

  engine::Ref<engine::RigidBody> body_;  // the car's own body, for carSpeed
  engine::RoutineId reversing_routine_;  // the running Check_Reversing, ended by a respawn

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
