#pragma once
// The car builder: from a small description (content/cars/<name>.json) it makes the body shell
// with cabin, windows, bumpers, lights, exhaust and roll bar; the wheels (four rim styles, each
// as a right-hand and a left-hand mesh); the steering wheel; the parts the garage swaps (roofs,
// spoilers, item sets, the neon quad); and the measured layout the car templates need.
//
// Car space: metres, x right, y up, z forward; the origin is on the ground (at rest) midway
// between the axles. Every mesh of a car shares the body's submesh order (Submesh below), so a
// part takes the same material list as the body.

#include <array>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "content/tools/mesh/MeshBuilder.h"

namespace content::car {

enum Submesh : int { kPaint, kGlass, kChrome, kTrim, kBrakeLight, kReverseLight, kHeadLight, kSubmeshCount };
inline constexpr std::array<const char*, kSubmeshCount> kSubmeshNames = {
    "paint", "glass", "chrome", "trim", "lights-brake", "lights-reverse", "lights-head"};

// What the stretch of shell between two body sections shows above the belt line.
enum class Glass {
  None,        // painted all over (bonnet, boot, buggy tub)
  Windscreen,  // glass roof band (the sloped front screen), painted pillars at the sides
  Side,        // glass side windows, painted roof
  Rear,        // glass roof band at the back
  Pillar,      // painted all over, in the cabin (a thick pillar between windows)
  Open,        // no surface above the belt (open cockpit, pickup bed)
};

// A cross-section of the body at z, all in metres. Above the belt the greenhouse narrows to the
// roof width; outside the cabin roof is a little above belt.
struct Section {
  float z = 0.0f;
  float width = 1.7f;       // full width at the sill
  float bottom = 0.3f;      // underside height (wheel arches are cut in above the wheels)
  float belt = 0.9f;        // belt line: top of the doors, bonnet height
  float roof = 0.95f;       // top of the greenhouse
  float roof_width = 1.3f;  // width of the roof
  Glass glass = Glass::None;  // for the stretch from this section to the next
};

struct LightSpec {
  float x = 0.6f, y = 0.7f;            // centre of the right-hand lamp (the left one mirrors it)
  float width = 0.25f, height = 0.12f;
};

// Rim styles the builder makes for every car; the garage offers each.
inline constexpr int kRimStyles = 4;
// Roofs, spoilers and item sets the builder makes for every car.
inline constexpr int kRoofs = 2, kSpoilers = 3, kItemSets = 2;

struct CarDesc {
  std::string file;        // the description's path, for messages
  std::string name;        // file names of the outputs start with it
  std::string role;        // "player" or "racer"
  int car_id = -1;         // the car's index in the saved garage choices; -1: not given
  float mass = 1300.0f;    // kg
  glm::vec3 paint{0.8f, 0.1f, 0.1f};  // default body colour (sRGB)

  // Wheels and suspension.
  float wheelbase = 2.5f, track_front = 1.5f, track_rear = 1.5f;
  float wheel_radius = 0.34f, wheel_width = 0.22f;
  float rim_ratio = 0.68f;       // rim radius / wheel radius
  int rim_style = 0;             // default rim set, 0..kRimStyles-1
  float suspension_distance = 0.25f, spring = 35000.0f, damper = 4500.0f, target_position = 0.5f;
  float wheel_mass = 20.0f;

  // Body.
  std::vector<Section> sections;  // ordered rear to front
  float bottom_round = 0.14f;     // radius of the lower body corners
  float roof_round = 0.08f;
  float bulge = 0.03f;            // outward curve of the doors
  float crown = 0.02f;            // camber of roof and bonnet across the car
  float arch_clearance = 0.06f;   // gap over the tyre in the wheel arches
  float ring_step = 0.08f;        // spacing of the shell's rings along z

