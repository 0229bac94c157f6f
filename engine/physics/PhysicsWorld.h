#pragma once
// The physics world of one scene (a WorldService: world.service<PhysicsWorld>()). It owns the
// simulation, knows every registered collider, body and wheel, answers queries, and runs one step:
//
//   1. structure and poses: new, removed or edited colliders and bodies; transforms written by
//      code since the last step (teleports, moved static colliders, kinematic targets)
//   2. gravity, forces and impulses of the bodies
//   3. wheel colliders (suspension, tyres, spin), body by body in creation order
//   4. drag; the velocities are sampled for the collision records
//   5. the library steps exactly dt (one internal step, no substeps of its own)
//   6. transforms follow the bodies
//   7. trigger overlaps (exact shapes) and contacts (surfaces within 2 cm of each other) are
//      diffed against the previous step and delivered, triggers first: enter, stay or exit per
//      pair of colliders, pairs ordered by the creation order of their colliders, first to the
//      side created first; on each side to the running components of the collider's own object,
//      then of the object carrying its body when that differs. A handler may change the world
//      freely: changes apply from the next step (queries see them at once).
//
// Rules shared by contacts, triggers and wheel probes: two colliders interact when their objects'
// layers collide in the collision matrix (physics::ignore_layer_collision) and the pair is not
// ignored (ignore_collision). Colliders of one body never interact with each other. Trigger
// events need a body on at least one side.

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsTypes.h"

#include <memory>
#include <optional>

namespace engine {

class Collider;
class RigidBody;
class WheelCollider;

class PhysicsWorld final : public WorldService {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  World& world() const { return world_; }

  // The nearest hit along the ray, within max_distance metres (direction need not be unit
  // length; a zero direction hits nothing). Only colliders on layers in `mask`; triggers as
  // `triggers` says. A collider containing the origin is not reported (mesh colliders: their back
  // faces are never hit, which covers starting inside a closed mesh); wheels are never hit.
  bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance,
               LayerMask mask = LayerMask::default_raycast(),
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // A sphere of `radius` swept from origin; the first collider it touches. Colliders it overlaps
  // at the start are not reported.
  bool sphere_cast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float max_distance,
                   LayerMask mask = LayerMask::default_raycast(),
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Pairwise and symmetric; survives trigger switches and re-enabling. It suppresses contacts,
  // trigger events and wheel probes between the two.
  void ignore_collision(const Collider& a, const Collider& b, bool ignore = true);
  bool is_ignoring(const Collider& a, const Collider& b) const;

  // The frame's physics (PhysicsSubsystem calls these).
  void step(float dt);
  // Start of a frame: interpolated bodies get their simulated pose back, so that per-step code
  // and the next step see it (a transform written by code since is kept: it is a teleport).
  void restore_simulated_poses();
  // After the frame's steps: interpolated bodies show the pose `alpha` (0..1) of the way from the
  // previous step's pose to the latest one.
  void interpolate_poses(float alpha);
  uint64_t step_count() const { return step_count_; }

  // Registration (the components call these from their enable and disable callbacks).
  void add(Collider& c);
  void remove(Collider& c);
  void add(RigidBody& b);
  void remove(RigidBody& b);

  // Brings the simulation's structure up to date with the components (done by step and queries).
  void sync();

  // Internal state, defined in the physics sources.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  World& world_;
  std::unique_ptr<Impl> impl_;
  uint64_t step_count_ = 0;
};

}  // namespace engine
