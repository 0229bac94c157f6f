/*
 * Describes a sphere to the physics code by its unscaled local centre and radius, and registers
 * both after the shared collider fields.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

PhysicsShapeDesc SphereCollider::shape() const {
  PhysicsShapeDesc d;
  d.kind = PhysicsShapeDesc::Kind::Sphere;
  d.center = center_;
  d.radius = radius_;
  return d;
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
  reflect_collider(t);
  t.field("center", &SphereCollider::center_);
  t.field("radius", &SphereCollider::radius_);
}

}  // namespace engine
