#pragma once
// A CPU mesh asset with a lazily updated GPU copy. Meshes are shared by reference
// (std::shared_ptr); a component that edits its own copy calls clone() first.
//
// Winding: front faces are clockwise as seen from the front (the left-handed convention), so the
// face normal of (a, b, c) is normalize(cross(b - a, c - a)).
//
// Edits mark the mesh dirty; upload() (called by the renderer before drawing) re-uploads only
// when something changed. Attribute arrays whose length differs from the vertex count are left
// out of the GPU copy (logged once); triangles naming a vertex that does not exist stop the
// upload (logged once, the mesh draws nothing) rather than reading past the buffer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Asset.h"
#include "engine/render/GpuDevice.h"

namespace engine::render {

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half size, metres
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct SubMesh {
  std::uint32_t index_start = 0;  // first index in triangles()
  std::uint32_t index_count = 0;
};

// Vertex attribute locations every engine shader uses.
enum VertexLocation : std::uint32_t {
  kLocPosition = 0,
  kLocNormal = 1,
  kLocTangent = 2,
  kLocColor = 3,
  kLocUV0 = 4,
  kLocUV1 = 5,
};

class Mesh : public engine::Asset {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) { set_name(std::move(name)); }
  ~Mesh();
  Mesh(const Mesh& other);             // copies the CPU data; the GPU copy is made anew
  Mesh& operator=(const Mesh&) = delete;

  std::shared_ptr<Mesh> clone() const;


  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<glm::vec3>& normals() const { return normals_; }
  const std::vector<glm::vec4>& tangents() const { return tangents_; }
  const std::vector<glm::vec4>& colors() const { return colors_; }  // linear RGBA, alpha reaches the shader
  const std::vector<glm::vec2>& uv() const { return uv_; }
  const std::vector<glm::vec2>& uv2() const { return uv2_; }
  // Every submesh's indices, concatenated.
  const std::vector<std::uint32_t>& triangles() const { return triangles_; }
  std::vector<std::uint32_t> triangles(int submesh) const;

  void set_vertices(std::vector<glm::vec3> v);
  void set_normals(std::vector<glm::vec3> v);
  void set_tangents(std::vector<glm::vec4> v);
  void set_colors(std::vector<glm::vec4> v);
  void set_uv(std::vector<glm::vec2> v);
  void set_uv2(std::vector<glm::vec2> v);
  // Replaces all indices with one submesh and recalculates the bounds from the vertices.
  void set_triangles(std::vector<std::uint32_t> t);
  // Replaces the indices of one submesh (growing the submesh count as needed) and updates bounds.
  void set_triangles(std::vector<std::uint32_t> t, int submesh);
  int submesh_count() const { return static_cast<int>(submeshes_.size()); }
  const std::vector<SubMesh>& submeshes() const { return submeshes_; }

  // Removes all vertex data and indices.
  void clear();
  // Each vertex's normal is the normalized sum of the face normals of the triangles that use
  // it; vertices at the same position stay separate (no welding).
  void recalculate_normals();
  void recalculate_bounds();
  const Bounds& bounds() const { return bounds_; }
  void set_bounds(const Bounds& b) { bounds_ = b; }

  // Makes the GPU copy current and returns its vertex array (none when empty or invalid).
  VertexArrayHandle upload(GpuDevice& device);
  bool is_dirty() const { return dirty_; }
  // Draws one submesh with whatever program and state are bound; uploads first when dirty.
  void draw(GpuDevice& device, int submesh = 0, std::uint32_t instances = 1);
  std::uint64_t upload_count() const { return uploads_; }  // tests: how often it re-uploaded
  void release_gpu();

  // The interleaved vertex layout of the GPU copy.
  static const VertexLayout& gpu_layout();

 private:
  void mark() { dirty_ = true; }

  std::vector<glm::vec3> vertices_, normals_;
  std::vector<glm::vec4> tangents_, colors_;
  std::vector<glm::vec2> uv_, uv2_;
  std::vector<std::uint32_t> triangles_;
  std::vector<SubMesh> submeshes_;
  Bounds bounds_;

  bool dirty_ = true;
  bool gpu_valid_ = false;  // the last upload succeeded
  std::uint64_t uploads_ = 0;
  GpuDevice* device_ = nullptr;  // the device holding the GPU copy (checked against current())
  BufferHandle vbo_, ibo_;
  VertexArrayHandle vao_;
};

}  // namespace engine::render
