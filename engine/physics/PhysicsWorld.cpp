// The physics world's structure: records of colliders and bodies and the library objects built
// from them. The step and its events are in PhysicsStep.cpp, queries in PhysicsQueries.cpp, the
// wheel model in WheelSolver.cpp.
//
// Sections:
//   records and helpers      relative poses, inside tests
//   library callbacks        pair filters, material combination, internal edges
//   registration             add / remove / ignore
//   structure                polling the components, building shapes, objects and bodies

#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <LinearMath/btGeometryUtil.h>

#include <algorithm>
#include <cmath>

namespace engine {

// ---- records and helpers -----------------------------------------------------------------------

namespace {

constexpr int kTriggerGroup = 64;  // broadphase group of trigger objects: they pair with nothing
constexpr float kHullMargin = 0.01f;

float max_abs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
float max_abs3(const Vec3& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

}  // namespace

// Walks up from t, applying each parent's scale, rotation and position in turn, and stops at the
// ancestor. Of the ancestor only the scale is applied, so the result is in its axes but in scaled
// units: a child at x = 1 under an ancestor scaled by 2 gets x = 2. If the ancestor is not above
// t, the walk ends at the root and the pose is relative to that instead.
Pose relative_pose(const Transform& t, const Transform& ancestor) {
  Pose p;
  if (&t == &ancestor) return p;
  p.position = t.local_position();
  p.rotation = t.local_rotation();
  const Transform* cur = t.parent();
  while (cur && cur != &ancestor) {
    p.position = cur->local_position() + cur->local_rotation() * (cur->local_scale() * p.position);
    p.rotation = cur->local_rotation() * p.rotation;
    cur = cur->parent();
  }
  if (cur == &ancestor) p.position = ancestor.local_scale() * p.position;
  return p;
}

PhysicsColliderRecord::~PhysicsColliderRecord() { free_shape(); }

// The shape goes first because a triangle mesh shape points into mesh_arrays and edge_info, and
// mesh_arrays in turn points into the vertex and index vectors. Calling it again on an empty
// record does nothing, since deleting null is allowed.
void PhysicsColliderRecord::free_shape() {
  delete shape;
  shape = nullptr;
  mesh_in_use.reset();
  mesh_arrays.reset();
  edge_info.reset();
  mesh_vertices.clear();
  mesh_indices.clear();
  hull_planes.clear();
}

// A collider with its own object is placed by that object. A solid collider of a body has none, so
// its pose is the body's times the child transform in the compound. A record that is in neither
// place gets the identity.
btTransform PhysicsColliderRecord::shape_world_transform() const {
  if (object) return object->getWorldTransform();
  if (owner && owner->bt && owner->compound && child_index >= 0 && child_index < owner->compound->getNumChildShapes())
    return owner->bt->getWorldTransform() * owner->compound->getChildTransform(child_index);
  return btTransform::getIdentity();
}

// Brings the point into the shape's own frame, so each case is a test around the origin. A
// triangle mesh has a surface but no inside and reports false.
bool PhysicsColliderRecord::contains(const btVector3& world_point) const {
  if (!shape) return false;
  btVector3 p = shape_world_transform().invXform(world_point);
  switch (desc.kind) {
    case PhysicsShapeDesc::Kind::Box: {
      btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      return std::fabs(p.x()) <= h.x() && std::fabs(p.y()) <= h.y() && std::fabs(p.z()) <= h.z();
    }
    case PhysicsShapeDesc::Kind::Sphere:
      return p.length() <= static_cast<const btSphereShape*>(shape)->getRadius();
    case PhysicsShapeDesc::Kind::Capsule: {
      auto* c = static_cast<const btCapsuleShape*>(shape);
      int axis = c->getUpAxis();
      float half = float(c->getHalfHeight());
      btVector3 q = p;
      // Clamping the coordinate along the axis gives the nearest point on the capsule's core
      // segment, and the distance to it is compared with the radius. The half height covers the
      // cylinder only, not the caps.
      q[axis] = std::clamp(float(p[axis]), -half, half);
      return (p - q).length() <= c->getRadius();
    }
    case PhysicsShapeDesc::Kind::Convex:
      // Each plane stores its outward normal in x, y, z and its offset in the fourth component, so
      // a positive sum means outside. The small tolerance accepts points on a face. Without
      // planes, nothing counts as inside.
      for (const btVector3& plane : hull_planes)
        if (plane.dot(p) + plane[3] > 1e-5f) return false;
      return !hull_planes.empty();
    default:
      return false;
  }
}

// The library's body origin is the centre of mass, whereas the engine's pose is that of the
// object. This and set_object_pose convert between the two with com, so com must be the one the
// library body was built with.
Pose PhysicsBodyRecord::object_pose() const {
  const btTransform& t = bt->getWorldTransform();
  Pose p;
  p.rotation = to_quat(t.getRotation());
  p.position = to_vec(t.getOrigin()) - p.rotation * com;
  return p;
}

void PhysicsBodyRecord::set_object_pose(const Pose& p) {
  btTransform t(to_bt(p.rotation), to_bt(p.position + p.rotation * com));
  bt->setWorldTransform(t);
  // The library keeps a second transform for its own interpolation. Setting both keeps a teleport
  // from being read as motion from the old place.
  bt->setInterpolationWorldTransform(t);
}

// ---- library callbacks -------------------------------------------------------------------------

namespace {

bool child_pair_filter(const btCollisionShape* s0, const btCollisionShape* s1) {
  PhysicsColliderRecord* a = record_of_shape(s0);
  PhysicsColliderRecord* b = record_of_shape(s1);
  // A shape without a record is let through, since there are no layers or ignore entries to check
  // it against.
  if (!a || !b) return true;
  if (!a->collider || !b->collider) return false;  // removed this frame, rebuilt at the next sync
  return a->impl->pair_allowed(a, b);
}

// Internal-edge smoothing of meshes, and the averaged materials of the two colliders (compound
// children keep their own materials).
bool contact_added(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                   const btCollisionObjectWrapper* w1, int part1, int index1) {
  // Only an object of its own carries a collider in its tag, so edge smoothing applies to
  // standalone meshes. Either side may be the mesh, hence the two mirrored calls.
  PhysicsObjectTag* t0 = tag_of(w0->getCollisionObject());
  PhysicsObjectTag* t1 = tag_of(w1->getCollisionObject());
  if (t1 && t1->collider && t1->collider->edge_info) btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
  if (t0 && t0->collider && t0->collider->edge_info) btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
  PhysicsColliderRecord* a = record_of_wrapper(w0);
  PhysicsColliderRecord* b = record_of_wrapper(w1);
  if (a && b) {
    // Replaces the library's own combination of the two values. Friction 0.6 against 0.2 gives
    // 0.4. With a record on one side only, the library's result stays.
    cp.m_combinedFriction = 0.5f * (a->material.friction + b->material.friction);
    cp.m_combinedRestitution = 0.5f * (a->material.bounciness + b->material.bounciness);
  }
  return true;
}

void install_callbacks() {
  // Process-wide hooks of the library; every world shares them and finds its own state through
  // the records.
  gCompoundChildShapePairCallback = &child_pair_filter;
  gContactAddedCallback = &contact_added;
}

}  // namespace

// Rejects pairs by object before contact generation. Two objects without a body cannot push each
// other, and objects of the same body must not. When both sides are single colliders the full pair
// test runs here; a compound stands for several colliders, so its pair passes on to
// child_pair_filter.
bool PhysicsDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!btCollisionDispatcher::needsCollision(a, b)) return false;
  PhysicsObjectTag* ta = tag_of(a);
  PhysicsObjectTag* tb = tag_of(b);
  if (!ta || !tb) return true;
  if (!ta->body && !tb->body) return false;
  if (ta->body && ta->body == tb->body) return false;
  PhysicsColliderRecord* ca = ta->collider;
  PhysicsColliderRecord* cb = tb->collider;
  if (ca && cb) return ca->collider && cb->collider && ca->impl->pair_allowed(ca, cb);
  return true;  // compound children are filtered one by one
}

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
  install_callbacks();
  // Several contact points per convex-triangle and convex-plane test: one point per test lets a
  // box sliding over a mesh rock on a corner as the old points drop out.
  config.setConvexConvexMultipointIterations(3, 3);
  config.setPlaneConvexMultipointIterations(3, 3);
  dynamics.setGravity(btVector3(0, 0, 0));  // gravity is applied by the engine, per body
  // Static objects are updated when they move; only moving ones need their bounds each step.
  dynamics.setForceUpdateAllAabbs(false);
}

