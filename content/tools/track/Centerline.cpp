// The centreline: a centripetal Catmull-Rom loop through the control points (no cusps or loops
// between unevenly spaced points), resampled at even arc length, with smoothed height, width and
// banking, the road's frame, its curvature and a racing line that cuts to the inside of bends.
// Also the nearest-road lookup the terrain and the scenery use.

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "content/tools/track/TrackParts.h"

namespace content::track {

// Point on the banked road u metres to the right of the centre, negative u being left. Positive
// bank lowers the right side: at 5 degrees, u = 4 lies 3.98 m out and 0.35 m down.
glm::vec3 Station::surface(float u) const {
  const float b = glm::radians(bank);
  return center + (right * std::cos(b) - glm::vec3(0.0f, 1.0f, 0.0f) * std::sin(b)) * u;
}

// Degrees from +z toward +x: a road heading along +z gives 0, along +x gives 90. The slope has no
// effect.
float Station::yaw() const { return glm::degrees(std::atan2(forward.x, forward.z)); }

// Projects the offset onto the box's own axes, which turn about the vertical only, and compares
// with half sizes; faces count as inside. At yaw 90 the box's depth, size.z, lies along world x.
bool BoxVolume::contains(glm::vec3 p) const {
  const float y = glm::radians(yaw);
  const glm::vec3 right(std::cos(y), 0.0f, -std::sin(y)), fwd(std::sin(y), 0.0f, std::cos(y));
  const glm::vec3 d = p - center;
  return std::fabs(glm::dot(d, right)) <= 0.5f * size.x && std::fabs(d.y) <= 0.5f * size.y && std::fabs(glm::dot(d, fwd)) <= 0.5f * size.z;
}

}  // namespace content::track

