/*
 * Turns a JSON track description into a circuit: meshes to draw and to collide with, plus the
 * checkpoints, start grid, waypoints and scenery placed around them. The work runs in stages:
 * load_track checks the input, build_track fills a TrackBuild, and write_track or
 * write_track_preview turn that result into files or a picture. Nearly everything derives from one
 * list of stations sampled along the centreline, so the order inside build_track matters: stations
 * give the extent, the extent gives the collision spacing, and that gives the shoulder which
 * shapes the land. Triangle budgets steer both the coarse land and the amount of scenery.
 */
#include "content/tools/track/Track.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>

#include "content/tools/mesh/Desc.h"
#include "content/tools/mesh/Image.h"
#include "content/tools/mesh/Noise.h"
#include "content/tools/mesh/Shapes.h"
#include "content/tools/texture/Textures.h"
#include "content/tools/track/TrackParts.h"

namespace content::track {

using namespace content::mesh;

namespace {

constexpr float kStationSpacing = 2.0f;          // metres between centreline samples
constexpr float kTerrainMargin = 170.0f;         // land beyond the circuit's bounding box
constexpr std::size_t kVisualBudget = 250000;    // triangles drawn per scene
constexpr std::size_t kCollisionBudget = 20000;  // triangles the wheels and sensors walk
constexpr float kCheckpointDepth = 4.0f;         // metres along the road
constexpr float kCheckpointHeight = 6.0f;
constexpr float kCheckpointMargin = 8.0f;        // beyond each road edge
constexpr float kCarHalfLength = 2.6f;           // the longest car's half length, with room
constexpr int kGridSlots = 8;
constexpr float kWaypointSpacing = 26.0f;        // metres along the line, at least
constexpr float kFirstWaypoint = 25.0f;          // metres past the start line
constexpr float kWaypointGap = 23.0f;            // the least straight-line gap (drivers switch within 22 m)

// The order is a contract with the Style enumerators: style_name indexes this list by the enum's
// value and load_track casts a found position back to Style. A new style needs its entry at the
// matching place here and in style_params.
const std::vector<std::string> kStyleNames = {"grassland", "desert dunes", "forest", "rain valley"};

}  // namespace

const char* style_name(Style s) { return kStyleNames[static_cast<std::size_t>(s)].c_str(); }

namespace detail {

// Rows are picked by the enum's value and filled by position, so both the row order and the order
// of StyleParams' fields matter. The table is a static local, so the returned reference stays
// valid for the whole run.
const StyleParams& style_params(Style s) {
  static const StyleParams params[4] = {
      // grassland: rolling meadows, guard rails, scattered trees in groups
      {"grass", {0.95f, 1.0f, 0.9f}, {0.85f, 0.74f, 0.58f}, {0.8f, 0.78f, 0.74f}, 10.0f, 230.0f, 2.0f, 55.0f, false, false, false,
       {22.0f, 40.0f, 16.0f, 7.0f}, {0.35f, 0.25f, 0.3f, 0.45f}, 0.5f},
      // desert dunes: sand ridges, wooden fences, rocks and sparse thorn trees
      {"sand", {1.0f, 1.0f, 1.0f}, {0.9f, 0.82f, 0.7f}, {0.78f, 0.66f, 0.55f}, 6.0f, 300.0f, 1.5f, 60.0f, true, false, true,
       {45.0f, 18.0f, 20.0f, 12.0f}, {0.25f, 0.4f, 0.3f, 0.3f}, 0.3f},
      // forest: hills under dense conifers with clearings, wooden fences
      {"grass", {0.8f, 0.9f, 0.75f}, {0.7f, 0.6f, 0.45f}, {0.72f, 0.72f, 0.7f}, 16.0f, 260.0f, 3.0f, 50.0f, false, false, true,
       {11.0f, 30.0f, 12.0f, 9.0f}, {0.75f, 0.3f, 0.35f, 0.3f}, 0.8f},
      // rain valley: a green valley floor between steep walls, muddy verges, guard rails
      {"grass", {0.85f, 0.95f, 0.85f}, {0.6f, 0.52f, 0.4f}, {0.6f, 0.62f, 0.6f}, 8.0f, 220.0f, 2.0f, 50.0f, false, true, false,
       {18.0f, 28.0f, 14.0f, 7.0f}, {0.45f, 0.35f, 0.4f, 0.5f}, 0.6f},
  };
  return params[static_cast<int>(s)];
}

}  // namespace detail

// Reads the description and checks each value against its range. Checks that need the finished
// curve, such as lap length, bend radius and the gap between road parts, wait for build_track.
TrackDesc load_track(const std::string& path) {
  const nlohmann::json doc = load_json(path);
  const Fields f(doc, path);
  TrackDesc d;
  d.file = path;
  d.name = f.text("name");
  // The name becomes part of the mesh and JSON file names in write_track, so separators, dots and
  // spaces are refused here.
  if (d.name.empty() || d.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
    f.fail("name", "expected letters, digits and underscores");
  const std::string style = f.choice("style", kStyleNames, "grassland");
  d.style = static_cast<Style>(std::find(kStyleNames.begin(), kStyleNames.end(), style) - kStyleNames.begin());
  d.seed = static_cast<std::uint32_t>(f.integer("seed", 0, 1 << 30));
  // Zero, the default, lets build_track choose a number from the lap length.
  d.checkpoints = f.integer("checkpoints", 0, 64, 0);
  // Checkpoint k lies at L * k / n, so only an even n puts number n / 2 at exactly L / 2.
  if (d.checkpoints % 2 != 0) f.fail("checkpoints", "must be even, so that one lies half way round");
  for (const Fields& p : f.objects("points", 4)) {
    ControlPoint cp;
    cp.x = p.number("x", -5000.0f, 5000.0f);
    cp.z = p.number("z", -5000.0f, 5000.0f);
    cp.height = p.number("height", -100.0f, 200.0f, 0.0f);
    cp.width = p.number("width", 9.0f, 14.0f, 12.0f);
    cp.bank = p.number("bank", -12.0f, 12.0f, 0.0f);
    // The distance is measured in plan, so a difference in height does not help two points that
    // lie too close. The first point has no predecessor and skips the test.
    if (!d.points.empty() && std::hypot(cp.x - d.points.back().x, cp.z - d.points.back().z) < 10.0f)
      p.fail("x", "lies within 10 m of the previous point");
    d.points.push_back(cp);
  }
  return d;
}

// Reads the height from the finished terrain mesh rather than from the height field, so the result
// matches the drawn triangles. The y of p is the world's z. It relies on build_terrain adding
// vertices row by row, and gives 0 while there is no complete grid.
float TrackBuild::terrain_height(glm::vec2 p) const {
  const auto& v = terrain.vertices();
  const int nx = data.terrain_columns, nz = data.terrain_rows;
  if (nx < 2 || nz < 2 || v.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz)) return 0.0f;
  const glm::vec2 g = (p - data.extent_min) / data.terrain_spacing;
  // Stopping at nx - 2 keeps column i + 1 in range. With 5 columns and g.x = 4.0, i becomes 3 and
  // fx 1, which reads column 4 exactly; a point outside the land gets the height at the nearest
  // edge.
  const int i = std::clamp(static_cast<int>(std::floor(g.x)), 0, nx - 2), j = std::clamp(static_cast<int>(std::floor(g.y)), 0, nz - 2);
  const float fx = std::clamp(g.x - static_cast<float>(i), 0.0f, 1.0f), fz = std::clamp(g.y - static_cast<float>(j), 0.0f, 1.0f);
  auto h = [&](int a, int b) { return v[static_cast<std::size_t>(b) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(a)].position.y; };
  // Cells are split along their (i, j)-(i + 1, j + 1) diagonal, as the grid helper draws them.
  if (fx >= fz) return h(i, j) + (h(i + 1, j) - h(i, j)) * fx + (h(i + 1, j + 1) - h(i + 1, j)) * fz;
  // The triangle on the far side of the diagonal. With corner heights 1 at (i, j), 2 at (i, j + 1)
  // and 6 at (i + 1, j + 1), fx = 0.25 and fz = 0.5 give 1 + 4 * 0.25 + 1 * 0.5 = 2.5. Where fx
  // equals fz both formulas agree, so there is no step across the split.
  return h(i, j) + (h(i + 1, j + 1) - h(i, j + 1)) * fx + (h(i, j + 1) - h(i, j)) * fz;
}

// Counts an instanced mesh once per placed copy, as each copy is drawn. build_track also calls
// this before scatter, to learn how much of the budget the fixed parts have used.
std::size_t TrackBuild::visual_triangles() const {
  std::size_t n = terrain.triangle_count() + road.triangle_count() + verge.triangle_count() + barriers.triangle_count() + gate.triangle_count();
  for (const auto& [kind, list] : data.instances) {
    auto it = instance_meshes.find(kind);
    if (it != instance_meshes.end()) n += list.size() * it->second.triangle_count();
  }
  return n;
}

std::size_t TrackBuild::collision_triangles() const {
  return road_collision.triangle_count() + terrain_collision.triangle_count() + barrier_collision.triangle_count();
}

std::size_t TrackBuild::texture_bytes() const {
  std::size_t n = 0;
  // Names that find_texture does not know add nothing, while a name listed twice would be counted
  // twice.
  for (const std::string& t : textures)
    if (const texture::TextureSpec* s = texture::find_texture(t)) n += texture::gpu_bytes(*s);
  return n;
}

// Builds the whole circuit from a description. Limits that the description breaks are reported
// through Fields::fail, before any mesh is built.
TrackBuild build_track(const TrackDesc& d) {
  using namespace detail;
  const StyleParams& style = style_params(d.style);
  TrackBuild b;
  TrackData& data = b.data;
  data.stations = make_stations(d, kStationSpacing, &data.length);
  const auto& st = data.stations;
  // An empty object is enough here, as these Fields serve only to report errors under the
  // description's file name.
  const Fields where(nlohmann::json::object(), d.file);
  if (data.length < 1500.0f || data.length > 3000.0f)
    where.fail("points", "the loop is " + std::to_string(static_cast<int>(data.length)) + " m long; a circuit is 1500 to 3000 m");
  // The bounds start inside out, so the first station replaces both. They follow the centreline
  // alone; the margin added below also has to cover the road's half width and the shoulder.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const Station& s : st) {
    lo = glm::min(lo, glm::vec2(s.center.x, s.center.z));
    hi = glm::max(hi, glm::vec2(s.center.x, s.center.z));
  }
  data.extent_min = lo - glm::vec2(kTerrainMargin);
  data.extent_max = hi + glm::vec2(kTerrainMargin);
  const glm::vec2 size = data.extent_max - data.extent_min;
  // The coarse collision grid gets what the road and verge strips and the barriers (estimated
  // generously) leave of the budget, in whole metres from 16 m up. The land beside the road
  // stays in the road's plane for more than one of its cell diagonals.
  auto coarse = [&](float sp) {
    // Rounds up as TerrainGrid does, whose point count is one more than this cell count on each
    // axis. Each cell makes two triangles.
    const auto nx = static_cast<std::size_t>(std::ceil(size.x / sp)), nz = static_cast<std::size_t>(std::ceil(size.y / sp));
    return 2 * nx * nz;
  };
  // Three strips (road and two verges) of two triangles make 6 for each step between the picked
  // stations, which are every second one; 2500 stands for the barriers. A 3000 m lap has about
  // 1500 stations, giving 6 * 752 + 2500 = 7012.
  const std::size_t strips = 6 * (st.size() / 2 + 2) + 2500;
  // The comparison comes first because the sizes are unsigned and a plain subtraction could wrap
  // to a huge number. With 7012 for the strips, 20000 - 600 - 7012 leaves 12388.
  const std::size_t left = strips < kCollisionBudget - 600 ? kCollisionBudget - 600 - strips : 0;
  // With 12388 triangles left, land of 1500 by 1200 m needs 14100 at 16 m, 12638 at 17 m and 11256
  // at 18 m, so the search settles on 18 m. It ends at 64 m whatever is left.
  data.collision_spacing = 16.0f;
  while (coarse(data.collision_spacing) > left && data.collision_spacing < 64.0f) data.collision_spacing += 1.0f;
  // The factor 1.45 lies just above the square root of 2. A 16 m cell has a diagonal of 22.6 m and
  // gets a shoulder of 24.2 m. A coarser collision grid therefore also demands wider bends and
  // larger gaps in the checks below.
  const float shoulder = 1.45f * data.collision_spacing + 1.0f;

