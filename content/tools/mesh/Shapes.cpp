/*
 * Builds primitive solids and surfaces as triangles. Shapes are assembled in a local builder and
 * handed to append(), which applies the matrix, moves them to the wanted submesh and corrects the
 * winding under a mirror; this also keeps compute_normals() away from geometry already in the
 * output. cylinder() and torus() only supply a profile to lathe(), extrude() gets its caps from
 * triangulate(), and grid() alone writes faces straight into the caller's builder. The uvs are set
 * before the matrix, so they ignore any scale in it.
 */
#include "content/tools/mesh/Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace content::mesh {

// The columns are the images of the axes: a local point (1, 2, 0) lands at origin + x + 2y. The
// axes are used as given, without normalising; append() deals with a mirrored set.
glm::mat4 frame(glm::vec3 origin, glm::vec3 x, glm::vec3 y, glm::vec3 z) {
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x, 0.0f);
  m[1] = glm::vec4(y, 0.0f);
  m[2] = glm::vec4(z, 0.0f);
  m[3] = glm::vec4(origin, 1.0f);
  return m;
}
glm::mat4 translate(glm::vec3 t) { return glm::translate(glm::mat4(1.0f), t); }
// Angles are in degrees. rotate_x(90) takes y to z, rotate_y(90) takes z to x and rotate_z(90)
// takes x to y.
glm::mat4 rotate_x(float d) { return glm::rotate(glm::mat4(1.0f), glm::radians(d), glm::vec3(1, 0, 0)); }
glm::mat4 rotate_y(float d) { return glm::rotate(glm::mat4(1.0f), glm::radians(d), glm::vec3(0, 1, 0)); }
glm::mat4 rotate_z(float d) { return glm::rotate(glm::mat4(1.0f), glm::radians(d), glm::vec3(0, 0, 1)); }
glm::mat4 scale(glm::vec3 s) { return glm::scale(glm::mat4(1.0f), s); }

void rounded_box(MeshBuilder& out, int sub, const glm::mat4& xf, glm::vec3 size, float bevel, int steps) {
  const glm::vec3 h = glm::abs(size) * 0.5f;
  // A bevel above the smallest half size would turn the inner box used below inside out, so it is
  // limited there.
  const float bv = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}));
  if (bv <= 0.0f) steps = 0;
  steps = std::max(0, steps);
  // Samples along one axis of half size hh: the rounded run from -hh to -(hh - bv), then mirrored.
  auto samples = [&](float hh) {
    std::vector<float> s;
    if (steps == 0) return std::vector<float>{-hh, hh};
    // With hh = 1, bv = 0.2 and steps = 2 the samples are -1, -0.94, -0.8, 0.8, 0.94, 1: dense at
    // the edges, with one wide strip for the flat part.
    for (int i = 0; i <= steps; ++i) s.push_back(-(hh - bv) - bv * std::cos(0.5f * kPi * static_cast<float>(i) / static_cast<float>(steps)));
    for (int i = steps; i >= 0; --i) s.push_back((hh - bv) + bv * std::cos(0.5f * kPi * static_cast<float>(i) / static_cast<float>(steps)));
    return s;
  };
  MeshBuilder b(1);
  // Per face: the normal axis and the two in-face axes ordered so cross(u, v) is the normal.
  struct Face {
    int n, u, v;
    float sign;
  };
  const Face faces[6] = {{0, 1, 2, 1.0f}, {0, 2, 1, -1.0f}, {1, 2, 0, 1.0f}, {1, 0, 2, -1.0f}, {2, 0, 1, 1.0f}, {2, 1, 0, -1.0f}};
  for (const Face& f : faces) {
    const std::vector<float> su = samples(h[f.u]), sv = samples(h[f.v]);
    std::vector<std::vector<std::uint32_t>> rows;
    for (float tv : sv) {
      std::vector<std::uint32_t> row;
      for (float tu : su) {
        glm::vec3 q(0.0f);
        q[f.n] = f.sign * h[f.n];
        q[f.u] = tu;
        q[f.v] = tv;
        glm::vec3 normal(0.0f);
        normal[f.n] = f.sign;
        glm::vec3 p = q;
        if (bv > 0.0f) {
          // Finds the closest point of the box shrunk by the bevel and goes out from it by bv. In
          // the flat part that leads back to q; near edges and corners it bends the face round.
          // Faces that meet at an edge start from the same q there, so their separate vertices
          // coincide and no crack opens.
          const glm::vec3 inner = glm::clamp(q, -(h - bv), h - bv);
          const glm::vec3 dir = q - inner;
          const float len = glm::length(dir);
          if (len > 0.0f) {
            normal = dir / len;
            p = inner + normal * bv;
          }
        }
        row.push_back(b.add(p, glm::vec2(p[f.u], p[f.v]), normal));
      }
      rows.push_back(std::move(row));
    }
    // rows[i][j]: i along v, j along u. A quad (j, i) -> (j + 1, i) -> (j + 1, i + 1) faces
    // cross(u, v), the outward normal.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
      for (std::size_t j = 0; j + 1 < rows[i].size(); ++j)
        b.quad(0, rows[i][j], rows[i][j + 1], rows[i + 1][j + 1], rows[i + 1][j]);
  }
  out.append(b, xf, {sub});
}