// The library world holds plain pointers to these objects, so they are taken out while the records
// that own them still exist.
PhysicsWorld::Impl::~Impl() {
  for (auto& b : bodies)
    if (b->bt) dynamics.removeRigidBody(b->bt.get());
  for (auto& c : colliders)
    if (c->object && c->object_in_world) dynamics.removeCollisionObject(c->object.get());
}

// The one rule for whether two colliders may touch, shared by the object filter and the child
// filter: not the same collider, not two of the same body, layers that collide, and no entry in
// the ignore set. Two static colliders both have a null owner, so the owner test does not treat
// them as one body.
bool PhysicsWorld::Impl::pair_allowed(const PhysicsColliderRecord* a, const PhysicsColliderRecord* b) const {
  if (a == b) return false;
  if (a->owner && a->owner == b->owner) return false;
  if (!physics::layers_collide(a->layer, b->layer)) return false;
  if (!ignored.empty() && ignored.count(make_pair_key(a->order, b->order))) return false;
  return true;
}

PhysicsColliderRecord* PhysicsWorld::Impl::record(const Collider& c) const {
  auto it = collider_index.find(&c);
  return it == collider_index.end() ? nullptr : it->second;
}

// Finds the engine's collider behind a library object. For a compound, child_index selects the
// child, and an index outside the list is accepted only if there is a single child to mean. The
// result can be null for a child removed since the last rebuild.
PhysicsColliderRecord* PhysicsWorld::Impl::collider_of(const btCollisionObject* object, int child_index) const {
  PhysicsObjectTag* t = tag_of(object);
  if (!t) return nullptr;
  if (t->collider) return t->collider;
  if (t->body) {
    auto& ch = t->body->children;
    if (child_index >= 0 && child_index < int(ch.size())) return ch[size_t(child_index)];
    return ch.size() == 1 ? ch[0] : nullptr;
  }
  return nullptr;
}

