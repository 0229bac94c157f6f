/*
 * Stores skid points in a fixed ring and turns linked neighbours into a single mesh of quads. A
 * caller adds a point, keeps the returned index and passes it back with the next point to continue
 * the strip. Adding only writes the ring and raises the updated flag; the late update then
 * rebuilds the whole mesh once, however many points the frame added. The ring is sized on awake,
 * which must come before any add.
 */
#include "effects/skid_marks/Skidmarks_Manager.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace Quenlar {

namespace {
// Below this length (m) the strip has no direction and its side vector is zero.
constexpr float kMinStep = 0.00001f;
}  // namespace

void Skidmarks_Manager::markSection::reflect(engine::RecordBuilder<markSection>& r) {
  r.field("pos", &markSection::pos);
  r.field("normal", &markSection::normal);
  r.field("tangent", &markSection::tangent);
  r.field("posl", &markSection::posl);
  r.field("posr", &markSection::posr);
  r.field("intensity", &markSection::intensity);
  r.field("lastIndex", &markSection::lastIndex);
}

void Skidmarks_Manager::reflect(engine::TypeBuilder<Skidmarks_Manager>& t) {
  using M = Skidmarks_Manager;
  t.field("maxMarks", &M::maxMarks);
  t.field("markWidth", &M::markWidth);
  t.field("groundOffset", &M::groundOffset);
  t.field("minDistance", &M::minDistance);
  t.field("indexShift", &M::indexShift);
  t.field("numMarks", &M::numMarks);
  t.field("skidmarks", &M::skidmarks);
  t.field("updated", &M::updated);
}

void Skidmarks_Manager::awake() {
  // A negative maxMarks is raised to 0 before the cast, since it would otherwise become an
  // enormous size. The empty ring is then refused by ring_ok.
  skidmarks.assign(size_t(std::max(maxMarks, 0)), markSection{});
  engine::render::MeshFilter* filter = get_component<engine::render::MeshFilter>();
  if (!filter) {
    const std::string key = "Skidmarks_Manager on \"" + object().path() + "\": MeshFilter";
    engine::log::once(key, engine::LogLevel::Error, key + ": no mesh filter on the object; the marks are not drawn");
  } else if (!filter->mesh()) {
    // A mesh already on the filter is kept and refilled; rebuild_mesh needs one to exist.
    filter->set_mesh(std::make_shared<engine::render::Mesh>());
  }
}

void Skidmarks_Manager::start() {
  engine::Transform& t = object().transform();
  if (t.position() != engine::Vec3(0.0f)) t.set_position(engine::Vec3(0.0f));
}

// Slots are computed modulo maxMarks, so the field must still match the allocated size. If it were
// raised from 1024 to 2048 after creation, section 1500 would land past the end of the ring.
bool Skidmarks_Manager::ring_ok() const {
  if (maxMarks > 0 && skidmarks.size() == size_t(maxMarks)) return true;
  const std::string key = "Skidmarks_Manager on \"" + object().path() + "\": maxMarks";
  engine::log::once(key, engine::LogLevel::Error,
                    key + ": " + std::to_string(maxMarks) + " for a ring of " + std::to_string(skidmarks.size()) +
                        " sections (it must be at least 1 and stay as it was at creation); no marks are added");
  return false;
}

int Skidmarks_Manager::AddSkidMark(engine::Vec3 pos, engine::Vec3 normal, float intensity, int lastIndex) {
  // Only the upper end is clamped: 1.7 is stored as 1, while a negative value is refused on the
  // next line. Zero is accepted.
  const float i = std::min(intensity, 1.0f);
  if (i < 0.0f) return -1;
  if (!ring_ok()) return -1;
  const int n = maxMarks;
  markSection& cur = skidmarks[size_t(numMarks % n)];
  cur.pos = pos + normal * groundOffset;
  cur.normal = normal;
  cur.intensity = i;
  cur.lastIndex = lastIndex;
  // A strip's first section has no direction yet, so its edges and tangent keep whatever the slot
  // held until the second section fills them in.
  if (lastIndex != -1) {
    if (lastIndex < 0) {
      const std::string key = "Skidmarks_Manager on \"" + object().path() + "\": lastIndex";
      engine::log::once(key, engine::LogLevel::Error, key + ": a negative index other than -1; the strip is not joined");
    } else {
      markSection& prev = skidmarks[size_t(lastIndex % n)];
      // The cross product of travel and normal points to the left edge. Moving along +z on flat
      // ground gives (0,0,1) x (0,1,0) = (-1,0,0), so with a width of 0.275 posl lies at x -0.1375
      // and posr at +0.1375.
      const engine::Vec3 d = glm::cross(cur.pos - prev.pos, normal);
      // Normalising a zero vector would give NaN. With a zero side both edges fall on the centre
      // point and the strip has no width there.
      const engine::Vec3 side = engine::math::magnitude(d) > kMinStep ? glm::normalize(d) : engine::Vec3(0.0f);
      const engine::Vec3 half = side * markWidth * 0.5f;
      cur.posl = cur.pos + half;
      cur.posr = cur.pos - half;
      cur.tangent = engine::Vec4(side, 1.0f);
      // Only a strip's first section is completed from its successor. Later ones keep their own
      // edges, so neighbouring quads share them without a gap.
      if (prev.lastIndex == -1) {
        prev.tangent = cur.tangent;
        prev.posl = prev.pos + half;
        prev.posr = prev.pos - half;
      }
    }
  }
  updated = true;
  // Returns the index before the increment, which is the one this section was stored under.
  return numMarks++;
}

