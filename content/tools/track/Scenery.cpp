// Barriers on the outside of bends, the start gate with its countdown lamps, the scattered
// trees, rocks, bushes and grass cards, and the small meshes they are drawn with.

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

constexpr float kBarrierOffset = 4.5f;  // metres beyond the road edge, past the verge

// Runs of equal non-zero marks on a circular array: (first index, count, mark).
struct Run {
  int first, count, mark;
};
// Starts at a place where the mark changes, so a run crossing the end of the array comes out
// whole: 1,0,0,1 gives one run with first 3, count 2.
std::vector<Run> circular_runs(const std::vector<int>& m) {
  const int n = static_cast<int>(m.size());
  std::vector<Run> runs;
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (m[static_cast<std::size_t>(i)] != m[static_cast<std::size_t>((i + n - 1) % n)]) {
      start = i;
      break;
    }
  // No change anywhere means the ring is uniform: one run over everything, or none if the marks
  // are zero or the array is empty.
  if (start < 0) {
    if (n > 0 && m[0] != 0) runs.push_back({0, n, m[0]});
    return runs;
  }
  for (int k = 0; k < n;) {
    const int i = (start + k) % n;
    const int mark = m[static_cast<std::size_t>(i)];
    int len = 0;
    while (len < n - k && m[static_cast<std::size_t>((i + len) % n)] == mark) ++len;
    if (mark != 0) runs.push_back({i, len, mark});
    k += len;
  }
  return runs;
}

// Frame at the midpoint of a and b with z along the segment, so a box of the segment's length
// spans it. The points must differ and not lie straight above one another, or normalize gets a
// zero vector.
glm::mat4 segment_frame(glm::vec3 a, glm::vec3 b) {
  const glm::vec3 z = glm::normalize(b - a);
  const glm::vec3 x = glm::normalize(glm::cross(glm::vec3(0, 1, 0), z));
  const glm::vec3 y = glm::cross(z, x);
  return frame(0.5f * (a + b), x, y, z);
}

}  // namespace