namespace content::track::detail {

namespace {

constexpr float kPi = 3.14159265358979f;

// One fine sample of the spline before resampling: position in plan, then height, width and bank.
struct Dense {
  glm::vec2 xz;
  float h, w, b;
};

// Runs from p1 at u = 0 to p2 at u = 1; p0 and p3 only shape the tangents. Evaluated as nested
// linear blends over knots spaced by the square root of the point distances: points 25 m apart
// give knots 0, 5, 10, 15, and u = 0.5 is t = 7.5.
glm::vec2 centripetal(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float u) {
  // The floor keeps two knots from coinciding when points do, which would divide by zero below.
  auto knot = [](float t, glm::vec2 a, glm::vec2 b) { return t + std::sqrt(std::max(glm::length(b - a), 1e-4f)); };
  const float t0 = 0.0f, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
  const float t = t1 + (t2 - t1) * u;
  const glm::vec2 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
  const glm::vec2 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
  const glm::vec2 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
  const glm::vec2 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
  const glm::vec2 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
  return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

// Evenly spaced Catmull-Rom, equal to p1 at u = 0 and p2 at u = 1. It can overshoot: 12, 8, 8, 12
// gives 7.5 at u = 0.5, which the clamp for widths and banks lifts back to 8.
float uniform_cr(float p0, float p1, float p2, float p3, float u) {
  return 0.5f * (2.0f * p1 + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u + (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u * u * u);
}

// Circular moving average over +-half samples.
std::vector<float> smooth(const std::vector<float>& v, int half) {
  const int n = static_cast<int>(v.size());
  std::vector<float> out(v.size());
  for (int i = 0; i < n; ++i) {
    float sum = 0.0f;
    // Adding n before the second modulo handles indices below zero: with n = 100, index -2 reads
    // sample 98.
    for (int k = -half; k <= half; ++k) sum += v[static_cast<std::size_t>(((i + k) % n + n) % n)];
    out[static_cast<std::size_t>(i)] = sum / static_cast<float>(2 * half + 1);
  }
  return out;
}

}  // namespace

// Works in stages that depend on each other: dense spline samples, arc length, even resampling,
// smoothing, then the frame and curvature from the smoothed centres. The loop is closed, so
// indices wrap and no station repeats the first. length_out may be null.
std::vector<Station> make_stations(const TrackDesc& d, float spacing, float* length_out) {
  const auto& p = d.points;
  const std::size_t n = p.size();
  auto at = [&](std::size_t i) -> const ControlPoint& { return p[i % n]; };
  constexpr int kPerSegment = 64;
  std::vector<Dense> dense;
  for (std::size_t i = 0; i < n; ++i) {
    // The segment runs from b to c. Adding n before subtracting 1 avoids unsigned wraparound at i
    // = 0.
    const ControlPoint &a = at(i + n - 1), &b = at(i), &c = at(i + 1), &e = at(i + 2);
    for (int k = 0; k < kPerSegment; ++k) {
      const float u = static_cast<float>(k) / static_cast<float>(kPerSegment);
      // Width and banking stay between their neighbouring points' values (a spline would
      // overshoot the allowed road widths); heights may swing a little past theirs.
      auto between = [u](float p0, float p1, float p2, float p3) {
        return std::clamp(uniform_cr(p0, p1, p2, p3, u), std::min(p1, p2), std::max(p1, p2));
      };
      dense.push_back({centripetal({a.x, a.z}, {b.x, b.z}, {c.x, c.z}, {e.x, e.z}, u), uniform_cr(a.height, b.height, c.height, e.height, u),
                       between(a.width, b.width, c.width, e.width), between(a.bank, b.bank, c.bank, e.bank)});
    }
  }
  // Arc length along the closed polyline.
  std::vector<float> acc(dense.size() + 1, 0.0f);
  // acc has one entry more than dense: the last one includes the segment back to the start and is
  // the lap length. Height differences count too.
  for (std::size_t i = 0; i < dense.size(); ++i) {
    const Dense &a = dense[i], &b = dense[(i + 1) % dense.size()];
    acc[i + 1] = acc[i] + std::sqrt(glm::dot(b.xz - a.xz, b.xz - a.xz) + (b.h - a.h) * (b.h - a.h));
  }
  const float length = acc.back();
  const int count = std::max(16, static_cast<int>(std::lround(length / spacing)));
  // The spacing is adjusted so that a whole number of stations fits the lap: 1000.4 m at 2 m gives
  // 500 stations 2.0008 m apart.
  const float ds = length / static_cast<float>(count);
  std::vector<glm::vec2> xz(static_cast<std::size_t>(count));
  std::vector<float> h(xz.size()), w(xz.size()), b(xz.size());
  std::size_t seg = 0;
  for (int k = 0; k < count; ++k) {
    // s only grows, so seg moves forward and never needs to restart.
    const float s = ds * static_cast<float>(k);
    while (seg + 1 < dense.size() && acc[seg + 1] < s) ++seg;
    const float f = (s - acc[seg]) / std::max(acc[seg + 1] - acc[seg], 1e-6f);
    const Dense &a = dense[seg], &c = dense[(seg + 1) % dense.size()];
    const auto kk = static_cast<std::size_t>(k);
    xz[kk] = glm::mix(a.xz, c.xz, f);
    h[kk] = a.h + (c.h - a.h) * f;
    w[kk] = a.w + (c.w - a.w) * f;
    b[kk] = a.b + (c.b - a.b) * f;
  }
  // Turns metres into a half window, at least one sample. With ds = 2, 12 m becomes 6 samples each
  // way, a 13-sample average. This is valid because stations are now evenly spaced.
  auto samples = [&](float metres) { return std::max(1, static_cast<int>(std::lround(metres / ds))); };
  h = smooth(h, samples(12.0f));
  w = smooth(w, samples(6.0f));
  b = smooth(b, samples(8.0f));

  std::vector<Station> st(xz.size());
  for (std::size_t k = 0; k < st.size(); ++k) {
    st[k].s = ds * static_cast<float>(k);
    st[k].center = {xz[k].x, h[k], xz[k].y};
    st[k].width = w[k];
    st[k].bank = b[k];
  }
  std::vector<float> heading(st.size()), curve(st.size());
  for (std::size_t k = 0; k < st.size(); ++k) {
    // A central difference over both neighbours, which is why all centres are filled in by an
    // earlier loop.
    const glm::vec3 f = st[(k + 1) % st.size()].center - st[(k + st.size() - 1) % st.size()].center;
    st[k].forward = glm::normalize(f);
    // Horizontal even on a slope and still perpendicular to forward; banking is applied separately
    // in Station::surface.
    st[k].right = glm::normalize(glm::vec3(f.z, 0.0f, -f.x));
    heading[k] = std::atan2(f.x, f.z);
  }
  for (std::size_t k = 0; k < st.size(); ++k) {
    // Headings jump by a full turn at plus or minus pi. From 3.1 to -3.1 the raw difference is
    // -6.2, which the loops below turn into about 0.08.
    float dth = heading[(k + 1) % st.size()] - heading[(k + st.size() - 1) % st.size()];
    while (dth > kPi) dth -= 2.0f * kPi;
    while (dth < -kPi) dth += 2.0f * kPi;
    curve[k] = dth / (2.0f * ds);
  }
  const std::vector<float> kappa = smooth(curve, samples(15.0f));
  // Racing line: toward the inside of a bend by its curvature, swinging early and late because
  // of the wide averaging window, kept 2.2 m inside the edges.
  std::vector<float> line = smooth(curve, samples(40.0f));
  for (std::size_t k = 0; k < st.size(); ++k) {
    const float lim = 0.5f * st[k].width - 2.2f;
    // Positive curvature turns toward right, so the offset has the same sign as the bend. A
    // curvature of 0.01 gives 1.7 m; on an 8 m road the limit is 1.8 m. Smoothing afterwards
    // rounds the corners left by the clamp.
    line[k] = std::clamp(line[k] * 170.0f, -lim, lim);
  }
  line = smooth(line, samples(10.0f));
  for (std::size_t k = 0; k < st.size(); ++k) {
    st[k].curvature = kappa[k];
    st[k].racing_offset = line[k];
  }
  if (length_out) *length_out = length;
  return st;
}

// Buckets station indices by plan position in a flat grid stored row by row. nearest relies on
// this layout.
RoadIndex::RoadIndex(const std::vector<Station>& stations, float cell) : st_(stations), cell_(cell) {
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const Station& s : stations) {
    lo = glm::min(lo, glm::vec2(s.center.x, s.center.z));
    hi = glm::max(hi, glm::vec2(s.center.x, s.center.z));
  }
  // A margin of one cell keeps all station coordinates positive, so the plain casts below round
  // down correctly.
  origin_ = lo - glm::vec2(cell);
  nx_ = static_cast<int>(std::ceil((hi.x - origin_.x) / cell)) + 2;
  nz_ = static_cast<int>(std::ceil((hi.y - origin_.y) / cell)) + 2;
  cells_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_));
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const int cx = static_cast<int>((stations[i].center.x - origin_.x) / cell);
    const int cz = static_cast<int>((stations[i].center.z - origin_.y) / cell);
    cells_[static_cast<std::size_t>(cz) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(cx)].push_back(static_cast<int>(i));
  }
}

