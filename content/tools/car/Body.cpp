// The body shell: rings across the car at small steps along z, each drawn from the interpolated
// section (underside, rounded sill, doors with a slight bulge, belt shelf, greenhouse, rounded
// roof edge, cambered roof), lofted into one smooth shell with rounded end caps. Wheel arches are
// cut by raising the underside over each wheel that sits under the body. Then the details:
// cockpit liner, seats and dash, lamps in chrome housings, grille, bumpers, mirrors, exhaust and
// roll bar.

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "content/tools/car/CarParts.h"
#include "content/tools/mesh/Shapes.h"

namespace content::car::detail {

using namespace content::mesh;

Monotone::Monotone(std::vector<float> x, std::vector<float> y) : x_(std::move(x)), y_(std::move(y)) {
  const std::size_t n = x_.size();
  m_.assign(n, 0.0f);
  if (n < 2) return;
  std::vector<float> delta(n - 1);
  for (std::size_t k = 0; k + 1 < n; ++k) delta[k] = (y_[k + 1] - y_[k]) / (x_[k + 1] - x_[k]);
  m_[0] = delta[0];
  m_[n - 1] = delta[n - 2];
  for (std::size_t k = 1; k + 1 < n; ++k) m_[k] = delta[k - 1] * delta[k] > 0.0f ? 0.5f * (delta[k - 1] + delta[k]) : 0.0f;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (delta[k] == 0.0f) {
      m_[k] = m_[k + 1] = 0.0f;
      continue;
    }
    const float a = m_[k] / delta[k], b = m_[k + 1] / delta[k];
    const float s = a * a + b * b;
    if (s > 9.0f) {
      const float t = 3.0f / std::sqrt(s);
      m_[k] = t * a * delta[k];
      m_[k + 1] = t * b * delta[k];
    }
  }
}

float Monotone::operator()(float x) const {
  if (x_.empty()) return 0.0f;
  if (x <= x_.front()) return y_.front();
  if (x >= x_.back()) return y_.back();
  const std::size_t k = static_cast<std::size_t>(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin()) - 1;
  const float h = x_[k + 1] - x_[k];
  const float t = (x - x_[k]) / h;
  const float t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * y_[k] + (t3 - 2 * t2 + t) * h * m_[k] + (-2 * t3 + 3 * t2) * y_[k + 1] +
         (t3 - t2) * h * m_[k + 1];
}

Profile::Profile(const CarDesc& d) : d_(d) {
  std::vector<float> z, w, b, belt, roof, rw;
  for (const Section& s : d.sections) {
    z.push_back(s.z);
    w.push_back(s.width);
    b.push_back(s.bottom);
    belt.push_back(s.belt);
    roof.push_back(s.roof);
    rw.push_back(s.roof_width);
  }
  width_ = Monotone(z, w);
  bottom_ = Monotone(z, b);
  belt_ = Monotone(z, belt);
  roof_ = Monotone(z, roof);
  roof_width_ = Monotone(z, rw);
  z_min_ = z.empty() ? 0.0f : z.front();
  z_max_ = z.empty() ? 0.0f : z.back();
}

Section Profile::at(float z) const {
  Section s;
  s.z = z;
  s.width = width_(z);
  s.bottom = bottom_(z);
  s.belt = belt_(z);
  s.roof = roof_(z);
  s.roof_width = roof_width_(z);
  s.glass = Glass::None;
  for (std::size_t k = 0; k + 1 < d_.sections.size(); ++k)
    if (z >= d_.sections[k].z) s.glass = d_.sections[k].glass;
  return s;
}

float BodyInfo::surface_z(float x, float y, bool front, float fallback) const {
  auto inside = [](const std::vector<glm::vec2>& poly, glm::vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
      if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
          p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
        in = !in;
    }
    return in;
  };
  if (rings.empty()) return fallback;
  if (front) {
    for (auto it = rings.rbegin(); it != rings.rend(); ++it)
      if (inside(it->points, {x, y})) return it->z;
  } else {
    for (const Ring& r : rings)
      if (inside(r.points, {x, y})) return r.z;
  }
  return fallback;
}

