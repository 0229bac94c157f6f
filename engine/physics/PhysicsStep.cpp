// One physics step of a PhysicsWorld, its interpolation, and the trigger and collision events.

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Decides whether a component may receive events; deliver_to asks again before each call because a
// handler can disable or destroy what comes next.
bool running(const Component& c) {
  return !c.destroyed() && c.started() && c.enabled() && c.object().active_in_hierarchy();
}

// A child's world pose depends on its parent's, so writing the child first would let the later
// parent write carry it away. The creation index breaks ties and keeps the order repeatable. Only
// the returned pointers are sorted; the registration list stays as it is.
std::vector<PhysicsBodyRecord*> by_depth(std::vector<std::unique_ptr<PhysicsBodyRecord>>& bodies) {
  std::vector<PhysicsBodyRecord*> out;
  out.reserve(bodies.size());
  for (auto& b : bodies) out.push_back(b.get());
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->order < b->order;
  });
  return out;
}

// Clearing the flag marks the write as the simulation's own; left set, sync_poses would take the
// pose for a teleport and reset the interpolation.
void write_pose(Transform& t, const Pose& p) {
  t.set_position_and_rotation(p.position, p.rotation);
  t.has_changed = false;
}

}  // namespace

// ---- step --------------------------------------------------------------------------------------

void PhysicsWorld::step(float dt) {
  // Also rejects NaN. A positive dt is a precondition of what follows, since sync_poses divides by
  // it.
  if (!(dt > 0.0f)) return;
  Impl& m = *impl_;
  m.sync_structure();
  m.sync_poses(dt);
  // Forces and gravity go into the velocities before the wheels are solved, so the wheel solver
  // works on velocities that already include them. Drag follows and scales whatever the wheels
  // leave.
  m.apply_forces(dt);
  for (auto& up : m.bodies) {
    PhysicsBodyRecord& b = *up;
    if (b.wheels.empty() || !b.bt) continue;
    if (!b.kinematic && !b.bt->isActive()) {
      // Torque on a wheel wakes a sleeping car; a car left alone sleeps with its last contacts.
      bool driven = false;
      for (WheelCollider* w : b.wheels) driven = driven || w->motor_torque_ != 0.0f;
      if (driven) b.bt->activate(true);
    }
    // Tested again because the torque check above may just have woken the body; a car woken there
    // goes on to the full wheel solve in this same step.
    if (b.kinematic || !b.bt->isActive()) {
      for (WheelCollider* w : b.wheels) WheelSolver::idle(*w, dt);
      continue;
    }
    WheelSolver::solve(m, b, dt);
  }
  m.apply_drag(dt);
  for (auto& up : m.bodies) {
    PhysicsBodyRecord& b = *up;
    // Taken at the last moment before the solver changes the velocities. Collision events need the
    // speed of approach, and after the step a body stopped by a wall would show almost none.
    b.pre_step_velocity = b.kinematic ? b.kinematic_velocity : (b.bt ? to_vec(b.bt->getLinearVelocity()) : Vec3(0.0f));
  }
  // With zero substeps the library advances once by exactly dt and carries no leftover time over,
  // so one call here is one simulation step.
  m.dynamics.stepSimulation(dt, 0, dt);
  m.write_back_poses();
  ++step_count_;
  // Comes last so that handlers see transforms already written back and the new step count.
  m.collect_and_deliver_events();
}

