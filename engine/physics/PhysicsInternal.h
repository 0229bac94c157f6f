#pragma once
// Internal to engine/physics: the library objects behind the PhysicsWorld and its records of
// colliders and bodies. Game code never includes this header.

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

inline btVector3 to_bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 to_vec(const btVector3& v) { return Vec3(float(v.x()), float(v.y()), float(v.z())); }
inline btQuaternion to_bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat to_quat(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
inline btTransform to_bt(const Vec3& p, const Quat& q) { return btTransform(to_bt(q), to_bt(p)); }

struct PhysicsBodyRecord;
struct PhysicsColliderRecord;

// A pose without scale.
struct Pose {
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  bool operator==(const Pose&) const = default;
};

// The tag each library collision object carries in its user pointer.
struct PhysicsObjectTag {
  PhysicsBodyRecord* body = nullptr;          // set for body objects and triggers that follow a body
  PhysicsColliderRecord* collider = nullptr;  // set for single-collider objects (static and triggers)
  bool trigger = false;
};

// One registered collider (wheels included).
struct PhysicsColliderRecord {
  PhysicsWorld::Impl* impl = nullptr;
  Collider* collider = nullptr;
  uint64_t order = 0;       // creation index of the component: the deterministic sort key
  bool wheel = false;
  PhysicsBodyRecord* owner = nullptr;  // the body it moves with
  int child_index = -1;     // in the owner's compound (solid colliders of a body)
  // What the current shape and object were built from.
  PhysicsShapeDesc desc;
  Vec3 scale{1.0f};
  bool trigger = false;
  bool built = false;
  int layer = 0;
  PhysicsMaterial material;
  // Pose of the collider's object relative to the owner's object (owner frame, owner scale
  // applied); the shape's pose adds desc.center.
  Pose relative;
  // Library objects.
  btCollisionShape* shape = nullptr;  // null for wheels, empty meshes and skipped shapes
  std::unique_ptr<btCollisionObject> object;  // static solid colliders and every trigger
  std::shared_ptr<const PhysicsMesh> mesh_in_use;  // held so that a new mesh never reuses its address
  std::unique_ptr<btTriangleIndexVertexArray> mesh_arrays;
  std::vector<btScalar> mesh_vertices;
  std::vector<int> mesh_indices;
  std::unique_ptr<btTriangleInfoMap> edge_info;
  std::vector<btVector3> hull_planes;  // convex: outward planes (normal, -distance) for the inside test
  bool object_in_world = false;
  PhysicsObjectTag tag;

  ~PhysicsColliderRecord();
  void free_shape();
  // World transform of the shape (its centre offset included).
  btTransform shape_world_transform() const;
  // Whether a world point lies inside the shape (convex kinds only; meshes answer false).
  bool contains(const btVector3& world_point) const;
};

// One registered rigid body.
struct PhysicsBodyRecord {
  PhysicsWorld::Impl* impl = nullptr;
  RigidBody* body = nullptr;
  uint64_t order = 0;
  int depth = 0;  // hierarchy depth of the object: parents sync before their children
  std::unique_ptr<btRigidBody> bt;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<PhysicsColliderRecord*> children;  // solid colliders, compound order
  std::vector<PhysicsColliderRecord*> triggers;  // trigger colliders following this body
  std::vector<WheelCollider*> wheels;            // creation order
  bool dirty = true;         // compound or mass properties to rebuild
  bool kinematic = false;    // as built
  Vec3 com{0.0f};            // object-local centre of mass in use
  Vec3 unit_inertia{1.0f};   // principal inertia per kg of mass
  float applied_mass = 0.0f;
  // Object poses of the last two steps, for interpolation.
  Pose previous, current;
  bool has_previous = false;
  Vec3 pre_step_velocity{0.0f};
  Vec3 kinematic_velocity{0.0f};
  PhysicsObjectTag tag;

  // The object's pose from the library body (the centre-of-mass shift undone).
  Pose object_pose() const;
  void set_object_pose(const Pose& p);
  bool active() const { return bt && bt->isActive(); }
};

// Filters pairs before the narrow phase with the engine's rules (single-collider pairs check
// layers and ignores; compound children are checked one by one by the compound child callback).
// Triggers never reach the dynamics pipeline (their broadphase mask pairs them with nothing), but
// their exact overlap tests come through here too, so they must not be refused.
class PhysicsDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

struct PairKey {
  uint64_t lo = 0, hi = 0;
  bool operator<(const PairKey& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  bool operator==(const PairKey& o) const = default;
};
inline PairKey make_pair_key(uint64_t a, uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner);
  ~Impl();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  PhysicsDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<PhysicsColliderRecord>> colliders;  // registration order
  std::unordered_map<const Collider*, PhysicsColliderRecord*> collider_index;
  std::vector<std::unique_ptr<PhysicsBodyRecord>> bodies;
  std::unordered_map<const RigidBody*, PhysicsBodyRecord*> body_index;
  // Records removed since the last sync: the library may still point at their shapes until then.
  std::vector<std::unique_ptr<PhysicsColliderRecord>> graveyard_colliders;
  std::vector<std::unique_ptr<PhysicsBodyRecord>> graveyard_bodies;
  bool structure_dirty = true;

  struct PairHash {
    size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.lo * 0x9E3779B97F4A7C15ull ^ k.hi); }
  };
  std::unordered_set<PairKey, PairHash> ignored;

  // Pairs found in the previous step, by collider creation order.
  struct ColliderPair {
    Collider* a = nullptr;  // lower creation index
    Collider* b = nullptr;
  };
  std::map<PairKey, ColliderPair> trigger_pairs;
  std::map<PairKey, ColliderPair> contact_pairs;

  // Rules shared by contacts, triggers and wheel probes.
  bool pair_allowed(const PhysicsColliderRecord* a, const PhysicsColliderRecord* b) const;
  PhysicsColliderRecord* record(const Collider& c) const;
  // The collider behind a contact or query result on `object` (child index for compounds).
  PhysicsColliderRecord* collider_of(const btCollisionObject* object, int child_index) const;

  // Structure.
  void sync_structure();
  void assign_owners();
  void build_collider(PhysicsColliderRecord& r);
  void build_body(PhysicsBodyRecord& b);
  void update_mass(PhysicsBodyRecord& b);
  void place_follower(PhysicsBodyRecord& b, PhysicsColliderRecord& r);
  void remove_collider_object(PhysicsColliderRecord& r);
  void refresh_pairs_of(PhysicsColliderRecord& r);
  void drop_pairs_of(const Collider* c);

  // Step phases.
  void sync_poses(float dt);
  void apply_forces(float dt);
  void apply_drag(float dt);
  void write_back_poses();
  void collect_and_deliver_events();
};