// Turns a profile in (r, y) about the y axis. With a positive sweep, walking the profile upwards
// makes faces that look away from the axis; walking it downwards turns them inward. Where r is 0
// the points of a row coincide, and quad() leaves one triangle per segment.
void lathe(MeshBuilder& out, int sub, const glm::mat4& xf, const std::vector<ProfilePoint>& profile, int segments,
           float angle0, float sweep) {
  if (profile.size() < 2 || segments < 2) return;
  MeshBuilder b(1);
  const bool full = sweep >= 2.0f * kPi - 1e-4f;
  const int columns = segments + 1;  // the seam column is duplicated for the uv wrap
  // Along the profile: every point once, creased points twice (the copy ends one run, the next
  // starts the following one).
  struct Row {
    std::size_t point;
    float v;
  };
  std::vector<Row> rows;
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // [first row, last row] of each smooth run
  float v = 0.0f;
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < profile.size(); ++i) {
    if (i > 0) v += std::hypot(profile[i].r - profile[i - 1].r, profile[i].y - profile[i - 1].y);
    rows.push_back({i, v});
    // A creased point gets two rows at the same place, so no index is shared across it and the
    // edge stays sharp. A cylinder of radius 1 and height 2 gives six rows with v = 0, 1, 1, 3, 3,
    // 4 and runs [0, 1], [2, 3], [4, 5]. End points have nothing beyond them to split from.
    if (profile[i].crease && i > 0 && i + 1 < profile.size()) {
      runs.push_back({run_start, rows.size() - 1});
      rows.push_back({i, v});
      run_start = rows.size() - 1;
    }
  }
  runs.push_back({run_start, rows.size() - 1});
  std::vector<std::vector<std::uint32_t>> ids(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const ProfilePoint& p = profile[rows[r].point];
    for (int k = 0; k < columns; ++k) {
      const float a = angle0 + sweep * static_cast<float>(k) / static_cast<float>(segments);
      ids[r].push_back(b.add(glm::vec3(p.r * std::cos(a), p.y, p.r * std::sin(a)),
                             glm::vec2(static_cast<float>(k) / static_cast<float>(segments), rows[r].v)));
    }
  }
  for (auto [first, last] : runs)
    for (std::size_t r = first; r < last; ++r)
      for (int k = 0; k < segments; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        b.quad(0, ids[r][kk], ids[r + 1][kk], ids[r + 1][kk + 1], ids[r][kk + 1]);
      }
  b.compute_normals();
  // The duplicated seam column has no neighbours across the seam: give both copies the sum.
  auto share = [&](std::uint32_t x, std::uint32_t y) {
    Vertex& first = b.vertices()[x];
    Vertex& last = b.vertices()[y];
    const glm::vec3 s = first.normal + last.normal;
    if (glm::length(s) > 0.0f) first.normal = last.normal = glm::normalize(s);
  };
  if (full)
    for (std::size_t r = 0; r < rows.size(); ++r) share(ids[r][0], ids[r][static_cast<std::size_t>(segments)]);
  // A closed profile (a torus) meets itself at its first and last points.
  const ProfilePoint &p0 = profile.front(), &p1 = profile.back();
  // Done after the seam columns, so on a full turn the four copies where both seams meet end with
  // the same normal.
  if (std::fabs(p0.r - p1.r) < 1e-6f && std::fabs(p0.y - p1.y) < 1e-6f && !p0.crease)
    for (int k = 0; k < columns; ++k) share(ids.front()[static_cast<std::size_t>(k)], ids.back()[static_cast<std::size_t>(k)]);
  out.append(b, xf, {sub});
}