// Carries poses from the transforms into the library before the step: bodies first, parents before
// children, then colliders without an owner.
void PhysicsWorld::Impl::sync_poses(float dt) {
  for (PhysicsBodyRecord* bp : by_depth(bodies)) {
    PhysicsBodyRecord& b = *bp;
    if (!b.bt) continue;
    RigidBody& rb = *b.body;
    Transform& t = rb.transform();
    bool moved = t.has_changed;
    Pose target{t.position(), t.rotation()};
    // A requested pose takes precedence over the transform and is used up by a single step.
    if (rb.pending_pose_) {
      target = Pose{rb.target_position_, rb.target_rotation_};
      rb.pending_pose_ = false;
      moved = true;
    }
    if (b.kinematic) {
      // The library derives the contact velocity of a kinematic body from its last two poses.
      Pose now = b.object_pose();
      // Worked out on every step, so a body that has not moved gets zero instead of keeping its
      // last speed. A move of 0.5 m with dt 0.02 gives 25 m/s. It must be read before
      // setWorldTransform replaces the old pose.
      b.kinematic_velocity = (target.position - now.position) / dt;
      // The library body has its origin at the centre of mass, so the object-local offset is
      // rotated into the world and added to the object's position.
      btTransform next(to_bt(target.rotation), to_bt(target.position + target.rotation * b.com));
      b.bt->setWorldTransform(next);
    } else if (moved) {
      // A teleport: velocities stay, interpolation starts again from here.
      b.set_object_pose(target);
      // Equal poses leave interpolate_poses nothing to blend; otherwise the object would be drawn
      // sliding from the old place to the new one.
      b.previous = b.current = target;
      b.bt->activate(true);
    }
    t.has_changed = false;
    // Colliders below the body that moved relative to it (a rolled body shell).
    bool compound_changed = false;
    for (PhysicsColliderRecord* r : b.children) {
      if (!r || !r->collider) continue;
      Pose rel = relative_pose(r->collider->transform(), t);
      // An exact comparison is enough, because the relative pose is composed from local values:
      // driving the car around leaves it bit for bit the same, and only a real change below the
      // body gets past here.
      if (rel == r->relative) continue;
      r->relative = rel;
      // The offset is scaled, then rotated, then moved, and finally made relative to the centre of
      // mass where the compound has its origin. Without rotation, on the y axis: position 1,
      // offset 0.5, scale 2 and centre of mass 0.25 give 1 + 1 - 0.25 = 1.75.
      Vec3 center = r->relative.position + r->relative.rotation * (r->desc.center * r->scale);
      // The final false postpones the compound's bounds, so that several moved children cost one
      // recalculation below. The broadphase box then has to follow, or pairs would be missed at
      // the new extent.
      b.compound->updateChildTransform(r->child_index, to_bt(center - b.com, rel.rotation), false);
      compound_changed = true;
    }
    if (compound_changed) {
      b.compound->recalculateLocalAabb();
      dynamics.updateSingleAabb(b.bt.get());
    }
    for (PhysicsColliderRecord* r : b.triggers) {
      if (!r->collider) continue;
      // Followers are placed again on each step without a comparison, because the body itself may
      // have moved even when the relative pose has not.
      r->relative = relative_pose(r->collider->transform(), t);
      place_follower(b, *r);
    }
    // CCD and sleeping follow the component's settings.
    if (rb.collision_detection_ == CollisionDetectionMode::Continuous && b.compound) {
      btVector3 lo, hi;
      b.compound->getAabb(btTransform::getIdentity(), lo, hi);
      float smallest = float((hi - lo).minAxis() >= 0 ? (hi - lo)[(hi - lo).minAxis()] : 0.5f);
      // The sweep starts once a step moves the body more than half its smallest extent, and the
      // swept sphere's radius stays below half that extent so that it fits inside. An extent of
      // 0.5 m gives a threshold of 0.25 and a radius of 0.2; very thin bodies stop at 0.01.
      b.bt->setCcdMotionThreshold(std::max(0.01f, 0.5f * smallest));
      b.bt->setCcdSweptSphereRadius(std::max(0.01f, 0.4f * smallest));
    } else {
      // A threshold of zero switches the library's continuous test off, which also undoes an
      // earlier Continuous setting.
      b.bt->setCcdMotionThreshold(0);
    }
    if (!b.kinematic) {
      // A threshold of zero or less means the body never sleeps. Leaving that state takes
      // forceActivationState, since the library's plain setter ignores changes while deactivation
      // is disabled.
      if (rb.sleep_threshold_ <= 0.0f) {
        if (b.bt->getActivationState() != DISABLE_DEACTIVATION) b.bt->forceActivationState(DISABLE_DEACTIVATION);
      } else {
        if (b.bt->getActivationState() == DISABLE_DEACTIVATION) b.bt->forceActivationState(ACTIVE_TAG);
        b.bt->setSleepingThresholds(rb.sleep_threshold_, rb.sleep_threshold_);
      }
    }
  }
  // Static colliders moved by code.
  for (auto& up : colliders) {
    PhysicsColliderRecord& r = *up;
    // Colliders with an owner were placed in the body loop above. What remains are objects
    // standing alone, triggers without a body included.
    if (r.owner || !r.object) continue;
    Transform& t = r.collider->transform();
    if (!t.has_changed) continue;
    t.has_changed = false;
    Quat q = t.rotation();
    // No centre of mass is involved here: the object's origin is the shape's centre, so only the
    // scaled and rotated offset is added.
    r.object->setWorldTransform(to_bt(t.position() + q * (r.desc.center * r.scale), q));
    if (r.object_in_world) dynamics.updateSingleAabb(r.object.get());
  }
}

