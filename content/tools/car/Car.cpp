/*
 * Turns a JSON car description into meshes, a measured layout and a preview picture. load_car
 * checks the description and fills a CarDesc; build_car passes it to the detail builders and adds
 * wheel, collider and mass figures to the layout in the CarBuild. write_car and write_car_preview
 * take both structs, so they must come after those two steps. Wheel order and submesh order are
 * shared by position between building, writing and previewing, so a change to either order has to
 * be made in each place.
 */
#include "content/tools/car/Car.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "content/tools/car/CarParts.h"
#include "content/tools/mesh/Desc.h"
#include "content/tools/mesh/Image.h"
#include "content/tools/mesh/Shapes.h"

namespace content::car {

using namespace content::mesh;

namespace {

// Converts between the submesh number kept in CarDesc and the word used in the JSON. Three
// submeshes can be chosen here; a fallback other than kPaint or kChrome counts as trim.
int material(const Fields& f, const char* key, int fallback) {
  static const std::vector<std::string> names = {"paint", "chrome", "trim"};
  const std::string def = fallback == kPaint ? "paint" : fallback == kChrome ? "chrome" : "trim";
  const std::string m = f.choice(key, names, def);
  return m == "paint" ? kPaint : m == "chrome" ? kChrome : kTrim;
}

// The spec passed in supplies the fallback for each field, so one function serves head, tail and
// reverse lamps with different defaults.
LightSpec light(const Fields& f, LightSpec l) {
  l.x = f.number("x", 0.0f, 1.2f, l.x);
  l.y = f.number("y", 0.05f, 2.0f, l.y);
  l.width = f.number("width", 0.03f, 0.8f, l.width);
  l.height = f.number("height", 0.03f, 0.5f, l.height);
  return l;
}

// Width is a fraction of the body width, hence a range that ends at 1.1, while the other numbers
// are metres.
CarDesc::Bumper bumper(const Fields& f, CarDesc::Bumper b) {
  b.present = f.flag("present", b.present);
  b.y = f.number("y", 0.05f, 1.5f, b.y);
  b.height = f.number("height", 0.03f, 0.6f, b.height);
  b.depth = f.number("depth", 0.03f, 0.6f, b.depth);
  b.width = f.number("width", 0.3f, 1.1f, b.width);
  b.submesh = material(f, "material", b.submesh);
  return b;
}

CarDesc::Mount mount(const Fields& f, CarDesc::Mount m) {
  m.z = f.number("z", -4.0f, 4.0f, m.z);
  m.y = f.number("y", 0.2f, 3.0f, m.y);
  m.width = f.number("width", 0.3f, 2.5f, m.width);
  return m;
}

// Rounds to four decimals after widening to double. A float 0.1 widens to about 0.1000000015;
// scaling gives 1000.000015, which rounds to 1000 and comes back as 0.1, so the JSON stays short.
nlohmann::json v3(glm::vec3 v) {
  auto r = [](float f) { return std::round(static_cast<double>(f) * 1e4) / 1e4; };
  return nlohmann::json::array({r(v.x), r(v.y), r(v.z)});
}
double r4(float f) { return std::round(static_cast<double>(f) * 1e4) / 1e4; }

}  // namespace

// Reads fields in an order that matters where one value is the fallback for another, and checks
// values against each other once both are known. Fields with a fallback keep the CarDesc default;
// those without one are what a description has to supply.
CarDesc load_car(const std::string& path) {
  const nlohmann::json doc = load_json(path);
  const Fields f(doc, path);
  CarDesc d;
  d.file = path;
  d.name = f.text("name");
  // The name becomes the start of output file names, so separators, dots and spaces are refused.
  // The empty case needs its own test because find_first_not_of returns npos for an empty string
  // too.
  if (d.name.empty() || d.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
    f.fail("name", "expected letters, digits and underscores");
  d.role = f.choice("role", {"player", "racer"}, "player");
  // Without the key car_id stays -1, and write_car then leaves carID out of the layout.
  if (f.has("carID")) d.car_id = f.integer("carID", 0, 99, 0);
  d.mass = f.number("mass", 300.0f, 5000.0f);
  d.paint = f.vec3("paint", 0.0f, 1.0f, d.paint);

  const Fields w = f.object("wheels");
  d.wheelbase = w.number("wheelbase", 1.5f, 4.0f);
  d.track_front = w.number("trackFront", 1.0f, 2.4f);
  // The front track must be read first, since it is the fallback for the rear.
  d.track_rear = w.number("trackRear", 1.0f, 2.4f, d.track_front);
  d.wheel_radius = w.number("radius", 0.2f, 0.6f);
  d.wheel_width = w.number("width", 0.12f, 0.5f);
  d.rim_ratio = w.number("rimRatio", 0.4f, 0.85f, d.rim_ratio);
  // The upper bound keeps the value a valid index into the wheel arrays, which write_car and the
  // preview use without a further check.
  d.rim_style = w.integer("rimStyle", 0, kRimStyles - 1, d.rim_style);
  d.wheel_mass = w.number("mass", 5.0f, 100.0f, d.wheel_mass);

  const Fields s = f.object("suspension");
  d.suspension_distance = s.number("distance", 0.05f, 0.6f);
  // The lower bound also keeps build_car from dividing by zero when it turns the wheel load into
  // spring travel.
  d.spring = s.number("spring", 1000.0f, 500000.0f);
  d.damper = s.number("damper", 0.0f, 100000.0f);
  d.target_position = s.number("targetPosition", 0.0f, 1.0f, d.target_position);

  const Fields body = f.object("body");
  d.bottom_round = body.number("bottomRound", 0.0f, 0.5f, d.bottom_round);
  d.roof_round = body.number("roofRound", 0.0f, 0.5f, d.roof_round);
  d.bulge = body.number("bulge", 0.0f, 0.2f, d.bulge);
  d.crown = body.number("crown", 0.0f, 0.2f, d.crown);
  d.arch_clearance = body.number("archClearance", 0.0f, 0.3f, d.arch_clearance);
  d.ring_step = body.number("ringStep", 0.02f, 0.3f, d.ring_step);
  // The position in this list is cast straight to Glass, so the words must stay in the enum's
  // order: "side" is found at index 2, which is Glass::Side.
  static const std::vector<std::string> glass = {"none", "windscreen", "side", "rear", "pillar", "open"};
  for (const Fields& sf : body.objects("sections", 3)) {
    Section sec;
    sec.z = sf.number("z", -4.0f, 4.0f);
    sec.width = sf.number("width", 0.3f, 2.6f);
    sec.bottom = sf.number("bottom", 0.05f, 1.5f);
    sec.belt = sf.number("belt", 0.15f, 2.5f);
    // Roof values fall back on numbers already read for this section: a belt of 0.9 gives a roof
    // of 0.92, and a width of 1.7 gives a roof width of 1.4. Belt and width therefore come first.
    sec.roof = sf.number("roof", 0.15f, 3.0f, sec.belt + 0.02f);
    sec.roof_width = sf.number("roofWidth", 0.1f, 2.6f, sec.width - 0.3f);
    const std::string g = sf.choice("glass", glass, "none");
    sec.glass = static_cast<Glass>(std::find(glass.begin(), glass.end(), g) - glass.begin());
    // The range checks look at single values; these compare values within the section. With the
    // bottom at 0.3, a belt of 0.35 is in range but fails here.
    if (sec.belt < sec.bottom + 0.1f) sf.fail("belt", "must be at least 0.1 above bottom");
    if (sec.roof < sec.belt) sf.fail("roof", "must not be below belt");
    if (sec.roof_width > sec.width) sf.fail("roofWidth", "must not exceed width");
    // Sections must be more than 0.01 apart, which rules out duplicates and reversed order. After
    // a section at -1.0, one at -0.995 is refused. The z limits taken below rely on this order.
    if (!d.sections.empty() && sec.z <= d.sections.back().z + 0.01f) sf.fail("z", "sections must run from rear to front with growing z");
    d.sections.push_back(sec);
  }
  const float z_rear = d.sections.front().z, z_front = d.sections.back().z;
  // Tyres may reach up to 0.3 past the end sections. With a wheelbase of 2.5 and a radius of 0.34
  // they reach 1.59 from the middle, so the last section must lie at 1.29 or beyond, and the first
  // at -1.29 or further back.
  if (0.5f * d.wheelbase + d.wheel_radius > z_front + 0.3f || -0.5f * d.wheelbase - d.wheel_radius < z_rear - 0.3f)
    w.fail("wheelbase", "puts the wheels outside the body's sections");

  d.front_bumper = bumper(f.optional_object("frontBumper"), d.front_bumper);
  d.rear_bumper = bumper(f.optional_object("rearBumper"), d.rear_bumper);
  d.head = light(f.optional_object("headLights"), d.head);
  d.tail = light(f.optional_object("tailLights"), d.tail);
  // Reverse lamps default to the height of the tail lamps, so the tail must already be loaded. The
  // fallback is built here, not taken from the LightSpec defaults in CarDesc.
  d.reverse = light(f.optional_object("reverseLights"), LightSpec{0.35f, d.tail.y, 0.1f, 0.07f});
  {
    const Fields g = f.optional_object("grille");
    d.grille.present = g.flag("present", d.grille.present);
    d.grille.y = g.number("y", 0.1f, 2.0f, d.grille.y);
    d.grille.width = g.number("width", 0.1f, 2.0f, d.grille.width);
    d.grille.height = g.number("height", 0.02f, 0.8f, d.grille.height);
  }
  {
    const Fields e = f.optional_object("exhaust");
    d.exhaust.count = e.integer("count", 0, 2, d.exhaust.count);
    d.exhaust.x = e.number("x", 0.0f, 1.2f, d.exhaust.x);
    d.exhaust.y = e.number("y", 0.05f, 2.0f, d.exhaust.y);
    d.exhaust.radius = e.number("radius", 0.01f, 0.15f, d.exhaust.radius);
    d.exhaust.length = e.number("length", 0.05f, 1.0f, d.exhaust.length);
  }
  {
    const Fields r = f.optional_object("rollBar");
    d.roll_bar.type = r.choice("type", {"none", "cage", "hoop"}, d.roll_bar.type);
    d.roll_bar.front = r.number("front", -4.0f, 4.0f, d.roll_bar.front);
    d.roll_bar.rear = r.number("rear", -4.0f, 4.0f, d.roll_bar.rear);
    d.roll_bar.height = r.number("height", 0.3f, 3.0f, d.roll_bar.height);
    d.roll_bar.width = r.number("width", 0.3f, 2.5f, d.roll_bar.width);
    d.roll_bar.radius = r.number("radius", 0.01f, 0.1f, d.roll_bar.radius);
    d.roll_bar.submesh = material(r, "material", d.roll_bar.submesh);
  }
  {
    const Fields c = f.optional_object("cabin");
    auto& cb = d.cabin;
    cb.driver_x = c.number("driverX", -1.0f, 1.0f, cb.driver_x);
    cb.seat_z = c.number("seatZ", -4.0f, 4.0f, cb.seat_z);
    cb.dash_z = c.number("dashZ", -4.0f, 4.0f, cb.dash_z);
    cb.floor_y = c.number("floorY", 0.05f, 1.5f, cb.floor_y);
    cb.steering_y = c.number("steeringY", 0.2f, 2.5f, cb.steering_y);
    cb.steering_z = c.number("steeringZ", -4.0f, 4.0f, cb.steering_z);
    cb.steering_radius = c.number("steeringRadius", 0.1f, 0.3f, cb.steering_radius);
    cb.steering_tilt = c.number("steeringTilt", -80.0f, 80.0f, cb.steering_tilt);
    cb.front = c.number("front", -4.0f, 4.0f, cb.front);
    cb.rear = c.number("rear", -4.0f, 4.0f, cb.rear);
    // Compares the merged values, so giving one end alone can fail against the other's default: a
    // rear of 0.7 with the default front of 0.8 is less than 0.2 apart.
    if (cb.front <= cb.rear + 0.2f) c.fail("front", "must lie at least 0.2 ahead of rear");
  }
  // The presence of the object is what switches the bed on; its three numbers are read without
  // fallbacks.
  if (f.has("bed")) {
    const Fields b = f.object("bed");
    d.bed.present = true;
    d.bed.front = b.number("front", -4.0f, 4.0f);
    d.bed.rear = b.number("rear", -4.0f, 4.0f);
    d.bed.floor = b.number("floor", 0.1f, 2.0f);
    if (d.bed.front <= d.bed.rear + 0.2f) b.fail("front", "must lie at least 0.2 ahead of rear");
  }
  d.spoiler = mount(f.optional_object("spoiler"), d.spoiler);
  d.roof_parts = mount(f.optional_object("roof"), d.roof_parts);
  {
    const Fields sp = f.optional_object("spare");
    d.spare.flat = sp.flag("flat", d.spare.flat);
    d.spare.y = sp.number("y", 0.2f, 3.0f, d.spare.y);
    d.spare.z = sp.number("z", -4.0f, 4.0f, d.spare.z);
  }
  d.mirrors = f.flag("mirrors", d.mirrors);
  // Giving a centre of mass turns the automatic one off, so build_car copies this point instead of
  // deriving it from the sill and wheelbase.
  if (f.has("centerOfMass")) {
    d.auto_center_of_mass = false;
    d.center_of_mass = f.vec3("centerOfMass", -3.0f, 3.0f);
  }
  return d;
}

// Takes the largest member of each set because one of each is fitted at a time, while the wheel
// count is multiplied by four. The result is an upper bound over the combinations, not the count
// of the default car.
std::size_t CarBuild::worst_case_triangles() const {
  auto largest = [](const auto& set) {
    std::size_t m = 0;
    for (const MeshBuilder& b : set) m = std::max(m, b.triangle_count());
    return m;
  };
  return body.triangle_count() + steering_wheel.triangle_count() + 4 * std::max(largest(wheels_right), largest(wheels_left)) +
         largest(roofs) + largest(spoilers) + largest(items) + neon.triangle_count();
}

// The body is built first because its BodyInfo feeds the parts, the collider and the centre of
// mass. Layout fields not assigned here, such as the length and lamp positions, come from the
// detail builders or keep their defaults.
CarBuild build_car(const CarDesc& d) {
  CarBuild build;
  CarLayout& l = build.layout;
  const detail::BodyInfo info = detail::build_body(d, build.body, l);
  detail::build_steering_wheel(d, build.steering_wheel);
  for (int style = 0; style < kRimStyles; ++style) {
    detail::build_wheel(d, style, build.wheels_right[static_cast<std::size_t>(style)]);
    // The left-hand wheel is the mirror image, so its face also points outward.
    build.wheels_left[static_cast<std::size_t>(style)].append(build.wheels_right[static_cast<std::size_t>(style)], scale({-1, 1, 1}));
  }
  detail::build_parts(d, info, build);

  // Wheels: at rest the spring carries a quarter of the weight on top of its preload.
  const float load = 0.25f * d.mass * 9.81f;
  // The default car puts 3188 N on each wheel, 0.091 m on a 35000 spring; with the preload of 0.5
  // * 0.25 that makes 0.216 m. A heavy car on soft springs could exceed the travel, so the clamp
  // stops it at full compression and keeps the rest length from going negative.
  l.rest_compression = std::clamp(d.target_position * d.suspension_distance + load / d.spring, 0.0f, d.suspension_distance);
  const float rest_length = d.suspension_distance - l.rest_compression;  // full compression to centre
  const float zf = 0.5f * d.wheelbase, zr = -0.5f * d.wheelbase;
  // Centres sit one wheel radius up, so the tyres touch the ground at y = 0. The order must match
  // the one documented for CarLayout, which the name list in write_car and the side test in
  // assemble also follow.
  const glm::vec3 centers[4] = {{0.5f * d.track_front, d.wheel_radius, zf}, {-0.5f * d.track_front, d.wheel_radius, zf},
                                {0.5f * d.track_rear, d.wheel_radius, zr}, {-0.5f * d.track_rear, d.wheel_radius, zr}};
  for (int i = 0; i < 4; ++i) {
    l.wheels[static_cast<std::size_t>(i)].rest_center = centers[i];
    // The mount lies above the resting centre by the travel still unused: 0.034 m in the default
    // car, so a centre at 0.34 gives a mount at about 0.374.
    l.wheels[static_cast<std::size_t>(i)].mount = centers[i] + glm::vec3(0.0f, rest_length, 0.0f);
  }
  l.wheel_radius = d.wheel_radius;
  l.wheel_width = d.wheel_width;

  // The box collider spans the shell from just above the sill to the top, bumper to bumper, but
  // not the mirrors; it stays clear of the ground so the wheels, not the box, carry the car.
  const float y0 = info.sill + 0.03f, y1 = info.top;
  // With a sill at 0.3 and a top at 1.4 the box is 1.07 high and centred at 0.865. Its z centre is
  // the midpoint of both ends, since front and rear overhang may differ.
  l.collider_size = {info.max_width, y1 - y0, info.front_most - info.rear_most};
  l.collider_center = {0.0f, 0.5f * (y0 + y1), 0.5f * (info.front_most + info.rear_most)};
  l.center_of_mass = d.auto_center_of_mass ? glm::vec3(0.0f, info.sill + 0.22f, 0.05f * d.wheelbase) : d.center_of_mass;
  // Track runs between wheel centres, so half a wheel width sticks out on each side: 1.5 + 0.22 =
  // 1.72. The wider of wheels and shell counts.
  l.width = std::max(info.max_width, std::max(d.track_front, d.track_rear) + d.wheel_width);
  l.height = info.top;
  return build;
}

bool write_neon_glow(const std::string& path, std::string* error) {
  // Bright under the car, falling off smoothly toward the frustum's edges: a rounded rectangle
  // (the car's footprint) with a soft border. The glow is added onto the ground, so black is none.
  constexpr int kW = 64, kH = 128;
  Image image(kW, kH, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Samples at the pixel centre and folds it to a distance from the middle, 0 to 1. Columns 31
      // and 32 both give 0.0156, so the picture is symmetric.
      const float u = std::fabs((static_cast<float>(x) + 0.5f) / kW * 2.0f - 1.0f);
      const float v = std::fabs((static_cast<float>(y) + 0.5f) / kH * 2.0f - 1.0f);
      // Distance outside the inner box, in units of the half size.
      const float dx = std::max(0.0f, u - 0.45f) / 0.55f, dy = std::max(0.0f, v - 0.7f) / 0.3f;
      // The cap matters in the corners, where the distance reaches about 1.38: squaring 1 - d
      // would make them brighten again instead of staying black.
      const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      // Squaring makes the fade level out at the border, without a visible edge. The last factor
      // dims the flat inner area sideways, from almost 1 in the middle to 0.89 at u = 0.45.
      const float g = (1.0f - d) * (1.0f - d) * (0.75f + 0.25f * (1.0f - u));
      image.set(x, y, glm::vec4(g, g, g, 1.0f));
    }
  // The error code overload avoids an exception; the outcome is judged by whether the PNG can be
  // written.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return image.write_png(path, error);
}

// Styles count from 0 in code but from 1 in file names: style 0 on the right gives "_wheel1_R".
std::string wheel_mesh_name(const std::string& car, int style, bool left) {
  return car + "_wheel" + std::to_string(style + 1) + (left ? "_L" : "_R");
}

// Callers pick entries by position: 0 and 1 are roofs, 2 to 4 spoilers, 5 and 6 item sets.
std::vector<std::string> part_mesh_names(const std::string& car) {
  return {car + "_roof1",    car + "_roof2",  car + "_spoiler1", car + "_spoiler2",
          car + "_spoiler3", car + "_items1", car + "_items2"};
}

// Stops at the first failure and writes the layout last, so a failed mesh or texture returns
// before the JSON is touched. Files written up to then remain.
bool write_car(const CarDesc& d, const CarBuild& b, const std::string& out_dir, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(out_dir) / "meshes", ec);
  fs::create_directories(fs::path(out_dir) / "cars", ec);
  const fs::path meshes = fs::path(out_dir) / "meshes";
  auto put = [&](const MeshBuilder& m, const std::string& name) { return m.write((meshes / (name + ".mesh")).string(), false, error); };
  if (!put(b.body, d.name + "_body") || !put(b.steering_wheel, d.name + "_steering_wheel") || !put(b.neon, d.name + "_neon"))
    return false;
  for (int s = 0; s < kRimStyles; ++s)
    if (!put(b.wheels_right[static_cast<std::size_t>(s)], wheel_mesh_name(d.name, s, false)) ||
        !put(b.wheels_left[static_cast<std::size_t>(s)], wheel_mesh_name(d.name, s, true)))
      return false;
  const std::vector<std::string> parts = part_mesh_names(d.name);
  // Must run parallel to part_mesh_names, or meshes end up under the wrong names. Changing kRoofs,
  // kSpoilers or kItemSets means changing both lists and the count of 7.
  const MeshBuilder* part_meshes[7] = {&b.roofs[0],    &b.roofs[1], &b.spoilers[0], &b.spoilers[1],
                                       &b.spoilers[2], &b.items[0], &b.items[1]};
  for (int i = 0; i < 7; ++i)
    if (!put(*part_meshes[i], parts[static_cast<std::size_t>(i)])) return false;

  if (!write_neon_glow((fs::path(out_dir) / "textures" / (std::string(kNeonGlowTexture) + ".png")).string(), error))
    return false;

  const CarLayout& l = b.layout;
  nlohmann::json j;
  j["name"] = d.name;
  j["role"] = d.role;
  if (d.car_id >= 0) j["carID"] = d.car_id;
  j["mass"] = r4(d.mass);
  j["paint"] = v3(d.paint);
  j["submeshes"] = kSubmeshNames;
  // Wheel meshes have their own two submeshes, not the body's seven; assemble maps these two to
  // chrome and trim in the same order.
  j["wheelSubmeshes"] = {"rim", "tyre"};
  nlohmann::json rims = nlohmann::json::array();
  for (int s = 0; s < kRimStyles; ++s) rims.push_back({{"right", wheel_mesh_name(d.name, s, false)}, {"left", wheel_mesh_name(d.name, s, true)}});
  j["meshes"] = {{"body", d.name + "_body"},
                 {"steeringWheel", d.name + "_steering_wheel"},
                 {"rimSets", rims},
                 {"roofs", {parts[0], parts[1]}},
                 {"spoilers", {parts[2], parts[3], parts[4]}},
                 {"items", {parts[5], parts[6]}},
                 {"neon", d.name + "_neon"}};
  j["defaultRim"] = d.rim_style;
  static const char* const wheel_names[4] = {"FrontRight", "FrontLeft", "RearRight", "RearLeft"};
  // The first push_back turns the missing entry into an array. Odd indices are left wheels and the
  // first two are front ones, as in CarLayout.
  for (int i = 0; i < 4; ++i)
    j["wheels"].push_back({{"name", wheel_names[i]},
                           {"position", v3(l.wheels[static_cast<std::size_t>(i)].mount)},
                           {"restCenter", v3(l.wheels[static_cast<std::size_t>(i)].rest_center)},
                           {"left", i % 2 == 1},
                           {"front", i < 2}});
  j["wheelRadius"] = r4(l.wheel_radius);
  j["wheelWidth"] = r4(l.wheel_width);
  j["wheelMass"] = r4(d.wheel_mass);
  j["suspension"] = {{"distance", r4(d.suspension_distance)},
                     {"spring", r4(d.spring)},
                     {"damper", r4(d.damper)},
                     {"targetPosition", r4(d.target_position)},
                     {"restCompression", r4(l.rest_compression)}};
  j["collider"] = {{"center", v3(l.collider_center)}, {"size", v3(l.collider_size)}};
  j["centerOfMass"] = v3(l.center_of_mass);
  j["rayPosition"] = v3(l.ray_position);
  auto list = [](const std::vector<glm::vec3>& v) {
    // Starts from an explicit array so that an empty list, such as a car without exhausts, is
    // written as [] and not as null.
    nlohmann::json a = nlohmann::json::array();
    for (const glm::vec3& p : v) a.push_back(v3(p));
    return a;
  };
  j["exhausts"] = list(l.exhausts);
  j["headLights"] = list(l.head_lights);
  j["brakeLights"] = list(l.brake_lights);
  j["reverseLights"] = list(l.reverse_lights);
  j["steeringWheel"] = {{"position", v3(l.steering_position)}, {"rotation", v3({l.steering_tilt, 0.0f, 0.0f})}};
  j["size"] = {{"length", r4(l.length)}, {"width", r4(l.width)}, {"height", r4(l.height)}};
  j["triangles"] = {{"body", b.body.triangle_count()},
                    {"wheel", b.wheels_right[static_cast<std::size_t>(d.rim_style)].triangle_count()},
                    {"steeringWheel", b.steering_wheel.triangle_count()},
                    {"worstCase", b.worst_case_triangles()}};
  const fs::path out = fs::path(out_dir) / "cars" / (d.name + ".json");
  std::ofstream f(out);
  f << j.dump(2) << "\n";
  // A stream that failed to open stays in the failed state, so this one test covers both opening
  // and writing.
  if (!f) {
    if (error) *error = out.string() + ": write failed";
    return false;
  }
  return true;
}

namespace {

// The car in car space with the wheels at rest, a rim style and a choice of parts (-1: none).
MeshBuilder assemble(const CarBuild& b, int rim, int roof, int spoiler, int item) {
  MeshBuilder car(kSubmeshCount);
  car.append(b.body);
  for (int i = 0; i < 4; ++i) {
    const auto& wheels = i % 2 == 0 ? b.wheels_right : b.wheels_left;
    // The rest centre, not the mount, puts the wheels at standing height. The last argument moves
    // the wheel's two submeshes into the car's chrome and trim slots.
    car.append(wheels[static_cast<std::size_t>(rim)], translate(b.layout.wheels[static_cast<std::size_t>(i)].rest_center), {kChrome, kTrim});
  }
  // The rotation applies before the translation, so the wheel tilts about its own origin and is
  // then moved into place.
  car.append(b.steering_wheel, translate(b.layout.steering_position) * rotate_x(b.layout.steering_tilt));
  if (roof >= 0) car.append(b.roofs[static_cast<std::size_t>(roof)]);
  if (spoiler >= 0) car.append(b.spoilers[static_cast<std::size_t>(spoiler)]);
  if (item >= 0) car.append(b.items[static_cast<std::size_t>(item)]);
  return car;
}

// The order of the cross products suits this left-handed space: seen from +x, right comes out as
// +z, so the car's front points right. The hint must not be parallel to the viewing direction, or
// the cross product is zero and cannot be normalized.
OrthoView view_from(glm::vec3 toward_viewer, glm::vec3 up_hint, glm::vec3 centre, float ppm) {
  OrthoView v;
  v.toward_viewer = glm::normalize(toward_viewer);
  v.right = glm::normalize(glm::cross(v.toward_viewer, up_hint));
  v.up = glm::cross(v.right, v.toward_viewer);
  v.centre = centre;
  v.pixels_per_metre = ppm;
  return v;
}

}  // namespace

bool write_car_preview(const CarDesc& d, const CarBuild& b, const std::string& path, std::string* error) {
  constexpr int kPanelW = 600, kPanelH = 400;
  Image image(kPanelW * 3, kPanelH * 2, glm::vec4(0.78f, 0.82f, 0.86f, 1.0f));
  // Indexed by submesh, so the seven colours must follow the Submesh enum, with the car's own
  // paint first.
  const std::vector<glm::vec4> colors = {glm::vec4(d.paint, 1.0f),       {0.15f, 0.22f, 0.3f, 1.0f}, {0.85f, 0.85f, 0.88f, 1.0f},
                                         {0.16f, 0.16f, 0.17f, 1.0f},   {0.9f, 0.05f, 0.05f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
                                         {1.0f, 0.95f, 0.7f, 1.0f}};
  const MeshBuilder plain = assemble(b, d.rim_style, -1, -1, -1);
  // The modulo wraps past the last style: a default rim of 3 shows style 0 here and style 2 in the
  // next set.
  const MeshBuilder set_a = assemble(b, (d.rim_style + 1) % kRimStyles, 0, 2, 0);
  const MeshBuilder set_b = assemble(b, (d.rim_style + 3) % kRimStyles, 1, 1, 1);
  const glm::vec3 c(0.0f, 0.5f * b.layout.height, 0.0f);
  // One scale serves all six panels, so the views can be compared. A car 4.2 long gives 480 / 4.8
  // = 100 pixels per metre; below a length of 3.4 the scale stays at 120.
  const float ppm = 0.8f * static_cast<float>(kPanelW) / std::max(4.0f, b.layout.length + 0.6f);
  const glm::vec3 y(0, 1, 0), z(0, 0, 1);
  struct Panel {
    const MeshBuilder* mesh;
    OrthoView view;
  } panels[6] = {
      {&plain, view_from({1, 0, 0}, y, c, ppm)},          // right side, front to the right
      {&plain, view_from({0, 0, 1}, y, c, ppm)},          // front
      {&plain, view_from({0, 1, 0}, z, c, ppm)},          // top, front up
      {&plain, view_from({0, 0, -1}, y, c, ppm)},         // rear
      {&set_a, view_from({1.0f, 0.7f, 1.2f}, y, c, ppm)}, // front three-quarter with parts A
      {&set_b, view_from({-1.0f, 0.8f, -1.2f}, y, c, ppm)},  // rear three-quarter with parts B
  };
  // Fills the picture row by row, three panels across: panel 4 starts at x = 600, y = 400.
  for (int i = 0; i < 6; ++i)
    render_view(image, (i % 3) * kPanelW, (i / 3) * kPanelH, kPanelW, kPanelH, *panels[i].mesh, panels[i].view, colors, true);
  return image.write_png(path, error);
}

}  // namespace content::car
