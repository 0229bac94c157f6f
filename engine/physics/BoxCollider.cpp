/*
 * Hands the box's centre and full extents unchanged to the shape description, and registers both
 * as fields after the shared collider ones.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

PhysicsShapeDesc BoxCollider::shape() const {
  PhysicsShapeDesc d;
  d.kind = PhysicsShapeDesc::Kind::Box;
  d.center = center_;
  d.size = size_;
  return d;
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
  reflect_collider(t);
  t.field("center", &BoxCollider::center_);
  t.field("size", &BoxCollider::size_);
}

}  // namespace engine