void PhysicsWorld::Impl::apply_forces(float dt) {
  const Vec3 g = physics::gravity();
  for (auto& up : bodies) {
    PhysicsBodyRecord& b = *up;
    RigidBody& rb = *b.body;
    if (b.bt && !b.kinematic && b.bt->isActive()) {
      // Force becomes a velocity change directly: 100 N on 50 kg for 0.02 s adds 0.04 m/s. Gravity
      // is an acceleration, so it is added without the mass.
      btVector3 dv = to_bt(rb.force_ * (dt / rb.mass_));
      if (rb.use_gravity_) dv += to_bt(g * dt);
      b.bt->setLinearVelocity(b.bt->getLinearVelocity() + dv);
      // The inertia depends on the body's present orientation, hence the world-space inverse
      // tensor.
      if (rb.torque_ != Vec3(0.0f))
        b.bt->setAngularVelocity(b.bt->getAngularVelocity() + b.bt->getInvInertiaTensorWorld() * to_bt(rb.torque_ * dt));
    }
    // Cleared for kinematic and sleeping bodies too; otherwise forces added while a body is not
    // simulated would pile up and act all at once when it wakes.
    rb.force_ = Vec3(0.0f);
    rb.torque_ = Vec3(0.0f);
  }
}

void PhysicsWorld::Impl::apply_drag(float dt) {
  for (auto& up : bodies) {
    PhysicsBodyRecord& b = *up;
    if (!b.bt || b.kinematic || !b.bt->isActive()) continue;
    // A drag of 0.5 with dt 0.02 keeps 0.99 of the velocity. The clamp matters when drag times dt
    // exceeds 1: a negative factor would throw the body backwards instead of stopping it.
    float kl = std::max(0.0f, 1.0f - b.body->drag_ * dt);
    float ka = std::max(0.0f, 1.0f - b.body->angular_drag_ * dt);
    if (kl != 1.0f) b.bt->setLinearVelocity(b.bt->getLinearVelocity() * kl);
    if (ka != 1.0f) b.bt->setAngularVelocity(b.bt->getAngularVelocity() * ka);
  }
}

void PhysicsWorld::Impl::write_back_poses() {
  for (PhysicsBodyRecord* bp : by_depth(bodies)) {
    PhysicsBodyRecord& b = *bp;
    if (!b.bt) continue;
    Pose p = b.object_pose();
    // The poses shift for sleeping bodies as well, so after one more step at rest both are equal
    // and interpolation has nothing left to do.
    b.previous = b.current;
    b.current = p;
    if (b.kinematic || b.bt->isActive()) write_pose(b.body->transform(), p);
    for (PhysicsColliderRecord* r : b.triggers) place_follower(b, *r);
  }
  // Our own writes are not teleports.
  for (auto& up : bodies) up->body->transform().has_changed = false;
}

void PhysicsWorld::restore_simulated_poses() {
  // Undoes interpolate_poses by putting back the pose of the last step. It has to run before the
  // next step: sync_poses takes a kinematic body's target from its transform, so a blended pose
  // left there would pull the body back.
  for (PhysicsBodyRecord* bp : by_depth(impl_->bodies)) {
    PhysicsBodyRecord& b = *bp;
    if (!b.bt || b.body->interpolation_ != RigidBodyInterpolation::Interpolate) continue;
    Transform& t = b.body->transform();
    if (t.has_changed) continue;  // written by code: a teleport for the next step
    write_pose(t, b.current);
  }
}

