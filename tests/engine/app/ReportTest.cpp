/*
 * These tests drive a TestRunner through a few frames and check the JSON report it builds, then
 * write a report to disk and check how floats become JSON numbers. The fixture swaps the current
 * SettingsStore for an in-memory one and puts the old one back afterwards, so the tests leave the
 * caller's settings alone. Speed sources and report contributors are registered by name outside
 * the runner, so the fixture also removes the "test" entries.
 */
#include "engine/app/Report.h"

#include "engine/app/TestRunner.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/prefs/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace engine;

namespace {

class Mover : public Component {
 public:
  float speed = 0;
};

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { previous = SettingsStore::set_current(std::make_unique<SettingsStore>(SettingsStore::in_memory())); }
  void TearDown() override {
    remove_speed_source("test");
    remove_report_contributor("test");
    SettingsStore::set_current(std::move(previous));
  }
  std::unique_ptr<SettingsStore> previous;
};

TEST_F(ReportTest, FieldsObjectsSpeedAndStore) {
  TestRunner t(0.1f);
  World& w = t.world();
  Object* player = w.create_object("Car");
  player->set_tag("Player");
  player->transform().set_position({1.5f, 0.1f, -2});
  player->add_component<Mover>()->speed = 12.5f;
  w.create_object("Camera")->set_tag("MainCamera");
  Object* racer = w.create_object("AI 1");
  racer->set_tag("Racer");
  Object* gone = w.create_object("AI 2");
  gone->set_tag("Racer");
  // The destroyed racer must be absent from the report, and so must the camera, whose tag is
  // neither Player nor Racer.
  destroy(gone);
  SettingsStore::current().set_int("Coins", 300);
  SettingsStore::current().set_float("Volume", 0.7f);
  SettingsStore::current().set_string("Name", "ace");
  t.step(3);
  // Set after stepping, so the three 0.1 s frames still add up to 0.3 while the report shows the
  // new scale.
  t.runtime().time().set_time_scale(0.5f);

  add_speed_source("test", [](const Object& o) -> std::optional<float> {
    if (auto* m = o.get_component<Mover>()) return m->speed;
    // An object without a Mover has no speed to offer; "AI 1" takes this path and is reported with
    // speed 0.0.
    return std::nullopt;
  });
  nlohmann::json r = t.report();
  EXPECT_EQ(r["scene"], "");
  EXPECT_EQ(r["frames"], 3);
  EXPECT_NEAR(r["time"].get<double>(), 0.3, 1e-6);
  EXPECT_EQ(r["timeScale"], 0.5);
  // The comparison is exact, so 0.1f has to be reported as the decimal 0.1; widened straight to
  // double it would be 0.10000000149 and differ.
  EXPECT_EQ(r["objects"], nlohmann::json::parse(R"([
    {"name": "Car", "tag": "Player", "position": [1.5, 0.1, -2.0], "speed": 12.5},
    {"name": "AI 1", "tag": "Racer", "position": [0.0, 0.0, 0.0], "speed": 0.0}
  ])"));
  EXPECT_EQ(r["store"], nlohmann::json::parse(R"({"Coins": 300, "Name": "ace", "Volume": 0.7})"));

  // A contributor adds a field and sees the run.
  add_report_contributor("test", [](const ReportContext& ctx, nlohmann::json& report) {
    report["lapsDone"] = ctx.frames * 2;
  });
  EXPECT_EQ(t.report()["lapsDone"], 6);
}

TEST_F(ReportTest, WritesAWholeFileOrNames) {
  auto dir = std::filesystem::temp_directory_path() / ("offroad-report-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The byte 0xff is not valid UTF-8, which nlohmann's dump rejects by default with an exception,
  // so this checks that such a scene name does not stop the report.
  nlohmann::json r = {{"scene", "S\xff"}, {"time", 1.0}};
  std::string error;
  ASSERT_TRUE(write_report(r, dir / "r.json", &error)) << error;
  std::ifstream in(dir / "r.json");
  nlohmann::json back = nlohmann::json::parse(in);
  EXPECT_EQ(back["time"], 1.0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left

  EXPECT_FALSE(write_report(r, dir / "missing" / "r.json", &error));
  EXPECT_EQ(error, (dir / "missing" / "r.json").string() + ": cannot write the report");
  std::filesystem::remove_all(dir);
}

TEST(JsonFloat, ShortestDecimal) {
  EXPECT_EQ(json_float(0.1f).dump(), "0.1");
  // Rounding in the float product lands just below 0.2, and the text must show that, not a tidier
  // number.
  EXPECT_EQ(json_float(0.02f * 10).dump(), "0.19999999");
  EXPECT_EQ(json_float(-3.0f).dump(), "-3.0");
  // JSON has no infinity or NaN, so both become null.
  EXPECT_TRUE(json_float(std::numeric_limits<float>::infinity()).is_null());
  EXPECT_TRUE(json_float(std::nanf("")).is_null());
}

}  // namespace
