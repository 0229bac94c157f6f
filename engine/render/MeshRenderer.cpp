/*
 * Looks the mesh up through the object's MeshFilter on each call, so a replaced mesh shows at
 * once; without one the bounds shrink to a point at the object's position.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"

namespace engine::render {

Mesh* MeshRenderer::drawn_mesh() const {
  const MeshFilter* f = get_component<MeshFilter>();
  return f ? f->shared_mesh() : nullptr;
}

Bounds MeshRenderer::world_bounds() const {
  const Mesh* m = drawn_mesh();
  if (!m) return {transform().position(), Vec3(0.0f)};
  return transform_bounds(m->bounds(), transform().local_to_world_matrix());
}

}  // namespace engine::render