  // Parts of the circuit must keep their shoulders apart, or the land between them would fold,
  // and no bend may be so tight that the shoulders on its inside meet.
  const float L = data.length;
  for (std::size_t i = 0; i < st.size(); i += 2) {
    // The floor on the curvature avoids a division by zero on straights, which come out with a
    // radius of 1000 km and pass. For a 12 m road and a 24.2 m shoulder the least radius is 6 +
    // 24.2 + 2 = 32.2 m.
    const float radius = 1.0f / std::max(std::fabs(st[i].curvature), 1e-6f);
    if (radius < 0.5f * st[i].width + shoulder + 2.0f)
      where.fail("points", "the bend at " + std::to_string(static_cast<int>(st[i].s)) + " m is too tight (radius " +
                               std::to_string(static_cast<int>(radius)) + " m, at least " +
                               std::to_string(static_cast<int>(0.5f * st[i].width + shoulder + 2.0f)) + " m)");
    for (std::size_t j = i + 1; j < st.size(); j += 2) {
      // Distance along the lap, taken the shorter way round: on a 2000 m lap, stations at 50 m and
      // 1950 m are 100 m apart, not 1900 m.
      const float along = std::min(st[j].s - st[i].s, L - (st[j].s - st[i].s));
      // Neighbouring pieces of road are naturally close together, so they are left to the radius
      // check above.
      if (along < 150.0f) continue;
      const float gap = glm::length(glm::vec2(st[i].center.x - st[j].center.x, st[i].center.z - st[j].center.z));
      // Both half widths and both shoulders must fit between the centrelines: two 12 m roads with
      // 24.2 m shoulders need 12 + 48.4 = 60.4 m.
      const float need = 0.5f * (st[i].width + st[j].width) + 2.0f * shoulder;
      if (gap < need)
        where.fail("points", "the road at " + std::to_string(static_cast<int>(st[i].s)) + " m and at " + std::to_string(static_cast<int>(st[j].s)) +
                                 " m comes within " + std::to_string(static_cast<int>(gap)) + " m (at least " + std::to_string(static_cast<int>(need)) +
                                 " m)");
    }
  }

