/*
 * Holds a wheel's settings and turns its simulated state into values for game code: speed, visual
 * pose and ground contact. The getters here only read the spin, suspension length and hit; they do
 * not advance them.
 */
#include "engine/physics/WheelCollider.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace engine {

namespace {
// Grip peaks at 1.0 at slip 0.2 and settles at 0.75 from slip 0.5. Only the sideways curve is set
// this way; the forward one keeps its type's defaults.
WheelFrictionCurve default_sideways() {
  WheelFrictionCurve c;
  c.extremumSlip = 0.2f;
  c.extremumValue = 1.0f;
  c.asymptoteSlip = 0.5f;
  c.asymptoteValue = 0.75f;
  c.stiffness = 1.0f;
  return c;
}
}  // namespace

WheelCollider::WheelCollider() : sideways_friction_(default_sideways()) {}

// Copies settings only; wheel speed, spin angle, suspension length and ground hit are not carried
// over.
WheelCollider::WheelCollider(const WheelCollider& o)
    : Collider(o),
      motor_torque_(o.motor_torque_),
      brake_torque_(o.brake_torque_),
      steer_angle_(o.steer_angle_),
      forward_friction_(o.forward_friction_),
      sideways_friction_(o.sideways_friction_),
      radius_(o.radius_),
      mass_(o.mass_),
      damping_rate_(o.damping_rate_),
      suspension_distance_(o.suspension_distance_),
      suspension_spring_(o.suspension_spring_),
      force_app_point_distance_(o.force_app_point_distance_),
      center_(o.center_) {}

// From rad/s to turns per minute: 31.4 gives about 300.
float WheelCollider::rpm() const { return omega_ * 60.0f / (2.0f * math::kPi); }

void WheelCollider::get_world_pose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  Quat mount = t.rotation();
  Vec3 up = mount * Vec3(0, 1, 0);
  // A negative length means none has been computed yet. That case and an airborne wheel both hang
  // at full travel: with the mount at height 1 and travel 0.3, a grounded length of 0.1 puts the
  // wheel at 0.9, an airborne one at 0.7.
  float length = length_ >= 0.0f ? length_ : suspension_distance_;
  if (!grounded_) length = suspension_distance_;
  position = t.transform_point(center_) - up * length;
  // The rightmost rotation acts first: spin about the axle, then steering, then the mount.
  // Swapping the first two would make the steering axis roll with the wheel.
  rotation = mount * math::euler(0.0f, steer_angle_, 0.0f) * math::euler(spin_angle_, 0.0f, 0.0f);
}

bool WheelCollider::get_ground_hit(WheelHit& hit) const {
  if (!grounded_) {
    // Cleared so that a caller reusing the struct does not keep an earlier contact.
    hit = WheelHit{};
    return false;
  }
  hit = hit_;
  return true;
}

void WheelCollider::reflect(TypeBuilder<WheelCollider>& t) {
  t.field("mass", &WheelCollider::mass_);
  t.field("radius", &WheelCollider::radius_);
  t.field("damping_rate", &WheelCollider::damping_rate_);
  t.field("suspension_distance", &WheelCollider::suspension_distance_);
  t.field("force_app_point_distance", &WheelCollider::force_app_point_distance_);
  t.field("center", &WheelCollider::center_);
  t.field("suspension_spring", &WheelCollider::suspension_spring_);
  t.field("forward_friction", &WheelCollider::forward_friction_);
  t.field("sideways_friction", &WheelCollider::sideways_friction_);
  t.field("motor_torque", &WheelCollider::motor_torque_);
  t.field("brake_torque", &WheelCollider::brake_torque_);
  t.field("steer_angle", &WheelCollider::steer_angle_);
}

}  // namespace engine