// Shows a pose between the last two steps: alpha 0 is the previous one, 1 the current one, and
// positions 10 and 12 at 0.25 give 10.5. Only transforms change; the library bodies and the
// recorded poses keep the simulated state.
void PhysicsWorld::interpolate_poses(float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  for (PhysicsBodyRecord* bp : by_depth(impl_->bodies)) {
    PhysicsBodyRecord& b = *bp;
    if (!b.bt || b.body->interpolation_ != RigidBodyInterpolation::Interpolate) continue;
    Transform& t = b.body->transform();
    if (t.has_changed || b.previous == b.current) continue;  // a teleport pending, or nothing to blend
    Pose p;
    p.position = math::lerp(b.previous.position, b.current.position, alpha);
    p.rotation = math::slerp(b.previous.rotation, b.current.rotation, alpha);
    write_pose(t, p);
  }
}

// ---- events ------------------------------------------------------------------------------------

namespace {

// Overlaps of one trigger, exact shapes, after the step.
struct TriggerProbe : btCollisionWorld::ContactResultCallback {
  PhysicsWorld::Impl& impl;
  PhysicsColliderRecord& self;
  // Shared by all the trigger probes of a step, so two triggers that find each other end up as one
  // entry under the same key.
  std::map<PairKey, PhysicsWorld::Impl::ColliderPair>& found;
  TriggerProbe(PhysicsWorld::Impl& i, PhysicsColliderRecord& s, std::map<PairKey, PhysicsWorld::Impl::ColliderPair>& f)
      : impl(i), self(s), found(f) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == self.object.get()) return false;
    PhysicsObjectTag* t = tag_of(other);
    if (!t) return false;
    if (t->body && t->body == self.owner) return false;  // the trigger's own body
    if (!t->body && !self.owner) return false;           // needs a body on one side
    // An object with a single collider can be judged right here. A body passes as a whole, and its
    // children are judged one by one when results arrive.
    if (t->collider) return t->collider->collider && impl.pair_allowed(&self, t->collider);
    return true;
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // A positive distance is a gap: the library can report points of shapes that are close but do
    // not overlap.
    if (cp.getDistance() > 0) return 0;
    // The library may hand over the two objects in either order, so the trigger's side has to be
    // found for every result.
    bool first_is_self = w0->getCollisionObject() == self.object.get();
    const btCollisionObjectWrapper* ow = first_is_self ? w1 : w0;
    int oi = first_is_self ? index1 : index0;
    // Our shapes, compound children included, lead straight to their record. A mesh triangle has
    // none, so the object and its index are asked instead.
    PhysicsColliderRecord* other = record_of_shape(ow->getCollisionShape());
    if (!other) other = impl.collider_of(ow->getCollisionObject(), oi);
    if (!other || !other->collider || other->wheel || !impl.pair_allowed(&self, other)) return 0;
    PairKey k = make_pair_key(self.order, other->order);
    Collider* a = self.order < other->order ? self.collider : other->collider;
    Collider* b = self.order < other->order ? other->collider : self.collider;
    // A pair can yield several points; emplace keeps the first entry and ignores the rest.
    found.emplace(k, PhysicsWorld::Impl::ColliderPair{a, b});
    return 0;
  }
};

// Points between two given colliders within `offset`, for pairs whose contact the library dropped
// although the surfaces are still touching (it forgets a compound child's contact as soon as their
// exact boxes part, which would make a resting contact flicker).
struct PairProbe : btCollisionWorld::ContactResultCallback {
  PhysicsWorld::Impl& impl;
  PhysicsColliderRecord* a;
  PhysicsColliderRecord* b;
  std::vector<btManifoldPoint> points;
  // Runs parallel to points and tells whether the first side of that point was a, which decides
  // the sign of the normal later.
  std::vector<bool> a_first;
  PairProbe(PhysicsWorld::Impl& i, PhysicsColliderRecord* ra, PhysicsColliderRecord* rb, float offset)
      : impl(i), a(ra), b(rb) {
    // Raises the distance up to which the library reports points, so surfaces with a small gap
    // between them are still found.
    m_closestDistanceThreshold = offset;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    auto rec = [&](const btCollisionObjectWrapper* w, int index) {
      PhysicsColliderRecord* r = record_of_shape(w->getCollisionShape());
      return r ? r : impl.collider_of(w->getCollisionObject(), index);
    };
    PhysicsColliderRecord* r0 = rec(w0, index0);
    PhysicsColliderRecord* r1 = rec(w1, index1);
    // The test runs on whole objects, so other children of a compound can show up as well; only
    // points between the two wanted colliders count.
    if ((r0 == a && r1 == b) || (r0 == b && r1 == a)) {
      points.push_back(cp);
      a_first.push_back(r0 == a);
    }
    return 0;
  }
};

