/*
 * Describes the mesh as convex or triangle shape; the description's raw pointer is valid only
 * while the mesh lives.
 */
#include "engine/physics/MeshCollider.h"

namespace engine {

PhysicsShapeDesc MeshCollider::shape() const {
  PhysicsShapeDesc d;
  d.kind = convex_ ? PhysicsShapeDesc::Kind::Convex : PhysicsShapeDesc::Kind::Mesh;
  d.mesh = mesh_.get();
  return d;
}

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
  reflect_collider(t);
  t.field("convex", &MeshCollider::convex_);
}

}  // namespace engine