namespace {

// Bands of the half ring's segments, bottom centre to roof centre.
enum Band { kUnder, kSide, kGreen, kRoofCorner, kRoof };
constexpr int kHalfSegments = 13;
constexpr Band kHalfBands[kHalfSegments] = {kUnder, kSide,  kSide,  kSide,       kSide,       kSide, kSide,
                                            kGreen, kGreen, kRoofCorner, kRoofCorner, kRoof, kRoof};
constexpr int kRingPoints = 2 * kHalfSegments;

std::vector<glm::vec2> half_ring(const Section& s, const CarDesc& d, float yb) {
  const float hw = 0.5f * s.width;
  const float y_belt = std::max(s.belt, yb + 0.06f);
  const float rb = std::min({d.bottom_round, (y_belt - yb) * 0.4f, hw * 0.8f});
  const float hw_belt = hw - 0.01f;
  const glm::vec2 g0(hw_belt - 0.03f, y_belt + 0.01f);
  const float y_roof = std::max(s.roof, g0.y + 0.005f);
  const float hw_roof = std::min(0.5f * s.roof_width, g0.x - 0.005f);
  const float rr = std::max(0.0f, std::min({d.roof_round, (y_roof - g0.y) * 0.45f, hw_roof * 0.8f}));
  std::vector<glm::vec2> p;
  p.push_back({0.0f, yb});
  p.push_back({hw - rb, yb});
  for (float a : {-45.0f, 0.0f}) {
    const float r = glm::radians(a);
    p.push_back({hw - rb + rb * std::cos(r), yb + rb + rb * std::sin(r)});
  }
  const glm::vec2 side0(hw, yb + rb), side1(hw_belt, y_belt);
  for (float t : {1.0f / 3.0f, 2.0f / 3.0f}) p.push_back(glm::mix(side0, side1, t) + glm::vec2(d.bulge * std::sin(kPi * t), 0.0f));
  p.push_back(side1);
  const glm::vec2 g1(hw_roof, y_roof - rr);
  p.push_back(g0);
  p.push_back(glm::mix(g0, g1, 0.5f) + glm::vec2(0.012f, 0.0f));
  p.push_back(g1);
  for (float a : {45.0f, 90.0f}) {
    const float r = glm::radians(a);
    p.push_back({hw_roof - rr + rr * std::cos(r), y_roof - rr + rr * std::sin(r)});
  }
  p.push_back({(hw_roof - rr) * 0.5f, y_roof + d.crown * 0.75f});
  p.push_back({0.0f, y_roof + d.crown});
  return p;
}

std::vector<glm::vec2> full_ring(const std::vector<glm::vec2>& half) {
  std::vector<glm::vec2> ring = half;
  for (int i = kHalfSegments - 1; i >= 1; --i) ring.push_back({-half[static_cast<std::size_t>(i)].x, half[static_cast<std::size_t>(i)].y});
  return ring;
}

Band band_of(int j) { return j < kHalfSegments ? kHalfBands[j] : kHalfBands[kRingPoints - 1 - j]; }

// The submesh of a shell quad; -1 leaves the quad out (open cockpits and beds).
int shell_submesh(Band band, Glass glass) {
  switch (band) {
    case kUnder: return kTrim;
    case kSide: return kPaint;
    case kGreen:
      if (glass == Glass::Open) return -1;
      return glass == Glass::Side || glass == Glass::Windscreen || glass == Glass::Rear ? kGlass : kPaint;
    case kRoofCorner: return glass == Glass::Open ? -1 : kPaint;
    case kRoof:
      if (glass == Glass::Open) return -1;
      return glass == Glass::Windscreen || glass == Glass::Rear ? kGlass : kPaint;
  }
  return kPaint;
}

// A lamp: a chrome housing set into the shell and a lens just proud of it, facing +z (front)
// or -z. The shell may slope across the lamp, so it stands on the furthest-out of the surface
// points behind its centre and its top and bottom edges.
glm::vec3 lamp(MeshBuilder& body, const BodyInfo& info, const LightSpec& l, float x, bool front, int lens_submesh) {
  const float dir = front ? 1.0f : -1.0f;
  const float fallback = front ? info.front_z : info.rear_z;
  float surface = info.surface_z(x, l.y, front, fallback);
  for (float dy : {-0.5f * l.height, 0.5f * l.height}) {
    const float z = info.surface_z(x, l.y + dy, front, surface);
    surface = front ? std::max(surface, z) : std::min(surface, z);
  }
  rounded_box(body, kChrome, translate({x, l.y, surface - dir * 0.03f}), {l.width, l.height, 0.1f}, 0.025f, 1);
  const float lens_z = surface + dir * 0.005f;
  rounded_box(body, lens_submesh, translate({x, l.y, lens_z}), {l.width * 0.86f, l.height * 0.78f, 0.04f}, 0.0f, 0);
  return {x, l.y, lens_z + dir * 0.02f};
}

// The inside of a wheel arch: a half tube over the tyre from its inner face out to the body side
// and a wall on the inner side, both dark, so the arch is not a window into the shell.
// It ends where it meets the underside (sill height), so it never hangs below the body.
void arch_liner(MeshBuilder& body, float z, float radius, float x_inner, float x_outer, float axle_y, float sill) {
  MeshBuilder liner(kSubmeshCount);
  const float half = std::acos(std::clamp((sill - axle_y) / radius, 0.0f, 1.0f));
  // Built about local y (the axle) and turned so local y is +x; local angle pi points up.
  lathe(liner, kTrim, glm::mat4(1.0f), {{radius, x_outer}, {radius, x_inner}}, 16, kPi - half, 2.0f * half);
  lathe(liner, kTrim, glm::mat4(1.0f), {{radius, x_inner}, {0.0f, x_inner}}, 16, kPi - half, 2.0f * half);
  for (float side : {1.0f, -1.0f}) body.append(liner, scale({side, 1.0f, 1.0f}) * translate({0.0f, axle_y, z}) * rotate_z(-90.0f));
}

void hoop(MeshBuilder& b, int sub, float z, float half_width, float y0, float y1, float radius) {
  tube(b, sub, rounded_path({{-half_width, y0, z}, {-half_width * 0.92f, y1, z}, {half_width * 0.92f, y1, z}, {half_width, y0, z}}, 0.15f, 3),
       radius, 8);
}

}  // namespace

