#pragma once
// A wheel: suspension, tyre and spin, computed by the engine before each physics step (not by the
// physics library's vehicle). It sits on a child object of a car; its transform is the suspension
// mount, `center` the wheel centre at full compression in that frame, and the suspension runs
// along the mount's down axis. Its body is the nearest RigidBody on its object or an ancestor.
//
// Each step:
//  - A sphere of `radius` is swept from the mount down through `suspension_distance`, against
//    everything but the own body, triggers and pairs ignored with this wheel. The hit fixes the
//    compression c (0 at full extension).
//  - Suspension: normal load N = max(0, spring * (c - target_position * distance) + damper * dc/dt),
//    solved implicitly (so no substeps are needed however stiff the spring), plus a rigid stop at
//    full compression. It acts along the ground normal through the wheel centre; dc/dt is the
//    approach along that normal over cos(strut, normal), so speed along a tilted strut is not
//    read as compression.
//  - Tyre: each friction curve gives its grip for its slip at the start of the step (WheelHit
//    documents the slips), times stiffness and normal load; when the two forces together exceed
//    the friction ellipse of the two peaks both shrink by the same factor, so a locked or spinning
//    wheel keeps most of its sideways grip and a slide comes from lower stiffness (the hand brake's
//    0.75). The forces act at the contact point, raised by force_app_point_distance along the
//    mount's up axis, and react on a dynamic ground body.
//  - The solve never pushes a slip past zero: below the curve's limit the tyre sticks. Near
//    standstill (contact speed under 1.5 m/s) the limit blends to the full peak grip, so a car at
//    rest with no torque neither creeps nor jitters; a braked car holds on slopes within its grip.
//  - Spin: I dw/dt = motor - brake - Fx * r - damping_rate * w with I = mass * radius² / 2. The
//    brake opposes the spin up to brake_torque and never reverses it. The motor stops pushing once
//    the rim runs 10 to 15 m/s ahead of the ground (an engine's rev limit), so a tyre given more
//    torque than grip spins, but not without bound.
//  - A sleeping body with motor torque on a wheel wakes; left alone it sleeps with its last
//    ground hits.
//
// Motor torque, brake torque and steer angle read back exactly what was written; the friction
// curves are values (the getters return copies, the setters copy).

#include "engine/physics/Collider.h"

namespace engine {

class WheelCollider final : public Collider {
 public:
  WheelCollider();
  WheelCollider(const WheelCollider& other);  // copies the settings and inputs; the copy starts at rest

  bool is_wheel() const override { return true; }
  PhysicsShapeDesc shape() const override { return {}; }

  // Driving inputs, written by game code every frame.
  float motor_torque() const { return motor_torque_; }  // N·m, signed, positive drives forward
  void set_motor_torque(float t) { motor_torque_ = t; }
  float brake_torque() const { return brake_torque_; }  // N·m, >= 0 (negative acts as 0)
  void set_brake_torque(float t) { brake_torque_ = t; }
  float steer_angle() const { return steer_angle_; }    // degrees about the mount's up axis, positive = right, unlimited
  void set_steer_angle(float degrees) { steer_angle_ = degrees; }

  WheelFrictionCurve forward_friction() const { return forward_friction_; }
  void set_forward_friction(const WheelFrictionCurve& c) { forward_friction_ = c; }
  WheelFrictionCurve sideways_friction() const { return sideways_friction_; }
  void set_sideways_friction(const WheelFrictionCurve& c) { sideways_friction_ = c; }

  // Geometry and suspension.
  float radius() const { return radius_; }  // metres
  void set_radius(float r) { radius_ = r; }
  float mass() const { return mass_; }  // kg, of the wheel (spin inertia)
  void set_mass(float kg) { mass_ = kg; }
  float damping_rate() const { return damping_rate_; }  // N·m per rad/s on the spin
  void set_damping_rate(float d) { damping_rate_ = d; }
  float suspension_distance() const { return suspension_distance_; }  // metres of travel
  void set_suspension_distance(float d) { suspension_distance_ = d; }
  JointSpring suspension_spring() const { return suspension_spring_; }
  void set_suspension_spring(const JointSpring& s) { suspension_spring_ = s; }
  float force_app_point_distance() const { return force_app_point_distance_; }  // metres above the contact
  void set_force_app_point_distance(float d) { force_app_point_distance_ = d; }
  const Vec3& center() const { return center_; }  // mount-local wheel centre at full compression
  void set_center(const Vec3& c) { center_ = c; }

  // State from the latest step.
  bool is_grounded() const { return grounded_; }
  float rpm() const;                                  // revolutions per minute, signed
  float angular_velocity() const { return omega_; }   // rad/s, signed, positive rolls forward
  float suspension_length() const { return length_; } // metres from full compression to the centre

  // The wheel centre (mount centre moved down the suspension by its current length; full
  // extension in the air) and its rotation (mount, then steer about up, then spin about x).
  void get_world_pose(Vec3& position, Quat& rotation) const;
  // The ground contact of the latest step; false, with a zeroed record, in the air.
  bool get_ground_hit(WheelHit& hit) const;

  static void reflect(TypeBuilder<WheelCollider>& t);

 private:
  friend class PhysicsWorld;
  friend struct WheelSolver;

  float motor_torque_ = 0.0f;
  float brake_torque_ = 0.0f;
  float steer_angle_ = 0.0f;
  WheelFrictionCurve forward_friction_;
  WheelFrictionCurve sideways_friction_;
  float radius_ = 0.35f;
  float mass_ = 20.0f;
  float damping_rate_ = 0.25f;
  float suspension_distance_ = 0.3f;
  JointSpring suspension_spring_;
  float force_app_point_distance_ = 0.0f;
  Vec3 center_{0.0f};

  // Runtime state (not copied into instances: a copy starts at rest).
  bool grounded_ = false;
  float omega_ = 0.0f;        // rad/s
  float spin_angle_ = 0.0f;   // degrees, 0..360
  float length_ = -1.0f;      // current suspension length, metres; < 0 before the first step
  WheelHit hit_;
};

}  // namespace engine