// Marks stations with the side that needs a barrier, tidies the marks into runs, then builds
// rails, posts and a collision wall along each run. It also stores the paths in c.data, which can
// be written although the context is const. Stations and length must be ready.
void build_barriers(const Context& c, MeshBuilder& visual, MeshBuilder& collision) {
  const auto& st = c.data.stations;
  const int n = static_cast<int>(st.size());
  const float ds = c.data.length / static_cast<float>(n);
  // Outside of a bend: the left side of a right-hander (curvature > 0) and the other way round.
  constexpr float kTight = 1.0f / 140.0f;
  std::vector<int> mark(st.size(), 0);
  // Marks spread 15 m before and after the tight stations, so a barrier starts ahead of the bend.
  const int reach = static_cast<int>(std::lround(15.0f / ds));
  std::vector<float> strength(st.size(), 0.0f);
  for (int k = 0; k < n; ++k) {
    const float kap = st[static_cast<std::size_t>(k)].curvature;
    if (std::fabs(kap) < kTight) continue;
    for (int j = -reach; j <= reach; ++j) {
      const auto at = static_cast<std::size_t>(((k + j) % n + n) % n);
      // Where two bends reach the same station, the tighter one decides the side. In an S-bend the
      // marks therefore change over between the two curves.
      if (std::fabs(kap) > strength[at]) {
        strength[at] = std::fabs(kap);
        mark[at] = kap > 0.0f ? -1 : 1;
      }
    }
  }
  // Close short gaps between runs on the same side; drop runs too short to matter.
  for (const Run& gap : [&] {
         std::vector<int> zero(mark.size());
         for (std::size_t i = 0; i < mark.size(); ++i) zero[i] = mark[i] == 0 ? 1 : 0;
         return circular_runs(zero);
       }()) {
    const int before = mark[static_cast<std::size_t>((gap.first + n - 1) % n)];
    const int after = mark[static_cast<std::size_t>((gap.first + gap.count) % n)];
    // Gaps were listed beforehand, so filling marks here does not disturb the loop. A 20 m gap
    // between two left runs is closed; between a left and a right run it stays open.
    if (before != 0 && before == after && static_cast<float>(gap.count) * ds < 30.0f)
      for (int i = 0; i < gap.count; ++i) mark[static_cast<std::size_t>((gap.first + i) % n)] = before;
  }
  const bool fence = c.style.fences;
  const glm::vec4 metal(0.72f, 0.74f, 0.77f, 1.0f), post(0.42f, 0.43f, 0.45f, 1.0f), wood(0.48f, 0.35f, 0.22f, 1.0f);
  for (const Run& run : circular_runs(mark)) {
    // Includes the 15 m added at each end, so a bend on its own needs about 10 m of tight curve to
    // get a barrier.
    if (static_cast<float>(run.count) * ds < 40.0f) continue;
    std::vector<glm::vec3> path;
    // Takes every second station, and the min keeps the end of the run: count 6 gives 0, 2, 4, 5
    // and count 5 gives 0, 2, 4.
    for (int i = 0; i <= run.count; i += 2) {
      const Station& s = st[static_cast<std::size_t>((run.first + std::min(i, run.count - 1)) % n)];
      glm::vec3 p = s.center + s.right * (static_cast<float>(run.mark) * (0.5f * s.width + kBarrierOffset));
      // The barrier follows the terrain, not the road's height or bank.
      p.y = c.grid.surface({p.x, p.z});
      path.push_back(p);
    }
    c.data.barrier_paths.push_back(path);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const glm::vec3 a = path[i], b = path[i + 1];
      const float len = glm::length(b - a);
      // Very short pieces are skipped before segment_frame has to normalise their direction.
      if (len < 0.5f) continue;
      MeshBuilder piece(1);
      const glm::mat4 f = segment_frame(a, b);
      if (fence) {
        rounded_box(piece, 0, translate(a + glm::vec3(0.0f, 0.3f, 0.0f)), {0.14f, 1.3f, 0.14f}, 0.0f, 0);
        // The lift is applied after the frame, so rails rise straight up in the world even where
        // the segment slopes. The extra 0.1 m makes neighbouring rails overlap at the joints.
        for (float h : {0.45f, 0.85f}) rounded_box(piece, 0, translate({0.0f, h, 0.0f}) * f, {0.05f, 0.12f, len + 0.1f}, 0.0f, 0);
        piece.set_color(wood);
      } else {
        // The post gets its own builder so that colouring the rail does not recolour it.
        MeshBuilder p(1);
        rounded_box(p, 0, translate(a + glm::vec3(0.0f, 0.2f, 0.0f)), {0.12f, 1.1f, 0.12f}, 0.0f, 0);
        p.set_color(post);
        rounded_box(piece, 0, translate({0.0f, 0.6f, 0.0f}) * f, {0.06f, 0.32f, len + 0.05f}, 0.0f, 0);
        piece.set_color(metal);
        piece.append(p);
      }
      visual.append(piece);
      // A wall from below the ground to above the rail stops cars.
      const std::uint32_t q0 = collision.add(a - glm::vec3(0, 0.3f, 0)), q1 = collision.add(b - glm::vec3(0, 0.3f, 0));
      const std::uint32_t q2 = collision.add(b + glm::vec3(0, 1.0f, 0)), q3 = collision.add(a + glm::vec3(0, 1.0f, 0));
      collision.quad(0, q0, q1, q2, q3);
    }
  }
  // Done once, after all pieces have been appended.
  visual.compute_tangents();
  collision.compute_normals();
}