// ---- registration ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  // Components outlive the service during teardown: unhook them first.
  for (auto& c : impl_->colliders)
    if (c->collider) c->collider->physics_ = nullptr;
  for (auto& b : impl_->bodies)
    if (b->body) {
      b->body->physics_ = nullptr;
      b->body->record_ = nullptr;
    }
}

// Only creates the record and marks the structure dirty; the shape and library object are built by
// the next sync_structure. A collider belongs to one world at a time, so it leaves its former
// world first.
void PhysicsWorld::add(Collider& c) {
  if (c.physics_ == this) return;
  if (c.physics_) c.physics_->remove(c);
  auto r = std::make_unique<PhysicsColliderRecord>();
  r->impl = impl_.get();
  r->collider = &c;
  r->order = c.creation_index();
  r->wheel = c.is_wheel();
  impl_->collider_index[&c] = r.get();
  impl_->colliders.push_back(std::move(r));
  c.physics_ = this;
  impl_->structure_dirty = true;
}

// Takes the collider out of the lookups at once but moves its record to the graveyard instead of
// freeing it. The owner's compound can still point to the record's shape until the body is
// rebuilt. Calling it for a collider of another world does nothing.
void PhysicsWorld::remove(Collider& c) {
  if (c.physics_ != this) return;
  c.physics_ = nullptr;
  Impl& m = *impl_;
  auto it = m.collider_index.find(&c);
  if (it == m.collider_index.end()) return;
  PhysicsColliderRecord* r = it->second;
  m.collider_index.erase(it);
  m.drop_pairs_of(&c);
  m.remove_collider_object(*r);
  if (r->owner) {
    r->owner->dirty = true;
    // The slot is set to null rather than erased, so that the remaining children keep the indices
    // they have in the compound.
    for (auto& ch : r->owner->children)
      if (ch == r) ch = nullptr;  // the compound keeps the shape until the owner is rebuilt
    std::erase(r->owner->triggers, r);
    if (r->wheel) std::erase(r->owner->wheels, static_cast<WheelCollider*>(&c));
  }
  r->collider = nullptr;
  auto pos = std::find_if(m.colliders.begin(), m.colliders.end(), [&](auto& p) { return p.get() == r; });
  m.graveyard_colliders.push_back(std::move(*pos));
  m.colliders.erase(pos);
  m.structure_dirty = true;
}

void PhysicsWorld::add(RigidBody& b) {
  if (b.physics_ == this) return;
  if (b.physics_) b.physics_->remove(b);
  auto r = std::make_unique<PhysicsBodyRecord>();
  r->impl = impl_.get();
  r->body = &b;
  r->order = b.creation_index();
  b.physics_ = this;
  b.record_ = r.get();
  impl_->body_index[&b] = r.get();
  impl_->bodies.push_back(std::move(r));
  impl_->structure_dirty = true;
}

// Removes the library body at once and detaches its colliders, whose own objects go too. At the
// next sync they look for another body further up the hierarchy, or become static if there is
// none. The record waits in the graveyard until that sync.
void PhysicsWorld::remove(RigidBody& b) {
  if (b.physics_ != this) return;
  Impl& m = *impl_;
  auto it = m.body_index.find(&b);
  if (it == m.body_index.end()) return;
  PhysicsBodyRecord* r = it->second;
  // Keep the motion for a later re-enable.
  if (r->bt) {
    // Read before the library body leaves the world; build_body starts from these two fields when
    // it makes a body for the component again.
    b.velocity_ = to_vec(r->bt->getLinearVelocity());
    b.angular_velocity_ = to_vec(r->bt->getAngularVelocity());
    m.dynamics.removeRigidBody(r->bt.get());
  }
  b.physics_ = nullptr;
  b.record_ = nullptr;
  m.body_index.erase(it);
  for (auto& c : m.colliders)
    if (c->owner == r) {
      c->owner = nullptr;
      c->child_index = -1;
      c->built = false;
      m.remove_collider_object(*c);
    }
  r->body = nullptr;
  auto pos = std::find_if(m.bodies.begin(), m.bodies.end(), [&](auto& p) { return p.get() == r; });
  m.graveyard_bodies.push_back(std::move(*pos));
  m.bodies.erase(pos);
  m.structure_dirty = true;
}