  struct Bumper {
    bool present = true;
    float y = 0.38f, height = 0.2f, depth = 0.16f, width = 0.96f;  // width as a fraction of the body
    int submesh = kTrim;
  } front_bumper, rear_bumper;
  LightSpec head, tail, reverse;
  struct Grille {
    bool present = true;
    float y = 0.6f, width = 0.7f, height = 0.14f;
  } grille;
  struct Exhaust {
    int count = 1;  // 1: right-hand pipe only, 2: both sides
    float x = 0.45f, y = 0.28f, radius = 0.04f, length = 0.18f;
  } exhaust;
  struct RollBar {
    std::string type = "none";  // "none", "cage" (two hoops joined over the cockpit) or "hoop"
    float front = 0.4f, rear = -0.6f, height = 1.3f, width = 1.2f, radius = 0.03f;
    int submesh = kTrim;
  } roll_bar;
  struct Cabin {
    float driver_x = -0.37f;  // the driver sits on the left
    float seat_z = -0.35f, dash_z = 0.45f, floor_y = 0.35f;
    float steering_y = 0.95f, steering_z = 0.2f, steering_radius = 0.18f, steering_tilt = -25.0f;
    float front = 0.8f, rear = -0.9f;  // the cockpit tub's z extent
  } cabin;
  struct Bed {
    bool present = false;
    float front = -0.8f, rear = -2.4f, floor = 0.75f;
  } bed;
  struct Mount {
    float z = -1.9f, y = 1.35f, width = 1.3f;
  } spoiler, roof_parts;
  struct Spare {
    bool flat = false;  // lying in a bed (axis up) rather than on the tail (axis along z)
    float y = 0.8f, z = -2.0f;
  } spare;
  bool mirrors = true;
  bool auto_center_of_mass = true;
  glm::vec3 center_of_mass{0.0f, 0.45f, 0.1f};
};

// Reads and checks a description; throws mesh::DescError naming the file and the field.
CarDesc load_car(const std::string& path);

struct WheelLayout {
  glm::vec3 mount{0.0f};        // the wheel collider's position: wheel centre at full compression
  glm::vec3 rest_center{0.0f};  // the wheel centre at rest
};

// Wheel order: 0 front right (+x, +z), 1 front left, 2 rear right, 3 rear left.
struct CarLayout {
  std::array<WheelLayout, 4> wheels;
  float wheel_radius = 0.0f, wheel_width = 0.0f;
  float rest_compression = 0.0f;  // metres of travel used at rest
  glm::vec3 collider_center{0.0f}, collider_size{0.0f};
  glm::vec3 center_of_mass{0.0f};
  glm::vec3 ray_position{0.0f};  // just ahead of the front bumper, outside the collider
  std::vector<glm::vec3> exhausts;  // pipe tips; the flames blow along -z
  std::vector<glm::vec3> head_lights, brake_lights, reverse_lights;  // lens centres
  glm::vec3 steering_position{0.0f};
  float steering_tilt = 0.0f;  // degrees about x
  float length = 0.0f, width = 0.0f, height = 0.0f;
};

struct CarBuild {
  CarLayout layout;
  mesh::MeshBuilder body{kSubmeshCount};
  mesh::MeshBuilder steering_wheel{kSubmeshCount};
  // Wheels per rim style: [style] right-hand (outer face +x) and left-hand (mirrored).
  std::array<mesh::MeshBuilder, kRimStyles> wheels_right, wheels_left;
  std::array<mesh::MeshBuilder, kRoofs> roofs;
  std::array<mesh::MeshBuilder, kSpoilers> spoilers;
  std::array<mesh::MeshBuilder, kItemSets> items;
  mesh::MeshBuilder neon{1};

  // The most triangles the car can show: body, four of the largest wheel, the steering wheel and
  // the largest of each garage part.
  std::size_t worst_case_triangles() const;
};

CarBuild build_car(const CarDesc& desc);

// Output names, for the layout file and for the scene documents.
std::string wheel_mesh_name(const std::string& car, int style, bool left);
std::vector<std::string> part_mesh_names(const std::string& car);

// The texture the neon projectors throw (textures/<name>.png): a soft glow, black outside.
inline constexpr const char* kNeonGlowTexture = "car_neon_glow";
bool write_neon_glow(const std::string& path, std::string* error);

// Writes <out>/meshes/<name>_*.mesh and the layout <out>/cars/<name>.json; false with the
// reason in *error.
bool write_car(const CarDesc& desc, const CarBuild& build, const std::string& out_dir, std::string* error);
// Front, side, top and three-quarter views of the whole car with its parts, as one PNG.
bool write_car_preview(const CarDesc& desc, const CarBuild& build, const std::string& path, std::string* error);

}  // namespace content::car