// Builds the gate at station 0 in local coordinates, x to the right and z along the road, and
// places it with g. It also fills the countdown lights and start_gate; scatter reads the latter,
// so this must run first.
void build_gate(const Context& c, MeshBuilder& gate, MeshBuilder& collision) {
  const Station& s = c.data.stations.front();
  // Flattened so that the gate stands upright on a sloping start.
  const glm::vec3 fwd = glm::normalize(glm::vec3(s.forward.x, 0.0f, s.forward.z));
  const glm::mat4 g = frame(s.center, s.right, {0, 1, 0}, fwd);
  const float hw = 0.5f * s.width, x = hw + 2.5f, top = 7.2f;
  MeshBuilder local(3);
  for (float side : {-1.0f, 1.0f}) {
    // Pillars stand on the ground beside the road, which may lie below the road's level.
    const glm::vec3 foot = s.center + s.right * (side * x);
    // Height of the pillar's foot relative to the road centre, sunk 0.4 m. With ground 1 m below
    // the road it is -1.4, so the pillar is 8.6 m tall and centred at 2.9.
    const float ground = c.grid.surface({foot.x, foot.z}) - s.center.y - 0.4f;
    rounded_box(local, 0, translate({side * x, 0.5f * (ground + top), 0.0f}), {1.0f, top - ground, 1.0f}, 0.08f, 1);
    // The pillars alone go into the collision mesh, as plain boxes already in world space.
    rounded_box(collision, 0, g * translate({side * x, 0.5f * (ground + top), 0.0f}), {1.0f, top - ground, 1.0f}, 0.0f, 0);
  }
  rounded_box(local, 0, translate({0.0f, top - 0.9f, 0.0f}), {2.0f * x + 0.6f, 0.9f, 0.7f}, 0.08f, 1);
  // Banners both ways and the lamp box over the road, lamps facing the grid.
  rounded_box(local, 1, translate({0.0f, top - 1.95f, 0.0f}), {2.0f * x - 1.2f, 1.2f, 0.12f}, 0.0f, 0);
  rounded_box(local, 0, translate({0.0f, top - 0.45f, -0.55f}), {3.8f, 0.75f, 0.5f}, 0.05f, 1);
  for (int i = 0; i < 4; ++i) {
    // Centres the four lamps on the road: -1.35, -0.45, 0.45 and 1.35.
    const float lx = (static_cast<float>(i) - 1.5f) * 0.9f;
    // The box's front face is at z = -0.80, so the lamps sit just proud of it, toward approaching
    // cars.
    const glm::vec3 lamp(lx, top - 0.45f, -0.81f);
    cylinder(local, 0, translate(lamp + glm::vec3(0.0f, 0.0f, 0.01f)) * rotate_x(-90.0f), 0.33f, 0.0f, 0.03f, 16);
    cylinder(local, 2, translate(lamp) * rotate_x(-90.0f), 0.27f, 0.0f, 0.05f, 16);
    // The light point is moved 0.05 m further out, to the lamp's front face, and stored in world
    // space.
    c.data.countdown_lights.push_back(glm::vec3(g * glm::vec4(lamp - glm::vec3(0.0f, 0.0f, 0.05f), 1.0f)));
  }
  gate.append(local, g);
  gate.compute_tangents();
  c.data.start_gate = {s.center, glm::degrees(std::atan2(fwd.x, fwd.z))};
}