BodyInfo build_body(const CarDesc& d, MeshBuilder& body, CarLayout& layout) {
  BodyInfo info;
  const Profile profile(d);
  const float r = d.wheel_radius;

  // Arches only over wheels that sit under the body; a buggy's wheels stand clear of its tub.
  struct Arch {
    float z, radius;
  };
  std::vector<Arch> arches;
  for (int axle = 0; axle < 2; ++axle) {
    const float z = axle == 0 ? 0.5f * d.wheelbase : -0.5f * d.wheelbase;
    const float track = axle == 0 ? d.track_front : d.track_rear;
    if (0.5f * track - 0.5f * d.wheel_width < 0.5f * profile.at(z).width - 0.02f) arches.push_back({z, r + d.arch_clearance});
  }
  auto underside = [&](const Section& s) {
    float y = s.bottom;
    for (const Arch& a : arches) {
      const float dz = s.z - a.z;
      if (std::fabs(dz) < a.radius) y = std::max(y, r + std::sqrt(a.radius * a.radius - dz * dz));
    }
    return std::min(y, s.belt - 0.08f);
  };

  // Ring positions: even steps plus every section's own z, so glass edges fall on a ring.
  std::vector<float> zs;
  const int steps = std::max(4, static_cast<int>(std::ceil((profile.z_max() - profile.z_min()) / d.ring_step)));
  for (int i = 0; i <= steps; ++i) zs.push_back(profile.z_min() + (profile.z_max() - profile.z_min()) * static_cast<float>(i) / static_cast<float>(steps));
  for (const Section& s : d.sections) zs.push_back(s.z);
  for (const Arch& a : arches)
    for (float f : {-1.0f, -0.7f, 0.7f, 1.0f}) zs.push_back(a.z + f * a.radius);
  std::sort(zs.begin(), zs.end());
  std::vector<float> kept;
  for (float z : zs)
    if (z >= profile.z_min() && z <= profile.z_max() && (kept.empty() || z - kept.back() > 0.01f)) kept.push_back(z);

  std::vector<Glass> glass;  // per ring interval
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Section s = profile.at(kept[i]);
    info.rings.push_back({kept[i], full_ring(half_ring(s, d, underside(s)))});
    if (i + 1 < kept.size()) glass.push_back(profile.at(0.5f * (kept[i] + kept[i + 1])).glass);
  }
  info.rear_z = kept.front();
  info.front_z = kept.back();
  info.sill = std::numeric_limits<float>::max();
  info.max_width = 0.0f;
  for (const Section& s : d.sections) {
    info.sill = std::min(info.sill, s.bottom);
    info.max_width = std::max(info.max_width, s.width);
  }

  // Rounded ends: two shrinking rings beyond each end, then a fan.
  constexpr float kEnd = 0.05f;
  auto shrunk = [](const Ring& ring, float dz, float s) {
    glm::vec2 c(0.0f);
    for (const glm::vec2& p : ring.points) c += p;
    c /= static_cast<float>(ring.points.size());
    Ring out{ring.z + dz, {}};
    for (const glm::vec2& p : ring.points) out.points.push_back(c + (p - c) * s);
    return out;
  };
  std::vector<Ring> all;
  all.push_back(shrunk(info.rings.front(), -kEnd, 0.3f));
  all.push_back(shrunk(info.rings.front(), -0.8f * kEnd, 0.65f));
  all.push_back(shrunk(info.rings.front(), -0.45f * kEnd, 0.9f));
  all.insert(all.end(), info.rings.begin(), info.rings.end());
  all.push_back(shrunk(info.rings.back(), 0.45f * kEnd, 0.9f));
  all.push_back(shrunk(info.rings.back(), 0.8f * kEnd, 0.65f));
  all.push_back(shrunk(info.rings.back(), kEnd, 0.3f));
  auto closed = [](Glass g) { return g == Glass::Open ? Glass::None : g == Glass::Pillar ? Glass::Pillar : Glass::None; };
  std::vector<Glass> all_glass(3, closed(glass.front()));
  all_glass.insert(all_glass.end(), glass.begin(), glass.end());
  all_glass.insert(all_glass.end(), 3, closed(glass.back()));

  // Lamps and bumpers are placed on the rounded ends too.
  const std::vector<Ring> core = info.rings;
  info.rings = all;
  info.rear_z = all.front().z;
  info.front_z = all.back().z;
  std::vector<std::vector<glm::vec3>> rings3;
  for (const Ring& ring : all) {
    std::vector<glm::vec3> p;
    for (const glm::vec2& q : ring.points) p.push_back({q.x, q.y, ring.z});
    rings3.push_back(std::move(p));
  }
  MeshBuilder shell(kSubmeshCount);
  loft(shell, rings3, true, [&](int i, int j) { return shell_submesh(band_of(j), all_glass[static_cast<std::size_t>(i)]); });
  for (int end = 0; end < 2; ++end) {
    MeshBuilder fan(kSubmeshCount);
    const std::vector<glm::vec3>& ring = end == 0 ? rings3.front() : rings3.back();
    glm::vec3 c(0.0f);
    for (const glm::vec3& p : ring) c += p;
    c /= static_cast<float>(ring.size());
    c.z += end == 0 ? -0.1f * kEnd : 0.1f * kEnd;
    const std::uint32_t ci = fan.add(c, glm::vec2(c.x, c.y));
    std::vector<std::uint32_t> ids;
    for (const glm::vec3& p : ring) ids.push_back(fan.add(p, glm::vec2(p.x, p.y)));
    for (int j = 0; j < kRingPoints; ++j) {
      const int sub = band_of(j) == kUnder ? kTrim : kPaint;
      const std::uint32_t a = ids[static_cast<std::size_t>(j)], b = ids[static_cast<std::size_t>((j + 1) % kRingPoints)];
      if (end == 0) fan.triangle(sub, ci, b, a);
      else fan.triangle(sub, ci, a, b);
    }
    fan.compute_normals();
    shell.append(fan);
  }
  // Where an open stretch meets a closed one, a bulkhead closes the ring above the belt,
  // facing into the open part (the cab's back over a bed, the cockpit's ends).
  // The end caps count as closed.
  for (std::size_t i = 0; i < core.size(); ++i) {
    const bool open_behind = i > 0 && glass[i - 1] == Glass::Open;
    const bool open_ahead = i < glass.size() && glass[i] == Glass::Open;
    if (open_behind == open_ahead) continue;
    const Ring& ring = core[i];
    MeshBuilder wall(kSubmeshCount);
    constexpr int kBelt = 6;  // the belt point of the half ring
    const glm::vec2 mid(0.0f, ring.points[kBelt].y);
    const glm::vec3 nrm(0.0f, 0.0f, open_behind ? -1.0f : 1.0f);
    const std::uint32_t c = wall.add({mid.x, mid.y, ring.z}, mid, nrm);
    for (int j = kBelt; j < kRingPoints - kBelt; ++j) {
      const glm::vec2 p = ring.points[static_cast<std::size_t>(j)], q = ring.points[static_cast<std::size_t>(j + 1)];
      const std::uint32_t a = wall.add({p.x, p.y, ring.z}, p, nrm), b = wall.add({q.x, q.y, ring.z}, q, nrm);
      if (open_behind) wall.triangle(kPaint, c, b, a);
      else wall.triangle(kPaint, c, a, b);
    }
    shell.append(wall);
  }
  body.append(shell);
  for (const Arch& a : arches) {
    const float track = a.z > 0.0f ? d.track_front : d.track_rear;
    float sill = std::numeric_limits<float>::max();
    for (float f : {-1.0f, 1.0f}) sill = std::min(sill, profile.at(a.z + f * a.radius).bottom);
    arch_liner(body, a.z, a.radius, 0.5f * track - 0.5f * d.wheel_width - 0.05f, 0.5f * profile.at(a.z).width + 0.01f, r, sill);
  }

  // Cockpit liner and bed: inward-facing boxes that hide the shell's inside where it can be seen
  // (through the windows, into an open cockpit or bed).
  auto min_over = [&](float z0, float z1, auto field) {
    float m = std::numeric_limits<float>::max();
    for (float z = z0; z <= z1 + 1e-4f; z += 0.05f) m = std::min(m, field(profile.at(z)));
    return m;
  };
  // Half width of the shell's inside at height y: the sill corner narrows it near the bottom.
  auto inside_half_width = [&](const Section& s, float y) {
    const float yb = underside(s);
    const float rb = std::min({d.bottom_round, (std::max(s.belt, yb + 0.06f) - yb) * 0.4f, 0.4f * s.width});
    const float hw = 0.5f * s.width - 0.01f;
    if (y >= yb + rb) return hw;
    const float dy = std::min(rb, yb + rb - y);
    return hw - rb + std::sqrt(std::max(0.0f, rb * rb - dy * dy));
  };
  // A liner: a U-shaped trough following the shell's inside from floor to belt, faces inward,
  // with end walls; its top edge tucks under the belt shelf so no gap shows.
  auto liner = [&](float z0, float z1, float floor) {
    std::vector<std::vector<glm::vec3>> rings;
    const int n = std::max(2, static_cast<int>(std::ceil((z1 - z0) / 0.1f)) + 1);
    for (int i = 0; i < n; ++i) {
      const float z = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(n - 1);
      const Section s = profile.at(z);
      // The top stands a little above the shelf's inner edge so no slit opens under it.
      const float hw = inside_half_width(s, floor) - 0.02f, top = s.belt + 0.012f;
      const float hw_top = inside_half_width(s, top) - 0.02f;
      rings.push_back({{hw_top, top, z}, {hw, floor, z}, {-hw, floor, z}, {-hw_top, top, z}});
    }
    MeshBuilder l(kSubmeshCount);
    loft(l, rings, false, [](int, int) { return kTrim; });
    for (int end = 0; end < 2; ++end) {
      const auto& r = end == 0 ? rings.front() : rings.back();
      const glm::vec3 nrm(0.0f, 0.0f, end == 0 ? 1.0f : -1.0f);
      std::uint32_t q[4];
      for (int k = 0; k < 4; ++k) q[k] = l.add(r[static_cast<std::size_t>(k)], glm::vec2(r[static_cast<std::size_t>(k)].x, r[static_cast<std::size_t>(k)].y), nrm);
      if (end == 0) l.quad(kTrim, q[0], q[3], q[2], q[1]);
      else l.quad(kTrim, q[0], q[1], q[2], q[3]);
    }
    body.append(l);
  };
  liner(d.cabin.rear, d.cabin.front, d.cabin.floor_y);
  if (d.bed.present) liner(d.bed.rear, d.bed.front, d.bed.floor);
  {
    const float z0 = d.cabin.rear, z1 = d.cabin.front;
    const float hw = min_over(z0, z1, [&](const Section& s) { return inside_half_width(s, d.cabin.floor_y); }) - 0.035f;
    const float top = min_over(z0, z1, [](const Section& s) { return s.belt; }) - 0.01f;
    // Seats, dash and steering column.
    for (float side : {-1.0f, 1.0f}) {
      const float x = side * std::fabs(d.cabin.driver_x);
      rounded_box(body, kTrim, translate({x, d.cabin.floor_y + 0.2f, d.cabin.seat_z}), {0.46f, 0.12f, 0.48f}, 0.04f, 1);
      rounded_box(body, kTrim, translate({x, d.cabin.floor_y + 0.55f, d.cabin.seat_z - 0.27f}) * rotate_x(-12.0f), {0.46f, 0.62f, 0.12f}, 0.04f, 1);
    }
    const float dash_y = top - 0.12f;
    rounded_box(body, kTrim, translate({0.0f, dash_y, d.cabin.dash_z}), {2.0f * hw - 0.04f, 0.22f, 0.3f}, 0.05f, 1);
    const glm::vec3 wheel(d.cabin.driver_x, d.cabin.steering_y, d.cabin.steering_z);
    tube(body, kTrim, {wheel + glm::vec3(0.0f, 0.0f, 0.02f), glm::vec3(d.cabin.driver_x, dash_y, d.cabin.dash_z - 0.1f)}, 0.025f, 6);
    layout.steering_position = wheel;
    layout.steering_tilt = d.cabin.steering_tilt;
  }
  // Lamps, grille, bumpers.
  for (float side : {1.0f, -1.0f}) {
    layout.head_lights.push_back(lamp(body, info, d.head, side * d.head.x, true, kHeadLight));
    layout.brake_lights.push_back(lamp(body, info, d.tail, side * d.tail.x, false, kBrakeLight));
    layout.reverse_lights.push_back(lamp(body, info, d.reverse, side * d.reverse.x, false, kReverseLight));
  }
  if (d.grille.present) {
    const float z = info.surface_z(0.0f, d.grille.y, true, info.front_z);
    rounded_box(body, kTrim, translate({0.0f, d.grille.y, z - 0.02f}), {d.grille.width, d.grille.height, 0.08f}, 0.02f, 1);
    for (int i = 0; i < 3; ++i)
      rounded_box(body, kChrome, translate({0.0f, d.grille.y + (static_cast<float>(i) - 1.0f) * d.grille.height * 0.3f, z + 0.025f}),
                  {d.grille.width * 0.92f, 0.014f, 0.015f}, 0.0f, 0);
  }
  float front_most = info.front_z, rear_most = info.rear_z;
  for (int end = 0; end < 2; ++end) {
    const CarDesc::Bumper& bm = end == 0 ? d.front_bumper : d.rear_bumper;
    if (!bm.present) continue;
    const bool front = end == 0;
    const float z_surface = info.surface_z(0.0f, bm.y, front, front ? info.front_z : info.rear_z);
    const float width = bm.width * profile.at(front ? info.front_z - 0.3f : info.rear_z + 0.3f).width;
    const float z = z_surface + (front ? 1.0f : -1.0f) * bm.depth * 0.3f;
    rounded_box(body, bm.submesh, translate({0.0f, bm.y, z}), {width, bm.height, bm.depth}, std::min(0.06f, 0.45f * bm.height), 1);
    if (front) front_most = std::max(front_most, z + 0.5f * bm.depth);
    else rear_most = std::min(rear_most, z - 0.5f * bm.depth);
  }
  info.front_most = front_most;
  info.rear_most = rear_most;
  layout.ray_position = {0.0f, std::max(info.sill + 0.1f, d.front_bumper.y), front_most + 0.3f};

  // Mirrors at the front of the side windows.
  if (d.mirrors) {
    for (std::size_t k = 0; k + 1 < d.sections.size(); ++k)
      if (d.sections[k].glass == Glass::Windscreen) {
        const Section s = profile.at(d.sections[k + 1].z);
        for (float side : {1.0f, -1.0f}) {
          const float x = side * (0.5f * s.width + 0.07f);
          rounded_box(body, kPaint, translate({x, s.belt + 0.12f, s.z - 0.04f}), {0.09f, 0.11f, 0.15f}, 0.035f, 1);
          rounded_box(body, kChrome, translate({x, s.belt + 0.12f, s.z - 0.115f}), {0.07f, 0.085f, 0.01f}, 0.0f, 0);
          rounded_box(body, kPaint, translate({side * (0.5f * s.width + 0.01f), s.belt + 0.06f, s.z - 0.04f}), {0.08f, 0.03f, 0.05f}, 0.0f, 0);
        }
        break;
      }
  }

  // Exhaust pipes leave the body under the rear bumper.
  for (int i = 0; i < d.exhaust.count; ++i) {
    const float x = i == 0 ? d.exhaust.x : -d.exhaust.x;
    const float zr = std::min(info.surface_z(x, d.exhaust.y, false, info.rear_z), rear_most + 0.12f);
    const glm::vec3 tip(x, d.exhaust.y, zr - d.exhaust.length * 0.35f);
    tube(body, kChrome, {tip + glm::vec3(0.0f, 0.0f, d.exhaust.length), tip}, d.exhaust.radius, 10);
    cylinder(body, kTrim, translate(tip) * rotate_x(90.0f), d.exhaust.radius * 0.72f, 0.0f, 0.003f, 10);
    layout.exhausts.push_back(tip - glm::vec3(0.0f, 0.0f, 0.003f));
  }

  // Roll bar.
  const CarDesc::RollBar& rb = d.roll_bar;
  if (rb.type == "cage") {
    const float floor = d.cabin.floor_y;
    hoop(body, rb.submesh, rb.front, 0.5f * rb.width, floor, rb.height - 0.05f, rb.radius);
    hoop(body, rb.submesh, rb.rear, 0.5f * rb.width, floor, rb.height, rb.radius);
    for (float side : {-1.0f, 1.0f})
      tube(body, rb.submesh, {{side * 0.46f * rb.width, rb.height - 0.05f, rb.front}, {side * 0.46f * rb.width, rb.height, rb.rear}}, rb.radius, 8);
    tube(body, rb.submesh, {{-0.5f * rb.width, floor, rb.rear}, {0.46f * rb.width, rb.height, rb.rear}}, rb.radius, 8);
  } else if (rb.type == "hoop") {
    const float floor = d.bed.present ? d.bed.floor : d.cabin.floor_y;
    hoop(body, rb.submesh, rb.front, 0.5f * rb.width, floor, rb.height, rb.radius);
    for (float side : {-1.0f, 1.0f})
      tube(body, rb.submesh, {{side * 0.46f * rb.width, rb.height - 0.02f, rb.front}, {side * 0.5f * rb.width, floor + 0.05f, rb.rear}}, rb.radius, 8);
  }

  body.compute_tangents();
  info.top = body.max_corner().y;
  layout.length = front_most - rear_most;
  return info;
}

}  // namespace content::car::detail