// Searches square rings of cells outward from p and measures against road segments, not just
// stations. A result beyond max_distance comes back as a default RoadHit.
RoadHit RoadIndex::nearest(glm::vec2 p, float max_distance) const {
  RoadHit best;
  // floor, not a cast: p may lie below the origin, where a cast would round toward zero into the
  // wrong cell.
  const int cx = static_cast<int>(std::floor((p.x - origin_.x) / cell_));
  const int cz = static_cast<int>(std::floor((p.y - origin_.y) / cell_));
  const int rings = static_cast<int>(std::ceil(max_distance / cell_)) + 1;
  const std::size_t n = st_.size();
  for (int r = 0; r <= rings; ++r) {
    // Every point of ring r lies at least (r - 1) cells away; segments reach 1 station further.
    if (best.found && best.distance < (static_cast<float>(r) - 1.0f) * cell_ - 3.0f) break;
    for (int dz = -r; dz <= r; ++dz)
      for (int dx = -r; dx <= r; ++dx) {
        // Visits just the border of the square; the inside was covered by smaller rings.
        if (std::max(std::abs(dx), std::abs(dz)) != r) continue;
        const int x = cx + dx, z = cz + dz;
        if (x < 0 || z < 0 || x >= nx_ || z >= nz_) continue;
        for (int i : cells_[static_cast<std::size_t>(z) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x)]) {
          // A station touches two segments, the one it starts and the one before it; both are
          // tested, since the nearest point may lie on either.
          for (int back = 0; back < 2; ++back) {
            const std::size_t a = back == 0 ? static_cast<std::size_t>(i) : (static_cast<std::size_t>(i) + n - 1) % n;
            const std::size_t b = (a + 1) % n;
            const glm::vec2 pa(st_[a].center.x, st_[a].center.z), pb(st_[b].center.x, st_[b].center.z);
            const glm::vec2 ab = pb - pa;
            const float t = std::clamp(glm::dot(p - pa, ab) / std::max(glm::dot(ab, ab), 1e-8f), 0.0f, 1.0f);
            const glm::vec2 q = pa + ab * t;
            const float dist = glm::length(p - q);
            if (dist < best.distance) {
              const glm::vec3 right = glm::mix(st_[a].right, st_[b].right, t);
              best.found = true;
              best.distance = dist;
              // Signed offset across the road, positive on the right.
              best.u = glm::dot(p - q, glm::vec2(right.x, right.z));
              best.station = static_cast<int>(a);
              best.t = t;
              // On the segment closing the loop, a is the last station, so s runs up toward the
              // lap length rather than falling back to 0.
              best.s = st_[a].s + t * glm::length(ab);
            }
          }
        }
      }
  }
  // Square rings reach past max_distance at their corners, so a hit found there must be dropped.
  if (best.distance > max_distance) best = RoadHit{};
  return best;
}

}  // namespace content::track::detail