constexpr float kContactOffset = 0.02f;  // metres: surfaces this close still count as touching

struct ContactAccum {
  Collider* a = nullptr;  // lower creation index
  Collider* b = nullptr;
  std::vector<ContactPoint> points;  // normals into a
  Vec3 impulse_on_a{0.0f};
};

enum class Phase { Enter, Stay, Exit };

// The objects that hear about a collider's events: its own, then its body's when that differs.
void targets_of(Collider* c, Object* out[2], int& n) {
  // Yields one or two objects, which is why callers pass room for two. A component on an object
  // that is both the collider's and the body's is called only once.
  n = 0;
  out[n++] = &c->object();
  if (RigidBody* b = c->attached_body())
    if (&b->object() != out[0]) out[n++] = &b->object();
}

template <class F> void deliver_to(Collider* self, F&& call) {
  Object* objects[2];
  int n = 0;
  targets_of(self, objects, n);
  for (int i = 0; i < n; ++i) {
    Object* o = objects[i];
    // The count is fixed up front so that components added by a handler miss the event being
    // delivered; the second bound in the loop covers a list that shrinks meanwhile.
    const size_t count = o->components().size();
    for (size_t j = 0; j < count && j < o->components().size(); ++j) {
      Component& c = *o->components()[j];
      if (running(c)) call(c);
    }
  }
}

}  // namespace

