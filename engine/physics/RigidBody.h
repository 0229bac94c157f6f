#pragma once
// A rigid body: puts its object (and the colliders on it and its descendants, as one compound
// shape) under the physics simulation. The object's transform follows the body after every step.
//
// Writing the object's pose from code teleports the body there at the next step, keeping its
// linear and angular velocity and restarting interpolation. A body added at run time picks up the
// colliders its object already has (dynamic, with gravity, mass 1 unless set).
//
// Damping: drag and angular_drag are mass-independent per-step factors,
// v <- v * max(0, 1 - drag * dt), applied by the engine instead of the library's own damping,
// which scales as (1 - d)^dt and would change the game's top speeds.
//
// Centre of mass: by default the volume-weighted centre of the solid colliders; once set, it stays
// where it was set (body-local, metres) and the colliders are shifted around it, so the object's
// transform itself does not move.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsWorld;
struct PhysicsBodyRecord;

class RigidBody final : public Component {
 public:
  RigidBody() = default;
  RigidBody(const RigidBody& other);  // copies the settings and the velocities
  ~RigidBody() override;

  // Mass in kg (> 0). A change at run time keeps the velocity and rescales the inertia with the
  // mass; it wakes the body.
  float mass() const { return mass_; }
  void set_mass(float kg);
  float drag() const { return drag_; }  // 1/s, linear
  void set_drag(float d) { drag_ = d; }
  float angular_drag() const { return angular_drag_; }  // 1/s
  void set_angular_drag(float d) { angular_drag_ = d; }
  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool on);
  // Kinematic bodies are moved by their transform (or move_position) only, and push dynamic
  // bodies without being pushed back.
  bool is_kinematic() const { return is_kinematic_; }
  void set_is_kinematic(bool on) { is_kinematic_ = on; }
  RigidBodyInterpolation interpolation() const { return interpolation_; }
  void set_interpolation(RigidBodyInterpolation i) { interpolation_ = i; }
  CollisionDetectionMode collision_detection() const { return collision_detection_; }
  void set_collision_detection(CollisionDetectionMode m) { collision_detection_ = m; }
  // Linear speed (m/s) and angular speed (rad/s) below which the body may fall asleep after a
  // while; 0 keeps it awake.
  float sleep_threshold() const { return sleep_threshold_; }
  void set_sleep_threshold(float v) { sleep_threshold_ = v; }

  // Centre of mass in the body object's local frame (metres).
  Vec3 center_of_mass() const;
  void set_center_of_mass(const Vec3& local);
  // Back to the colliders' volume-weighted centre.
  void reset_center_of_mass();
  Vec3 world_center_of_mass() const;
  // Principal moments of inertia about the centre of mass, in the body's axes (kg·m²).
  Vec3 inertia_tensor() const;

  // Velocity of the centre of mass (world, m/s) and angular velocity (world, rad/s). Writes wake
  // the body.
  Vec3 velocity() const;
  void set_velocity(const Vec3& v);
  Vec3 angular_velocity() const;
  void set_angular_velocity(const Vec3& w);
  // Velocity of a world point moving with the body.
  Vec3 get_point_velocity(const Vec3& world_point) const;

  // Forces and torques apply at the next step (Force, Acceleration) or at once (Impulse,
  // VelocityChange); they wake the body.
  void add_force(const Vec3& force, ForceMode mode = ForceMode::Force);
  void add_relative_force(const Vec3& local_force, ForceMode mode = ForceMode::Force);
  void add_torque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void add_relative_torque(const Vec3& local_torque, ForceMode mode = ForceMode::Force);
  void add_force_at_position(const Vec3& force, const Vec3& world_point, ForceMode mode = ForceMode::Force);

  // The simulated pose of the body's object (not the interpolated one); after a transform write
  // or move_position, the pose it is about to take.
  Vec3 position() const;
  Quat rotation() const;
  // Kinematic bodies: the pose to reach at the next step (the contact response sees the motion).
  // Dynamic bodies: a teleport like a transform write.
  void move_position(const Vec3& p);
  void move_rotation(const Quat& q);

  bool is_sleeping() const;
  void sleep();
  void wake_up();

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  static void reflect(TypeBuilder<RigidBody>& t);

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angular_drag_ = 0.05f;
  bool use_gravity_ = true;
  bool is_kinematic_ = false;
  RigidBodyInterpolation interpolation_ = RigidBodyInterpolation::None;
  CollisionDetectionMode collision_detection_ = CollisionDetectionMode::Discrete;
  float sleep_threshold_ = 0.05f;
  bool custom_center_of_mass_ = false;
  Vec3 center_of_mass_{0.0f};  // meaningful when custom_center_of_mass_

  // Held here until the body exists in the physics world, and between steps for forces.
  Vec3 velocity_{0.0f};
  Vec3 angular_velocity_{0.0f};
  Vec3 force_{0.0f};           // N, cleared each step
  Vec3 torque_{0.0f};          // N·m, cleared each step
  Vec3 pending_impulse_{0.0f}; // N·s, applied when the body is created
  Vec3 pending_angular_impulse_{0.0f};
  bool pending_pose_ = false;  // move_position / move_rotation target set
  Vec3 target_position_{0.0f};
  Quat target_rotation_{1, 0, 0, 0};

  PhysicsWorld* physics_ = nullptr;
  PhysicsBodyRecord* record_ = nullptr;
};

}  // namespace engine
