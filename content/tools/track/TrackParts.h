#pragma once
// The track builder's pieces: the centreline, the nearest-road lookup, the height field and the
// builders of the surfaces and the scenery.

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "content/tools/track/Track.h"

namespace content::track::detail {

// How a style shapes and dresses its land.
struct StyleParams {
  const char* terrain_texture;
  glm::vec3 ground_tint, worn_tint, rock_tint;  // vertex colours multiplying the terrain texture
  float hill_amplitude, hill_scale;             // metres, metres per noise cell
  float detail_amplitude, detail_scale;
  bool dunes;        // ridged dunes across the wind
  bool valley;       // land rising steeply around the circuit
  bool fences;       // wooden fences rather than guard rails
  // Instances: lattice cell (metres) and chance per cell for each kind (tree, rock, bush, grass).
  float cell[4];
  float chance[4];
  float clumping;    // 0 uniform .. 1 strongly clustered (forest clearings)
};
const StyleParams& style_params(Style s);

// The centreline every `spacing` metres (about): positions, frames, widths, banking, curvature
// and the racing line.
std::vector<Station> make_stations(const TrackDesc& d, float spacing, float* length);

// Nearest point of the centreline to a point of the ground plane.
struct RoadHit {
  bool found = false;
  float distance = 1e9f;  // horizontal, metres
  float u = 0.0f;         // signed lateral offset, + to the right
  float s = 0.0f;         // station distance
  int station = 0;        // the station starting the nearest segment
  float t = 0.0f;         // position along that segment, 0..1
};

class RoadIndex {
 public:
  explicit RoadIndex(const std::vector<Station>& stations, float cell = 16.0f);
  // Searches up to max_distance; beyond that nothing is found.
  RoadHit nearest(glm::vec2 p, float max_distance) const;

 private:
  const std::vector<Station>& st_;
  float cell_;
  glm::vec2 origin_{0.0f};
  int nx_ = 0, nz_ = 0;
  std::vector<std::vector<int>> cells_;
};

// The land: the road's banked plane across the road and continued beside it for `shoulder`
// metres (verge and run-off), easing into a smooth field of the road heights around and then
// into the style's hills.
class HeightField {
 public:
  HeightField(const std::vector<Station>& stations, const RoadIndex& index, const StyleParams& style, std::uint32_t seed,
              glm::vec2 extent_min, glm::vec2 extent_max, float shoulder);
  float operator()(glm::vec2 p) const { return height(p, nullptr); }
  // Also reports the road lookup made on the way.
  float height(glm::vec2 p, RoadHit* hit) const;
  float shoulder() const { return shoulder_; }
  // How far from the centreline the road still shapes the land.
  static constexpr float kReach = 140.0f;

 private:
  float smooth_road_height(glm::vec2 p) const;
  float hills(glm::vec2 p) const;

  const std::vector<Station>& st_;
  const RoadIndex& index_;
  const StyleParams& style_;
  std::uint32_t seed_;
  float shoulder_;
  glm::vec2 min_, max_, centroid_{0.0f};
  float radius_ = 1.0f;  // of the circuit around its centroid
  std::vector<glm::vec3> samples_;  // (x, z, height) every ~10 m, for the smooth field
  float mean_height_ = 0.0f;
};

// The visual terrain's heights on its grid, with the exact interpolation the mesh draws.
class TerrainGrid {
 public:
  TerrainGrid(glm::vec2 min, glm::vec2 max, float spacing);
  int nx() const { return nx_; }
  int nz() const { return nz_; }
  glm::vec2 point(int i, int j) const;  // i along x, j along z
  float& at(int i, int j) { return h_[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i)]; }
  float at(int i, int j) const { return h_[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i)]; }
  // Height of the drawn surface at p (cells split along their (i, j)-(i+1, j+1) diagonal).
  float surface(glm::vec2 p) const;
  glm::vec3 normal(int i, int j) const;

 private:
  glm::vec2 min_;
  float spacing_;
  int nx_, nz_;
  std::vector<float> h_;
};

struct Context {
  const TrackDesc& desc;
  const StyleParams& style;
  TrackData& data;
  const RoadIndex& index;
  const HeightField& field;
  const TerrainGrid& grid;
};

// Heights of the visual terrain: the field, sunk a little under the road.
void fill_terrain_grid(const HeightField& field, const std::vector<Station>& stations, TerrainGrid& grid);
void build_terrain(const Context& c, mesh::MeshBuilder& terrain);
void build_road(const Context& c, mesh::MeshBuilder& road, mesh::MeshBuilder& verge);
void build_collision(const Context& c, mesh::MeshBuilder& road, mesh::MeshBuilder& terrain);
void build_barriers(const Context& c, mesh::MeshBuilder& visual, mesh::MeshBuilder& collision);
void build_gate(const Context& c, mesh::MeshBuilder& gate, mesh::MeshBuilder& collision);
void build_instance_meshes(const TrackDesc& d, std::map<std::string, mesh::MeshBuilder>& out);
// Fills data.instances within the triangle budget left for them.
void scatter(const Context& c, const std::map<std::string, mesh::MeshBuilder>& meshes, std::size_t triangle_budget);

}  // namespace content::track::detail
