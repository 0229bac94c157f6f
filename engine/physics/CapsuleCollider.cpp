/*
 * Copies the capsule's settings unchanged into a shape description and registers the same four as
 * fields after the shared collider ones; the axis stays an index, 1 (y) by default.
 */
#include "engine/physics/CapsuleCollider.h"

namespace engine {

PhysicsShapeDesc CapsuleCollider::shape() const {
  PhysicsShapeDesc d;
  d.kind = PhysicsShapeDesc::Kind::Capsule;
  d.center = center_;
  d.radius = radius_;
  d.height = height_;
  d.direction = direction_;
  return d;
}

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
  reflect_collider(t);
  t.field("center", &CapsuleCollider::center_);
  t.field("radius", &CapsuleCollider::radius_);
  t.field("height", &CapsuleCollider::height_);
  t.field("direction", &CapsuleCollider::direction_);
}

}  // namespace engine
