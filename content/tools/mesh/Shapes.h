#pragma once
// Shape helpers of the content tools. Each adds a surface to a builder in submesh `sub`, placed by
// `xf` (local to builder space), with outward front faces, normals and a uv layout in metres
// unless noted. Tangents are left to MeshBuilder::compute_tangents() once a mesh is complete.
//
//   rounded_box   box with rounded edges (bevel 0: a plain box)
//   lathe         surface of revolution of a profile about local y (tyres, rims, lamps, cones)
//   cylinder, torus
//   tube          a circle swept along a path (roll bars, bull bars, rails)
//   loft          rings of equal size joined in order (car shells)
//   extrude       a prism of a polygon (wings, plates)
//   blob          a displaced ico-sphere (rocks, bushes, crowns)
//   grid          quads over a 2D array of vertex indices (ribbons, height fields)

#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "content/tools/mesh/MeshBuilder.h"

namespace content::mesh {

inline constexpr float kPi = 3.14159265358979f;

// size: full extents (metres); bevel: edge radius, clamped to half the smallest side; steps:
// segments per rounded edge (0 makes a plain box of 12 triangles).
void rounded_box(MeshBuilder& b, int sub, const glm::mat4& xf, glm::vec3 size, float bevel, int steps = 2);

struct ProfilePoint {
  float r = 0.0f;       // distance from the axis, metres
  float y = 0.0f;       // along the axis, metres
  bool crease = false;  // a hard edge: the surfaces either side get their own normals
};
// The profile walks with the surface's front on its right-hand side, drawn with r to the right
// and y up: bottom-to-top along an outside wall, top-to-bottom along an inside (bore) wall. A
// point at r = 0 closes the surface at the axis. `sweep` below 2 pi leaves an open arc from
// angle0 (radians; 0 is local +x, pi/2 local +z).
void lathe(MeshBuilder& b, int sub, const glm::mat4& xf, const std::vector<ProfilePoint>& profile, int segments,
           float angle0 = 0.0f, float sweep = 2.0f * kPi);
// Along local y from y0 to y1, capped at both ends.
void cylinder(MeshBuilder& b, int sub, const glm::mat4& xf, float radius, float y0, float y1, int segments);
// A ring around local y in the xz plane.
void torus(MeshBuilder& b, int sub, const glm::mat4& xf, float major, float minor, int segments, int sides);

// A circle of `radius` swept along the points (in builder space), capped at both ends; corners
// are as sharp as the points make them (see rounded_path).
void tube(MeshBuilder& b, int sub, const std::vector<glm::vec3>& path, float radius, int sides);
// The corners of a polyline replaced by arcs of `radius` with `steps` segments.
std::vector<glm::vec3> rounded_path(const std::vector<glm::vec3>& corners, float radius, int steps);

// Joins ring i to ring i + 1 (all rings the same size). Front faces point along
// cross(ring[i][j + 1] - ring[i][j], ring[i + 1][j] - ring[i][j]); closed rings join their last
// point to their first. submesh(i, j) picks the submesh of the quad between rings i, i + 1 and
// points j, j + 1. The end rings are left open. Normals are smooth over the whole loft.
void loft(MeshBuilder& b, const std::vector<std::vector<glm::vec3>>& rings, bool closed_rings,
          const std::function<int(int ring, int point)>& submesh);

// A prism of a polygon given anticlockwise in the local xy plane (x right, y up), from z0 to z1,
// with both caps (any simple polygon; caps by ear clipping).
void extrude(MeshBuilder& b, int sub, const glm::mat4& xf, const std::vector<glm::vec2>& polygon, float z0, float z1);
// Triangles of a simple anticlockwise polygon, as index triples.
std::vector<int> triangulate(const std::vector<glm::vec2>& polygon);

// An ico-sphere of `radius` (subdivisions 0: 20 faces, each level four times more), each vertex
// moved to radius * scale(direction). Faceted gives every face its own vertices (flat shading).
void blob(MeshBuilder& b, int sub, const glm::mat4& xf, float radius, int subdivisions,
          const std::function<float(glm::vec3)>& scale, bool faceted);

// Quads over rows of vertex indices: rows[i][j] with i running forward and j running from left
// to right puts the front faces up (toward cross(forward, right)).
void grid(MeshBuilder& b, int sub, const std::vector<std::vector<std::uint32_t>>& rows);

// A matrix placing local axes: origin, then x, y and z axes (need not be unit).
glm::mat4 frame(glm::vec3 origin, glm::vec3 x, glm::vec3 y, glm::vec3 z);
glm::mat4 translate(glm::vec3 t);
// Rotation about local x/y/z by degrees (left-handed: a positive y turn takes +z toward +x).
glm::mat4 rotate_x(float degrees);
glm::mat4 rotate_y(float degrees);
glm::mat4 rotate_z(float degrees);
glm::mat4 scale(glm::vec3 s);

}  // namespace content::mesh