void cylinder(MeshBuilder& b, int sub, const glm::mat4& xf, float radius, float y0, float y1, int segments) {
  // The creases split the wall from the caps, and the points on the axis close them. y0 has to lie
  // below y1 for the faces to point outward.
  lathe(b, sub, xf, {{0.0f, y0}, {radius, y0, true}, {radius, y1, true}, {0.0f, y1}}, segments);
}

void torus(MeshBuilder& b, int sub, const glm::mat4& xf, float major, float minor, int segments, int sides) {
  std::vector<ProfilePoint> circle;
  // Running to i == sides repeats the first point, which lets lathe() smooth across the join.
  // Starting at the outer edge and going up keeps the faces outward.
  for (int i = 0; i <= sides; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    circle.push_back({major + minor * std::cos(a), minor * std::sin(a)});
  }
  lathe(b, sub, xf, circle, segments);
}

std::vector<glm::vec3> rounded_path(const std::vector<glm::vec3>& c, float radius, int steps) {
  if (c.size() < 3 || radius <= 0.0f) return c;
  std::vector<glm::vec3> out{c.front()};
  for (std::size_t i = 1; i + 1 < c.size(); ++i) {
    const glm::vec3 a = c[i - 1], p = c[i], n = c[i + 1];
    const float la = glm::length(a - p), ln = glm::length(n - p);
    if (la <= 0.0f || ln <= 0.0f) continue;
    const glm::vec3 da = (a - p) / la, dn = (n - p) / ln;
    const float cosang = std::clamp(glm::dot(da, dn), -1.0f, 1.0f);
    const float half = 0.5f * std::acos(cosang);
    // half is half the angle between the legs. Near 90 degrees the path runs straight on, near 0
    // it doubles back; neither has a usable arc, so the point is kept as it is.
    if (half > 0.5f * kPi - 1e-3f || half < 1e-3f) {
      out.push_back(p);
      continue;
    }
    // Tangent points at distance r / tan(half) along both legs, joined by a circular arc.
    const float t = std::min({radius / std::tan(half), 0.5f * la, 0.5f * ln});
    const glm::vec3 p0 = p + da * t, p1 = p + dn * t;
    const glm::vec3 bis = glm::normalize(da + dn);
    const float r = t * std::tan(half);
    const glm::vec3 centre = p + bis * (r / std::sin(half));
    for (int s = 0; s <= steps; ++s) {
      const float f = static_cast<float>(s) / static_cast<float>(steps);
      // Points of the chord are pushed out to the circle. That gives steps + 1 points with the
      // first and last at p0 and p1, so steps must be at least 1.
      const glm::vec3 q = glm::mix(p0, p1, f);
      out.push_back(centre + glm::normalize(q - centre) * r);
    }
  }
  out.push_back(c.back());
  return out;
}

