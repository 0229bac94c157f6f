#pragma once
// The track builder: from a closed loop of control points (content/tracks/<name>.json) it makes
// a race track's meshes and its race data.
//
//   visual     terrain (a height field that follows the road and rolls away from it), the road
//              ribbon (uv along the road for the dirt-road texture), gravel verges, barriers on
//              the outside of bends, the start gate, and small meshes for the scattered trees,
//              rocks, bushes and grass cards with their instance lists
//   collision  the road (to be tagged "Ground"), the terrain with the verges (not "Ground"),
//              the barriers and gate pillars: separate, simplified meshes
//   data       length, spawn grid, checkpoints, waypoints, countdown lights, instances
//
// World space: metres, x right, y up, z forward. The driving direction is the order of the
// control points; point 0 lies on the start and finish line.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "content/tools/mesh/MeshBuilder.h"

namespace content::track {

enum class Style { Grassland, Desert, Forest, Rain };
const char* style_name(Style s);

struct ControlPoint {
  float x = 0.0f, z = 0.0f;  // metres
  float height = 0.0f;       // road height, metres
  float width = 12.0f;       // road width, metres
  float bank = 0.0f;         // degrees; positive lowers the right-hand edge
};

struct TrackDesc {
  std::string file;
  std::string name;
  Style style = Style::Grassland;
  std::uint32_t seed = 1;
  std::vector<ControlPoint> points;
  int checkpoints = 0;  // 0 picks one about every 200 m (always even)
};

// Reads and checks a description; throws mesh::DescError naming the file and the field.
TrackDesc load_track(const std::string& path);

// The centreline sampled every couple of metres.
struct Station {
  float s = 0.0f;          // metres from the start line along the centreline
  glm::vec3 center{0.0f};  // on the road surface
  glm::vec3 forward{0.0f, 0.0f, 1.0f};  // unit, along the road with its grade
  glm::vec3 right{1.0f, 0.0f, 0.0f};    // unit, horizontal, to the right of the driving direction
  float width = 12.0f;     // metres
  float bank = 0.0f;       // degrees, positive lowers the right-hand edge
  float curvature = 0.0f;  // 1/m, smoothed; positive turns right
  float racing_offset = 0.0f;  // metres right of the centre, toward the inside of bends

  // The road surface u metres right of the centre (u beyond the edges continues the bank).
  glm::vec3 surface(float u) const;
  // Heading in degrees: 0 along +z, positive toward +x.
  float yaw() const;
};

struct Pose {
  glm::vec3 position{0.0f};
  float yaw = 0.0f;  // degrees
};

// A trigger box: size is across the road (x), up (y) and along it (z) after the yaw turn.
struct BoxVolume {
  glm::vec3 center{0.0f}, size{0.0f};
  float yaw = 0.0f;
  float station = 0.0f;  // metres along the centreline
  bool contains(glm::vec3 p) const;
};

struct Instance {
  glm::vec3 position{0.0f};  // base on the ground
  float yaw = 0.0f;          // degrees
  float scale = 1.0f;
};

inline constexpr std::array<const char*, 4> kInstanceKinds = {"tree", "rock", "bush", "grass"};

struct TrackData {
  float length = 0.0f;
  std::vector<Station> stations;
  std::vector<Pose> spawn_grid;  // front to back, staggered in two columns
  std::vector<BoxVolume> checkpoints;  // driving order, 0 on the start line
  std::vector<glm::vec3> waypoints;    // the racing line, driving order, starting ahead of the grid
  std::vector<glm::vec3> countdown_lights;
  Pose start_gate;
  std::map<std::string, std::vector<Instance>> instances;
  std::vector<std::vector<glm::vec3>> barrier_paths;  // ground points along each barrier, every ~4 m
  glm::vec2 extent_min{0.0f}, extent_max{0.0f};  // the terrain's rectangle in x, z
  float terrain_spacing = 0.0f, collision_spacing = 0.0f;  // grid steps, metres
  int terrain_columns = 0, terrain_rows = 0;  // visual grid points along x and z
};

struct TrackBuild {
  TrackData data;
  mesh::MeshBuilder terrain{1}, road{1}, verge{1}, barriers{1}, gate{3};  // gate: frame, banner, lights
  std::map<std::string, mesh::MeshBuilder> instance_meshes;               // tree: bark, leaves
  mesh::MeshBuilder road_collision{1}, terrain_collision{1}, barrier_collision{1};
  std::vector<std::string> textures;  // the procedural textures the scene uses

  // Height of the visual terrain's surface at (x, z), as drawn (clamped to the terrain's edge).
  float terrain_height(glm::vec2 xz) const;
  // Every triangle drawn: the static meshes plus each instance's mesh once per instance.
  std::size_t visual_triangles() const;
  std::size_t collision_triangles() const;
  std::size_t texture_bytes() const;
};

TrackBuild build_track(const TrackDesc& desc);

// Writes <out>/meshes/<name>_*.mesh and the data <out>/tracks/<name>.json; false with the
// reason in *error.
bool write_track(const TrackDesc& desc, const TrackBuild& build, const std::string& out_dir, std::string* error);
// A top-down map (height shading, road, barriers, checkpoints, grid, waypoints, instances, with
// the height profile along the lap) and a three-quarter view of the start.
bool write_track_preview(const TrackDesc& desc, const TrackBuild& build, const std::string& path, std::string* error);

// Mesh names of a track's outputs, in the order write_track writes them.
std::vector<std::string> track_mesh_names(const std::string& track);

}  // namespace content::track