void Skidmarks_Manager::late_update() {
  if (!updated) return;
  updated = false;
  rebuild_mesh();
}

void Skidmarks_Manager::rebuild_mesh() {
  engine::render::MeshFilter* filter = get_component<engine::render::MeshFilter>();
  engine::render::Mesh* mesh = filter ? filter->mesh() : nullptr;
  if (!mesh || !ring_ok()) return;  // reported at creation / by ring_ok
  mesh->clear();
  const int n = maxMarks;
  // Until the ring has filled once, the slots from numMarks on hold default sections. Their
  // lastIndex is 0, not -1, so forms_quad could accept them; the limit keeps them out.
  const int limit = std::min(numMarks, n);
  // For a ring of 4 and numMarks 10, sections 6 to 9 are held and the bound is 6: a predecessor of
  // 7 is accepted, 6 is not.
  auto forms_quad = [&](const markSection& s) { return s.lastIndex != -1 && s.lastIndex > numMarks - n; };
  size_t quads = 0;
  // This count sizes the arrays, so the filling loop below must use the same test or k would run
  // past them.
  for (int j = 0; j < limit; ++j) quads += forms_quad(skidmarks[size_t(j)]);

  // Fresh arrays sized to this rebuild's quads.
  std::vector<engine::Vec3> vertices(quads * 4), normals(quads * 4);
  std::vector<engine::Vec4> tangents(quads * 4), colors(quads * 4);
  std::vector<engine::Vec2> uvs(quads * 4);
  std::vector<std::uint32_t> triangles(quads * 6);
  size_t k = 0;
  for (int j = 0; j < limit; ++j) {
    const markSection& s = skidmarks[size_t(j)];
    if (!forms_quad(s)) continue;
    const markSection& p = skidmarks[size_t(s.lastIndex % n)];
    const size_t v = k * 4;
    vertices[v] = p.posl;
    vertices[v + 1] = p.posr;
    vertices[v + 2] = s.posl;
    vertices[v + 3] = s.posr;
    normals[v] = normals[v + 1] = p.normal;
    normals[v + 2] = normals[v + 3] = s.normal;
    tangents[v] = tangents[v + 1] = p.tangent;
    tangents[v + 2] = tangents[v + 3] = s.tangent;
    // Alpha carries the intensity at each end, so the darkness blends along the quad.
    colors[v] = colors[v + 1] = engine::Vec4(0.0f, 0.0f, 0.0f, p.intensity);
    colors[v + 2] = colors[v + 3] = engine::Vec4(0.0f, 0.0f, 0.0f, s.intensity);
    uvs[v] = {0.0f, 0.0f};
    uvs[v + 1] = {1.0f, 0.0f};
    uvs[v + 2] = {0.0f, 1.0f};
    uvs[v + 3] = {1.0f, 1.0f};
    const std::uint32_t b = std::uint32_t(v);
    const size_t t = k * 6;
    // Both triangles wind the same way. The second quad has b = 4 and gives 4,6,5 and 6,7,5.
    triangles[t] = b;
    triangles[t + 1] = b + 2;
    triangles[t + 2] = b + 1;
    triangles[t + 3] = b + 2;
    triangles[t + 4] = b + 3;
    triangles[t + 5] = b + 1;
    ++k;
  }
  // Vertices go in before the triangles that index them. With no quads the arrays are empty and
  // the mesh stays cleared.
  mesh->set_vertices(std::move(vertices));
  mesh->set_normals(std::move(normals));
  mesh->set_tangents(std::move(tangents));
  mesh->set_triangles(std::move(triangles));
  mesh->set_colors(std::move(colors));
  mesh->set_uv(std::move(uvs));
}

}  // namespace Quenlar