void tube(MeshBuilder& out, int sub, const std::vector<glm::vec3>& path, float radius, int sides) {
  if (path.size() < 2 || sides < 3) return;
  const std::size_t n = path.size();
  std::vector<glm::vec3> tangent(n);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3 back = i > 0 ? path[i] - path[i - 1] : glm::vec3(0.0f);
    const glm::vec3 fwd = i + 1 < n ? path[i + 1] - path[i] : glm::vec3(0.0f);
    // Adding the two unit directions halves the bend, so the ring sits on the mitre plane; a
    // missing or zero-length side counts for nothing.
    glm::vec3 t = (glm::length(back) > 0.0f ? glm::normalize(back) : glm::vec3(0.0f)) +
                  (glm::length(fwd) > 0.0f ? glm::normalize(fwd) : glm::vec3(0.0f));
    tangent[i] = glm::length(t) > 0.0f ? glm::normalize(t) : glm::vec3(0, 0, 1);
  }
  // Rotation-minimising frames: carry the first normal along by projection.
  const glm::vec3 seed = std::fabs(tangent[0].y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  glm::vec3 normal = glm::normalize(seed - tangent[0] * glm::dot(seed, tangent[0]));
  MeshBuilder b(1);
  std::vector<std::vector<std::uint32_t>> rings(n);
  float v = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) {
      v += glm::length(path[i] - path[i - 1]);
      // Projecting the previous normal keeps neighbouring rings from twisting against each other,
      // which a fresh choice per point could cause. If it has become parallel to the tangent, the
      // old normal is kept.
      glm::vec3 nn = normal - tangent[i] * glm::dot(normal, tangent[i]);
      if (glm::length(nn) > 1e-6f) normal = glm::normalize(nn);
    }
    const glm::vec3 binormal = glm::cross(tangent[i], normal);
    // The extra vertex at k == sides lies on the first one but has u = 1, so the texture does not
    // run backwards in the last strip.
    for (int k = 0; k <= sides; ++k) {
      const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(sides);
      const glm::vec3 dir = normal * std::cos(a) + binormal * std::sin(a);
      rings[i].push_back(b.add(path[i] + dir * radius, glm::vec2(static_cast<float>(k) / static_cast<float>(sides), v), dir));
    }
  }
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (int k = 0; k < sides; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      b.quad(0, rings[i][kk], rings[i][kk + 1], rings[i + 1][kk + 1], rings[i + 1][kk]);
    }
  // Flat caps with their own vertices.
  for (int end = 0; end < 2; ++end) {
    const std::size_t i = end == 0 ? 0 : n - 1;
    const glm::vec3 nrm = end == 0 ? -tangent[i] : tangent[i];
    const std::uint32_t c = b.add(path[i], glm::vec2(0.5f), nrm);
    std::vector<std::uint32_t> rim;
    for (int k = 0; k < sides; ++k) {
      Vertex vtx = b.vertices()[rings[i][static_cast<std::size_t>(k)]];
      vtx.normal = nrm;
      rim.push_back(b.add(vtx));
    }
    for (int k = 0; k < sides; ++k) {
      const std::uint32_t p = rim[static_cast<std::size_t>(k)], q = rim[static_cast<std::size_t>((k + 1) % sides)];
      // The start cap looks back along the path, so its corners go in the opposite order to the
      // end cap.
      if (end == 0) b.triangle(0, c, q, p);
      else b.triangle(0, c, p, q);
    }
  }
  out.append(b, glm::mat4(1.0f), {sub});
}

// Joins rings of equal size, point j to point j. Faces point along cross(direction around the
// ring, direction to the next ring), so reversing either order turns the surface inside out. The
// uvs are lengths: u round the ring, v along each point's own track.
void loft(MeshBuilder& out, const std::vector<std::vector<glm::vec3>>& rings, bool closed,
          const std::function<int(int, int)>& submesh) {
  if (rings.size() < 2) return;
  const std::size_t m = rings[0].size();
  for (const auto& r : rings)
    if (r.size() != m) return;
  MeshBuilder b(1);
  std::vector<std::vector<std::uint32_t>> ids(rings.size());
  std::vector<float> along(m, 0.0f);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    float u = 0.0f;
    for (std::size_t j = 0; j < m + (closed ? 1 : 0); ++j) {
      const glm::vec3 p = rings[i][j % m];
      if (j > 0) u += glm::length(p - rings[i][j - 1]);
      // The seam copy at j == m must not add its distance again: it reads along[0], already
      // advanced in this ring.
      if (i > 0 && j < m) along[j] += glm::length(p - rings[i - 1][j]);
      ids[i].push_back(b.add(p, glm::vec2(u, along[j % m])));
    }
  }
  for (std::size_t i = 0; i + 1 < rings.size(); ++i)
    for (std::size_t j = 0; j + 1 < ids[i].size(); ++j) {
      const int s = submesh ? submesh(static_cast<int>(i), static_cast<int>(j)) : 0;
      b.quad(s, ids[i][j], ids[i][j + 1], ids[i + 1][j + 1], ids[i + 1][j]);
    }
  // Vertices are shared across submeshes, so the shell is smooth across material borders; the
  // seam copy of a closed ring gets the same normal as the first point.
  b.compute_normals();
  if (closed)
    for (std::size_t i = 0; i < rings.size(); ++i) {
      Vertex& first = b.vertices()[ids[i][0]];
      Vertex& last = b.vertices()[ids[i][m]];
      const glm::vec3 s = first.normal + last.normal;
      if (glm::length(s) > 0.0f) first.normal = last.normal = glm::normalize(s);
    }
  out.append(b);
}