  // About 40 000 cells of visual terrain, never finer than 4 m.
  data.terrain_spacing = std::max(4.0f, std::ceil(2.0f * std::sqrt(size.x * size.y / 40000.0f)) * 0.5f);

  const RoadIndex index(st);
  const HeightField field(st, index, style, d.seed, data.extent_min, data.extent_max, shoulder);
  TerrainGrid grid(data.extent_min, data.extent_max, data.terrain_spacing);
  // The grid has to be filled before the builders run: build_terrain copies its heights into
  // vertices and build_road lays the outer edge of the verges on its surface.
  fill_terrain_grid(field, st, grid);
  // terrain_height and the preview need these counts to find a vertex by column and row.
  data.terrain_columns = grid.nx();
  data.terrain_rows = grid.nz();
  const Context c{d, style, data, index, field, grid};

  build_terrain(c, b.terrain);
  build_road(c, b.road, b.verge);
  build_barriers(c, b.barriers, b.barrier_collision);
  // Adds to the same collision mesh as the barriers, so the gate's triangles are counted with
  // theirs.
  build_gate(c, b.gate, b.barrier_collision);
  build_collision(c, b.road_collision, b.terrain_collision);

  // Checkpoints: evenly along the lap, 0 on the start line, so n/2 lies half way round.
  const int n_cp = d.checkpoints > 0 ? d.checkpoints : std::max(6, 2 * static_cast<int>(std::lround(L / 400.0f)));
  const float ds = L / static_cast<float>(st.size());
  // Finds the station nearest to any distance along the lap, negative ones included. With L = 2000
  // and ds = 2, -5.4 wraps to 1994.6 and gives station 997; 1999.5 rounds to 1000, which the last
  // modulo turns back into station 0. It assumes evenly spaced stations.
  auto station_at = [&](float s) -> const Station& {
    const float w = std::fmod(std::fmod(s, L) + L, L);
    return st[static_cast<std::size_t>(std::lround(w / ds)) % st.size()];
  };
  // Heading in degrees in the ground plane, ignoring slope: 0 along +z and 90 along +x.
  auto flat_yaw = [](const Station& s) { return glm::degrees(std::atan2(s.forward.x, s.forward.z)); };
  // When the description gives no number, a 2000 m lap gets 2 * round(2000 / 400) = 10. Doubling
  // after the rounding keeps the count even.
  for (int k = 0; k < n_cp; ++k) {
    const Station& s = station_at(L * static_cast<float>(k) / static_cast<float>(n_cp));
    BoxVolume box;
    box.size = {s.width + 2.0f * kCheckpointMargin, kCheckpointHeight, kCheckpointDepth};
    // The box reaches from 1.5 m below the road's centre to 4.5 m above it. The part below matters
    // on banked road: at 14 m width and 12 degrees the low edge lies about 1.46 m under the
    // centre.
    box.center = s.center + glm::vec3(0.0f, 0.5f * kCheckpointHeight - 1.5f, 0.0f);
    box.yaw = flat_yaw(s);
    box.station = s.s;
    data.checkpoints.push_back(box);
  }
  // The grid: two staggered columns behind the start line, clear of checkpoint 0's box.
  for (int i = 0; i < kGridSlots; ++i) {
    const int row = i / 2, col = i % 2;
    // Slot 0 stands 2 + 2.6 + 0.8 = 5.4 m behind the line, slot 1 at 9.4 m, slot 2 at 13.4 m and
    // slot 7 at 33.4 m, each then moved to the nearest station.
    const float back = 0.5f * kCheckpointDepth + kCarHalfLength + 0.8f + 8.0f * static_cast<float>(row) + 4.0f * static_cast<float>(col);
    const Station& s = station_at(-back);
    // Column 0 is on the left. A 9 m road limits the offset to 4.5 - 2 = 2.5 m, which keeps the
    // slot's centre 2 m from the edge.
    const float u = (col == 0 ? -1.0f : 1.0f) * std::min(2.8f, 0.5f * s.width - 2.0f);
    data.spawn_grid.push_back({s.surface(u), flat_yaw(s)});
  }
  // Waypoints on the racing line, evenly spaced from just past the start line; fewer if a bend
  // pulls two of them closer than the computer drivers' reach.
  for (int n_wp = std::max(8, static_cast<int>(std::floor(L / kWaypointSpacing))); n_wp >= 8; --n_wp) {
    // Each attempt starts afresh with one point fewer; a 2000 m lap begins with 76. Should even 8
    // points lie too close, those 8 are kept.
    data.waypoints.clear();
    for (int k = 0; k < n_wp; ++k) {
      const Station& s = station_at(kFirstWaypoint + L * static_cast<float>(k) / static_cast<float>(n_wp));
      data.waypoints.push_back(s.surface(s.racing_offset));
    }
    bool apart = true;
    // The modulo includes the pair from the last waypoint back to the first. The distance is a
    // straight line, which in a bend is shorter than the spacing along the road.
    for (std::size_t k = 0; k < data.waypoints.size(); ++k)
      apart = apart && glm::distance(data.waypoints[k], data.waypoints[(k + 1) % data.waypoints.size()]) > kWaypointGap;
    if (apart) break;
  }

