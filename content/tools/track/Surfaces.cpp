// The land and the driving surfaces.
//
// Height field: on the road the road's own banked surface, continued as a plane beside it for the
// shoulder width (verge and run-off); then it eases into a smooth field of the road heights
// around, and beyond that the style's hills, dunes or valley walls rise, and a rim closes the
// world at the terrain's edge. A grid triangle that reaches the road has all its corners within
// the shoulder as long as the shoulder is wider than the grid's cell diagonal; there the land is
// (nearly) one plane with the road, so the triangle cannot rise through the road.
//
// The visual terrain sits a little below the road under the ribbon, so the ribbon never
// flickers into it; the gravel verges bridge from the road edge down to the terrain. The
// collision terrain is coarser and sinks further under the road; its own verge strips carry
// the wheels from the road edge onto the land.

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "content/tools/mesh/Noise.h"
#include "content/tools/mesh/Shapes.h"
#include "content/tools/track/TrackParts.h"

namespace content::track::detail {

using namespace content::mesh;

namespace {

// Station values interpolated at a road hit.
struct RoadPoint {
  float y, half_width, bank;
};
RoadPoint road_at(const std::vector<Station>& st, const RoadHit& h) {
  const Station& a = st[static_cast<std::size_t>(h.station)];
  const Station& b = st[(static_cast<std::size_t>(h.station) + 1) % st.size()];
  return {a.center.y + (b.center.y - a.center.y) * h.t, 0.5f * (a.width + (b.width - a.width) * h.t), a.bank + (b.bank - a.bank) * h.t};
}

// Sink of the visual terrain under the road and the verge (metres).
float visual_sink(float d, float half_width) { return 0.15f * (1.0f - smoothstep(half_width + 0.3f, half_width + 3.0f, d)); }
// Sink of the collision terrain, hidden by the road and the collision verges.
float collision_sink(float d, float half_width) { return 0.35f * (1.0f - smoothstep(half_width + 1.0f, half_width + 9.0f, d)); }

constexpr float kVergeWidth = 3.0f;            // visual gravel strip beside the road
constexpr float kCollisionVergeWidth = 9.0f;   // collision strip beside the road

}  // namespace

HeightField::HeightField(const std::vector<Station>& stations, const RoadIndex& index, const StyleParams& style, std::uint32_t seed,
                         glm::vec2 extent_min, glm::vec2 extent_max, float shoulder)
    : st_(stations), index_(index), style_(style), seed_(seed), shoulder_(shoulder), min_(extent_min), max_(extent_max) {
  const std::size_t step = std::max<std::size_t>(1, stations.size() / std::max<std::size_t>(1, static_cast<std::size_t>(stations.back().s / 10.0f)));
  for (std::size_t i = 0; i < stations.size(); i += step) samples_.push_back({stations[i].center.x, stations[i].center.z, stations[i].center.y});
  for (const Station& s : stations) {
    centroid_ += glm::vec2(s.center.x, s.center.z);
    mean_height_ += s.center.y;
  }
  centroid_ /= static_cast<float>(stations.size());
  mean_height_ /= static_cast<float>(stations.size());
  for (const Station& s : stations) radius_ = std::max(radius_, glm::length(glm::vec2(s.center.x, s.center.z) - centroid_));
}

float HeightField::smooth_road_height(glm::vec2 p) const {
  constexpr float kSigma = 70.0f;
  float sum = 1e-4f * mean_height_, weight = 1e-4f;
  for (const glm::vec3& s : samples_) {
    const float dx = s.x - p.x, dz = s.y - p.y;
    const float d2 = dx * dx + dz * dz;
    if (d2 > 9.0f * kSigma * kSigma) continue;
    const float w = std::exp(-d2 / (2.0f * kSigma * kSigma));
    sum += w * s.z;
    weight += w;
  }
  return sum / weight;
}

float HeightField::hills(glm::vec2 p) const {
  float h = style_.hill_amplitude * fbm(p / style_.hill_scale, seed_, 4) + style_.detail_amplitude * fbm(p / style_.detail_scale, seed_ + 17u, 3);
  if (style_.dunes) {
    // Ridges across a steady wind, wandering a little; the crest is sharp, the trough soft.
    const glm::vec2 wind = glm::normalize(glm::vec2(0.8f, 0.6f)), across(-wind.y, wind.x);
    const glm::vec2 warp(fbm(p / 180.0f, seed_ + 3u, 3), fbm(p / 180.0f, seed_ + 4u, 3));
    const glm::vec2 q(glm::dot(p, wind) / 75.0f + 1.2f * warp.x, glm::dot(p, across) / 240.0f + 1.2f * warp.y);
    const float r = ridged(q, seed_ + 5u, 2, 0.4f);
    h += 8.0f * r * r;
  }
  if (style_.valley) {
    // Valley walls: the land climbs away from the circuit on every side.
    const float r = glm::length(p - centroid_) / radius_;
    h += 48.0f * smoothstep(0.75f, 1.6f, r) + 10.0f * fbm(p / 90.0f, seed_ + 9u, 4) * smoothstep(0.7f, 1.2f, r);
  }
  // A rim along the terrain's edge closes the view.
  const float edge = std::min({p.x - min_.x, max_.x - p.x, p.y - min_.y, max_.y - p.y});
  h += 24.0f * (1.0f - smoothstep(0.0f, 110.0f, edge)) * (0.75f + 0.25f * fbm(p / 60.0f, seed_ + 11u, 2));
  return h;
}

float HeightField::height(glm::vec2 p, RoadHit* out) const {
  const RoadHit hit = index_.nearest(p, kReach);
  if (out) *out = hit;
  if (!hit.found) return smooth_road_height(p) + hills(p);
  const RoadPoint r = road_at(st_, hit);
  const float hw = r.half_width, d = hit.distance;
  const float plane = r.y - hit.u * std::sin(glm::radians(r.bank));
  const float t1 = smoothstep(hw + shoulder_, hw + shoulder_ + 20.0f, d);
  const float base = t1 > 0.0f ? plane + (smooth_road_height(p) - plane) * t1 : plane;
  const float t2 = smoothstep(hw + shoulder_ + 20.0f, hw + shoulder_ + 90.0f, d);
  return t2 > 0.0f ? base + t2 * hills(p) : base;
}

TerrainGrid::TerrainGrid(glm::vec2 min, glm::vec2 max, float spacing)
    : min_(min), spacing_(spacing),
      nx_(static_cast<int>(std::ceil((max.x - min.x) / spacing)) + 1),
      nz_(static_cast<int>(std::ceil((max.y - min.y) / spacing)) + 1),
      h_(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_), 0.0f) {}