// Entries are keyed by creation index, so they do not depend on a record existing here: an ignored
// pair stays ignored while one of its colliders is removed and added again. Repeating a setting
// returns early and leaves cached contacts alone.
void PhysicsWorld::ignore_collision(const Collider& a, const Collider& b, bool ignore) {
  Impl& m = *impl_;
  PairKey k = make_pair_key(a.creation_index(), b.creation_index());
  bool changed = ignore ? m.ignored.insert(k).second : m.ignored.erase(k) > 0;
  if (!changed) return;
  if (ignore) {
    // The tracked touches are erased here, so the pair is not carried into the next step as still
    // touching.
    m.trigger_pairs.erase(k);
    m.contact_pairs.erase(k);
  }
  // Contacts cached by the library for the pair must go (and may form again when un-ignored).
  if (PhysicsColliderRecord* r = m.record(a)) m.refresh_pairs_of(*r);
  if (PhysicsColliderRecord* r = m.record(b)) m.refresh_pairs_of(*r);
}

bool PhysicsWorld::is_ignoring(const Collider& a, const Collider& b) const {
  return impl_->ignored.count(make_pair_key(a.creation_index(), b.creation_index())) > 0;
}

void PhysicsWorld::Impl::drop_pairs_of(const Collider* c) {
  std::erase_if(trigger_pairs, [&](const auto& kv) { return kv.second.a == c || kv.second.b == c; });
  std::erase_if(contact_pairs, [&](const auto& kv) { return kv.second.a == c || kv.second.b == c; });
}

void PhysicsWorld::Impl::remove_collider_object(PhysicsColliderRecord& r) {
  if (r.object && r.object_in_world) dynamics.removeCollisionObject(r.object.get());
  r.object_in_world = false;
  r.object.reset();
}

void PhysicsWorld::Impl::refresh_pairs_of(PhysicsColliderRecord& r) {
  // A solid collider inside a body has no object of its own, so the whole body is refreshed. This
  // also drops the cached contacts of its sibling colliders, which then have to form anew.
  btCollisionObject* o = r.object ? r.object.get() : (r.owner && r.owner->bt ? r.owner->bt.get() : nullptr);
  if (o && o->getBroadphaseHandle()) dynamics.refreshBroadphaseProxy(o);
}

// ---- structure ---------------------------------------------------------------------------------

void PhysicsWorld::sync() { impl_->sync_structure(); }

// Gives each collider the nearest body at or above its object. A RigidBody that is not registered
// in this world is passed over, and the search goes on upward. A change of owner marks both bodies
// dirty, because both compounds change, and forces a rebuild of the collider, since the kind of
// its object depends on the owner.
void PhysicsWorld::Impl::assign_owners() {
  for (auto& up : colliders) {
    PhysicsColliderRecord& r = *up;
    PhysicsBodyRecord* found = nullptr;
    for (const Object* o = &r.collider->object(); o && !found; o = o->parent())
      if (RigidBody* rb = o->get_component<RigidBody>()) {
        auto it = body_index.find(rb);
        if (it != body_index.end()) found = it->second;
      }
    if (found == r.owner) continue;
    if (r.owner) {
      r.owner->dirty = true;
      std::erase(r.owner->triggers, &r);
      for (auto& ch : r.owner->children)
        if (ch == &r) ch = nullptr;
    }
    r.owner = found;
    r.child_index = -1;
    r.built = false;
    remove_collider_object(r);
    if (found) found->dirty = true;
  }
}

// Compares the components with what their records were built from and rebuilds only what differs.
// The order matters: owners first, because build_collider depends on them; then shapes, because
// build_body puts them into compounds; masses last, for bodies that needed no rebuild.
void PhysicsWorld::Impl::sync_structure() {
  graveyard_colliders.clear();
  graveyard_bodies.clear();
  // Edits of the components since the last sync.
  for (auto& up : colliders) {
    PhysicsColliderRecord& r = *up;
    Collider& c = *r.collider;
    PhysicsShapeDesc d = c.shape();
    Vec3 s = c.transform().lossy_scale();
    bool trig = !r.wheel && c.is_trigger();
    // A collider that switches between solid and trigger moves to the other kind of pair, so
    // touches tracked under the old kind are dropped.
    if (trig != r.trigger) drop_pairs_of(&c);
    if (!(d == r.desc) || s != r.scale || trig != r.trigger) {
      r.built = false;
      if (r.owner) r.owner->dirty = true;
    }
    int layer = c.object().layer();
    if (layer != r.layer) {
      r.layer = layer;
      // A layer changes which pairs are allowed but not the shape, so renewing the pairs is
      // enough. A collider that is not built gets its layer in build_collider.
      if (r.built) refresh_pairs_of(r);
    }
    // contact_added reads the material from the record, so copying it is enough and an edit needs
    // no rebuild.
    r.material = c.material();
  }
  for (auto& up : bodies) {
    PhysicsBodyRecord& b = *up;
    RigidBody& rb = *b.body;
    if (rb.is_kinematic_ != b.kinematic) b.dirty = true;
    if (rb.custom_center_of_mass_ && rb.center_of_mass_ != b.com) b.dirty = true;
    // Counts the ancestors of the body's object: 0 for a root object, 2 for a grandchild of one.
    int depth = 0;
    for (const Object* o = rb.object().parent(); o; o = o->parent()) ++depth;
    b.depth = depth;
  }
  assign_owners();
  for (auto& up : colliders)
    if (!up->built) build_collider(*up);
  for (auto& up : bodies)
    if (up->dirty || !up->bt) build_body(*up);
  for (auto& up : bodies)
    if (up->bt && up->body->mass_ != up->applied_mass) update_mass(*up);
  structure_dirty = false;
}