// Ear clipping: cuts off a convex corner whose triangle holds no other remaining point, then
// starts over on the shorter outline. The points must run anticlockwise. For the square (0, 0),
// (1, 0), (1, 1), (0, 1) corner 0 goes first, giving 3, 0, 1, and the remaining three give 1, 2,
// 3.
std::vector<int> triangulate(const std::vector<glm::vec2>& poly) {
  std::vector<int> out;
  std::vector<int> idx(poly.size());
  for (std::size_t i = 0; i < poly.size(); ++i) idx[i] = static_cast<int>(i);
  auto cross2 = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  auto inside = [&](glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return cross2(a, b, p) >= 0.0f && cross2(b, c, p) >= 0.0f && cross2(c, a, p) >= 0.0f;
  };
  std::size_t guard = 0;
  while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
    bool clipped = false;
    for (std::size_t i = 0; i < idx.size(); ++i) {
      const int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      const glm::vec2 a = poly[static_cast<std::size_t>(ia)], b = poly[static_cast<std::size_t>(ib)], c = poly[static_cast<std::size_t>(ic)];
      if (cross2(a, b, c) <= 0.0f) continue;  // reflex or flat corner
      bool ear = true;
      for (int j : idx)
        if (j != ia && j != ib && j != ic && inside(poly[static_cast<std::size_t>(j)], a, b, c)) {
          ear = false;
          break;
        }
      if (!ear) continue;
      out.insert(out.end(), {ia, ib, ic});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not simple or not anticlockwise: stop rather than loop
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

// Needs an anticlockwise outline and z0 < z1; then (dy, -dx) of each edge points outward, and so
// does its wall quad. Walls have their own vertices, so the outline's corners stay sharp.
void extrude(MeshBuilder& out, int sub, const glm::mat4& xf, const std::vector<glm::vec2>& poly, float z0, float z1) {
  if (poly.size() < 3) return;
  MeshBuilder b(1);
  const std::size_t n = poly.size();
  float u = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 p = poly[i], q = poly[(i + 1) % n];
    const float len = glm::length(q - p);
    if (len <= 0.0f) continue;
    const glm::vec3 normal(( q.y - p.y) / len, -(q.x - p.x) / len, 0.0f);
    const std::uint32_t a = b.add({p.x, p.y, z0}, {u, z0}, normal), bb = b.add({q.x, q.y, z0}, {u + len, z0}, normal);
    const std::uint32_t c = b.add({q.x, q.y, z1}, {u + len, z1}, normal), d = b.add({p.x, p.y, z1}, {u, z1}, normal);
    b.quad(0, a, bb, c, d);
    u += len;
  }
  const std::vector<int> tris = triangulate(poly);
  for (int cap = 0; cap < 2; ++cap) {
    const float z = cap == 0 ? z0 : z1;
    const glm::vec3 normal(0.0f, 0.0f, cap == 0 ? -1.0f : 1.0f);
    const std::uint32_t base = static_cast<std::uint32_t>(b.vertices().size());
    for (const glm::vec2& p : poly) b.add({p.x, p.y, z}, p, normal);
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      const auto i0 = base + static_cast<std::uint32_t>(tris[t]), i1 = base + static_cast<std::uint32_t>(tris[t + 1]),
                 i2 = base + static_cast<std::uint32_t>(tris[t + 2]);
      // triangulate() gives anticlockwise triples that face +z, so the z0 cap swaps two corners to
      // face -z.
      if (cap == 1) b.triangle(0, i0, i1, i2);
      else b.triangle(0, i0, i2, i1);
    }
  }
  out.append(b, xf, {sub});
}

