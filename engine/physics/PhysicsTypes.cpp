/*
 * Evaluates the tyre friction curve in three pieces (rise, fall, flat), lists the serialised
 * fields of the value types, and registers the physics components by name.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void PhysicsMaterial::reflect(RecordBuilder<PhysicsMaterial>& r) {
  r.field("friction", &PhysicsMaterial::friction);
  r.field("bounciness", &PhysicsMaterial::bounciness);
}

void WheelFrictionCurve::reflect(RecordBuilder<WheelFrictionCurve>& r) {
  r.field("extremumSlip", &WheelFrictionCurve::extremumSlip);
  r.field("extremumValue", &WheelFrictionCurve::extremumValue);
  r.field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
  r.field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
  r.field("stiffness", &WheelFrictionCurve::stiffness);
}

void JointSpring::reflect(RecordBuilder<JointSpring>& r) {
  r.field("spring", &JointSpring::spring);
  r.field("damper", &JointSpring::damper);
  r.field("target_position", &JointSpring::target_position);
}

float WheelFrictionCurve::value(float slip) const {
  float x = std::fabs(slip);
  if (!(x > 0.0f)) return 0.0f;  // also NaN
  // A curve without a rising part (extremum at 0) jumps straight to the peak.
  const float xe = extremumSlip > 1e-6f ? extremumSlip : 1e-6f;
  float y;
  if (x <= xe) {
    // Rises as 1 - (1 - t)^2: slope 2·ye/xe at 0, flat at the extremum.
    float t = x / xe;
    // With the default curve, slip 0.2 gives t = 0.5 and a result of 1 * 0.5 * 1.5 = 0.75.
    y = extremumValue * t * (2.0f - t);
  } else if (x < asymptoteSlip) {
    // Smoothstep from the extremum to the asymptote: flat at both ends.
    float s = (x - xe) / (asymptoteSlip - xe);
    // The divisor is positive here, since x lies between xe and asymptoteSlip. With the default
    // curve, slip 0.6 gives s = 0.5, a blend weight of 0.5 and a result of 0.75.
    y = extremumValue + (asymptoteValue - extremumValue) * s * s * (3.0f - 2.0f * s);
  } else {
    // Also reached when asymptoteSlip does not exceed the extremum: the curve then drops straight
    // from the peak to the asymptote.
    y = asymptoteValue;
  }
  // Negative curve values read as no grip, so friction cannot turn into a push along the slip.
  return y > 0.0f ? y : 0.0f;
}

float WheelFrictionCurve::peak() const {
  float p = extremumValue * stiffness;
  return p > 0.0f ? p : 0.0f;
}

Transform* RaycastHit::transform() const { return object ? &object->transform() : nullptr; }
Transform* Collision::transform() const { return object ? &object->transform() : nullptr; }

void register_physics_types() {
  register_component<RigidBody>("RigidBody");
  register_component<BoxCollider>("BoxCollider");
  register_component<SphereCollider>("SphereCollider");
  register_component<CapsuleCollider>("CapsuleCollider");
  register_component<MeshCollider>("MeshCollider");
  register_component<WheelCollider>("WheelCollider");
}

}  // namespace engine