namespace {

// Makes a hull with the scale baked into its points and fills hull_planes for contains(). It
// appends to hull_planes, so the record must have been through free_shape first. A mesh without
// vertices gives null.
btCollisionShape* make_convex(PhysicsColliderRecord& r, const PhysicsMesh& mesh, const Vec3& scale) {
  if (mesh.vertices.empty()) return nullptr;
  btConvexHullShape raw;
  for (const Vec3& v : mesh.vertices) raw.addPoint(to_bt(v * scale), false);
  raw.recalcLocalAabb();
  btAlignedObjectArray<btVector3> points;
  if (mesh.vertices.size() > 64) {
    // Many-vertex hulls (a car shell) are reduced to their outline: the contact cost grows with it.
    raw.setMargin(0);
    btShapeHull reduced(&raw);
    reduced.buildHull(0);
    for (int i = 0; i < reduced.numVertices(); ++i) points.push_back(reduced.getVertexPointer()[i]);
  } else {
    for (int i = 0; i < raw.getNumPoints(); ++i) points.push_back(raw.getUnscaledPoints()[i]);
  }
  auto* hull = new btConvexHullShape();
  for (int i = 0; i < points.size(); ++i) hull->addPoint(points[i], false);
  hull->recalcLocalAabb();
  hull->setMargin(kHullMargin);
  btAlignedObjectArray<btVector3> planes;
  // The planes come from the bare points, so contains() tests the hull without the margin that
  // collision adds around it.
  btGeometryUtil::getPlaneEquationsFromVertices(points, planes);
  for (int i = 0; i < planes.size(); ++i) r.hull_planes.push_back(planes[i]);
  return hull;
}

}  // namespace

