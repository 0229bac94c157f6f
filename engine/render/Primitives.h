#pragma once
// Meshes made in code: the shapes the demo scenes, the content tools and the tests build from.
// All wind their front faces clockwise as seen from outside (the engine's convention) and carry
// normals, tangents and uvs.

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine::render {

// An axis-aligned box centred on the origin, 24 vertices (flat faces), size in metres.
std::shared_ptr<Mesh> make_box(const Vec3& size = Vec3(1.0f));
// A square in the XZ plane facing +y, centred on the origin, `subdivisions` quads per side.
std::shared_ptr<Mesh> make_plane(float size = 10.0f, int subdivisions = 1);
// A unit quad in the XY plane facing -z (towards a default camera), centred on the origin.
std::shared_ptr<Mesh> make_quad(float size = 1.0f);

}  // namespace engine::render
