/*
 * Collects vertices and per-submesh index lists, edits them as a whole and hands the result to the
 * engine. Callers add vertices first and then name them by index in triangle() or quad(), which
 * filter out unusable faces; append() merges another builder by shifting its indices past the
 * vertices already held. The index lists share a single vertex array, so smoothing runs across
 * submesh borders wherever an index is reused. Normals have to be ready before compute_tangents(),
 * which reads them.
 */
#include "content/tools/mesh/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "engine/render/MeshFile.h"

namespace content::mesh {

MeshBuilder::MeshBuilder(int submesh_count) : indices_(static_cast<std::size_t>(std::max(1, submesh_count))) {}

std::uint32_t MeshBuilder::add(const Vertex& v) {
  vertices_.push_back(v);
  return static_cast<std::uint32_t>(vertices_.size() - 1);
}

std::uint32_t MeshBuilder::add(glm::vec3 position, glm::vec2 uv, glm::vec3 normal) {
  Vertex v;
  v.position = position;
  v.uv = uv;
  v.normal = normal;
  return add(v);
}

// Bad input is dropped silently, so callers can emit collapsed faces, as at a lathe's poles,
// without testing for them. The index check has to come before the cross product, which reads the
// vertices.
void MeshBuilder::triangle(int submesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  if (a == b || b == c || a == c) return;
  if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) return;
  const glm::vec3 n = glm::cross(vertices_[b].position - vertices_[a].position, vertices_[c].position - vertices_[a].position);
  // The cross product is twice the area long, so this keeps triangles above roughly 5e-8 square
  // metres: legs of 1 mm give 1e-12 and stay, legs of 0.1 mm give 1e-16 and go. As a negated test
  // it also drops NaN positions.
  if (!(glm::dot(n, n) > 1e-14f)) return;
  if (submesh < 0) return;
  if (static_cast<std::size_t>(submesh) >= indices_.size()) indices_.resize(static_cast<std::size_t>(submesh) + 1);
  auto& out = indices_[static_cast<std::size_t>(submesh)];
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
}

void MeshBuilder::quad(int submesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  triangle(submesh, a, b, c);
  triangle(submesh, a, c, d);
}

void MeshBuilder::append(const MeshBuilder& other, const glm::mat4& m, const std::vector<int>& submesh_map) {
  // Taken before any vertex is copied: the offset that turns other's indices into indices here.
  const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
  const glm::mat3 linear(m);
  // Normals need the inverse transpose to stay perpendicular under uneven scale: stretching x by 2
  // turns (1, 1, 0) into the direction of (0.5, 1, 0), still square to the stretched slope (2, -1,
  // 0). Tangents lie in the surface and take the plain linear part.
  const glm::mat3 normal_m = glm::transpose(glm::inverse(linear));
  const bool mirrored = glm::determinant(linear) < 0.0f;
  for (Vertex v : other.vertices_) {
    v.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
    // A zero normal means not computed yet and passes through, since normalising it would give
    // NaN.
    if (glm::dot(v.normal, v.normal) > 0.0f) v.normal = glm::normalize(normal_m * v.normal);
    const glm::vec3 t = linear * glm::vec3(v.tangent);
    // Mirroring reverses the cross product of normal and tangent, so the sign in w flips with it.
    if (glm::dot(t, t) > 0.0f) v.tangent = glm::vec4(glm::normalize(t), mirrored ? -v.tangent.w : v.tangent.w);
    vertices_.push_back(v);
  }
  for (int s = 0; s < other.submesh_count(); ++s) {
    const int target = static_cast<std::size_t>(s) < submesh_map.size() ? submesh_map[static_cast<std::size_t>(s)] : s;
    // A negative map entry leaves that submesh's triangles out; its vertices have been copied all
    // the same.
    if (target < 0) continue;
    if (static_cast<std::size_t>(target) >= indices_.size()) indices_.resize(static_cast<std::size_t>(target) + 1);
    auto& out = indices_[static_cast<std::size_t>(target)];
    const auto& in = other.indices_[static_cast<std::size_t>(s)];
    for (std::size_t i = 0; i + 2 < in.size(); i += 3) {
      out.push_back(base + in[i]);
      // A mirror turns clockwise into anticlockwise: swap two corners to keep the front outward.
      out.push_back(base + in[mirrored ? i + 2 : i + 1]);
      out.push_back(base + in[mirrored ? i + 1 : i + 2]);
    }
  }
}

void MeshBuilder::transform(const glm::mat4& m) {
  MeshBuilder copy(submesh_count());
  // append() reads other's vertices while growing its own, so the move goes through a second
  // builder with as many submeshes, empty ones included.
  copy.append(*this, m);
  *this = std::move(copy);
}

void MeshBuilder::flip() {
  for (auto& list : indices_)
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) std::swap(list[i + 1], list[i + 2]);
  for (auto& v : vertices_) v.normal = -v.normal;
}