// Rebuilds the shape from the component and, for a static or trigger collider, its own library
// object. A solid collider of a body stops at the shape, which build_body then puts into the
// compound. A wheel gets neither.
void PhysicsWorld::Impl::build_collider(PhysicsColliderRecord& r) {
  Collider& c = *r.collider;
  remove_collider_object(r);
  r.free_shape();
  r.desc = c.shape();
  r.scale = c.transform().lossy_scale();
  r.trigger = !r.wheel && c.is_trigger();
  r.layer = c.object().layer();
  r.material = c.material();
  // Set before the shape is attempted, so that a collider that cannot have one is not tried again
  // at each sync, but only once an edit or a change of owner clears the flag.
  r.built = true;
  // The owner's compound still points to the shape freed above. Marking the body dirty makes it
  // take up the new one later in the same sync.
  if (r.owner) r.owner->dirty = true;
  if (r.wheel) return;
  if (auto* mc = dynamic_cast<MeshCollider*>(&c)) r.mesh_in_use = mc->mesh();

  const Vec3 s = r.scale;
  const PhysicsShapeDesc& d = r.desc;
  const std::string where = "collider on '" + c.object().path() + "'";
  switch (d.kind) {
    case PhysicsShapeDesc::Kind::None: break;
    case PhysicsShapeDesc::Kind::Box: {
      // A mirrored scale gives a negative product, hence the absolute value: size 2 scaled by -0.5
      // has half extent 0.5. The lower limit keeps a flat box from having zero thickness.
      Vec3 h = glm::abs(d.size * s) * 0.5f;
      h = glm::max(h, Vec3(1e-4f));
      r.shape = new btBoxShape(to_bt(h));
      break;
    }
    case PhysicsShapeDesc::Kind::Sphere:
      // A sphere cannot be stretched, so the largest scale component counts: radius 0.5 under
      // scale (1, 2, 3) becomes 1.5.
      r.shape = new btSphereShape(std::max(1e-4f, std::fabs(d.radius) * max_abs3(s)));
      break;
    case PhysicsShapeDesc::Kind::Capsule: {
      int axis = std::clamp(d.direction, 0, 2);
      float across = axis == 0 ? max_abs(s.y, s.z) : axis == 1 ? max_abs(s.x, s.z) : max_abs(s.x, s.y);
      float radius = std::max(1e-4f, std::fabs(d.radius) * across);
      float height = std::fabs(d.height * s[axis]);
      // The engine's height includes the caps, the library's only the cylinder between them.
      // Height 2 with radius 0.5 leaves a cylinder of 1; a height below twice the radius leaves 0,
      // which is a sphere.
      float cylinder = std::max(0.0f, height - 2.0f * radius);
      if (axis == 0) r.shape = new btCapsuleShapeX(radius, cylinder);
      else if (axis == 1) r.shape = new btCapsuleShape(radius, cylinder);
      else r.shape = new btCapsuleShapeZ(radius, cylinder);
      break;
    }
    case PhysicsShapeDesc::Kind::Convex:
      if (!d.mesh || d.mesh->vertices.empty()) {
        log::once("physics-empty-mesh:" + c.object().path(), LogLevel::Warning, "Mesh " + where + ": no vertices; no shape");
        break;
      }
      r.shape = make_convex(r, *d.mesh, s);
      break;
    case PhysicsShapeDesc::Kind::Mesh: {
      if (r.owner && !r.trigger && !r.owner->body->is_kinematic_) {
        log::once("physics-dynamic-mesh:" + c.object().path(), LogLevel::Error,
                  "Mesh " + where + ": a triangle mesh cannot move with a dynamic body; set convex. Skipped");
        break;
      }
      if (!d.mesh || d.mesh->vertices.empty() || d.mesh->indices.size() < 3) {
        log::once("physics-empty-mesh:" + c.object().path(), LogLevel::Warning, "Mesh " + where + ": no triangles; no shape");
        break;
      }
      const PhysicsMesh& m = *d.mesh;
      r.mesh_vertices.reserve(m.vertices.size() * 3);
      for (const Vec3& v : m.vertices) {
        Vec3 p = v * s;
        r.mesh_vertices.insert(r.mesh_vertices.end(), {p.x, p.y, p.z});
      }
      size_t bad = 0;
      const size_t n = m.vertices.size();
      // The bound leaves out a partial triangle at the end: 7 indices give two triangles, and the
      // remainder makes the warning below fire. A triangle with an index past the vertices is
      // dropped whole, so the library does not read beyond the vertex array.
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], e = m.indices[i + 2];
        if (a >= n || b >= n || e >= n) {
          ++bad;
          continue;
        }
        r.mesh_indices.insert(r.mesh_indices.end(), {int(a), int(b), int(e)});
      }
      if (bad || m.indices.size() % 3)
        log::once("physics-bad-indices:" + c.object().path(), LogLevel::Warning,
                  "Mesh " + where + ": " + std::to_string(bad) + " triangles with indices beyond the " +
                      std::to_string(n) + " vertices (or a partial triangle) skipped");
      if (r.mesh_indices.empty()) break;
      // The library keeps pointers into both vectors and does not copy them, so they must not
      // change while the shape exists. That is why they are filled completely before this point.
      r.mesh_arrays = std::make_unique<btTriangleIndexVertexArray>(
          int(r.mesh_indices.size() / 3), r.mesh_indices.data(), int(3 * sizeof(int)), int(n), r.mesh_vertices.data(),
          int(3 * sizeof(btScalar)));
      auto* tri = new btBvhTriangleMeshShape(r.mesh_arrays.get(), true);
      r.edge_info = std::make_unique<btTriangleInfoMap>();
      // Also attaches the edge information to the shape, so the map has to live as long as the
      // shape does. contact_added uses it to correct contact normals at edges shared by two
      // triangles.
      btGenerateInternalEdgeInfo(tri, r.edge_info.get());
      r.shape = tri;
      break;
    }
  }
  if (!r.shape) return;
  r.shape->setUserPointer(&r);

  // Solid colliders of a body live in its compound; everything else gets its own object.
  if (r.owner && !r.trigger) return;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(r.shape);
  // Without this flag the library does not call contact_added for the object's contacts, and
  // neither averaged materials nor edge smoothing would take effect.
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= r.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  obj->setCollisionFlags(flags);
  r.object = std::move(obj);
  r.tag.collider = &r;
  r.tag.body = r.owner;
  r.tag.trigger = r.trigger;
  r.object->setUserPointer(&r.tag);
  btTransform pose;
  Vec3 center = d.center * s;
  if (r.owner && r.owner->bt) {
    r.relative = relative_pose(c.transform(), r.owner->body->transform());
    pose = r.owner->bt->getWorldTransform() *
           to_bt(r.relative.position + r.relative.rotation * center - r.owner->com, r.relative.rotation);
  } else {
    const Transform& t = c.transform();
    Quat q = t.rotation();
    pose = to_bt(t.position() + q * center, q);
  }
  r.object->setWorldTransform(pose);
  if (r.trigger)
    dynamics.addCollisionObject(r.object.get(), kTriggerGroup, 0);
  else
    dynamics.addCollisionObject(r.object.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  r.object_in_world = true;
}

