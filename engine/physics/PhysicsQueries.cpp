// Ray and sphere casts of a PhysicsWorld.

#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Longest query the library is asked for: an infinite ray is cut here.
constexpr float kMaxQueryDistance = 1.0e5f;

// An explicit Collide wins outright, while UseGlobal defers to the global setting as it stands at
// the moment of the query; every other value leaves triggers out.
bool hits_triggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && physics::queries_hit_triggers());
}

// Filtering shared by both casts: layers of the mask, triggers as asked, never a wheel.
struct QueryFilter {
  PhysicsWorld::Impl* impl;
  LayerMask mask;
  bool triggers;

  // Runs in the broadphase, before it is known which child of a compound is hit. A body therefore
  // passes here whatever its colliders' layers are, and collider_ok applies the mask once the
  // result names a child. Objects without a tag are refused.
  bool object_ok(const btCollisionObject* o) const {
    PhysicsObjectTag* t = tag_of(o);
    if (!t) return false;
    if (t->trigger && !triggers) return false;
    if (t->collider) return collider_ok(t->collider);
    return true;  // a body: its children are checked one by one
  }
  bool collider_ok(const PhysicsColliderRecord* r) const {
    return r && r->collider && !r->wheel && mask.contains(r->layer) && (triggers || !r->trigger);
  }
};

// A collider that moves with a body reports the body's object, not its own; without an owner the
// body stays null and the collider's own object is reported.
void fill_hit(RaycastHit& hit, PhysicsColliderRecord* r) {
  hit.collider = r->collider;
  hit.body = r->owner ? r->owner->body : nullptr;
  hit.object = hit.body ? &hit.body->object() : &r->collider->object();
}

struct RayProbe : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  btVector3 from;
  PhysicsColliderRecord* best = nullptr;
  btVector3 normal;
  int triangle = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.object_ok(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  // Returning m_closestHitFraction unchanged rejects the hit: the search goes on as if it had not
  // happened, so something farther along the ray can still win.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    // One library field serves two uses: the child number when the object is a compound, the
    // triangle number when it is a mesh. It stays -1 for a plain shape.
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    PhysicsColliderRecord* rec = filter.impl->collider_of(r.m_collisionObject, index);
    if (!filter.collider_ok(rec)) return m_closestHitFraction;
    // A ray that starts inside a solid does not report it (meshes: back faces are filtered).
    if (rec->contains(from)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = rec;
    // A normal given in the object's frame has to be turned by the object's rotation; the
    // translation plays no part for a direction.
    normal = normal_in_world ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    triangle = rec->desc.kind == PhysicsShapeDesc::Kind::Mesh ? index : -1;
    return r.m_hitFraction;
  }
};

struct SweepProbe : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  PhysicsColliderRecord* best = nullptr;
  btVector3 point, normal;
  int triangle = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.object_ok(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    // Skipping the overlap instead of ending the cast lets the sphere leave what it starts in and
    // still hit something farther on.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;  // overlapping at the start
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    PhysicsColliderRecord* rec = filter.impl->collider_of(r.m_hitCollisionObject, index);
    if (!filter.collider_ok(rec)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best = rec;
    // Despite its name the library delivers this point in world space, so unlike the normal it
    // needs no transform.
    point = r.m_hitPointLocal;
    normal = normal_in_world ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    triangle = rec->desc.kind == PhysicsShapeDesc::Kind::Mesh ? index : -1;
    return r.m_hitFraction;
  }
};

}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance,
                           LayerMask mask, QueryTriggerInteraction triggers) {
  hit = RaycastHit{};
  float len = glm::length(direction);
  // The comparisons are negated so that a NaN length or distance fails them too. The hit has
  // already been reset, so a false return never leaves old data in it.
  if (!(len > 1e-12f) || !(max_distance > 0.0f) || mask.bits == 0) return false;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
  sync();
  float dist = std::min(max_distance, kMaxQueryDistance);
  Vec3 dir = direction / len;
  btVector3 from = to_bt(origin), to = to_bt(origin + dir * dist);
  RayProbe probe;
  probe.filter = QueryFilter{impl_.get(), mask, hits_triggers(triggers)};
  probe.from = from;
  probe.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  impl_->dynamics.rayTest(from, to, probe);
  if (!probe.best) return false;
  fill_hit(hit, probe.best);
  // The fraction is relative to the cut distance, so it must be scaled by dist and not by
  // max_distance. With dist 40, a fraction of 0.25 gives 10.
  hit.distance = float(probe.m_closestHitFraction) * dist;
  hit.point = origin + dir * hit.distance;
  hit.normal = math::normalize(to_vec(probe.normal));
  hit.triangle_index = probe.triangle;
  return true;
}

bool PhysicsWorld::sphere_cast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                               float max_distance, LayerMask mask, QueryTriggerInteraction triggers) {
  hit = RaycastHit{};
  float len = glm::length(direction);
  if (!(len > 1e-12f) || !(max_distance > 0.0f) || !(radius > 0.0f) || mask.bits == 0) return false;
  sync();
  float dist = std::min(max_distance, kMaxQueryDistance);
  Vec3 dir = direction / len;
  // The shape is only needed during the call, so it can live on the stack. Both end transforms
  // share the identity rotation, which makes the sweep a pure translation.
  btSphereShape sphere(radius);
  SweepProbe probe;
  probe.filter = QueryFilter{impl_.get(), mask, hits_triggers(triggers)};
  btTransform from(btQuaternion::getIdentity(), to_bt(origin));
  btTransform to(btQuaternion::getIdentity(), to_bt(origin + dir * dist));
  impl_->dynamics.convexSweepTest(&sphere, from, to, probe);
  if (!probe.best) return false;
  fill_hit(hit, probe.best);
  // This is how far the sphere's centre travels, not how far away the touched point is: a sphere
  // of radius 0.5 cast straight at a wall 10 ahead reports about 9.5, with the point at 10.
  hit.distance = float(probe.m_closestHitFraction) * dist;
  hit.point = to_vec(probe.point);
  hit.normal = math::normalize(to_vec(probe.normal));
  hit.triangle_index = probe.triangle;
  return true;
}

}  // namespace engine