  // The meshes must exist before scatter, which receives them along with the triangles it may
  // spend.
  build_instance_meshes(d, b.instance_meshes);
  // Taken before scatter, so its scenery is not yet in the count. If the fixed parts use 90000
  // triangles, scatter may spend 250000 - 90000 - 8000 = 152000; the test in the call keeps the
  // unsigned subtraction from wrapping.
  const std::size_t fixed = b.visual_triangles();
  scatter(c, b.instance_meshes, fixed + 8000 < kVisualBudget ? kVisualBudget - fixed - 8000 : 0);

  b.textures = {"dirt_road", "gravel", style.terrain_texture, "rock", "bark", "leaves", "grass_blades", "cloud_billboard"};
  return b;
}

// The order is a contract with write_track, which pairs these names with its mesh array by index
// and picks them by number for the JSON.
std::vector<std::string> track_mesh_names(const std::string& t) {
  return {t + "_terrain", t + "_road", t + "_verge", t + "_barriers", t + "_gate", t + "_road_collision", t + "_terrain_collision",
          t + "_barrier_collision", t + "_tree", t + "_rock", t + "_bush", t + "_grass"};
}

namespace {
nlohmann::json v3(glm::vec3 v) {
  // Rounds to millimetres in double, so that the JSON holds 12.346 and not the long decimal tail
  // of a float.
  auto r = [](float f) { return std::round(static_cast<double>(f) * 1e3) / 1e3; };
  return nlohmann::json::array({r(v.x), r(v.y), r(v.z)});
}
double r3(float f) { return std::round(static_cast<double>(f) * 1e3) / 1e3; }
}  // namespace