namespace {

// Volume of a shape, the weight of its share of the body's mass.
float shape_volume(const PhysicsColliderRecord& r) {
  btVector3 lo, hi;
  r.shape->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 e = hi - lo;
  switch (r.desc.kind) {
    case PhysicsShapeDesc::Kind::Box: return float(e.x() * e.y() * e.z());
    case PhysicsShapeDesc::Kind::Sphere: {
      float rad = float(static_cast<const btSphereShape*>(r.shape)->getRadius());
      // The factor is 4/3 pi.
      return 4.18879f * rad * rad * rad;
    }
    case PhysicsShapeDesc::Kind::Capsule: {
      auto* c = static_cast<const btCapsuleShape*>(r.shape);
      float rad = float(c->getRadius()), half = float(c->getHalfHeight());
      // A cylinder plus two half spheres: radius 0.5 and half height 0.5 give about 0.785 + 0.524
      // = 1.309.
      return math::kPi * rad * rad * 2.0f * half + 4.18879f * rad * rad * rad;
    }
    default: return 0.5f * float(e.x() * e.y() * e.z());  // a hull fills about half its box
  }
}

}  // namespace

// Replaces the library body with one made from the current colliders while keeping pose,
// velocities and sleep state. It reads the old state first, then gathers the members, derives
// centre of mass and inertia, and adds the new body to the world. The shapes must already be
// built.
void PhysicsWorld::Impl::build_body(PhysicsBodyRecord& b) {
  RigidBody& rb = *b.body;
  const Transform& bt_transform = rb.transform();
  // State to carry over.
  Pose pose{bt_transform.position(), bt_transform.rotation()};
  Vec3 lin = rb.velocity_, ang = rb.angular_velocity_;
  Vec3 old_com = b.com;
  bool had_body = bool(b.bt);
  int activation = ACTIVE_TAG;
  if (had_body) {
    // Must be read before b.com changes below, because the conversion from the library's origin
    // uses the old centre of mass.
    pose = b.object_pose();
    lin = to_vec(b.bt->getLinearVelocity());
    ang = to_vec(b.bt->getAngularVelocity());
    activation = b.bt->getActivationState();
    dynamics.removeRigidBody(b.bt.get());
    b.bt.reset();
  }

  // Members: solid colliders with a shape (compound), triggers and wheels, in creation order.
  std::vector<PhysicsColliderRecord*> members;
  for (auto& up : colliders)
    if (up->owner == &b) members.push_back(up.get());
  // A collider that was removed and added again sits at the end of the list, so sorting by
  // creation index keeps the child order the same across rebuilds.
  std::sort(members.begin(), members.end(), [](auto* x, auto* y) { return x->order < y->order; });
  b.children.clear();
  b.triggers.clear();
  b.wheels.clear();
  for (PhysicsColliderRecord* r : members) {
    r->child_index = -1;
    if (r->wheel) b.wheels.push_back(static_cast<WheelCollider*>(r->collider));
    else if (r->trigger) b.triggers.push_back(r);
    else if (r->shape) b.children.push_back(r);
  }

  // Centre of mass and inertia from the children.
  float total_volume = 0.0f;
  Vec3 centroid(0.0f);
  for (PhysicsColliderRecord* r : b.children) {
    r->relative = relative_pose(r->collider->transform(), bt_transform);
    Vec3 c = r->relative.position + r->relative.rotation * (r->desc.center * r->scale);
    // The lower limit keeps the total above zero for shapes without volume. The weighted mean of a
    // volume of 1 at x = 0 and a volume of 3 at x = 2 is x = 1.5. Without children the centroid
    // stays at the object's origin.
    float v = std::max(shape_volume(*r), 1e-9f);
    total_volume += v;
    centroid += c * v;
  }
  if (total_volume > 0.0f) centroid /= total_volume;
  b.com = rb.custom_center_of_mass_ ? rb.center_of_mass_ : centroid;

  b.compound = std::make_unique<btCompoundShape>(false, int(b.children.size()));
  glm::mat3 inertia(0.0f);
  for (size_t i = 0; i < b.children.size(); ++i) {
    PhysicsColliderRecord* r = b.children[i];
    Vec3 c = r->relative.position + r->relative.rotation * (r->desc.center * r->scale);
    // Children are placed relative to the centre of mass, since that is where the library puts the
    // body's origin.
    b.compound->addChildShape(to_bt(c - b.com, r->relative.rotation), r->shape);
    r->child_index = int(i);
    // Inertia per kg of the whole body: this child's share, turned into the body axes and moved
    // to the centre of mass.
    float share = total_volume > 0.0f ? std::max(shape_volume(*r), 1e-9f) / total_volume : 0.0f;
    btVector3 local;
    r->shape->calculateLocalInertia(share, local);
    glm::mat3 rot = glm::mat3_cast(r->relative.rotation);
    glm::mat3 diag(0.0f);
    diag[0][0] = float(local.x());
    diag[1][1] = float(local.y());
    diag[2][2] = float(local.z());
    Vec3 dpos = c - b.com;
    // Parallel axis theorem: a share of 0.25 at 2 m along x adds 1 about y and z and nothing about
    // x.
    glm::mat3 parallel = share * (glm::dot(dpos, dpos) * glm::mat3(1.0f) - glm::outerProduct(dpos, dpos));
    inertia += rot * diag * glm::transpose(rot) + parallel;
  }
  // The library takes one value per axis, so only the diagonal is kept. A body without solid
  // colliders gets 0.1 per kilogram on each axis, so that it can still turn.
  b.unit_inertia = b.children.empty() ? Vec3(0.1f) : Vec3(inertia[0][0], inertia[1][1], inertia[2][2]);
  // The library reads a zero inertia as an axis that cannot turn, which the lower limit prevents.
  b.unit_inertia = glm::max(b.unit_inertia, Vec3(1e-6f));

  b.kinematic = rb.is_kinematic_;
  float mass = b.kinematic ? 0.0f : rb.mass_;
  btVector3 inertia_bt = b.kinematic ? btVector3(0, 0, 0) : to_bt(b.unit_inertia * rb.mass_);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia_bt);
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  info.m_friction = 0.6f;
  b.bt = std::make_unique<btRigidBody>(info);
  // Recorded for kinematic bodies too, although their library mass is 0; otherwise sync_structure
  // would see a mass change every time.
  b.applied_mass = rb.mass_;
  b.tag = PhysicsObjectTag{&b, nullptr, false};
  b.bt->setUserPointer(&b.tag);
  int flags = b.bt->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.bt->setCollisionFlags(flags);
  b.set_object_pose(pose);
  if (b.kinematic)
    dynamics.addRigidBody(b.bt.get(), btBroadphaseProxy::KinematicFilter,
                          btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter));
  else
    dynamics.addRigidBody(b.bt.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.bt->setGravity(btVector3(0, 0, 0));
  if (b.kinematic) {
    b.bt->setActivationState(DISABLE_DEACTIVATION);
  } else {
    // The velocity was of the old centre of mass; the object's own motion is what carries over.
    Vec3 shift = pose.rotation * (b.com - old_com);
    if (had_body) lin += glm::cross(ang, shift);
    b.bt->setLinearVelocity(to_bt(lin));
    b.bt->setAngularVelocity(to_bt(ang));
    // The queued impulses come after the velocities are set, because setting a velocity would
    // overwrite their effect.
    b.bt->applyCentralImpulse(to_bt(rb.pending_impulse_));
    b.bt->applyTorqueImpulse(to_bt(rb.pending_angular_impulse_));
    if (had_body && activation == ISLAND_SLEEPING) b.bt->setActivationState(ISLAND_SLEEPING);
  }
  // Cleared for kinematic bodies as well, so that impulses queued for them do not fire if they
  // become dynamic later.
  rb.pending_impulse_ = Vec3(0.0f);
  rb.pending_angular_impulse_ = Vec3(0.0f);
  // A new body starts with both poses equal, so there is no motion to interpolate from. A rebuild
  // keeps the old pair, so the rendered motion runs on without a jump.
  if (!had_body) {
    b.previous = b.current = pose;
    b.has_previous = true;
  }
  // Triggers following the body need an object of their kind (kinematic) and the new pose.
  for (PhysicsColliderRecord* r : b.triggers) {
    if (!r->object) build_collider(*r);
    place_follower(b, *r);
  }
  // Must come last, because build_collider marks its owner dirty, which would cause another
  // rebuild at the next sync.
  b.dirty = false;
}

