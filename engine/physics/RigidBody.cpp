/*
 * Gives a scene object simulated motion, keeping requests in the component while no library body
 * exists. Velocity and impulse calls go straight to the library body when there is one and
 * otherwise wait in member fields; forces and torques add up in the component for the next step
 * either way. Pose, inertia and centre-of-mass reads choose between the physics record and the
 * stored settings in the same way. Changes to the centre of mass only mark the record dirty,
 * leaving the rebuild to the physics world.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"

#include <cmath>

namespace engine {

namespace {
// Null covers both an unregistered body and a record without a library body, so one test tells
// callers to fall back to the stored fields.
btRigidBody* live(const PhysicsBodyRecord* r) { return r && r->bt ? r->bt.get() : nullptr; }
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// Velocities are read through the getters, so a copy of a moving body takes its live speed.
// Accumulated forces, pending impulses, the move target and the registration pointers are left at
// their defaults: the copy starts unregistered.
RigidBody::RigidBody(const RigidBody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angular_drag_(other.angular_drag_),
      use_gravity_(other.use_gravity_),
      is_kinematic_(other.is_kinematic_),
      interpolation_(other.interpolation_),
      collision_detection_(other.collision_detection_),
      sleep_threshold_(other.sleep_threshold_),
      custom_center_of_mass_(other.custom_center_of_mass_),
      center_of_mass_(other.center_of_mass_),
      velocity_(other.velocity()),
      angular_velocity_(other.angular_velocity()) {}

RigidBody::~RigidBody() {
  if (physics_) physics_->remove(*this);
}

void RigidBody::on_enable() { world().service<PhysicsWorld>().add(*this); }
void RigidBody::on_disable() {
  if (physics_) physics_->remove(*this);
}
void RigidBody::on_destroy() {
  if (physics_) physics_->remove(*this);
}

void RigidBody::set_mass(float kg) {
  // The negated comparison also rejects NaN, for which kg > 0 is false; infinity needs the
  // separate test.
  if (!(kg > 0.0f) || !std::isfinite(kg)) {
    log::once("rigidbody-mass:" + object().path(), LogLevel::Warning,
              "RigidBody on '" + object().path() + "': mass " + std::to_string(kg) + " must be positive; kept " +
                  std::to_string(mass_));
    return;
  }
  mass_ = kg;
  // Applied at once, so that code reading inertia or pushing the body this frame sees it.
  if (record_ && record_->bt) record_->impl->update_mass(*record_);
}

void RigidBody::set_use_gravity(bool on) {
  use_gravity_ = on;
  // A sleeping body is not integrated, so without this it would hang still after gravity is
  // switched on.
  wake_up();
}

Vec3 RigidBody::center_of_mass() const {
  // A dirty record still holds the centre from before the edit, so the settings answer instead;
  // with no custom centre that is the local origin.
  if (record_ && !record_->dirty) return record_->com;
  return custom_center_of_mass_ ? center_of_mass_ : Vec3(0.0f);
}

void RigidBody::set_center_of_mass(const Vec3& local) {
  if (!finite(local)) return;
  custom_center_of_mass_ = true;
  center_of_mass_ = local;
  if (record_) record_->dirty = true;
}

void RigidBody::reset_center_of_mass() {
  custom_center_of_mass_ = false;
  if (record_) record_->dirty = true;
}

Vec3 RigidBody::world_center_of_mass() const {
  if (btRigidBody* b = live(record_)) return to_vec(b->getCenterOfMassPosition());
  return transform().transform_point(center_of_mass());
}

Vec3 RigidBody::inertia_tensor() const {
  if (record_) return record_->unit_inertia * mass_;
  return Vec3(0.1f * mass_);
}

Vec3 RigidBody::velocity() const {
  if (btRigidBody* b = live(record_)) return to_vec(b->getLinearVelocity());
  return velocity_;
}

void RigidBody::set_velocity(const Vec3& v) {
  if (!finite(v)) return;
  velocity_ = v;
  if (btRigidBody* b = live(record_)) {
    b->setLinearVelocity(to_bt(v));
    // Writing zero does not wake the body, so code that holds a resting body at zero every frame
    // lets it stay asleep.
    if (v != Vec3(0.0f)) b->activate(true);
  }
}

Vec3 RigidBody::angular_velocity() const {
  if (btRigidBody* b = live(record_)) return to_vec(b->getAngularVelocity());
  return angular_velocity_;
}

void RigidBody::set_angular_velocity(const Vec3& w) {
  if (!finite(w)) return;
  angular_velocity_ = w;
  if (btRigidBody* b = live(record_)) {
    b->setAngularVelocity(to_bt(w));
    if (w != Vec3(0.0f)) b->activate(true);
  }
}

Vec3 RigidBody::get_point_velocity(const Vec3& p) const {
  if (btRigidBody* b = live(record_)) return to_vec(b->getVelocityInLocalPoint(to_bt(p) - b->getCenterOfMassPosition()));
  // Same sum as the library's: the arm starts at the centre of mass, not at the object's origin.
  // Spin (0, 2, 0) with arm (1, 0, 0) adds (0, 0, -2).
  return velocity_ + glm::cross(angular_velocity_, p - world_center_of_mass());
}

void RigidBody::add_force(const Vec3& f, ForceMode mode) {
  if (!finite(f)) return;
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    // Stored as a force using the mass at the time of the call; a later set_mass in the same frame
    // does not rescale it.
    case ForceMode::Acceleration: force_ += f * mass_; break;
    case ForceMode::Impulse:
      if (btRigidBody* b = live(record_)) b->applyCentralImpulse(to_bt(f));
      else pending_impulse_ += f;
      break;
    case ForceMode::VelocityChange:
      // The library divides an impulse by the mass, so multiplying first yields the requested
      // change: 3 m/s on a 2 kg body is an impulse of 6.
      if (btRigidBody* b = live(record_)) b->applyCentralImpulse(to_bt(f * mass_));
      else pending_impulse_ += f * mass_;
      break;
  }
  wake_up();
}

void RigidBody::add_relative_force(const Vec3& f, ForceMode mode) { add_force(rotation() * f, mode); }

void RigidBody::add_torque(const Vec3& t, ForceMode mode) {
  if (!finite(t)) return;
  // Acceleration and VelocityChange ignore the inertia: scale by it so that the body turns by
  // exactly the given amount.
  Vec3 scaled = t;
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    // The moments are per body axis, so the torque must be turned into body axes before the
    // component-wise product and back afterwards. With moments (1, 2, 3), a local (0, 4, 0)
    // becomes (0, 8, 0).
    Quat r = rotation();
    Vec3 local = glm::inverse(r) * t;
    scaled = r * (local * inertia_tensor());
  }
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: torque_ += scaled; break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange:
      if (btRigidBody* b = live(record_)) b->applyTorqueImpulse(to_bt(scaled));
      else pending_angular_impulse_ += scaled;
      break;
  }
  wake_up();
}

void RigidBody::add_relative_torque(const Vec3& t, ForceMode mode) { add_torque(rotation() * t, mode); }

void RigidBody::add_force_at_position(const Vec3& f, const Vec3& p, ForceMode mode) {
  if (!finite(f) || !finite(p)) return;
  // Handles the linear part and the waking. The torque is added below rather than through
  // add_torque, which would scale it by the inertia instead of the mass. Force (0, 0, 10) at arm
  // (2, 0, 0) gives torque (0, -20, 0); as an Acceleration on 3 kg it is (0, -60, 0).
  add_force(f, mode);
  Vec3 arm = p - world_center_of_mass();
  Vec3 t = glm::cross(arm, f);
  // The torque of a force at a point keeps its own units: Acceleration and VelocityChange scale
  // the force by the mass, so the torque follows the same factor.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) t *= mass_;
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: torque_ += t; break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange:
      if (btRigidBody* b = live(record_)) b->applyTorqueImpulse(to_bt(t));
      else pending_angular_impulse_ += t;
      break;
  }
}

// A transform written since the last step is a teleport about to happen: reads see it already.
Vec3 RigidBody::position() const {
  // The newest source wins: a move target, then a transform written by code, then the simulated
  // pose. The plain transform comes last because it may be showing an interpolated pose.
  if (pending_pose_) return target_position_;
  if (record_ && record_->bt && !transform().has_changed) return record_->object_pose().position;
  return transform().position();
}

Quat RigidBody::rotation() const {
  if (pending_pose_) return target_rotation_;
  if (record_ && record_->bt && !transform().has_changed) return record_->object_pose().rotation;
  return transform().rotation();
}

void RigidBody::move_position(const Vec3& p) {
  if (!finite(p)) return;
  // The first move call fills in the half it does not set. This must run before the flag is
  // raised, since rotation() would then return the old target. A later move_rotation keeps this
  // position, so both calls combine in either order.
  if (!pending_pose_) target_rotation_ = rotation();
  target_position_ = p;
  pending_pose_ = true;
}

void RigidBody::move_rotation(const Quat& q) {
  if (!pending_pose_) target_position_ = position();
  target_rotation_ = glm::normalize(q);
  pending_pose_ = true;
}

bool RigidBody::is_sleeping() const {
  btRigidBody* b = live(record_);
  return b && !b->isActive();
}

void RigidBody::sleep() {
  if (btRigidBody* b = live(record_)) {
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // A body barred from deactivation keeps that state: it is stopped but stays awake.
    if (b->getActivationState() != DISABLE_DEACTIVATION) b->setActivationState(ISLAND_SLEEPING);
  }
}

void RigidBody::wake_up() {
  // The true argument forces activation for kinematic bodies too, which the library otherwise
  // skips.
  if (btRigidBody* b = live(record_)) b->activate(true);
}

void RigidBody::reflect(TypeBuilder<RigidBody>& t) {
  // Fields are bound straight to the members, so values written through reflection bypass the
  // setters: no mass check, no waking, no push to a live body.
  t.field("mass", &RigidBody::mass_);
  t.field("drag", &RigidBody::drag_);
  t.field("angular_drag", &RigidBody::angular_drag_);
  t.field("use_gravity", &RigidBody::use_gravity_);
  t.field("is_kinematic", &RigidBody::is_kinematic_);
  t.field("interpolation", &RigidBody::interpolation_);
  t.field("collision_detection", &RigidBody::collision_detection_);
  t.field("sleep_threshold", &RigidBody::sleep_threshold_);
  t.field("velocity", &RigidBody::velocity_);
  t.field("angular_velocity", &RigidBody::angular_velocity_);
}

}  // namespace engine
