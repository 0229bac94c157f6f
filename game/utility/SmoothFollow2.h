#pragma once
// The second chase camera: smooths its pitch and yaw toward the car's (critically damped, time
// constant `smooth`) and sits `distance` behind a pivot above the car, pulled in along its line of
// sight when a collider of lineOfSightMask is in the way.
//
// One frame after start it takes the object tagged "Player" as its target, jumps 300 m above it,
// looks down at the car's ray point and only then starts moving.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class SmoothFollow2 : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;    // the player car, found one frame after start
  float smooth = 0.33f;                     // s, smoothing time of pitch and yaw
  float distance = 4.56f;                   // m, largest back distance
  float height = 0.5f;                      // m, pivot height above the car's origin
  float Angle = 6.39f;                      // degrees added to the car's pitch
  float daynamicCameraIntensity = 0.5f;     // m; written by the player car's controller, not read here
  engine::LayerMask lineOfSightMask{0u};    // layers whose colliders pull the camera in

  // The free distance from `from` along `direction` (unit): the nearest hit of lineOfSightMask
  // within `distance`, or `distance` when nothing is in the way.
  float AdjustLineOfSight(engine::Vec3 from, engine::Vec3 direction);

  void start() override;
  void update() override;

  // Read-only views of the private state, for tests and tools.
  bool is_started() const { return started; }
  float yaw_velocity() const { return yVelocity; }
  float pitch_velocity() const { return xVelocity; }

  static void reflect(engine::TypeBuilder<SmoothFollow2>& t);

 private:
  engine::Routine FindTarget();

  float yVelocity = 0.0f;  // degrees/s, yaw smoothing velocity
  float xVelocity = 0.0f;  // degrees/s, pitch smoothing velocity
  bool started = false;    // the camera has been placed over the car; nothing moves before
};

}  // namespace Quenlar