glm::vec2 TerrainGrid::point(int i, int j) const { return min_ + glm::vec2(static_cast<float>(i), static_cast<float>(j)) * spacing_; }

float TerrainGrid::surface(glm::vec2 p) const {
  const glm::vec2 g = (p - min_) / spacing_;
  const int i = std::clamp(static_cast<int>(std::floor(g.x)), 0, nx_ - 2);
  const int j = std::clamp(static_cast<int>(std::floor(g.y)), 0, nz_ - 2);
  const float fx = std::clamp(g.x - static_cast<float>(i), 0.0f, 1.0f), fz = std::clamp(g.y - static_cast<float>(j), 0.0f, 1.0f);
  const float h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1), h11 = at(i + 1, j + 1);
  // The mesh splits each cell along (i, j)-(i + 1, j + 1).
  if (fx >= fz) return h00 + (h10 - h00) * fx + (h11 - h10) * fz;
  return h00 + (h11 - h01) * fx + (h01 - h00) * fz;
}

glm::vec3 TerrainGrid::normal(int i, int j) const {
  const int i0 = std::max(0, i - 1), i1 = std::min(nx_ - 1, i + 1), j0 = std::max(0, j - 1), j1 = std::min(nz_ - 1, j + 1);
  const float dx = (at(i1, j) - at(i0, j)) / (static_cast<float>(i1 - i0) * spacing_);
  const float dz = (at(i, j1) - at(i, j0)) / (static_cast<float>(j1 - j0) * spacing_);
  return glm::normalize(glm::vec3(-dx, 1.0f, -dz));
}

void build_terrain(const Context& c, MeshBuilder& terrain) {
  const TerrainGrid& g = c.grid;
  const glm::vec2 size = c.data.extent_max - c.data.extent_min;
  std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(g.nz()));
  for (int j = 0; j < g.nz(); ++j)
    for (int i = 0; i < g.nx(); ++i) {
      const glm::vec2 p = g.point(i, j);
      Vertex v;
      v.position = {p.x, g.at(i, j), p.y};
      v.normal = g.normal(i, j);
      v.uv = p / 10.0f;  // the ground texture repeats every 10 m
      v.uv2 = (p - c.data.extent_min) / size;
      // Tint: worn near the road, rock on steep slopes, a gentle patchiness everywhere.
      const RoadHit hit = c.index.nearest(p, 30.0f);
      const float worn = hit.found ? 1.0f - smoothstep(0.5f * c.data.stations[static_cast<std::size_t>(hit.station)].width + 2.0f,
                                                       0.5f * c.data.stations[static_cast<std::size_t>(hit.station)].width + 10.0f, hit.distance)
                                   : 0.0f;
      const float steep = smoothstep(0.82f, 0.65f, v.normal.y);
      glm::vec3 tint = c.style.ground_tint * (0.88f + 0.24f * (fbm(p / 35.0f, c.desc.seed + 21u, 3) * 0.5f + 0.5f));
      tint = glm::mix(tint, c.style.worn_tint, 0.6f * worn);
      tint = glm::mix(tint, c.style.rock_tint, steep);
      v.color = glm::vec4(tint, 1.0f);
      rows[static_cast<std::size_t>(j)].push_back(terrain.add(v));
    }
  // Rows run along +z and their points along +x: the faces look up.
  grid(terrain, 0, rows);
  terrain.compute_tangents();
}