// Writes the meshes first and the JSON last, so a failed mesh leaves no new JSON behind, though
// meshes already written stay on disk. Returns false on failure.
bool write_track(const TrackDesc& d, const TrackBuild& b, const std::string& out_dir, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(out_dir) / "meshes", ec);
  fs::create_directories(fs::path(out_dir) / "tracks", ec);
  const std::vector<std::string> names = track_mesh_names(d.name);
  // Must keep the order of track_mesh_names. The instance meshes are fetched with at, which throws
  // if build_instance_meshes made no mesh of that kind.
  const MeshBuilder* meshes[12] = {&b.terrain,          &b.road,
                                   &b.verge,            &b.barriers,
                                   &b.gate,             &b.road_collision,
                                   &b.terrain_collision, &b.barrier_collision,
                                   &b.instance_meshes.at("tree"), &b.instance_meshes.at("rock"),
                                   &b.instance_meshes.at("bush"), &b.instance_meshes.at("grass")};
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!meshes[i]->write((fs::path(out_dir) / "meshes" / (names[i] + ".mesh")).string(), i == 0, error)) return false;

  const TrackData& t = b.data;
  nlohmann::json j;
  j["name"] = d.name;
  j["style"] = style_name(d.style);
  j["seed"] = d.seed;
  j["length"] = r3(t.length);
  float wmin = 1e9f, wmax = 0.0f;
  for (const Station& s : t.stations) {
    wmin = std::min(wmin, s.width);
    wmax = std::max(wmax, s.width);
  }
  j["roadWidth"] = {{"min", r3(wmin)}, {"max", r3(wmax)}};
  j["meshes"] = {{"terrain", names[0]},         {"road", names[1]},           {"verge", names[2]},
                 {"barriers", names[3]},        {"startGate", names[4]},      {"roadCollision", names[5]},
                 {"terrainCollision", names[6]}, {"barrierCollision", names[7]}};
  j["startGateSubmeshes"] = {"frame", "banner", "lights"};
  j["instanceMeshes"] = {{"tree", names[8]}, {"rock", names[9]}, {"bush", names[10]}, {"grass", names[11]}};
  j["treeSubmeshes"] = {"bark", "leaves"};
  j["textures"] = b.textures;
  // The tile sizes repeat the divisors used for the texture coordinates in build_terrain (10) and
  // build_road (4) and must change together with them. The road has no such entry, as its tile
  // length is fitted to the lap.
  j["surfaces"] = {{"terrain", {{"texture", detail::style_params(d.style).terrain_texture}, {"metresPerTile", 10}}},
                   {"road", {{"texture", "dirt_road"}, {"tag", "Ground"}}},
                   {"verge", {{"texture", "gravel"}, {"metresPerTile", 4}}},
                   {"tree", {"bark", "leaves"}},
                   {"rock", "rock"},
                   {"bush", "leaves"},
                   {"grass", {{"texture", "grass_blades"}, {"alphaTest", true}}}};
  // A missing key starts as null and becomes an array at the first push_back, so in these loops an
  // empty list leaves its key out of the file. The instance lists below start as arrays and appear
  // even when empty.
  for (const Pose& p : t.spawn_grid) j["spawnGrid"].push_back({{"position", v3(p.position)}, {"yaw", r3(p.yaw)}});
  for (const BoxVolume& c : t.checkpoints)
    j["checkpoints"].push_back({{"center", v3(c.center)}, {"size", v3(c.size)}, {"yaw", r3(c.yaw)}, {"station", r3(c.station)}});
  for (const glm::vec3& w : t.waypoints) j["waypoints"].push_back(v3(w));
  for (const glm::vec3& l : t.countdown_lights) j["countdownLights"].push_back(v3(l));
  j["startGate"] = {{"position", v3(t.start_gate.position)}, {"yaw", r3(t.start_gate.yaw)}};
  for (const char* kind : kInstanceKinds) {
    nlohmann::json list = nlohmann::json::array();
    auto it = t.instances.find(kind);
    if (it != t.instances.end())
      for (const Instance& i : it->second) list.push_back({{"position", v3(i.position)}, {"yaw", r3(i.yaw)}, {"scale", r3(i.scale)}});
    j["instances"][kind] = list;
  }
  // The centreline every ~10 m, for minimaps and wrong-way checks: x, y, z, width.
  const std::size_t step = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(10.0f / (t.length / static_cast<float>(t.stations.size())))));
  // With stations 2 m apart the step is 5. The first point is not repeated at the end, so a reader
  // has to close the loop itself.
  for (std::size_t i = 0; i < t.stations.size(); i += step) {
    const Station& s = t.stations[i];
    j["centerline"].push_back({r3(s.center.x), r3(s.center.y), r3(s.center.z), r3(s.width)});
  }
  j["extent"] = {{"min", {r3(t.extent_min.x), r3(t.extent_min.y)}}, {"max", {r3(t.extent_max.x), r3(t.extent_max.y)}}};
  j["triangles"] = {{"visual", b.visual_triangles()}, {"collision", b.collision_triangles()}};
  j["textureBytes"] = b.texture_bytes();
  const fs::path out = fs::path(out_dir) / "tracks" / (d.name + ".json");
  std::ofstream f(out);
  f << j.dump(1) << "\n";
  // A failed open also leaves the stream in a failed state, so this one test covers opening as
  // well as writing.
  if (!f) {
    if (error) *error = out.string() + ": write failed";
    return false;
  }
  return true;
}

