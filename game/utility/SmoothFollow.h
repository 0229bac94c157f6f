#pragma once
// The first chase camera: follows the player car from behind, easing its yaw at a rate that grows
// with the car's speed (none at standstill, full from 40/3 m/s) and its height at heightDamping
// per second. Both easings are scaled by the frame time, so they depend on the frame rate; that
// is how the camera is tuned.
//
// One frame after start it takes the object tagged "Player" as its target (the race spawns the
// car during the first frame), jumps 300 m above it and looks down at the car's ray point; from
// then on it eases down behind the car. Nothing moves while the target or its rigid body is
// missing.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class RigidBody;
}

namespace Quenlar {

class EasyCarController;

class SmoothFollow : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;  // the player car, found one frame after start
  float distance = 10.0f;                 // m, back distance behind the look point
  float height = 5.0f;                    // m, camera height above the look point
  float heightDamping = 2.0f;             // 1/s, rate of the height easing
  float rotationDamping = 3.0f;           // 1/s, rate of the yaw easing; recomputed from the speed every frame
  float daynamicCameraIntensity = 0.5f;   // m added to distance; written by the player car's controller
  engine::Vec3 offset{0.0f};              // m, look-point offset from the car, turned with the wanted yaw

  void start() override;
  void update() override;

  // Read-only views of the private state, for tests and tools.
  engine::RigidBody* car_rigid_body() const { return carRigidBody.get(); }
  EasyCarController* car_controller() const { return carController.get(); }
  bool is_reversing() const { return isReversing; }

  static void reflect(engine::TypeBuilder<SmoothFollow>& t);

 private:
  engine::Routine FindTarget();

  engine::Ref<engine::RigidBody> carRigidBody;      // the car's rigid body (speed source)
  engine::Ref<EasyCarController> carController;     // the car's controller (reversing flag)
  bool isReversing = false;                         // the controller's reversing flag, copied each frame
};

}  // namespace Quenlar
