#pragma once
// Geometry assembly for the content tools: vertices with every attribute the engine's meshes
// carry, indices per submesh (one submesh per material), and the conversions to an engine mesh
// and to a .mesh file.
//
// Winding follows the engine: a triangle (a, b, c) faces the direction of cross(b - a, c - a)
// (clockwise seen from the front in our left-handed axes: x right, y up, z forward). Every shape
// helper in Shapes.h builds closed surfaces whose front faces point outward.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Mesh.h"

namespace content::mesh {

struct Vertex {
  glm::vec3 position{0.0f};  // metres
  glm::vec3 normal{0.0f};    // unit, or zero until compute_normals()
  glm::vec4 tangent{0.0f};   // xyz unit tangent along +u, w the bitangent sign (b = cross(n, t) * w)
  glm::vec4 color{1.0f};     // linear RGBA, multiplies the material's albedo
  glm::vec2 uv{0.0f};
  glm::vec2 uv2{0.0f};
};

class MeshBuilder {
 public:
  explicit MeshBuilder(int submesh_count = 1);

  std::uint32_t add(const Vertex& v);
  std::uint32_t add(glm::vec3 position, glm::vec2 uv = glm::vec2(0.0f), glm::vec3 normal = glm::vec3(0.0f));
  // Degenerate triangles (two equal indices or zero area) are dropped.
  void triangle(int submesh, std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // a, b, c, d in order around the quad with the winding of triangle(); split along a-c.
  void quad(int submesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);

  // Appends `other` moved by `transform` (normals and tangents by its inverse transpose; a
  // mirroring transform flips the winding so the faces stay outward). Submesh s of `other` lands
  // in submesh_map[s] when the map names it, else in s.
  void append(const MeshBuilder& other, const glm::mat4& transform = glm::mat4(1.0f), const std::vector<int>& submesh_map = {});
  void transform(const glm::mat4& m);
  // Turns every face around (winding and normals): an inward-facing liner from a closed shape.
  void flip();

  // Smooth normals: the area-weighted face normals of the triangles that share a vertex.
  void compute_normals();
  // Tangents from the uv layout (per-triangle derivatives summed per vertex, orthogonalised
  // against the normal); vertices without a usable uv gradient get any unit perpendicular.
  void compute_tangents();
  void set_color(const glm::vec4& c);

  int submesh_count() const { return static_cast<int>(indices_.size()); }
  std::size_t triangle_count() const;
  std::size_t triangle_count(int submesh) const;
  std::vector<Vertex>& vertices() { return vertices_; }
  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices(int submesh) const { return indices_.at(static_cast<std::size_t>(submesh)); }
  bool empty() const { return triangle_count() == 0; }

  // Six times the enclosed volume is the sum of a . (b x c); positive when a closed shell's front
  // faces point outward. Open surfaces give no meaningful value.
  double signed_volume() const;
  glm::vec3 min_corner() const;
  glm::vec3 max_corner() const;

  // The engine mesh: positions, normals, tangents, colours and uv always; uv2 when asked.
  std::shared_ptr<engine::render::Mesh> to_mesh(const std::string& name, bool with_uv2 = false) const;
  // Writes the .mesh file; false with the reason in *error.
  bool write(const std::string& path, bool with_uv2 = false, std::string* error = nullptr) const;

 private:
  std::vector<Vertex> vertices_;
  std::vector<std::vector<std::uint32_t>> indices_;
};

}  // namespace content::mesh
