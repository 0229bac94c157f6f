// The generated car templates and the free-drive scene load through the document loader without
// a logged error, and the templates keep the car contract the controller and the race rely on.
#include "ContentRuntime.h"

#include "content/tools/scene/SceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/data/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "game/ai/Car_AI.h"
#include "game/car/EasyCarController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using contenttest::ContentRuntime;
using contenttest::kContentDir;
using Quenlar::DriveType;
using Quenlar::EasyCarController;

// The file stem is the name find_template takes. Directory iteration order is unspecified, so the
// sort keeps the order of the checks and their traces the same on every machine.
std::vector<std::string> template_names() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kContentDir + "/templates"))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Logged errors, less the one about the mud screen, a race-scene part this scene does not carry yet.
std::string errors(const engine::log::Capture& log) {
  // One line per error, so an empty string means a clean log and a failed comparison prints the
  // messages themselves.
  std::string out;
  for (const auto& l : log.lines())
    if (l.level == engine::LogLevel::Error && l.text.find("Screen_Mud") == std::string::npos) out += l.text + "\n";
  return out;
}

// Loads each template by name and checks it on its own, gathering the player cars' drive types for
// one check across the whole set at the end.
TEST(CarTemplates, LoadAndKeepTheCarContract) {
  ContentRuntime content;
  const std::vector<std::string> names = template_names();
  ASSERT_FALSE(names.empty());
  std::set<DriveType> player_drives;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // A new capture per template, opened before the load, ties any logged error to the name in the
    // trace.
    engine::log::Capture log;
    std::string error;
    engine::Object* car = engine::data::find_template(content.runner->runtime(), name, &error);
    ASSERT_NE(car, nullptr) << error;
    EXPECT_EQ(errors(log), "");
    EXPECT_TRUE(car->tag() == "Player" || car->tag() == "Racer");
    EXPECT_EQ(car->get_components<engine::Collider>().size(), 1u) << "exactly one collider on the root";

    auto* c = car->get_component<EasyCarController>();
    ASSERT_NE(c, nullptr);
    // Fatal checks, because the loop below indexes both lists up to 3.
    ASSERT_EQ(c->Wheel_Colliders.size(), 4u);
    ASSERT_EQ(c->Wheel_Transforms.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(c->Wheel_Colliders[i] && c->Wheel_Transforms[i]);
      // Wheel order: 0 front right, 1 front left, 2 rear right, 3 rear left (+x right, +z forward).
      const float side = i % 2 == 0 ? 1.0f : -1.0f, end = i < 2 ? 1.0f : -1.0f;
      // The collider and the visible wheel must both sit in the right corner. Multiplying by the
      // sign folds the four corners into one test: for wheel 2, side is 1 and end is -1, so x must
      // be above 0.3 and z below -0.5.
      for (const engine::Transform* t : {&c->Wheel_Colliders[i]->transform(), c->Wheel_Transforms[i].get()}) {
        EXPECT_GT(t->position().x * side, 0.3f);
        EXPECT_GT(t->position().z * end, 0.5f);
      }
    }
    // Five gears need six ratios. A count of -1 would wrap to 0 here and match an empty list,
    // which the next check rules out.
    EXPECT_EQ(c->gearRatio.size(), static_cast<size_t>(c->numberOfGears) + 1);
    EXPECT_GE(c->numberOfGears, 1);
    EXPECT_LE(c->smoke.size(), c->Wheel_Colliders.size());
    EXPECT_TRUE(c->brakeMaterial);
    ASSERT_TRUE(c->centerOfMass);
    EXPECT_EQ(c->centerOfMass->object().parent(), car);
    // The null test comes first, so a car without a body fails here instead of crashing.
    EXPECT_TRUE(c->body && c->body->transform().local_rotation() == engine::Quat(1, 0, 0, 0));
    // The same 10 to 50 range that check_tuning enforces on the tuning files.
    EXPECT_GE(c->maxSteer, 10.0f);
    EXPECT_LE(c->maxSteer, 50.0f);
    auto* ai = car->get_component<Quenlar::Car_AI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ai->rayPosition);
    if (car->tag() == "Player") player_drives.insert(c->driveWheels);
  }
  // Set equality works both ways: each of the three drive types needs at least one player car, and
  // racers do not count towards it.
  EXPECT_EQ(player_drives, (std::set<DriveType>{DriveType::Front, DriveType::Rear, DriveType::AllWheels}));
}

TEST(FreeDriveScene, LoadsWithTheSceneContract) {
  ContentRuntime content;
  // Opened before the load, so errors from loading and from the first two steps are both caught.
  engine::log::Capture log;
  ASSERT_TRUE(content.runner->load_scene("Free_Drive")) << content.runner->error();
  content.runner->step(2);
  EXPECT_EQ(errors(log), "");
  engine::World& w = content.runner->world();
  EXPECT_EQ(w.find_all_with_tag("Player").size(), 1u);
  engine::Object* camera = w.find_with_tag("MainCamera");
  ASSERT_NE(camera, nullptr);
  EXPECT_NE(camera->get_component<engine::render::Camera>(), nullptr);
  // Every track collider took its filter's triangles; only the road is "Ground".
  for (engine::MeshCollider* mc : w.find_all<engine::MeshCollider>()) {
    SCOPED_TRACE(mc->object().path());
    ASSERT_TRUE(mc->mesh());
    EXPECT_FALSE(mc->mesh()->indices.empty());
    // Comparing the two booleans catches a road collider without the tag as well as any other
    // collider that carries it.
    EXPECT_EQ(mc->object().tag() == "Ground", mc->object().name() == "Road Collision");
  }
}

// Broken tunings are refused with the file and the field.
TEST(CarTuning, RefusesBadFieldsNamingThem) {
  std::ifstream in(std::string(OFFROAD_SOURCE_ROOT) + "/content/cars/tuning/Buggy.json");
  const nlohmann::json good = nlohmann::json::parse(in);
  // The unchanged file must pass first, so that each refusal below can only come from the one
  // field altered.
  EXPECT_NO_THROW(content::scene::check_tuning(good, "Buggy.json"));
  struct Case {
    const char* pointer;
    nlohmann::json value;
    const char* message;
  };
  // The message is a fragment to search for, with nested fields written with a dot where the
  // pointer has a slash. The two-entry gearRatio is wrong only while the Buggy has a gear count
  // other than 1.
  const Case cases[] = {
      {"/gearRatio", {0, 0.4}, "Buggy.json: gearRatio: expected numberOfGears + 1"},
      {"/numberOfGears", 0, "Buggy.json: numberOfGears: expected an integer >= 1"},
      {"/driveWheels", "Both", "Buggy.json: driveWheels: expected"},
      {"/maxSteer", 60, "Buggy.json: maxSteer: must be 10 to 50"},
      {"/mass", 500, "Buggy.json: mass: must be 1100 to 1600"},
      {"/forwardFriction/stiffness", -1, "Buggy.json: forwardFriction.stiffness: must not be negative"},
      {"/brakePower", "x", "Buggy.json: brakePower: expected a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    // A fresh copy per case keeps one bad value from hiding the next. Indexing by pointer creates
    // a member that does not exist, so a misspelt pointer adds a field rather than failing here.
    nlohmann::json bad = good;
    bad[nlohmann::json::json_pointer(c.pointer)] = c.value;
    try {
      content::scene::check_tuning(bad, "Buggy.json");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // An absent field must be refused too; here only the exception type is checked, not its text.
  nlohmann::json missing = good;
  missing.erase("enginePower");
  EXPECT_THROW(content::scene::check_tuning(missing, "Buggy.json"), std::runtime_error);
}

}  // namespace