// Starts from an icosahedron and splits each triangle in four, giving 20, 80, 320 faces and 12,
// 42, 162 points. scale_of receives the unit direction, so points are moved only along the line
// from the centre.
void blob(MeshBuilder& out, int sub, const glm::mat4& xf, float radius, int subdivisions,
          const std::function<float(glm::vec3)>& scale_of, bool faceted) {
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : v) p = glm::normalize(p);
  std::vector<std::array<std::uint32_t, 3>> f = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                                 {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                                                 {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  for (int s = 0; s < subdivisions; ++s) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mid;
    auto middle = [&](std::uint32_t a, std::uint32_t b) {
      // Ordering the pair makes both triangles on an edge find the same midpoint; two copies would
      // break the smooth normals there.
      const auto key = std::minmax(a, b);
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      v.push_back(glm::normalize(v[a] + v[b]));
      const auto id = static_cast<std::uint32_t>(v.size() - 1);
      mid.emplace(key, id);
      return id;
    };
    std::vector<std::array<std::uint32_t, 3>> next;
    for (const auto& tri : f) {
      const std::uint32_t ab = middle(tri[0], tri[1]), bc = middle(tri[1], tri[2]), ca = middle(tri[2], tri[0]);
      next.push_back({tri[0], ab, ca});
      next.push_back({tri[1], bc, ab});
      next.push_back({tri[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    f = std::move(next);
  }
  std::vector<glm::vec3> p(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) p[i] = v[i] * radius * (scale_of ? scale_of(v[i]) : 1.0f);
  MeshBuilder b(1);
  auto uv_of = [&](glm::vec3 d) { return glm::vec2(0.5f + std::atan2(d.z, d.x) / (2.0f * kPi), 0.5f + std::asin(std::clamp(d.y, -1.0f, 1.0f)) / kPi); };
  std::vector<std::uint32_t> shared;
  if (!faceted)
    for (std::size_t i = 0; i < v.size(); ++i) shared.push_back(b.add(p[i], uv_of(v[i]) * radius * 3.0f));
  for (auto tri : f) {
    // Orient every face outward from the centre whatever the table's order.
    if (glm::dot(glm::cross(v[tri[1]] - v[tri[0]], v[tri[2]] - v[tri[0]]), v[tri[0]] + v[tri[1]] + v[tri[2]]) < 0.0f)
      std::swap(tri[1], tri[2]);
    // With three vertices of its own, a face shares no index with others, and compute_normals()
    // yields its flat normal.
    if (faceted) {
      const std::uint32_t a = b.add(p[tri[0]], uv_of(v[tri[0]]) * radius * 3.0f), c1 = b.add(p[tri[1]], uv_of(v[tri[1]]) * radius * 3.0f),
                          c2 = b.add(p[tri[2]], uv_of(v[tri[2]]) * radius * 3.0f);
      b.triangle(0, a, c1, c2);
    } else {
      b.triangle(0, shared[tri[0]], shared[tri[1]], shared[tri[2]]);
    }
  }
  b.compute_normals();
  out.append(b, xf, {sub});
}

// Joins rows of vertices already in b. Faces point along cross(towards the next row, along the
// row), the opposite of loft() for the same layout. Rows of unequal length are joined up to the
// shorter one, and normals are left to the caller.
void grid(MeshBuilder& b, int sub, const std::vector<std::vector<std::uint32_t>>& rows) {
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const std::size_t m = std::min(rows[i].size(), rows[i + 1].size());
    for (std::size_t j = 0; j + 1 < m; ++j) b.quad(sub, rows[i][j], rows[i + 1][j], rows[i + 1][j + 1], rows[i][j + 1]);
  }
}

}  // namespace content::mesh