void build_road(const Context& c, MeshBuilder& road, MeshBuilder& verge) {
  const auto& st = c.data.stations;
  const float L = c.data.length;
  // Along the road the texture repeats about once per road width, a whole number of times per
  // lap so the start line has no seam.
  const float mean_width = [&] {
    float w = 0.0f;
    for (const Station& s : st) w += s.width;
    return w / static_cast<float>(st.size());
  }();
  const float tile = L / std::max(1.0f, std::round(L / mean_width));
  constexpr float kAcross[5] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
  std::vector<std::vector<std::uint32_t>> rows;
  std::vector<std::vector<std::uint32_t>> left_rows, right_rows;
  for (std::size_t k = 0; k <= st.size(); ++k) {
    const Station& s = st[k % st.size()];
    const float v = (k == st.size() ? L : s.s) / tile;
    const float hw = 0.5f * s.width;
    const float b = glm::radians(s.bank);
    const glm::vec3 lateral = s.right * std::cos(b) - glm::vec3(0, 1, 0) * std::sin(b);
    const glm::vec3 n = glm::normalize(glm::cross(s.forward, lateral));
    std::vector<std::uint32_t> row;
    for (float a : kAcross) row.push_back(road.add(s.surface(a * hw), {0.5f + 0.5f * a, v}, n));
    rows.push_back(row);
    // Verges: from the road edge to the terrain, a middle point on the straight between.
    for (int side = 0; side < 2; ++side) {
      const float sign = side == 0 ? -1.0f : 1.0f;
      const glm::vec3 edge = s.surface(sign * hw);
      glm::vec3 outer = edge + s.right * (sign * kVergeWidth);
      outer.y = c.grid.surface({outer.x, outer.z}) + 0.03f;
      const glm::vec3 mid = glm::mix(edge, outer, 0.5f) + glm::vec3(0.0f, 0.02f, 0.0f);
      const float vv = (k == st.size() ? L : s.s) / 4.0f;
      const std::uint32_t e = verge.add(edge, {0.0f, vv}), m = verge.add(mid, {0.5f * kVergeWidth / 4.0f, vv}),
                          o = verge.add(outer, {kVergeWidth / 4.0f, vv});
      // Rows must run from left to right for up-facing quads.
      if (side == 0) left_rows.push_back({o, m, e});
      else right_rows.push_back({e, m, o});
    }
  }
  grid(road, 0, rows);
  road.compute_tangents();
  grid(verge, 0, left_rows);
  grid(verge, 0, right_rows);
  verge.compute_normals();
  verge.compute_tangents();
}

void build_collision(const Context& c, MeshBuilder& road, MeshBuilder& terrain) {
  const auto& st = c.data.stations;
  // Road and verge strips every other station (about 4 m), closed on station 0.
  std::vector<std::size_t> picks;
  for (std::size_t k = 0; k < st.size(); k += 2) picks.push_back(k);
  picks.push_back(0);
  std::vector<std::vector<std::uint32_t>> road_rows, left, right;
  for (std::size_t k : picks) {
    const Station& s = st[k];
    const float hw = 0.5f * s.width;
    const glm::vec3 l = s.surface(-hw), r = s.surface(hw);
    road_rows.push_back({road.add(l), road.add(r)});
    for (int side = 0; side < 2; ++side) {
      const float sign = side == 0 ? -1.0f : 1.0f;
      const glm::vec3 edge = side == 0 ? l : r;
      glm::vec3 outer = edge + s.right * (sign * kCollisionVergeWidth);
      outer.y = c.field({outer.x, outer.z});
      const std::uint32_t e = terrain.add(edge), o = terrain.add(outer);
      if (side == 0) left.push_back({o, e});
      else right.push_back({e, o});
    }
  }
  grid(road, 0, road_rows);
  grid(terrain, 0, left);
  grid(terrain, 0, right);

  // The coarse land.
  const float sp = c.data.collision_spacing;
  const TerrainGrid coarse(c.data.extent_min, c.data.extent_max, sp);
  std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(coarse.nz()));
  for (int j = 0; j < coarse.nz(); ++j)
    for (int i = 0; i < coarse.nx(); ++i) {
      const glm::vec2 p = coarse.point(i, j);
      RoadHit hit;
      float h = c.field.height(p, &hit);
      if (hit.found) h -= collision_sink(hit.distance, 0.5f * st[static_cast<std::size_t>(hit.station)].width);
      rows[static_cast<std::size_t>(j)].push_back(terrain.add({p.x, h, p.y}));
    }
  grid(terrain, 0, rows);
  road.compute_normals();
  terrain.compute_normals();
}

void fill_terrain_grid(const HeightField& field, const std::vector<Station>& st, TerrainGrid& g) {
  for (int j = 0; j < g.nz(); ++j)
    for (int i = 0; i < g.nx(); ++i) {
      RoadHit hit;
      float h = field.height(g.point(i, j), &hit);
      if (hit.found) h -= visual_sink(hit.distance, 0.5f * st[static_cast<std::size_t>(hit.station)].width);
      g.at(i, j) = h;
    }
}

}  // namespace content::track::detail