// Inertia grows in proportion to mass as long as the shapes stay the same, so the inertia per
// kilogram is scaled and no rebuild is needed. A kinematic body only records the value; build_body
// reads the mass when the body becomes dynamic.
void PhysicsWorld::Impl::update_mass(PhysicsBodyRecord& b) {
  RigidBody& rb = *b.body;
  b.applied_mass = rb.mass_;
  if (b.kinematic || !b.bt) return;
  b.bt->setMassProps(rb.mass_, to_bt(b.unit_inertia * rb.mass_));
  b.bt->updateInertiaTensor();
  // Wakes a sleeping body, so that the new mass shows in its contacts.
  b.bt->activate(true);
}

void PhysicsWorld::Impl::place_follower(PhysicsBodyRecord& b, PhysicsColliderRecord& r) {
  if (!r.object || !b.bt) return;
  Vec3 center = r.desc.center * r.scale;
  r.object->setWorldTransform(b.bt->getWorldTransform() *
                              to_bt(r.relative.position + r.relative.rotation * center - b.com, r.relative.rotation));
  // The library refreshes bounds only for active objects here, so after a move by hand the
  // object's bounds are updated explicitly.
  if (r.object_in_world) dynamics.updateSingleAabb(r.object.get());
}

}  // namespace engine
