/*
 * Measures the tracks built from the descriptions under content/tracks. Each description becomes
 * one parameter of the suite, whose tests share a cached build and check its stations,
 * checkpoints, spawn grid, waypoints, meshes and barriers. The plain tests at the end load or
 * build chosen descriptions themselves, to check the styles, the repeatability of a build, the
 * written files and the errors for bad input. Yaw is in degrees with zero along +z, and a ground
 * position travels as a vec2 whose y holds world z.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "content/tools/mesh/Desc.h"
#include "content/tools/track/Track.h"
#include "engine/render/MeshFile.h"
#include "tests/content/SourceTree.h"

namespace content::track {
namespace {

namespace fs = std::filesystem;

using contenttest::source_root;

std::vector<fs::path> descriptions() { return contenttest::content_sources("tracks"); }

// Tracks take a moment to build; each is built once for all the checks.
const TrackBuild& built(const fs::path& p) {
  // References into a std::map stay valid while other entries are added, so callers may keep the
  // result. A load or build that throws leaves no entry, and the next caller tries again.
  static std::map<fs::path, TrackBuild> cache;
  auto it = cache.find(p);
  if (it == cache.end()) it = cache.emplace(p, build_track(load_track(p.string()))).first;
  return it->second;
}

// A unit vector in the ground plane: yaw 0 gives (0, 0, 1) and yaw 90 gives (1, 0, 0).
glm::vec3 heading(float yaw) { return {std::sin(glm::radians(yaw)), 0.0f, std::cos(glm::radians(yaw))}; }

// The highest triangle of a mesh under (x, z), or -inf; triangles bucketed by 8 m cells.
class HeightProbe {
 public:
  // Enters each triangle in every cell its (x, z) bounding box touches, so a query has to look in
  // one bucket only. The probe keeps a reference, so the mesh must outlive it.
  explicit HeightProbe(const mesh::MeshBuilder& m) : m_(m) {
    const auto& idx = m.indices(0);
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      // The bounds start inverted, so the first vertex sets both.
      glm::vec2 lo(1e9f), hi(-1e9f);
      for (int k = 0; k < 3; ++k) {
        const glm::vec3 p = m.vertices()[idx[i + static_cast<std::size_t>(k)]].position;
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
      }
      // A triangle from x = 6 to x = 17 goes into columns 0, 1 and 2.
      for (int x = cell(lo.x); x <= cell(hi.x); ++x)
        for (int z = cell(lo.y); z <= cell(hi.y); ++z) buckets_[{x, z}].push_back(i);
    }
  }
  float top(glm::vec2 p) const {
    // Stays at minus infinity where no triangle covers the point, which then compares as below any
    // road.
    float best = -INFINITY;
    auto it = buckets_.find({cell(p.x), cell(p.y)});
    if (it == buckets_.end()) return best;
    const auto& idx = m_.indices(0);
    for (std::size_t i : it->second) {
      const glm::vec3 a = m_.vertices()[idx[i]].position, b = m_.vertices()[idx[i + 1]].position, c = m_.vertices()[idx[i + 2]].position;
      // Twice the signed area of the triangle seen from above. Near zero it is vertical or
      // degenerate and has no single height; otherwise the sign cancels in the divisions, so the
      // winding does not matter.
      const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
      if (std::fabs(d) < 1e-9f) continue;
      const float w0 = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.y - c.z)) / d;
      const float w1 = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.y - c.z)) / d;
      const float w2 = 1.0f - w0 - w1;
      // The small tolerance keeps a point on a shared edge from falling between both triangles
      // through rounding.
      if (w0 < -1e-5f || w1 < -1e-5f || w2 < -1e-5f) continue;
      best = std::max(best, w0 * a.y + w1 * b.y + w2 * c.y);
    }
    return best;
  }

 private:
  // Floor, not a plain cast: x = -3 belongs to cell -1, while truncation would put it into cell 0
  // together with x = 3.
  static int cell(float v) { return static_cast<int>(std::floor(v / 8.0f)); }
  const mesh::MeshBuilder& m_;
  // The values are positions in the index buffer where a triangle's three indices start.
  std::map<std::pair<int, int>, std::vector<std::size_t>> buckets_;
};

class TrackDataTest : public ::testing::TestWithParam<fs::path> {};

TEST_P(TrackDataTest, ClosedLoopOfTheRightLengthAndWidth) {
  const TrackData& t = built(GetParam()).data;
  EXPECT_GE(t.length, 1500.0f);
  EXPECT_LE(t.length, 3000.0f);
  // A closed loop has as many gaps as stations, so this is the mean gap. At 2 m, every gap must
  // lie within 1.7 to 2.3 m.
  const float ds = t.length / static_cast<float>(t.stations.size());
  for (std::size_t k = 0; k < t.stations.size(); ++k) {
    const Station& a = t.stations[k];
    const Station& b = t.stations[(k + 1) % t.stations.size()];
    // The last station joins the first like any other pair: the loop is closed.
    ASSERT_NEAR(glm::distance(a.center, b.center), ds, 0.15f * ds) << "station " << k;
    ASSERT_GE(a.width, 9.0f) << "station " << k;
    ASSERT_LE(a.width, 14.0f) << "station " << k;
  }
}

TEST_P(TrackDataTest, CheckpointsRunInOrderAcrossTheRoadWithHalfWayOnTheFarSide) {
  const TrackData& t = built(GetParam()).data;
  const auto& cp = t.checkpoints;
  ASSERT_GE(cp.size(), 6u);
  // An even count makes size / 2 a true half-way checkpoint: with 8 of them it is number 4.
  ASSERT_EQ(cp.size() % 2, 0u);
  EXPECT_EQ(cp[0].station, 0.0f);
  EXPECT_LT(glm::distance(cp[0].center, t.start_gate.position), 6.0f) << "checkpoint 0 is the start and finish line";
  const float ds = t.length / static_cast<float>(t.stations.size());
  for (std::size_t k = 0; k < cp.size(); ++k) {
    if (k > 0) {
      EXPECT_GT(cp[k].station, cp[k - 1].station) << "driving order";
    }
    // Turns a distance along the loop into the nearest station index. The modulo brings a
    // checkpoint that rounds up to the station count back to station 0.
    const Station& s = t.stations[static_cast<std::size_t>(std::lround(cp[k].station / ds)) % t.stations.size()];
    EXPECT_GE(cp[k].size.x, s.width + 4.0f) << "checkpoint " << k << " spans the road and verges";
    for (float u : {-0.5f, 0.0f, 0.5f}) EXPECT_TRUE(cp[k].contains(s.surface(u * s.width) + glm::vec3(0, 0.8f, 0))) << "checkpoint " << k;
  }
  const std::size_t half = cp.size() / 2;
  // The tolerance is half the mean checkpoint spacing: on a 2400 m loop with 8 checkpoints, within
  // 150 m of 1200 m.
  EXPECT_NEAR(cp[half].station, 0.5f * t.length, 0.5f * t.length / static_cast<float>(cp.size()));
  // Far side: further from the start line than most of the circuit.
  float far = 0.0f;
  for (const Station& s : t.stations) far = std::max(far, glm::distance(s.center, cp[0].center));
  EXPECT_GT(glm::distance(cp[half].center, cp[0].center), 0.35f * far);
}

TEST_P(TrackDataTest, GridSitsOnTheRoadJustBeforeCheckpointZeroAndOutsideIt) {
  const TrackData& t = built(GetParam()).data;
  ASSERT_GE(t.spawn_grid.size(), 4u);
  const BoxVolume& cp0 = t.checkpoints[0];
  const glm::vec3 fwd = heading(cp0.yaw);
  for (std::size_t i = 0; i < t.spawn_grid.size(); ++i) {
    const Pose& p = t.spawn_grid[i];
    // r is the horizontal perpendicular of f: for f = (0, 0, 1) it is (1, 0, 0).
    const glm::vec3 f = heading(p.yaw), r(f.z, 0.0f, -f.x);
    // No corner of a 2 x 4.6 m car at the slot touches the checkpoint box.
    for (float a : {-1.0f, 1.0f})
      for (float b : {-2.3f, 2.3f}) EXPECT_FALSE(cp0.contains(p.position + r * a + f * b + glm::vec3(0, 0.7f, 0))) << "slot " << i;
    // Signed distance along the race direction, negative before the line. With a box 2 m deep, a
    // slot must be more than 3.3 m behind the box centre, which leaves room for half a car length.
    const float along = glm::dot(p.position - cp0.center, fwd);
    EXPECT_LT(along, -0.5f * cp0.size.z - 2.3f) << "slot " << i << " lies behind the line";
    EXPECT_GT(along, -60.0f) << "slot " << i << " is just before the line";
    // A cosine of 0.95 allows a deviation of about 18 degrees.
    EXPECT_GT(glm::dot(f, fwd), 0.95f) << "slot " << i << " faces the way of the race";
    for (std::size_t j = 0; j < i; ++j) EXPECT_GT(glm::distance(p.position, t.spawn_grid[j].position), 3.5f) << i << " and " << j;
  }
  // Staggered two by two: alternate sides, each a little further back.
  for (std::size_t i = 1; i < t.spawn_grid.size(); ++i) {
    // The sideways part is compared as an absolute value, so neighbours must lie over 3 m apart
    // across the road, whichever side comes first.
    const glm::vec3 d = t.spawn_grid[i].position - t.spawn_grid[i - 1].position;
    EXPECT_LT(glm::dot(d, fwd), -1.0f);
    EXPECT_GT(std::fabs(glm::dot(d, glm::vec3(fwd.z, 0.0f, -fwd.x))), 3.0f);
  }
}

TEST_P(TrackDataTest, WaypointsAreMoreThan22MetresApartStartingAheadOfTheGrid) {
  const TrackData& t = built(GetParam()).data;
  const auto& w = t.waypoints;
  ASSERT_GE(w.size(), 8u);
  // The modulo includes the gap from the last waypoint back to the first.
  for (std::size_t k = 0; k < w.size(); ++k) EXPECT_GT(glm::distance(w[k], w[(k + 1) % w.size()]), 22.0f) << "waypoint " << k;
  const BoxVolume& cp0 = t.checkpoints[0];
  const glm::vec3 fwd = heading(cp0.yaw);
  EXPECT_GT(glm::dot(w[0] - cp0.center, fwd), 0.0f) << "waypoint 0 lies ahead of the line";
  for (const Pose& p : t.spawn_grid) EXPECT_GT(glm::distance(w[0], p.position), 22.0f);
  // On the road.
  for (const glm::vec3& p : w) {
    // The distance to the nearest station centre and that station's own half width are kept
    // together, as the width varies along the road.
    float best = 1e9f, hw = 0.0f;
    for (const Station& s : t.stations)
      if (glm::distance(s.center, p) < best) {
        best = glm::distance(s.center, p);
        hw = 0.5f * s.width;
      }
    EXPECT_LT(best, hw);
  }
}

TEST_P(TrackDataTest, BudgetsAndTheRoadAboveTheLand) {
  const TrackBuild& b = built(GetParam());
  EXPECT_LE(b.visual_triangles(), 250000u);
  EXPECT_LE(b.collision_triangles(), 20000u);
  EXPECT_LE(b.texture_bytes(), 64u * 1024u * 1024u);
  for (const char* kind : kInstanceKinds) EXPECT_FALSE(b.data.instances.at(kind).empty()) << kind;

  // The land never rises through the road: neither the drawn terrain nor the coarse collision
  // grid, across the road at every station.
  const HeightProbe collision(b.terrain_collision);
  // Counted rather than asserted per sample, so a failure reports how many samples are affected.
  int visual_above = 0, collision_above = 0;
  for (const Station& s : b.data.stations)
    for (float f : {-0.45f, -0.2f, 0.0f, 0.2f, 0.45f}) {
      const glm::vec3 p = s.surface(f * s.width);
      // Land must stay at least 2 cm under the road: with the surface at 10.00 m, terrain at 9.985
      // m already counts as above.
      if (b.terrain_height({p.x, p.z}) > p.y - 0.02f) ++visual_above;
      if (collision.top({p.x, p.z}) > p.y - 0.02f) ++collision_above;
    }
  EXPECT_EQ(visual_above, 0);
  EXPECT_EQ(collision_above, 0);
  // The gravel verges lie on the land, not under it.
  int verge_buried = 0;
  // Here the margin goes the other way: the land may exceed a verge vertex by up to 5 mm.
  for (const mesh::Vertex& v : b.verge.vertices())
    if (b.terrain_height({v.position.x, v.position.z}) > v.position.y + 0.005f) ++verge_buried;
  EXPECT_EQ(verge_buried, 0);
  // Barriers stand beyond the verge, off the road.
  ASSERT_FALSE(b.data.barrier_paths.empty());
  for (const auto& path : b.data.barrier_paths)
    for (const glm::vec3& p : path) {
      float best = 1e9f;
      // Takes the minimum over all stations, measured in the ground plane, so a barrier must also
      // keep clear of other stretches of the loop that pass nearby.
      for (const Station& s : b.data.stations) best = std::min(best, glm::length(glm::vec2(p.x - s.center.x, p.z - s.center.z)) - 0.5f * s.width);
      EXPECT_GT(best, 3.0f);
    }
}

// The file stem becomes the test name suffix, as in Race_Track_1. GoogleTest requires these
// suffixes to be unique and made of letters, digits and underscores, which therefore also holds
// for the file names.
INSTANTIATE_TEST_SUITE_P(Tracks, TrackDataTest, ::testing::ValuesIn(descriptions()),
                         [](const auto& info) { return info.param.stem().string(); });

TEST(TrackBuilder, FourTracksOneOfEachStyleWithTheRainOnTrackTwo) {
  std::set<Style> styles;
  for (const fs::path& p : descriptions()) styles.insert(load_track(p.string()).style);
  EXPECT_EQ(styles.size(), 4u);
  EXPECT_EQ(load_track((source_root() / "content" / "tracks" / "Race_Track_2.json").string()).style, Style::Rain);
}

TEST(TrackBuilder, SameSeedSameTrackAndTheFilesReadBack) {
  const fs::path p = source_root() / "content" / "tracks" / "Race_Track_3.json";
  const TrackDesc d = load_track(p.string());
  // Built directly, bypassing the cache, so that two independent builds are compared.
  const TrackBuild again = build_track(d);
  const TrackBuild& first = built(p);
  ASSERT_EQ(again.terrain.vertices().size(), first.terrain.vertices().size());
  // A sample of the vertices, compared without tolerance. The sizes are asserted first because the
  // loop indexes both meshes.
  for (std::size_t i = 0; i < first.terrain.vertices().size(); i += 97)
    ASSERT_EQ(again.terrain.vertices()[i].position, first.terrain.vertices()[i].position) << i;
  ASSERT_EQ(again.data.instances.at("tree").size(), first.data.instances.at("tree").size());
  for (std::size_t i = 0; i < first.data.instances.at("tree").size(); ++i)
    ASSERT_EQ(again.data.instances.at("tree")[i].position, first.data.instances.at("tree")[i].position);

  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path out = fs::temp_directory_path() / ("track_builder_test_" + std::to_string(::getpid()));
  std::string error;
  ASSERT_TRUE(write_track(d, first, out.string(), &error)) << error;
  for (const std::string& name : track_mesh_names(d.name))
    EXPECT_TRUE(engine::render::read_mesh_file((out / "meshes" / (name + ".mesh")).string(), &error)) << error;
  std::ifstream f(out / "tracks" / "Race_Track_3.json");
  const nlohmann::json j = nlohmann::json::parse(f);
  EXPECT_EQ(j["checkpoints"].size(), first.data.checkpoints.size());
  EXPECT_EQ(j["spawnGrid"].size(), first.data.spawn_grid.size());
  EXPECT_EQ(j["waypoints"].size(), first.data.waypoints.size());
  EXPECT_EQ(j["countdownLights"].size(), 4u);
  EXPECT_EQ(j["instances"]["tree"].size(), first.data.instances.at("tree").size());
  fs::remove_all(out);
}

TEST(TrackBuilder, BadDescriptionsNameTheFileAndTheField) {
  // A valid description. Each case edits its own copy, so an error can be put down to that one
  // edit.
  const nlohmann::json good = mesh::load_json((source_root() / "content" / "tracks" / "Race_Track_1.json").string());
  // Scales the positions and leaves the widths alone: a 2000 m loop becomes about 1000 m at 0.5
  // and 3600 m at 1.8, both outside the accepted 1500 to 3000 m.
  auto scaled = [](nlohmann::json& j, float f) {
    for (auto& p : j["points"]) {
      p["x"] = p["x"].get<float>() * f;
      p["z"] = p["z"].get<float>() * f;
    }
  };
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    const char* message;
    bool at_build;  // found when building, not when reading
  } cases[] = {
      {"three_points", [](auto& j) { j["points"] = nlohmann::json::array({j["points"][0], j["points"][3], j["points"][6]}); },
       "points: expected at least 4 entries", false},
      {"narrow", [](auto& j) { j["points"][2]["width"] = 6; }, "points[2].width: expected a number from 9 to 14", false},
      {"odd_checkpoints", [](auto& j) { j["checkpoints"] = 7; }, "checkpoints: must be even", false},
      {"unknown_style", [](auto& j) { j["style"] = "moon"; }, "style: \"moon\" is not one of", false},
      {"repeated_point", [](auto& j) { j["points"][4] = j["points"][3]; }, "points[4].x: lies within 10 m", false},
      {"too_short", [&](auto& j) { scaled(j, 0.5f); }, "points: the loop is", true},
      {"too_long", [&](auto& j) { scaled(j, 1.8f); }, "points: the loop is", true},
      {"folded", [](auto& j) { j["points"][5]["x"] = 20; j["points"][5]["z"] = 200; }, "comes within", true},
  };
  const fs::path dir = fs::temp_directory_path() / ("track_desc_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    nlohmann::json j = good;
    c.edit(j);
    const fs::path p = dir / (std::string(c.name) + ".json");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(p) << j.dump();
    // A reading case must throw from load_track; a building case must pass it and throw from
    // build_track. Getting past the wrong stage fails the test.
    try {
      const TrackDesc d = load_track(p.string());
      ASSERT_TRUE(c.at_build) << c.name << ": accepted when read";
      build_track(d);
      ADD_FAILURE() << c.name << ": built";
    } catch (const mesh::DescError& e) {
      const std::string what = e.what();
      // A search backwards from position 0 can match only at the start, so this checks that the
      // message begins with the file path.
      EXPECT_EQ(what.rfind(p.string() + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace content::track