// Works in three stages: gather this step's trigger and contact pairs, compare them with the
// stored ones to get enter, stay and exit, then store the new pairs and call the handlers.
void PhysicsWorld::Impl::collect_and_deliver_events() {
  // Triggers, in creation order.
  std::vector<PhysicsColliderRecord*> triggers;
  for (auto& up : colliders)
    if (up->trigger && up->object && up->object_in_world) triggers.push_back(up.get());
  // Sorting by creation index makes the order of the tests independent of the order of
  // registration.
  std::sort(triggers.begin(), triggers.end(), [](auto* a, auto* b) { return a->order < b->order; });
  std::map<PairKey, ColliderPair> now_triggers;
  for (PhysicsColliderRecord* r : triggers) {
    TriggerProbe probe(*this, *r, now_triggers);
    dynamics.contactTest(r->object.get(), probe);
  }

  // Contacts from the step's manifolds.
  std::map<PairKey, ContactAccum> now_contacts;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(i);
    const int n = mf->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = mf->getBody0();
    const btCollisionObject* o1 = mf->getBody1();
    PhysicsObjectTag* t0 = tag_of(o0);
    PhysicsObjectTag* t1 = tag_of(o1);
    if (!t0 || !t1 || t0->trigger || t1->trigger) continue;
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = mf->getContactPoint(j);
      PhysicsColliderRecord* r0 = collider_of(o0, pt.m_index0);
      PhysicsColliderRecord* r1 = collider_of(o1, pt.m_index1);
      if (!r0 || !r1 || !r0->collider || !r1->collider || r0 == r1) continue;
      PairKey k = make_pair_key(r0->order, r1->order);
      // All points of the same two colliders gather in one entry, even when they come from
      // different manifolds.
      ContactAccum& acc = now_contacts[k];
      bool zero_is_a = r0->order < r1->order;
      acc.a = zero_is_a ? r0->collider : r1->collider;
      acc.b = zero_is_a ? r1->collider : r0->collider;
      // The library's normal points from body 1 toward body 0: into body 0.
      Vec3 n0 = to_vec(pt.m_normalWorldOnB);
      ContactPoint cp;
      // The two bodies' surface points differ by the gap or the penetration, so the middle is
      // reported.
      cp.point = 0.5f * (to_vec(pt.getPositionWorldOnA()) + to_vec(pt.getPositionWorldOnB()));
      // The stored normal points into a, the collider created first. With creation indices 7 for
      // r0 and 3 for r1, a is r1 and the library's normal is turned round.
      cp.normal = zero_is_a ? n0 : -n0;
      cp.separation = float(pt.getDistance());
      cp.this_collider = acc.a;
      cp.other_collider = acc.b;
      acc.points.push_back(cp);
      // Only the impulse along the normal is summed; friction is not part of it.
      acc.impulse_on_a += cp.normal * float(pt.getAppliedImpulse());
    }
  }

  // Pairs the library stopped reporting but whose surfaces are still within the contact offset.
  for (const auto& [key, pair] : contact_pairs) {
    // contact_pairs still holds the previous step's pairs here. A pair added again below becomes a
    // stay, where it would otherwise exit now and enter again a step later.
    if (now_contacts.count(key)) continue;
    PhysicsColliderRecord* ra = record(*pair.a);
    PhysicsColliderRecord* rb = record(*pair.b);
    if (!ra || !rb) continue;
    // A static collider has an object of its own, while a solid collider on a body is reached
    // through the body's compound.
    auto object_of = [](PhysicsColliderRecord* r) -> btCollisionObject* {
      if (r->object) return r->object.get();
      return r->owner && r->owner->bt ? r->owner->bt.get() : nullptr;
    };
    btCollisionObject* oa = object_of(ra);
    btCollisionObject* ob = object_of(rb);
    // An object without a broadphase handle is not in the world, so there is nothing to test and
    // the pair is left to exit.
    if (!oa || !ob || !oa->getBroadphaseHandle() || !ob->getBroadphaseHandle()) continue;
    PairProbe probe(*this, ra, rb, kContactOffset);
    dynamics.contactPairTest(oa, ob, probe);
    if (probe.points.empty()) continue;
    // No impulse is filled in for these pairs: the points come from a fresh test, not from the
    // solver, so it stays zero.
    ContactAccum& acc = now_contacts[key];
    acc.a = pair.a;
    acc.b = pair.b;
    for (size_t j = 0; j < probe.points.size(); ++j) {
      const btManifoldPoint& pt = probe.points[j];
      // The normal points into the first wrapper's collider; pair.a is the lower of the two.
      Vec3 n0 = to_vec(pt.m_normalWorldOnB);
      ContactPoint cp;
      cp.point = 0.5f * (to_vec(pt.getPositionWorldOnA()) + to_vec(pt.getPositionWorldOnB()));
      cp.normal = probe.a_first[j] ? n0 : -n0;
      cp.separation = float(pt.getDistance());
      cp.this_collider = acc.a;
      cp.other_collider = acc.b;
      acc.points.push_back(cp);
    }
  }

  // Diff against the previous step. Events are delivered after every pair is known, so handlers
  // that change the world cannot disturb the lists.
  struct TriggerEvent {
    Phase phase;
    Collider* a;
    Collider* b;
  };
  std::vector<TriggerEvent> trigger_events;
  {
    auto p = trigger_pairs.begin();
    auto q = now_triggers.begin();
    // Both maps are sorted by key, so one joint walk finds every difference. Old pairs (1,2) and
    // (1,5) against new (1,5) and (2,3) give an exit for (1,2), a stay for (1,5) and an enter for
    // (2,3).
    while (p != trigger_pairs.end() || q != now_triggers.end()) {
      if (q == now_triggers.end() || (p != trigger_pairs.end() && p->first < q->first)) {
        trigger_events.push_back({Phase::Exit, p->second.a, p->second.b});
        ++p;
      } else if (p == trigger_pairs.end() || q->first < p->first) {
        trigger_events.push_back({Phase::Enter, q->second.a, q->second.b});
        ++q;
      } else {
        trigger_events.push_back({Phase::Stay, q->second.a, q->second.b});
        ++p;
        ++q;
      }
    }
  }
  // Stored before any handler runs; the events hold copies of the collider pointers and no longer
  // need either map.
  trigger_pairs = std::move(now_triggers);

  struct ContactEvent {
    Phase phase;
    Collider* a;
    Collider* b;
    // Points into now_contacts, which must therefore stay alive and unchanged until the last event
    // is delivered.
    const ContactAccum* acc;  // null on exit
  };
  std::vector<ContactEvent> contact_events;
  std::map<PairKey, ColliderPair> next_contacts;
  {
    auto p = contact_pairs.begin();
    auto q = now_contacts.begin();
    while (p != contact_pairs.end() || q != now_contacts.end()) {
      if (q == now_contacts.end() || (p != contact_pairs.end() && p->first < q->first)) {
        contact_events.push_back({Phase::Exit, p->second.a, p->second.b, nullptr});
        ++p;
      } else if (p == contact_pairs.end() || q->first < p->first) {
        contact_events.push_back({Phase::Enter, q->second.a, q->second.b, &q->second});
        next_contacts.emplace(q->first, ColliderPair{q->second.a, q->second.b});
        ++q;
      } else {
        contact_events.push_back({Phase::Stay, q->second.a, q->second.b, &q->second});
        next_contacts.emplace(q->first, ColliderPair{q->second.a, q->second.b});
        ++p;
        ++q;
      }
    }
  }
  contact_pairs = std::move(next_contacts);

  // Pre-solve velocities of the colliders' bodies (static: zero).
  auto velocity_of = [this](Collider* c) {
    PhysicsColliderRecord* r = record(*c);
    // Looked up at delivery time; a collider with no record or no owner counts as standing still.
    return r && r->owner ? r->owner->pre_step_velocity : Vec3(0.0f);
  };
  auto body_of = [this](Collider* c) -> RigidBody* {
    PhysicsColliderRecord* r = record(*c);
    return r && r->owner ? r->owner->body : nullptr;
  };

  for (const TriggerEvent& e : trigger_events) {
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? e.a : e.b;
      Collider* other = side == 0 ? e.b : e.a;
      // Leaves the loop over both sides: once either collider is destroyed, the second side is not
      // told either.
      if (self->destroyed() || other->destroyed()) break;
      deliver_to(self, [&](Component& c) {
        // Checked again for each component, because an earlier handler of this same event may have
        // destroyed the other collider.
        if (other->destroyed()) return;
        switch (e.phase) {
          case Phase::Enter: c.on_trigger_enter(*other); break;
          case Phase::Stay: c.on_trigger_stay(*other); break;
          case Phase::Exit: c.on_trigger_exit(*other); break;
        }
      });
    }
  }

  for (const ContactEvent& e : contact_events) {
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? e.a : e.b;
      Collider* other = side == 0 ? e.b : e.a;
      if (self->destroyed() || other->destroyed()) break;
      Collision col;
      col.collider = other;
      col.body = body_of(other);
      col.object = &other->object();
      // Seen from the receiving side: at 10 m/s against something moving at 4 the same way it is
      // 6, and the other side gets -6.
      col.relative_velocity = velocity_of(self) - velocity_of(other);
      if (e.acc) {
        // A copy, so that turning the normals round for the second side leaves the shared points
        // intact. On exit there are no contacts to copy.
        col.contacts = e.acc->points;
        col.impulse = e.acc->impulse_on_a;
        // The gathered data is written from a's point of view; for b the impulse, the normals and
        // the two collider roles are all reversed.
        if (side == 1) {
          col.impulse = -col.impulse;
          for (ContactPoint& cp : col.contacts) {
            cp.normal = -cp.normal;
            std::swap(cp.this_collider, cp.other_collider);
          }
        }
      }
      deliver_to(self, [&](Component& c) {
        if (other->destroyed()) return;
        switch (e.phase) {
          case Phase::Enter: c.on_collision_enter(col); break;
          case Phase::Stay: c.on_collision_stay(col); break;
          case Phase::Exit: c.on_collision_exit(col); break;
        }
      });
    }
  }
}

}  // namespace engine
