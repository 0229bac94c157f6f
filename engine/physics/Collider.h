#pragma once
// The base of every collider. A collider gives its object a shape in the physics world. It moves
// with the nearest RigidBody on its object or an ancestor (all solid colliders of one body form
// that body's compound shape); without a body it is static and follows its transform when moved.
//
// A trigger collider takes no part in contacts: it reports overlaps through on_trigger_enter,
// on_trigger_stay and on_trigger_exit, computed from the exact shapes after each step. Colliders
// register with the physics world while enabled on an active object; a collider that is disabled,
// deactivated, destroyed or switched between trigger and solid drops its current pairs without an
// exit (and is found again as new).
//
// The layer of the collider's object selects it in the collision matrix and in query masks.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
struct PhysicsShapeDesc;

class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& other);  // copies the settings, not the registration
  ~Collider() override;

  bool is_trigger() const { return is_trigger_; }
  void set_is_trigger(bool on) { is_trigger_ = on; }
  const PhysicsMaterial& material() const { return material_; }
  void set_material(const PhysicsMaterial& m) { material_ = m; }

  // The body this collider moves with (nearest RigidBody on its object or an ancestor that is
  // registered), or null for a static collider.
  RigidBody* attached_body() const;

  // Wheel colliders are probes, not shapes: rays never hit them and they take part in no contact
  // or trigger event.
  virtual bool is_wheel() const { return false; }

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  // The shape as the physics world builds it, in the collider object's unscaled local frame.
  virtual PhysicsShapeDesc shape() const = 0;

 protected:
  template <class T> static void reflect_collider(TypeBuilder<T>& t) {
    t.field("is_trigger", &Collider::is_trigger_);
    t.field("material", &Collider::material_);
  }

 private:
  friend class PhysicsWorld;
  bool is_trigger_ = false;
  PhysicsMaterial material_;
  PhysicsWorld* physics_ = nullptr;  // set while registered
};

// A description of a collider's shape; compared each step to notice edits.
struct PhysicsShapeDesc {
  enum class Kind { None, Box, Sphere, Capsule, Convex, Mesh };
  Kind kind = Kind::None;
  Vec3 center{0.0f};    // local offset of the shape
  Vec3 size{0.0f};      // box: full extents
  float radius = 0.0f;  // sphere, capsule
  float height = 0.0f;  // capsule: full height including the caps
  int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
  const PhysicsMesh* mesh = nullptr;  // convex and mesh

  bool operator==(const PhysicsShapeDesc&) const = default;
};

}  // namespace engine
