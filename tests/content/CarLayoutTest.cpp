/*
 * Checks the car builder from description to written files. The parameterised test loads and
 * builds each car description and holds its layout, lamps and wheel meshes to fixed limits; the
 * plain tests count the roles, write one car to a temporary directory and read it back, and feed
 * damaged descriptions to load_car. The two tests that write files use a directory of their own
 * and remove it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "content/tools/car/Car.h"
#include "content/tools/mesh/Desc.h"
#include "engine/render/MeshFile.h"
#include "tests/content/SourceTree.h"

namespace content::car {
namespace {

namespace fs = std::filesystem;

using contenttest::source_root;

std::vector<fs::path> descriptions() { return contenttest::content_sources("cars"); }

// The parameter is the path of one description, so each car passes or fails under its own name.
class CarLayoutTest : public ::testing::TestWithParam<fs::path> {};

TEST_P(CarLayoutTest, WheelsBudgetAndColliderFitTheTemplateContract) {
  const CarDesc d = load_car(GetParam().string());
  const CarBuild b = build_car(d);
  const CarLayout& l = b.layout;

  // Wheel order: 0 front right (+x, +z), 1 front left, 2 rear right, 3 rear left.
  const float sx[4] = {1, -1, 1, -1}, sz[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    const WheelLayout& w = l.wheels[static_cast<std::size_t>(i)];
    // Multiplying by the expected sign folds four cases into one: a left wheel at x = -0.8 gives
    // -0.8 * -1 = 0.8, which passes, while the same wheel on the right side gives -0.8 and fails.
    EXPECT_GT(w.rest_center.x * sx[i], 0.3f) << d.name << " wheel " << i;
    EXPECT_GT(w.rest_center.z * sz[i], 0.5f) << d.name << " wheel " << i;
    EXPECT_FLOAT_EQ(w.rest_center.y, l.wheel_radius) << d.name << ": the tyre touches the ground at rest";
    // The mount sits above the resting wheel by the travel that is left: a suspension distance of
    // 0.20 with 0.08 compressed at rest puts it 0.12 higher.
    EXPECT_NEAR(w.mount.y - w.rest_center.y, d.suspension_distance - l.rest_compression, 1e-5f) << d.name;
    EXPECT_FLOAT_EQ(w.mount.x, w.rest_center.x);
  }
  // The front wheels must mirror each other across x = 0, and the rear pair must share one z.
  EXPECT_FLOAT_EQ(l.wheels[0].rest_center.x, -l.wheels[1].rest_center.x);
  EXPECT_FLOAT_EQ(l.wheels[2].rest_center.z, l.wheels[3].rest_center.z);
  EXPECT_GT(l.rest_compression, 0.0f);
  // With a distance of 0.20 the spring may be compressed by less than 0.16 at rest.
  EXPECT_LT(l.rest_compression, 0.8f * d.suspension_distance) << d.name << ": at rest the spring must leave travel for bumps";
  EXPECT_GE(l.wheel_radius, 0.32f);
  EXPECT_LE(l.wheel_radius, 0.42f);

  EXPECT_LE(b.worst_case_triangles(), 15000u) << d.name;

  // The box collider stays off the ground, holds the centre of mass, and the sensor origin sits
  // ahead of it within reach of a 3 m ground ray.
  const glm::vec3 lo = l.collider_center - 0.5f * l.collider_size, hi = l.collider_center + 0.5f * l.collider_size;
  EXPECT_GT(lo.y, 0.15f) << d.name;
  // The resting wheel centre is one radius above the ground, so the tyre top is at two: for a
  // radius of 0.35 the box must begin below 0.70.
  EXPECT_LT(lo.y, l.wheels[0].rest_center.y + l.wheel_radius) << d.name << ": the body reaches down past the tyre tops";
  // The comparison is strict on all three axes, so a centre of mass lying on a face of the box
  // fails too.
  EXPECT_TRUE(glm::all(glm::greaterThan(l.center_of_mass, lo)) && glm::all(glm::lessThan(l.center_of_mass, hi))) << d.name;
  EXPECT_GT(l.ray_position.z, hi.z) << d.name;
  EXPECT_LT(l.ray_position.y, 3.0f);
  EXPECT_GT(l.length, 3.3f);
  EXPECT_LT(l.length, 5.2f);

  // Lamps: heads at the front, brake and reverse lights at the back, each drawn in its own
  // submesh (the brake material is emissive).
  ASSERT_EQ(l.head_lights.size(), 2u);
  // The wheels serve as the reference here: head lamps must lie ahead of the front axle, brake and
  // reverse lamps behind the rear one.
  for (const glm::vec3& p : l.head_lights) EXPECT_GT(p.z, l.wheels[0].rest_center.z);
  for (const glm::vec3& p : l.brake_lights) EXPECT_LT(p.z, l.wheels[2].rest_center.z);
  for (const glm::vec3& p : l.reverse_lights) EXPECT_LT(p.z, l.wheels[2].rest_center.z);
  for (int s : {kPaint, kBrakeLight, kReverseLight, kHeadLight, kTrim}) EXPECT_GT(b.body.triangle_count(s), 0u) << d.name << " submesh " << s;

  // Wheels are closed outward shells; the left one is the mirror image with its face at -x.
  for (int style = 0; style < kRimStyles; ++style) {
    const auto& right = b.wheels_right[static_cast<std::size_t>(style)];
    const auto& left = b.wheels_left[static_cast<std::size_t>(style)];
    EXPECT_EQ(right.triangle_count(), left.triangle_count());
    // Mirroring in x swaps the extremes: a right wheel reaching x = 0.12 needs a left one reaching
    // -0.12.
    EXPECT_NEAR(right.max_corner().x, -left.min_corner().x, 1e-5f);
    // The top of the mesh equals the radius only if the wheel is modelled around its own centre,
    // not at its place on the car.
    EXPECT_NEAR(right.max_corner().y, l.wheel_radius, 0.01f);
  }
}

// The file stem becomes the test's name. GoogleTest accepts only letters, digits and underscores
// there and needs each name to be unique, so a description file must be named accordingly.
INSTANTIATE_TEST_SUITE_P(Cars, CarLayoutTest, ::testing::ValuesIn(descriptions()),
                         [](const auto& info) { return info.param.stem().string(); });

TEST(CarBuilder, ThreeStylesOfPlayerCarAndTwoRacers) {
  int players = 0, racers = 0;
  // Any role other than "player" counts as a racer.
  for (const fs::path& p : descriptions()) (load_car(p.string()).role == "player" ? players : racers)++;
  EXPECT_GE(players, 3);
  EXPECT_GE(racers, 2);
}

TEST(CarBuilder, WritesReadableMeshesAndTheLayout) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  const fs::path out = fs::temp_directory_path() / ("car_builder_test_" + std::to_string(::getpid()));
  const CarDesc d = load_car((source_root() / "content" / "cars" / "Buggy.json").string());
  const CarBuild b = build_car(d);
  std::string error;
  // Fatal on failure, because everything below reads the files written here.
  ASSERT_TRUE(write_car(d, b, out.string(), &error)) << error;

  auto body = engine::render::read_mesh_file((out / "meshes" / "Buggy_body.mesh").string(), &error);
  ASSERT_TRUE(body) << error;
  EXPECT_EQ(body->submesh_count(), kSubmeshCount);
  // The mesh stores three indices per triangle, hence the division by 3.
  EXPECT_EQ(body->triangles().size() / 3, b.body.triangle_count());
  for (const std::string& name : part_mesh_names("Buggy"))
    EXPECT_TRUE(engine::render::read_mesh_file((out / "meshes" / (name + ".mesh")).string(), &error)) << error;
  auto wheel = engine::render::read_mesh_file((out / "meshes" / (wheel_mesh_name("Buggy", 2, true) + ".mesh")).string(), &error);
  ASSERT_TRUE(wheel) << error;
  EXPECT_EQ(wheel->submesh_count(), 2);

  std::ifstream f(out / "cars" / "Buggy.json");
  const nlohmann::json j = nlohmann::json::parse(f);
  ASSERT_EQ(j["wheels"].size(), 4u);
  EXPECT_EQ(j["wheels"][0]["name"], "FrontRight");
  // The file holds the wheel's mount, not its resting centre; the tolerance leaves room for the
  // float's trip through text.
  EXPECT_NEAR(j["wheels"][3]["position"][0].get<float>(), b.layout.wheels[3].mount.x, 1e-4f);
  EXPECT_EQ(j["meshes"]["rimSets"].size(), static_cast<size_t>(kRimStyles));
  EXPECT_EQ(j["meshes"]["spoilers"].size(), static_cast<size_t>(kSpoilers));
  EXPECT_EQ(j["carID"], d.car_id);
  EXPECT_EQ(j["submeshes"][4], "lights-brake");
  fs::remove_all(out);
}

// Each case breaks one thing in a description that is otherwise good, so the error that comes back
// can be tied to that one edit.
TEST(CarBuilder, BadDescriptionsNameTheFileAndTheField) {
  const nlohmann::json good = mesh::load_json((source_root() / "content" / "cars" / "Rally_Hatch.json").string());
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    // A fragment to be found in the error, not the whole text, so the wording after it may change
    // freely.
    const char* message;
  } cases[] = {
      {"no_radius", [](auto& j) { j["wheels"].erase("radius"); }, "wheels.radius: missing"},
      {"sections_backwards", [](auto& j) { j["body"]["sections"][2]["z"] = -1.9; }, "body.sections[2].z: sections must run from rear to front"},
      {"roof_under_belt", [](auto& j) { j["body"]["sections"][3]["roof"] = 0.5; }, "body.sections[3].roof: must not be below belt"},
      {"long_wheelbase", [](auto& j) { j["wheels"]["wheelbase"] = 3.9; }, "wheels.wheelbase: puts the wheels outside"},
      {"bad_glass", [](auto& j) { j["body"]["sections"][0]["glass"] = "tinted"; }, "body.sections[0].glass: \"tinted\" is not one of"},
      {"bad_roll_bar", [](auto& j) { j["rollBar"]["type"] = "wing"; }, "rollBar.type"},
      {"two_sections", [](auto& j) { j["body"]["sections"] = nlohmann::json::array({j["body"]["sections"][0], j["body"]["sections"][1]}); },
       "body.sections: expected at least 3 entries"},
  };
  const fs::path dir = fs::temp_directory_path() / ("car_desc_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    // A fresh copy for each case, so that edits do not pile up.
    nlohmann::json j = good;
    c.edit(j);
    const fs::path p = dir / (std::string(c.name) + ".json");
    std::ofstream(p) << j.dump();
    try {
      load_car(p.string());
      // Reached only when load_car returns normally, which means the damaged file was accepted.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const mesh::DescError& e) {
      const std::string what = e.what();
      // Finding the prefix at position 0 means the message starts with the file's path.
      EXPECT_EQ(what.rfind(p.string() + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace content::car