void MeshBuilder::compute_normals() {
  std::vector<glm::vec3> n(vertices_.size(), glm::vec3(0.0f));
  for (const auto& list : indices_)
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      const glm::vec3& a = vertices_[list[i]].position;
      // Left unnormalised: its length is twice the area, which gives large triangles more weight.
      // Only a shared index smooths an edge; two vertices added at the same place keep separate
      // normals.
      const glm::vec3 f = glm::cross(vertices_[list[i + 1]].position - a, vertices_[list[i + 2]].position - a);
      for (int k = 0; k < 3; ++k) n[list[i + static_cast<std::size_t>(k)]] += f;
    }
  for (std::size_t i = 0; i < n.size(); ++i) {
    const float len = glm::length(n[i]);
    vertices_[i].normal = len > 0.0f ? n[i] / len : glm::vec3(0.0f, 1.0f, 0.0f);
  }
}

void MeshBuilder::compute_tangents() {
  std::vector<glm::vec3> tan(vertices_.size(), glm::vec3(0.0f)), bit(vertices_.size(), glm::vec3(0.0f));
  for (const auto& list : indices_)
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      const Vertex& a = vertices_[list[i]];
      const Vertex& b = vertices_[list[i + 1]];
      const Vertex& c = vertices_[list[i + 2]];
      const glm::vec3 e1 = b.position - a.position, e2 = c.position - a.position;
      const glm::vec2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
      const float det = d1.x * d2.y - d2.x * d1.y;
      // det is twice the signed uv area. Near zero the mapping is collapsed and has no direction
      // to give; a negative value means mirrored uvs, which end up as w = -1.
      if (!(std::fabs(det) > 1e-12f)) continue;
      const float r = 1.0f / det;
      const glm::vec3 t = (e1 * d2.y - e2 * d1.y) * r;
      const glm::vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
      for (int k = 0; k < 3; ++k) {
        tan[list[i + static_cast<std::size_t>(k)]] += t;
        bit[list[i + static_cast<std::size_t>(k)]] += bt;
      }
    }
  for (std::size_t i = 0; i < vertices_.size(); ++i) {
    glm::vec3 n = vertices_[i].normal;
    if (!(glm::dot(n, n) > 0.0f)) n = glm::vec3(0.0f, 1.0f, 0.0f);
    glm::vec3 t = tan[i] - n * glm::dot(n, tan[i]);
    if (!(glm::dot(t, t) > 1e-16f)) {
      // No uv gradient here: any direction perpendicular to the normal keeps normal mapping sane.
      const glm::vec3 axis = std::fabs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
      t = axis - n * glm::dot(n, axis);
    }
    t = glm::normalize(t);
    const float w = glm::dot(glm::cross(n, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
    vertices_[i].tangent = glm::vec4(t, w);
  }
}

void MeshBuilder::set_color(const glm::vec4& c) {
  for (auto& v : vertices_) v.color = c;
}

std::size_t MeshBuilder::triangle_count() const {
  std::size_t n = 0;
  for (const auto& l : indices_) n += l.size() / 3;
  return n;
}

std::size_t MeshBuilder::triangle_count(int submesh) const {
  if (submesh < 0 || submesh >= submesh_count()) return 0;
  return indices_[static_cast<std::size_t>(submesh)].size() / 3;
}

// Sums signed tetrahedra from the origin to each triangle; far from the origin large terms cancel,
// hence the doubles. An outward unit cube gives 1, and flip() negates it.
double MeshBuilder::signed_volume() const {
  double v = 0.0;
  for (const auto& list : indices_)
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      const glm::dvec3 a(vertices_[list[i]].position), b(vertices_[list[i + 1]].position), c(vertices_[list[i + 2]].position);
      v += glm::dot(a, glm::cross(b, c));
    }
  return v / 6.0;
}

// Covers every stored vertex, used by a triangle or not; an empty builder gives the origin instead
// of the huge start value.
glm::vec3 MeshBuilder::min_corner() const {
  glm::vec3 lo(std::numeric_limits<float>::max());
  for (const auto& v : vertices_) lo = glm::min(lo, v.position);
  return vertices_.empty() ? glm::vec3(0.0f) : lo;
}

glm::vec3 MeshBuilder::max_corner() const {
  glm::vec3 hi(std::numeric_limits<float>::lowest());
  for (const auto& v : vertices_) hi = glm::max(hi, v.position);
  return vertices_.empty() ? glm::vec3(0.0f) : hi;
}

std::shared_ptr<engine::render::Mesh> MeshBuilder::to_mesh(const std::string& name, bool with_uv2) const {
  auto m = std::make_shared<engine::render::Mesh>(name);
  std::vector<glm::vec3> p, n;
  std::vector<glm::vec4> t, c;
  std::vector<glm::vec2> uv, uv2;
  p.reserve(vertices_.size());
  for (const auto& v : vertices_) {
    p.push_back(v.position);
    n.push_back(v.normal);
    t.push_back(v.tangent);
    c.push_back(v.color);
    uv.push_back(v.uv);
    if (with_uv2) uv2.push_back(v.uv2);
  }
  m->set_vertices(std::move(p));
  m->set_normals(std::move(n));
  m->set_tangents(std::move(t));
  m->set_colors(std::move(c));
  m->set_uv(std::move(uv));
  m->set_uv2(std::move(uv2));
  for (int s = 0; s < submesh_count(); ++s) m->set_triangles(indices_[static_cast<std::size_t>(s)], s);
  return m;
}

bool MeshBuilder::write(const std::string& path, bool with_uv2, std::string* error) const {
  return engine::render::write_mesh_file(path, *to_mesh("", with_uv2), error);
}

}  // namespace content::mesh