// Makes one mesh per kind. The keys must match kInstanceKinds, because scatter looks each name up
// with at(), which throws on a missing key.
void build_instance_meshes(const TrackDesc& d, std::map<std::string, MeshBuilder>& out) {
  const std::uint32_t seed = d.seed;
  auto noisy = [seed](float amount, float flatten) {
    return [seed, amount, flatten](glm::vec3 dir) {
      // Radius factor for a direction: noise makes it lumpy, flattening pulls in top and bottom,
      // the underside more. With flatten 0.2, straight down is scaled by 0.68 and straight up by
      // 0.88, before noise.
      return (1.0f + amount * fbm(dir * 1.7f, seed + 31u, 3)) * (1.0f - flatten * std::fabs(dir.y) * (dir.y < 0.0f ? 1.6f : 0.6f));
    };
  };
  // Tree: bark and leaves.
  MeshBuilder tree(2);
  switch (d.style) {
    case Style::Forest:  // a conifer: a trunk and three stacked cones
      // Trunks begin at -0.3 so that their base stays buried on gentle slopes.
      cylinder(tree, 0, glm::mat4(1.0f), 0.22f, -0.3f, 2.2f, 5);
      for (int k = 0; k < 3; ++k) {
        const float y0 = 1.6f + 2.0f * static_cast<float>(k), r = 2.4f - 0.6f * static_cast<float>(k);
        // Each cone starts below the tip of the one under it, which hides the joins: the first
        // spans 1.6 to 4.8, the second 3.6 to 6.5.
        lathe(tree, 1, glm::mat4(1.0f), {{0.0f, y0}, {r, y0, true}, {0.0f, y0 + 3.2f - 0.3f * static_cast<float>(k)}}, 7);
      }
      break;
    case Style::Desert:  // a flat-crowned thorn tree on a leaning trunk
      tube(tree, 0, {{0.0f, -0.3f, 0.0f}, {0.3f, 1.8f, 0.1f}, {0.5f, 3.2f, 0.2f}}, 0.2f, 6);
      blob(tree, 1, translate({0.5f, 3.9f, 0.2f}) * scale({1.0f, 0.32f, 1.0f}), 3.2f, 1, noisy(0.25f, 0.0f), false);
      break;
    default:  // a broadleaf tree
      cylinder(tree, 0, glm::mat4(1.0f), 0.26f, -0.3f, 3.2f, 6);
      blob(tree, 1, translate({0.0f, 4.6f, 0.0f}) * scale({1.0f, 0.85f, 1.0f}), 2.6f, 1, noisy(0.3f, 0.0f), false);
      break;
  }
  for (Vertex& v : tree.vertices()) {
    // Crowns are darker underneath, trunks plain.
    const float shade = 0.75f + 0.25f * std::clamp((v.position.y - 2.0f) / 5.0f, 0.0f, 1.0f);
    v.color = glm::vec4(glm::vec3(shade), 1.0f);
  }
  tree.compute_tangents();
  out["tree"] = std::move(tree);

  MeshBuilder rock(1);
  blob(rock, 0, translate({0.0f, 0.25f, 0.0f}) * scale({1.25f, 0.65f, 1.0f}), 1.0f, 1, noisy(0.35f, 0.2f), true);
  rock.compute_tangents();
  out["rock"] = std::move(rock);

  MeshBuilder bush(1);
  blob(bush, 0, translate({0.0f, 0.5f, 0.0f}) * scale({1.0f, 0.7f, 1.0f}), 0.95f, 1, noisy(0.35f, 0.1f), false);
  bush.compute_tangents();
  out["bush"] = std::move(bush);

  // Grass card: three crossed quads, each both ways (the texture is alpha tested).
  MeshBuilder grass(1);
  for (int k = 0; k < 3; ++k) {
    const float a = glm::radians(60.0f * static_cast<float>(k));
    const glm::vec3 dir(std::cos(a) * 0.65f, 0.0f, std::sin(a) * 0.65f), up(0.0f, 0.7f, 0.0f);
    const glm::vec3 n = glm::normalize(glm::cross(dir, up));
    for (int face = 0; face < 2; ++face) {
      const glm::vec3 nn = face == 0 ? n : -n;
      // Each face has its own four vertices, since the two sides need opposite normals; the second
      // quad reverses the winding.
      const std::uint32_t p0 = grass.add(-dir, {0, 0}, nn), p1 = grass.add(dir, {1, 0}, nn);
      const std::uint32_t p2 = grass.add(dir + up, {1, 1}, nn), p3 = grass.add(-dir + up, {0, 1}, nn);
      // Bent normals (pointing up) light the cards like the ground they stand on.
      if (face == 0) grass.quad(0, p0, p1, p2, p3);
      else grass.quad(0, p0, p3, p2, p1);
    }
  }
  // A horizontal normal becomes about 0.89 upward, keeping a slight lean to its own side. Tangents
  // come after, as they depend on the normals.
  for (Vertex& v : grass.vertices()) v.normal = glm::normalize(v.normal + glm::vec3(0.0f, 2.0f, 0.0f));
  grass.compute_tangents();
  out["grass"] = std::move(grass);
}

