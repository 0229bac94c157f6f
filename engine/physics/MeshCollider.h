#pragma once
// A collider from a triangle mesh. Not convex: a static triangle mesh (the track), hit from the
// front faces only, with its internal edges smoothed so that wheels and bodies sliding across
// neighbouring triangles do not catch on the shared edges; such a mesh cannot move with a dynamic
// body (it is skipped there, with a log line). Convex: the convex hull of the vertices, usable on
// bodies (car shells).
//
// The triangles come from a PhysicsMesh, shared between the colliders that use it; meshes of other
// modules are converted into one where they are loaded.

#include "engine/physics/Collider.h"

#include <memory>

namespace engine {

class MeshCollider final : public Collider {
 public:
  bool convex() const { return convex_; }
  void set_convex(bool on) { convex_ = on; }
  const std::shared_ptr<const PhysicsMesh>& mesh() const { return mesh_; }
  void set_mesh(std::shared_ptr<const PhysicsMesh> mesh) { mesh_ = std::move(mesh); }
  void set_mesh(PhysicsMesh mesh) { mesh_ = std::make_shared<const PhysicsMesh>(std::move(mesh)); }

  PhysicsShapeDesc shape() const override;
  static void reflect(TypeBuilder<MeshCollider>& t);

 private:
  bool convex_ = false;
  std::shared_ptr<const PhysicsMesh> mesh_;
};

}  // namespace engine
