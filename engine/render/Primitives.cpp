/*
 * Builds meshes out of flat quads. Each maker gathers vertex data and indices in local lists
 * through add_face(), then moves them into a new mesh. Quads share no vertices, so each keeps its
 * own normal and uvs, even where edges meet.
 */
#include "engine/render/Primitives.h"

#include <algorithm>

namespace engine::render {

namespace {

// Appends one quad with outward normal n: corners c -/+ u -/+ v, with cross(u, v) = n so the
// triangles are clockwise seen from the front.
void add_face(Mesh& m, std::vector<Vec3>& pos, std::vector<Vec3>& nrm, std::vector<Vec4>& tan, std::vector<Vec2>& uv,
              std::vector<std::uint32_t>& tri, const Vec3& c, const Vec3& n, const Vec3& u, const Vec3& v) {
  (void)m;
  // Must be read before the corners are pushed, as the indices count from the start of the whole
  // list.
  const auto base = static_cast<std::uint32_t>(pos.size());
  const Vec3 corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    pos.push_back(corners[i]);
    nrm.push_back(n);
    // The tangent follows u, along which the first uv coordinate grows; normalize() needs u to
    // have a length.
    tan.push_back(Vec4(glm::normalize(u), 1.0f));
    uv.push_back(uvs[i]);
  }
  for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) tri.push_back(base + k);
}

}  // namespace

std::shared_ptr<Mesh> make_box(const Vec3& size) {
  auto m = std::make_shared<Mesh>("Box");
  std::vector<Vec3> pos, nrm;
  std::vector<Vec4> tan;
  std::vector<Vec2> uv;
  std::vector<std::uint32_t> tri;
  const Vec3 h = size * 0.5f;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    for (float s : {1.0f, -1.0f}) {
      const Vec3 n = axes[a] * s;
      // Taking the next axis as u0 and cross(n, u0) as v0 keeps cross(u0, v0) = n for both signs.
      // For a = 0 and s = -1, n is -x, u0 is +y and v0 is -z.
      const Vec3 u0 = axes[(a + 1) % 3];
      const Vec3 v0 = glm::cross(n, u0);
      add_face(*m, pos, nrm, tan, uv, tri, n * h, n, u0 * h, v0 * h);
    }
  }
  m->set_vertices(std::move(pos));
  m->set_normals(std::move(nrm));
  m->set_tangents(std::move(tan));
  m->set_uv(std::move(uv));
  m->set_triangles(std::move(tri));
  return m;
}

std::shared_ptr<Mesh> make_plane(float size, int subdivisions) {
  auto m = std::make_shared<Mesh>("Plane");
  // At least one quad is made, and at most 256 x 256, which is 262144 vertices.
  const int n = std::clamp(subdivisions, 1, 256);
  std::vector<Vec3> pos, nrm;
  std::vector<Vec4> tan;
  std::vector<Vec2> uv;
  std::vector<std::uint32_t> tri;
  const float step = size / static_cast<float>(n);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // The centre of the cell: with size 10 and n = 2, step is 5 and the centres lie at -2.5 and
      // 2.5.
      const Vec3 c(-size * 0.5f + (static_cast<float>(x) + 0.5f) * step, 0.0f,
                   -size * 0.5f + (static_cast<float>(z) + 0.5f) * step);
      // u = +z, v = cross(+y, +z) = +x.
      add_face(*m, pos, nrm, tan, uv, tri, c, {0, 1, 0}, {0, 0, step * 0.5f}, {step * 0.5f, 0, 0});
    }
  m->set_vertices(std::move(pos));
  m->set_normals(std::move(nrm));
  m->set_tangents(std::move(tan));
  m->set_uv(std::move(uv));
  m->set_triangles(std::move(tri));
  return m;
}

std::shared_ptr<Mesh> make_quad(float size) {
  auto m = std::make_shared<Mesh>("Quad");
  std::vector<Vec3> pos, nrm;
  std::vector<Vec4> tan;
  std::vector<Vec2> uv;
  std::vector<std::uint32_t> tri;
  const float h = size * 0.5f;
  // n = -z: u = +y, v = cross(-z, +y) = +x.
  add_face(*m, pos, nrm, tan, uv, tri, Vec3(0.0f), {0, 0, -1}, {0, h, 0}, {h, 0, 0});
  m->set_vertices(std::move(pos));
  m->set_normals(std::move(nrm));
  m->set_tangents(std::move(tan));
  m->set_uv(std::move(uv));
  m->set_triangles(std::move(tri));
  return m;
}

}  // namespace engine::render