// Places each kind on a jittered grid, rejects unsuitable spots, then keeps the nearest to the
// road within that kind's triangle share. The gate position, extents, stations and road index must
// be filled in beforehand.
void scatter(const Context& c, const std::map<std::string, MeshBuilder>& meshes, std::size_t budget) {
  struct Candidate {
    float distance;
    Instance inst;
  };
  // Both tables, like the style's cell and chance and kScale below, are indexed in the order of
  // kInstanceKinds, so reordering the kinds means reordering them too.
  constexpr float kKeepOut[4] = {14.0f, 7.0f, 6.0f, 3.5f};  // metres beyond the road edge
  constexpr float kShare[4] = {0.5f, 0.1f, 0.2f, 0.2f};     // of the instance budget
  const glm::vec2 gate(c.data.start_gate.position.x, c.data.start_gate.position.z);
  for (int kind = 0; kind < 4; ++kind) {
    const std::string name = kInstanceKinds[static_cast<std::size_t>(kind)];
    const float cell = c.style.cell[kind], chance = c.style.chance[kind];
    std::vector<Candidate> found;
    // The 3 m margin keeps the 1.5 m slope probes inside the extent.
    const glm::vec2 lo = c.data.extent_min + glm::vec2(3.0f), hi = c.data.extent_max - glm::vec2(3.0f);
    const int nx = static_cast<int>((hi.x - lo.x) / cell), nz = static_cast<int>((hi.y - lo.y) / cell);
    for (int iz = 0; iz < nz; ++iz)
      for (int ix = 0; ix < nx; ++ix) {
        // Each cell has its own generator, so rejecting one candidate does not shift the random
        // numbers of the others.
        Rng rng(hash(ix, iz, c.desc.seed * 7919u + static_cast<std::uint32_t>(kind)));
        const glm::vec2 p = lo + (glm::vec2(static_cast<float>(ix), static_cast<float>(iz)) + glm::vec2(rng.uniform(), rng.uniform())) * cell;
        const float clump = smoothstep(-0.15f, 0.35f, fbm(p / 110.0f, c.desc.seed + 41u, 3));
        // Mixes even and clumped spread. With chance 0.4 and clumping 0.5, the probability runs
        // from 0.2 in a clearing to 0.54 in a thicket.
        const float p_here = chance * (1.0f - c.style.clumping + c.style.clumping * 1.7f * clump);
        if (!rng.chance(p_here)) continue;
        const RoadHit hit = c.index.nearest(p, 120.0f);
        // Candidates with no road within 120 m are kept but sort last, so they are the first to go
        // when the budget runs short.
        float distance = 1e6f;
        if (hit.found) {
          const float hw = 0.5f * c.data.stations[static_cast<std::size_t>(hit.station)].width;
          // Measured from the road edge, so the half width is added: on an 8 m road, kind 0 stays
          // 18 m from the centreline.
          if (hit.distance < hw + kKeepOut[kind]) continue;
          distance = hit.distance;
        }
        if (glm::length(p - gate) < 14.0f) continue;
        const float ground = c.grid.surface(p);
        if (kind == 0) {
          // No trees on steep slopes: they would stand on stilts on the downhill side.
          const float dx = c.grid.surface(p + glm::vec2(1.5f, 0.0f)) - c.grid.surface(p - glm::vec2(1.5f, 0.0f));
          const float dz = c.grid.surface(p + glm::vec2(0.0f, 1.5f)) - c.grid.surface(p - glm::vec2(0.0f, 1.5f));
          // The probes are 3 m apart, so this is rise over run: a 2.4 m difference is 0.8 and is
          // refused.
          if (std::hypot(dx, dz) / 3.0f > 0.7f) continue;
        }
        static constexpr float kScale[4][2] = {{0.8f, 1.35f}, {0.5f, 2.2f}, {0.7f, 1.3f}, {0.8f, 1.25f}};
        Instance inst;
        inst.scale = rng.range(kScale[kind][0], kScale[kind][1]);
        inst.yaw = rng.range(0.0f, 360.0f);
        // Sunk slightly to hide the gap beneath; kind 1 sinks in proportion to its scale.
        inst.position = {p.x, ground - (kind == 1 ? 0.2f * inst.scale : 0.05f), p.y};
        found.push_back({distance, inst});
      }
    const std::size_t tris = std::max<std::size_t>(1, meshes.at(name).triangle_count());
    // The budget counts triangles, not instances: with 100000 and a share of 0.5, a 50-triangle
    // mesh may appear 1000 times. The floor of 1 above avoids dividing by zero for an empty mesh.
    const auto most = static_cast<std::size_t>(kShare[kind] * static_cast<float>(budget)) / tris;
    // The nearest to the road are kept first: they are the ones a driver sees.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    if (found.size() > most) found.resize(most);
    auto& list = c.data.instances[name];
    for (const Candidate& f : found) list.push_back(f.inst);
  }
}

}  // namespace content::track::detail