// The wheel model (WheelSolver.cpp).
struct WheelSolver {
  static void solve(PhysicsWorld::Impl& impl, PhysicsBodyRecord& body, float dt);
  // Spin and pose bookkeeping of a wheel whose body is not simulated (kinematic or asleep).
  static void idle(WheelCollider& w, float dt);
};

inline PhysicsObjectTag* tag_of(const btCollisionObject* o) {
  return o ? static_cast<PhysicsObjectTag*>(o->getUserPointer()) : nullptr;
}
inline PhysicsColliderRecord* record_of_shape(const btCollisionShape* s) {
  return s ? static_cast<PhysicsColliderRecord*>(s->getUserPointer()) : nullptr;
}
// The record behind a wrapper of a contact callback: a compound child or a shape of ours carries
// it; the triangles of a mesh do not, so fall back to the object.
inline PhysicsColliderRecord* record_of_wrapper(const btCollisionObjectWrapper* w) {
  if (!w) return nullptr;
  if (PhysicsColliderRecord* r = record_of_shape(w->getCollisionShape())) return r;
  PhysicsObjectTag* t = tag_of(w->getCollisionObject());
  return t ? t->collider : nullptr;
}

// Relative pose of `t` in the frame of `ancestor` (which must be an ancestor or t itself),
// composed from local values so that it does not depend on where the car is in the world.
Pose relative_pose(const Transform& t, const Transform& ancestor);

}  // namespace engine
