#pragma once
// Draws the object's MeshFilter mesh, submesh i with material slot i (the last material repeats
// for extra submeshes).

#include "engine/render/Renderer.h"

namespace engine::render {

class MeshRenderer final : public Renderer {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer&) = default;
  // The MeshFilter's current mesh (its own copy if it made one), or null.
  Mesh* drawn_mesh() const;
  Bounds world_bounds() const override;
  static void reflect(TypeBuilder<MeshRenderer>& t) { reflect_renderer(t); }
};

}  // namespace engine::render