namespace {

// Stands in for the ground texture's colour in the preview, where it is multiplied by the
// terrain's vertex tint.
glm::vec3 ground_colour(Style s) {
  switch (s) {
    case Style::Desert: return {0.86f, 0.72f, 0.5f};
    case Style::Forest: return {0.22f, 0.36f, 0.14f};
    case Style::Rain: return {0.27f, 0.42f, 0.2f};
    default: return {0.32f, 0.47f, 0.17f};
  }
}

}  // namespace

bool write_track_preview(const TrackDesc& d, const TrackBuild& b, const std::string& path, std::string* error) {
  const TrackData& t = b.data;
  const glm::vec2 size = t.extent_max - t.extent_min;
  constexpr int kMapW = 1200, kProfileH = 180, kViewH = 700;
  const float ppm = static_cast<float>(kMapW) / size.x;
  const int map_h = static_cast<int>(std::ceil(size.y * ppm));
  Image img(kMapW, map_h + kProfileH + kViewH, glm::vec4(0.1f, 0.1f, 0.12f, 1.0f));
  const glm::vec2 centre = 0.5f * (t.extent_min + t.extent_max);
  // Maps world to map pixels with +x to the right and +z up; image rows count downward, hence the
  // minus sign. Height is ignored.
  auto to_px = [&](glm::vec3 p) {
    return glm::vec2(0.5f * kMapW + (p.x - centre.x) * ppm, 0.5f * static_cast<float>(map_h) - (p.z - centre.y) * ppm);
  };

  // Hill-shaded land with 5 m contours, from the terrain mesh's own heights.
  const auto& tv = b.terrain.vertices();
  const int gnx = t.terrain_columns, gnz = t.terrain_rows;
  // Bilinear over the terrain mesh's vertices (row j along z holds gnx points along x).
  auto terrain_h = [&](glm::vec2 p) {
    const glm::vec2 g = (p - t.extent_min) / t.terrain_spacing;
    const int i = std::clamp(static_cast<int>(g.x), 0, gnx - 2), j = std::clamp(static_cast<int>(g.y), 0, gnz - 2);
    const float fx = std::clamp(g.x - static_cast<float>(i), 0.0f, 1.0f), fz = std::clamp(g.y - static_cast<float>(j), 0.0f, 1.0f);
    auto at = [&](int a, int c) -> const Vertex& { return tv[static_cast<std::size_t>(c) * static_cast<std::size_t>(gnx) + static_cast<std::size_t>(a)]; };
    Vertex v;
    // The weights sum to 1: fx = 0.25 and fz = 0.5 give 0.375, 0.125, 0.375 and 0.125. Unlike
    // terrain_height this blends four corners and ignores the cell's diagonal, so heights can
    // differ slightly from the mesh, but shading shows no triangle edges.
    const float w[4] = {(1 - fx) * (1 - fz), fx * (1 - fz), (1 - fx) * fz, fx * fz};
    const Vertex* q[4] = {&at(i, j), &at(i + 1, j), &at(i, j + 1), &at(i + 1, j + 1)};
    v.position = glm::vec3(0.0f);
    v.normal = glm::vec3(0.0f);
    v.color = glm::vec4(0.0f);
    for (int k = 0; k < 4; ++k) {
      v.position += w[k] * q[k]->position;
      v.normal += w[k] * q[k]->normal;
      v.color += w[k] * q[k]->color;
    }
    // A blend of differing unit vectors is shorter than 1 and would darken the shading between
    // vertices.
    v.normal = glm::normalize(v.normal);
    return v;
  };
  const glm::vec3 base = ground_colour(d.style);
  const glm::vec3 light = glm::normalize(glm::vec3(-0.5f, 0.8f, 0.4f));
  for (int y = 0; y < map_h; ++y)
    for (int x = 0; x < kMapW; ++x) {
      // The inverse of to_px, taken at the pixel's centre.
      const glm::vec2 p(centre.x + (static_cast<float>(x) + 0.5f - 0.5f * kMapW) / ppm, centre.y - (static_cast<float>(y) + 0.5f - 0.5f * static_cast<float>(map_h)) / ppm);
      const Vertex v = terrain_h(p);
      float shade = 0.45f + 0.75f * std::max(0.0f, glm::dot(v.normal, light));
      // Darkens a band 0.25 m high at each multiple of 5 m: a height of 10.1 leaves 0.1 and is
      // darkened, 9.9 leaves 4.9 and is not. The band looks wide on flat ground and narrow on
      // slopes.
      const float contour = std::fmod(std::fabs(v.position.y), 5.0f);
      if (contour < 0.25f) shade *= 0.8f;
      img.set(x, y, glm::vec4(base * glm::vec3(v.color) * shade, 1.0f));
    }
  // Road, verges, barriers and gate, drawn from above.
  OrthoView top;
  top.toward_viewer = {0, 1, 0};
  top.right = {1, 0, 0};
  top.up = {0, 0, 1};
  // Centre and scale match to_px, so the lines and dots drawn later fall on the rendered road.
  top.centre = {centre.x, 0.0f, centre.y};
  top.pixels_per_metre = ppm;
  // Each list maps a source's submeshes to slots here, and a slot's number picks its colour in the
  // render_view call. The gate's three submeshes share slot 3.
  MeshBuilder flat(4);
  flat.append(b.verge, glm::mat4(1.0f), {0});
  flat.append(b.road, glm::mat4(1.0f), {1});
  flat.append(b.barriers, glm::mat4(1.0f), {2});
  flat.append(b.gate, glm::mat4(1.0f), {3, 3, 3});
  render_view(img, 0, 0, kMapW, map_h, flat, top, {{0.55f, 0.52f, 0.46f, 1}, {0.55f, 0.4f, 0.26f, 1}, {0.9f, 0.15f, 0.1f, 1}, {1, 0, 1, 1}}, false);
  // Each segment is drawn three times, shifted by a pixel right and down, to make the line
  // thicker.
  for (const auto& path : t.barrier_paths)
    for (std::size_t k = 0; k + 1 < path.size(); ++k)
      for (glm::vec2 o : {glm::vec2(0.0f), glm::vec2(1.0f, 0.0f), glm::vec2(0.0f, 1.0f)})
        img.line(to_px(path[k]) + o, to_px(path[k + 1]) + o, {0.95f, 0.1f, 0.1f, 1.0f});
  // Instances as dots.
  const std::map<std::string, glm::vec4> dot = {{"tree", {0.05f, 0.2f, 0.04f, 0.9f}}, {"rock", {0.6f, 0.6f, 0.6f, 0.9f}},
                                                {"bush", {0.25f, 0.4f, 0.1f, 0.8f}}, {"grass", {0.5f, 0.7f, 0.3f, 0.5f}}};
  // Radii in metres before the instance's scale. Both tables need an entry for each kind that
  // scatter places, since at throws on an unknown one.
  const std::map<std::string, float> radius = {{"tree", 2.5f}, {"rock", 1.2f}, {"bush", 0.9f}, {"grass", 0.5f}};
  for (const auto& [kind, list] : t.instances)
    for (const Instance& i : list) img.disc(to_px(i.position), std::max(1.0f, radius.at(kind) * i.scale * ppm), dot.at(kind));
  // Checkpoints as their boxes' footprints; number 0 in white.
  for (std::size_t k = 0; k < t.checkpoints.size(); ++k) {
    const BoxVolume& c = t.checkpoints[k];
    const float y = glm::radians(c.yaw);
    // Rebuilds the box's axes from its yaw, matching flat_yaw: at 90 degrees f is +x and r is -z.
    // The box's x size runs across the road and its z size along it.
    const glm::vec3 r(std::cos(y), 0.0f, -std::sin(y)), f(std::sin(y), 0.0f, std::cos(y));
    const glm::vec3 corners[4] = {c.center - r * (0.5f * c.size.x) - f * (0.5f * c.size.z), c.center + r * (0.5f * c.size.x) - f * (0.5f * c.size.z),
                                  c.center + r * (0.5f * c.size.x) + f * (0.5f * c.size.z), c.center - r * (0.5f * c.size.x) + f * (0.5f * c.size.z)};
    // The checkpoint half way round is cyan, the others yellow.
    const glm::vec4 col = k == 0 ? glm::vec4(1, 1, 1, 1) : k == t.checkpoints.size() / 2 ? glm::vec4(0, 1, 1, 1) : glm::vec4(1, 0.9f, 0, 1);
    for (int e = 0; e < 4; ++e) img.line(to_px(corners[e]), to_px(corners[(e + 1) % 4]), col);
  }
  for (std::size_t k = 0; k < t.waypoints.size(); ++k) {
    img.line(to_px(t.waypoints[k]), to_px(t.waypoints[(k + 1) % t.waypoints.size()]), {1, 1, 1, 0.5f});
    img.disc(to_px(t.waypoints[k]), k == 0 ? 4.0f : 2.0f, {1, 1, 1, 1});
  }
  for (const Pose& p : t.spawn_grid) img.disc(to_px(p.position), 2.5f, {0.2f, 0.5f, 1.0f, 1.0f});

  // Height profile along the lap, with the checkpoints marked.
  float hmin = 1e9f, hmax = -1e9f;
  for (const Station& s : t.stations) {
    hmin = std::min(hmin, s.center.y);
    hmax = std::max(hmax, s.center.y);
  }
  // At least 10 m, so a level track neither divides by zero nor has tiny bumps stretched over the
  // full height.
  const float span = std::max(10.0f, hmax - hmin);
  auto prof = [&](float s, float h) {
    return glm::vec2(20.0f + (static_cast<float>(kMapW) - 40.0f) * s / t.length,
                     static_cast<float>(map_h + kProfileH) - 20.0f - (static_cast<float>(kProfileH) - 40.0f) * (h - hmin) / span);
  };
  for (const BoxVolume& c : t.checkpoints) img.line(prof(c.station, hmin), prof(c.station, hmin + span), {1, 0.9f, 0, 0.5f});
  for (std::size_t k = 0; k + 1 < t.stations.size(); ++k)
    img.line(prof(t.stations[k].s, t.stations[k].center.y), prof(t.stations[k + 1].s, t.stations[k + 1].center.y), {1, 1, 1, 1});

  // Two three-quarter views: the start from behind the grid, and the tightest bend from its
  // outside. Each shows the land within reach, road, verges, barriers, gate and scenery.
  auto scene_view = [&](glm::vec3 focus, glm::vec3 look, int x0, int w) {
    // The eleven slots match the eleven colours passed to render_view below, so a new slot needs a
    // colour at the same position.
    MeshBuilder scene(11);
    auto near = [&](const MeshBuilder& m, const std::vector<int>& map, float reach) {
      MeshBuilder crop(m.submesh_count());
      // The crop takes over the whole vertex array, so the source's indices stay valid without
      // renumbering. A triangle is kept when its first corner lies within reach, which leaves a
      // ragged border.
      crop.vertices() = m.vertices();
      for (int s = 0; s < m.submesh_count(); ++s) {
        const auto& idx = m.indices(s);
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
          const glm::vec3 p = m.vertices()[idx[i]].position;
          if (glm::length(glm::vec2(p.x - focus.x, p.z - focus.z)) < reach) crop.triangle(s, idx[i], idx[i + 1], idx[i + 2]);
        }
      }
      scene.append(crop, glm::mat4(1.0f), map);
    };
    near(b.terrain, {0}, 120.0f);
    near(b.road, {1}, 120.0f);
    near(b.verge, {2}, 120.0f);
    near(b.barriers, {3}, 120.0f);
    near(b.gate, {4, 5, 6}, 120.0f);
    // Bushes share slot 8 with the tree's leaves and so get the same colour.
    const std::map<std::string, std::vector<int>> kind_map = {{"tree", {7, 8}}, {"rock", {9}}, {"bush", {8}}, {"grass", {10}}};
    for (const auto& [kind, list] : t.instances)
      for (const Instance& i : list)
        if (glm::length(glm::vec2(i.position.x - focus.x, i.position.z - focus.z)) < 100.0f)
          scene.append(b.instance_meshes.at(kind), translate(i.position) * rotate_y(i.yaw) * scale(glm::vec3(i.scale)), kind_map.at(kind));
    OrthoView v;
    // For a level look of unit length, the added 0.4 tilts the view down by about 22 degrees. It
    // must not end up vertical, or the cross product below would vanish.
    v.toward_viewer = glm::normalize(-look + glm::vec3(0.0f, 0.4f, 0.0f));
    // The operand order suits this world, where +x lies to the right of +z: looking along +z, -z
    // cross y gives +x. Swapped, the picture would be mirrored.
    v.right = glm::normalize(glm::cross(v.toward_viewer, glm::vec3(0, 1, 0)));
    v.up = glm::cross(v.right, v.toward_viewer);
    v.centre = focus;
    // The view spans 110 m across its width, so 600 pixels give about 5.5 pixels per metre.
    v.pixels_per_metre = static_cast<float>(w) / 110.0f;
    render_view(img, x0, map_h + kProfileH, w, kViewH, scene, v,
                {glm::vec4(base, 1), {0.55f, 0.4f, 0.26f, 1}, {0.6f, 0.57f, 0.5f, 1}, {0.8f, 0.8f, 0.82f, 1}, {0.9f, 0.9f, 0.92f, 1},
                 {0.1f, 0.3f, 0.8f, 1}, {1.0f, 0.9f, 0.3f, 1}, {0.4f, 0.28f, 0.18f, 1}, {0.15f, 0.35f, 0.1f, 1}, {0.55f, 0.55f, 0.55f, 1},
                 {0.5f, 0.7f, 0.3f, 1}},
                false);
  };
  const Pose& gate = t.start_gate;
  const glm::vec3 fwd(std::sin(glm::radians(gate.yaw)), 0.0f, std::cos(glm::radians(gate.yaw)));
  scene_view(gate.position + fwd * 20.0f, fwd, 0, kMapW / 2);
  const Station* tight = &t.stations.front();
  for (const Station& s : t.stations)
    if (std::fabs(s.curvature) > std::fabs(tight->curvature)) tight = &s;
  // Looking across the bend toward its inside, from the outside where the barrier stands.
  const glm::vec3 inward = tight->right * (tight->curvature > 0.0f ? 1.0f : -1.0f);
  scene_view(tight->center, inward, kMapW / 2, kMapW / 2);
  return img.write_png(path, error);
}

}  // namespace content::track
