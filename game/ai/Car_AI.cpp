#include "game/ai/Car_AI.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Checkpoint_Manager.h"
#include "game/ai/Waypoint_System.h"
#include "game/car/EasyCarController.h"

#include <algorithm>
#include <cmath>
#include <string>

// Contents
//   Registration   reflect
//   Start          start, init_progress, report
//   Per frame      update (waypoint steering, throttle)
//   Physics step   fixed_update, AI_Sensors, cast_sensor, Respawn_Check
//   Routines       Check_Reversing, Check_Respawn, respawn_on_path
//   Bindable       GotoNextPoint

namespace Quenlar {

using engine::math::clamp;

namespace {

constexpr float kKmhPerMetrePerSecond = 3.6f;
constexpr float kReverseCheckKmh = 10.0f;  // at or below, with a ray hit, the car may be stuck
constexpr float kRespawnCheckKmh = 7.0f;   // at or below for four checks, the car is stranded
constexpr float kFollowWaypointLimit = 0.5f;  // |ray sum| at or below: the waypoint still steers
constexpr float kReverseCheckDelay = 1.0f;    // s from the manoeuvre's start to the speed test
constexpr float kReverseDuration = 3.0f;      // s of backing up
constexpr float kReverseCooldown = 2.0f;      // s after backing up before a new manoeuvre

}  // namespace

// ---- registration ------------------------------------------------------------------------------

void Car_AI::reflect(engine::TypeBuilder<Car_AI>& t) {
  using C = Car_AI;
  t.field("steerSensibility", &C::steerSensibility);
  t.field("canRespawn", &C::canRespawn);
  t.field("respawnYOffset", &C::respawnYOffset);
  t.field("pathName", &C::pathName);
  t.field("remainingDistance", &C::remainingDistance);
  t.field("rayPosition", &C::rayPosition);
  t.field("cornerSensorLength", &C::cornerSensorLength);
  t.field("cornerSensorAngle", &C::cornerSensorAngle);
  t.field("centerSensorLength", &C::centerSensorLength);
  t.field("centerSensorAngle", &C::centerSensorAngle);
  t.field("raycastLayers", &C::raycastLayers);
  t.field("steerInput_Temp", &C::steerInput_Temp);
  t.field("raysHit", &C::raysHit);
  t.field("followWaypoint", &C::followWaypoint);
  t.field("raceStarted", &C::raceStarted);
  t.field("brakeTrigger", &C::brakeTrigger);
  t.field("currentWaypoint", &C::currentWaypoint);
  t.field("currentLap", &C::currentLap);
  t.field("path", &C::path);
  t.field("newSteer", &C::newSteer);
  t.field("centerLeft_Hit", &C::centerLeft_Hit);
  t.field("centerRight_Hit", &C::centerRight_Hit);
  t.field("cornerLeft_Hit", &C::cornerLeft_Hit);
  t.field("cornerRight_Hit", &C::cornerRight_Hit);
  t.field("steerInput_cornerRight", &C::steerInput_cornerRight);
  t.field("steerInput_centerLeft", &C::steerInput_centerLeft);
  t.field("steerInput_centerRight", &C::steerInput_centerRight);
  t.field("steerInput_cornerLeft", &C::steerInput_cornerLeft);
  t.field("waypoints", &C::waypoints);
  t.field("vController", &C::vController);
  t.field("checkReversing", &C::checkReversing);
  t.field("isReversing", &C::isReversing);
  t.field("carSpeed", &C::carSpeed);
  t.field("canReverseCheck", &C::canReverseCheck);
  t.field("respawnCheck_1", &C::respawnCheck_1);
  t.field("respawnCheck_2", &C::respawnCheck_2);
  t.field("respawnCheck_3", &C::respawnCheck_3);
  t.field("respawnCheck_4", &C::respawnCheck_4);
  t.field("respawnCheking", &C::respawnCheking);
  t.operation("GotoNextPoint", &C::GotoNextPoint);
}

// ---- start -------------------------------------------------------------------------------------

bool Car_AI::report(std::string_view field, const std::string& message) const {
  const std::string key(field);
  if (std::find(reported_.fields.begin(), reported_.fields.end(), key) != reported_.fields.end()) return false;
  reported_.fields.push_back(key);
  engine::log::error("Car_AI on \"" + object().path() + "\": " + key + ": " + message);
  return false;
}

// Runs on every spawned car, the player's included: the player input switches the player's driver
// off one frame later, after this has set the car's progress up.
void Car_AI::start() {
  path = nullptr;
  waypoints.clear();
  engine::Object* holder = world().find(pathName);
  if (!holder) {
    report("pathName", "no active object named \"" + pathName + "\"; the car has no path and does not steer");
  } else if (Waypoint_System* system = holder->get_component<Waypoint_System>()) {
    path = system;
    waypoints = system->waypoints;
    (void)(!waypoints.empty() ||
           report("path", "the Waypoint_System on \"" + holder->path() + "\" has no waypoints; the car does not steer"));
  } else {
    report("pathName", "object \"" + holder->path() + "\" has no Waypoint_System; the car has no path and does not steer");
  }

  currentLap = 0;
  init_progress();

  vController = get_component<EasyCarController>();
  (void)(vController || report("vController", "no EasyCarController on the car's object; the car is not driven"));
  body_ = get_component<engine::RigidBody>();
  (void)(body_ || report("rigid", "no RigidBody on the car's object; carSpeed stays 0"));
  (void)(rayPosition || report("rayPosition", "not set; the sensor rays are skipped"));
  reversing_routine_ = {};
}

// The car's progress starts at lap 0 and checkpoint 0, measured to the first checkpoint, so that
// its first entry into checkpoint 0 counts lap 1.
void Car_AI::init_progress() {
  Car_Position* progress = get_component<Car_Position>();
  if (!progress) {
    report("Car_Position", "no Car_Position on the car's object; its progress is not set up");
    return;
  }
  progress->currentLap = 0;
  const Checkpoint_Manager* manager = world().find_first<Checkpoint_Manager>();
  if (!manager) {
    report("Checkpoint_Manager", "no Checkpoint_Manager in the scene; the car's first checkpoint is not set");
    return;
  }
  if (manager->checkpoints.empty() || !manager->checkpoints[0]) {
    report("Checkpoint_Manager.checkpoints", "the Checkpoint_Manager on \"" + manager->object().path() +
                                                 "\" has no checkpoint 0; the car's first checkpoint is not set");
    return;
  }
  progress->nextCheckpoint = manager->checkpoints[0];
  progress->currentCheckpoint = 0;
}

// ---- per frame ---------------------------------------------------------------------------------

void Car_AI::update() {
  if (!raceStarted) return;
  if (waypoints.empty()) {
    report("waypoints", "empty; the car does not steer or drive");
    return;
  }
  const int count = int(waypoints.size());
  if (currentWaypoint < 0 || currentWaypoint >= count) {
    report("currentWaypoint", "is " + std::to_string(currentWaypoint) + " for " + std::to_string(count) +
                                  " waypoints; it starts again at 0");
    currentWaypoint = 0;
  }
  engine::Transform* target_point = waypoints[size_t(currentWaypoint)].get();
  if (!target_point) {
    report("waypoints", "entry " + std::to_string(currentWaypoint) + " is not set; the car does not steer or drive");
    return;
  }

  engine::Transform& self = transform();
  engine::Vec3 target = target_point->position();
  target.y = self.position().y;
  // In the car's own frame, scale included: templates are unscaled, so p is in metres.
  const engine::Vec3 p = self.inverse_transform_point(target);
  const float b = engine::math::magnitude(p);
  newSteer = (followWaypoint && b > 0.0f) ? p.x / b : 0.0f;
  if (b <= remainingDistance) currentWaypoint += 1;
  if (currentWaypoint >= count) currentWaypoint = 0;

  EasyCarController* controller = vController.get();
  if (!controller) {
    report("vController", "no EasyCarController; the car is not driven");
    return;
  }
  const float s = controller->steerInput;
  const float g = clamp(newSteer + steerInput_Temp, -1.0f, 1.0f);
  const float k = clamp(world().runtime().time().delta_time() * steerSensibility, 0.0f, 1.0f);
  const float m = s + (g - s) * k;
  // While backing up the blend reads back its own negated value, so it swings from frame to frame
  // and settles at -g k / (2 - k): the wheels point the other way, roughly, which is the intent.
  controller->steerInput = isReversing ? -m : m;
  controller->throttleInput = brakeTrigger ? 0.0f : (isReversing ? -1.0f : 1.0f);
}

// ---- physics step ------------------------------------------------------------------------------

void Car_AI::fixed_update() { AI_Sensors(); }

bool Car_AI::cast_sensor(float yaw, int length, float& q) {
  q = 1.0f;
  if (length <= 0) return false;  // a ray of no length meets nothing (and q would divide by 0)
  engine::Transform* origin = rayPosition.get();
  if (!origin) return false;
  const engine::Transform& self = transform();
  const engine::Vec3 direction = engine::math::angle_axis(yaw, self.up()) * self.forward();
  engine::RaycastHit hit;
  // Triggers are not skipped by the query: a trigger in front counts as no hit, which is why every
  // trigger volume of a race scene sits on "Ignore Raycast".
  if (!world().service<engine::PhysicsWorld>().raycast(origin->position(), direction, hit, float(length),
                                                         raycastLayers, engine::QueryTriggerInteraction::UseGlobal))
    return false;
  if (!hit.collider || hit.collider->is_trigger()) return false;
  engine::Object* hit_object = hit.object ? hit.object : &hit.collider->object();
  if (hit_object->root() == &object()) return false;  // the car's own body or one of its parts
  q = clamp(hit.distance / float(length), 0.0f, 1.0f);
  return true;
}

void Car_AI::AI_Sensors() {
  const engine::RigidBody* body = body_.get();
  carSpeed = body ? engine::math::magnitude(body->velocity()) * kKmhPerMetrePerSecond : 0.0f;
  if (!rayPosition) report("rayPosition", "not set; the sensor rays are skipped");

  float q = 1.0f;
  // Cast in this order; each sets its flag. A hit on the right steers left (negative), on the left
  // steers right; when both centre rays hit, the car turns right.
  cornerRight_Hit = cast_sensor(float(cornerSensorAngle), cornerSensorLength, q);
  steerInput_cornerRight = cornerRight_Hit ? -0.5f + 0.5f * q : 0.0f;
  cornerLeft_Hit = cast_sensor(-float(cornerSensorAngle), cornerSensorLength, q);
  steerInput_cornerLeft = cornerLeft_Hit ? 0.5f - 0.5f * q : 0.0f;
  centerRight_Hit = cast_sensor(float(centerSensorAngle), centerSensorLength, q);
  steerInput_centerRight = centerRight_Hit ? q - 1.0f : 0.0f;
  centerLeft_Hit = cast_sensor(-float(centerSensorAngle), centerSensorLength, q);
  if (centerLeft_Hit) {
    steerInput_centerLeft = 1.0f - q;
    if (centerRight_Hit) steerInput_centerRight = 1.0f;
  } else {
    steerInput_centerLeft = 0.0f;
  }

  if (cornerRight_Hit || cornerLeft_Hit || centerRight_Hit || centerLeft_Hit) {
    raysHit = true;
    steerInput_Temp = steerInput_cornerRight + steerInput_cornerLeft + steerInput_centerRight + steerInput_centerLeft;
  } else {
    raysHit = false;
    steerInput_Temp = 0.0f;
  }
  followWaypoint = std::fabs(steerInput_Temp) <= kFollowWaypointLimit;

  if (canReverseCheck && carSpeed <= kReverseCheckKmh && raysHit && !checkReversing)
    reversing_routine_ = start_routine(Check_Reversing());
  if (canRespawn) Respawn_Check();
}

void Car_AI::Respawn_Check() {
  if (canReverseCheck && carSpeed <= kRespawnCheckKmh && !respawnCheking) start_routine(Check_Respawn());
}

// ---- routines ----------------------------------------------------------------------------------

engine::Routine Car_AI::Check_Reversing() {
  checkReversing = true;
  co_await engine::wait_seconds(kReverseCheckDelay);
  if (carSpeed <= kReverseCheckKmh) isReversing = true;
  co_await engine::wait_seconds(kReverseDuration);
  isReversing = false;
  co_await engine::wait_seconds(kReverseCooldown);
  checkReversing = false;
}

engine::Routine Car_AI::Check_Respawn() {
  // Each wait lasts time-scale game seconds: one real second while the race runs at any scale.
  // At time scale 0 the waits end at the next frame, on the speed measured before the pause.
  respawnCheking = true;
  co_await engine::wait_seconds(world().runtime().time().time_scale());
  bool* const checks[] = {&respawnCheck_1, &respawnCheck_2, &respawnCheck_3, &respawnCheck_4};
  bool stranded = true;
  for (size_t i = 0; i < 4 && stranded; ++i) {
    if (carSpeed > kRespawnCheckKmh) {
      stranded = false;
      break;
    }
    *checks[i] = true;
    if (i < 3) co_await engine::wait_seconds(world().runtime().time().time_scale());
  }
  if (stranded) respawn_on_path();
  respawnCheking = false;
  for (bool* flag : checks) *flag = false;
}

void Car_AI::respawn_on_path() {
  // With the target at waypoint 0 there is no previous waypoint: the car stays where it is.
  if (currentWaypoint >= 1) {
    const int count = int(waypoints.size());
    engine::Transform* previous = currentWaypoint - 1 < count ? waypoints[size_t(currentWaypoint - 1)].get() : nullptr;
    engine::Transform* next = currentWaypoint < count ? waypoints[size_t(currentWaypoint)].get() : nullptr;
    if (!previous || !next) {
      report("waypoints", "no waypoints " + std::to_string(currentWaypoint - 1) + " and " +
                              std::to_string(currentWaypoint) + " to respawn between (" + std::to_string(count) +
                              " in the list); the car is not moved");
    } else {
      engine::Transform& self = transform();
      // Position and orientation only: the body is teleported at the next step and keeps its
      // velocity.
      const engine::Vec3 position = previous->position() + engine::Vec3(0.0f, respawnYOffset, 0.0f);
      self.set_position(position);
      const engine::Vec3 ahead = next->position();
      self.look_at(engine::Vec3(ahead.x, position.y, ahead.z));
    }
  }
  // Any back-up ends with the respawn. The manoeuvre's routine ends too, so that its later steps
  // cannot cut short a manoeuvre that starts after the respawn.
  if (reversing_routine_) stop_routine(reversing_routine_);
  reversing_routine_ = {};
  checkReversing = false;
  isReversing = false;
}

// ---- bindable ----------------------------------------------------------------------------------

void Car_AI::GotoNextPoint() {
  Car_Position* progress = get_component<Car_Position>();
  if (!progress) {
    report("Car_Position", "no Car_Position on the car's object; GotoNextPoint is skipped");
    return;
  }
  const int count = int(waypoints.size());
  const int target = currentWaypoint < count ? currentWaypoint : 0;
  if (target < 0 || target >= count) {
    report("currentWaypoint", "is " + std::to_string(currentWaypoint) + " for " + std::to_string(count) +
                                  " waypoints; GotoNextPoint is skipped");
    return;
  }
  progress->nextCheckpoint = waypoints[size_t(target)];
  progress->currentCheckpoint = currentWaypoint;
  progress->currentLap = currentLap;
}

}  // namespace Quenlar
