// The generated menu and garage: they load without a fault, hold what the scene flow relies on
// (MainUtility, the "MainCamera", the loading screen on top of everything), the garage's cars and
// levels match the race scenes (car k is playerPrefabs[k] of every race, the levels are the four
// race scenes), and a new player's clicks go from the menu through the garage into the race of
// the chosen level with the car just bought.

#include "ContentRuntime.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/utility/CarSelect.h"
#include "game/utility/LevelSelect.h"
#include "game/utility/MainUtility.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using contenttest::ContentRuntime;
using contenttest::kContentDir;
using nlohmann::json;

json scene_document(const std::string& name) {
  std::ifstream in(fs::path(kContentDir) / "scenes" / (name + ".json"));
  return json::parse(in);
}

const json* component(const json& o, const std::string& type) {
  if (!o.contains("components")) return nullptr;
  for (const json& c : o["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// The first component of `type` anywhere in the document, depth first.
const json* find_component(const json& list, const std::string& type) {
  for (const json& o : list) {
    if (const json* c = component(o, type)) return c;
    if (o.contains("children"))
      if (const json* c = find_component(o["children"], type)) return c;
  }
  return nullptr;
}

std::string faults(const engine::log::Capture& log) {
  std::string out;
  for (const auto& l : log.lines())
    if (l.level == engine::LogLevel::Error) out += l.text + "\n";
  return out;
}

const std::vector<std::string> kRaces = {"Race_Track_1", "Race_Track_2", "Race_Track_3", "Race_Track_4"};

TEST(FrontEndContent, GarageCarsAndLevelsMatchTheRaceScenes) {
  const json garage = scene_document("Garage");
  const json* cars = find_component(garage["objects"], "CarSelect");
  const json* levels = find_component(garage["objects"], "LevelSelect");
  ASSERT_NE(cars, nullptr);
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ((*levels)["levelNames"], json(kRaces));
  for (const char* list : {"levelPrices", "levelPriceText", "levelLocks", "awardIcons"})
    EXPECT_EQ((*levels)[list].size(), kRaces.size()) << list;
  EXPECT_EQ((*levels)["levelPrices"][0], 0) << "the first level is owned from the first run";
  ASSERT_GE((*cars)["cars"].size(), 2u);
  EXPECT_EQ((*cars)["carPrices"].size(), (*cars)["cars"].size());
  EXPECT_EQ((*cars)["carPrices"][0], 0);
  EXPECT_LE((*cars)["carPrices"][1].get<int>(), 1400) << "car 1 is within the starting money";
  for (const std::string& race : kRaces) {
    if (!fs::exists(fs::path(kContentDir) / "scenes" / (race + ".json"))) {
      ADD_FAILURE() << race << " is not generated";
      continue;
    }
    const json doc = scene_document(race);
    const json* manager = find_component(doc["objects"], "Race_Manager");
    ASSERT_NE(manager, nullptr) << race;
    EXPECT_EQ((*manager)["playerPrefabs"], (*cars)["cars"]) << race << ": car k of the garage is playerPrefabs[k]";
  }
}

TEST(FrontEndContent, MenuAndGarageLoadWithTheirFixedPieces) {
  for (const char* name : {"Menu", "Garage"}) {
    SCOPED_TRACE(name);
    ContentRuntime content;
    engine::log::Capture log;
    engine::Runtime& rt = content.runner->runtime();
    ASSERT_TRUE(rt.load_scene_now(name)) << faults(log);
    content.runner->step(3);
    engine::World& w = rt.world();
    EXPECT_NE(w.find_first<Quenlar::MainUtility>(), nullptr);
    EXPECT_NE(w.find_with_tag("MainCamera"), nullptr);
    // The loading screen is the canvas's last child: drawn over everything, hit before anything.
    engine::Object* canvas = w.find_by_path("Canvas");
    ASSERT_NE(canvas, nullptr);
    ASSERT_FALSE(canvas->children().empty());
    EXPECT_EQ(canvas->children().back()->name(), "Loading");
    EXPECT_FALSE(canvas->children().back()->active_self());
    EXPECT_EQ(faults(log), "");
    // A first run was seeded.
    EXPECT_EQ(engine::SettingsStore::current().get_int("FirstRun"), 3);
  }
}

// Clicks a button of the active scene by path, as the pointer would.
void click(ContentRuntime& c, const std::string& path) {
  engine::Object* o = c.runner->world().find_by_path(path);
  ASSERT_NE(o, nullptr) << path;
  ASSERT_TRUE(o->active_in_hierarchy()) << path;
  auto* b = o->get_component<engine::Button>();
  ASSERT_NE(b, nullptr) << path;
  b->click();
  c.runner->step(1);
}

TEST(FrontEndContent, ANewPlayerReachesTheRaceWithTheCarJustBought) {
  ContentRuntime content;
  engine::log::Capture log;
  engine::Runtime& rt = content.runner->runtime();
  ASSERT_TRUE(rt.load_scene_now("Menu")) << faults(log);
  content.runner->step(2);
  click(content, "Canvas/Play");
  ASSERT_TRUE(content.runner->step_until([&] { return rt.active_scene_name() == "Garage"; }, 5)) << faults(log);
  content.runner->step(1);

  click(content, "Canvas/Level Panel/Level 0");
  engine::World& w = rt.world();
  const std::string first_car = w.find_with_tag("Player") ? w.find_with_tag("Player")->name() : "";
  EXPECT_FALSE(first_car.empty()) << "no display car on the stand";
  click(content, "Canvas/Car Panel/Next");
  engine::Object* shown = w.find_with_tag("Player");
  ASSERT_NE(shown, nullptr);
  const std::string second_car = shown->name();
  EXPECT_NE(second_car, first_car);
  EXPECT_EQ(w.find_all_with_tag("Player").size(), 1u);
  EXPECT_TRUE(w.find_by_path("Canvas/Car Panel/Lock")->active_self());
  click(content, "Canvas/Car Panel/Buy");
  click(content, "Canvas/Car Panel/Purchase Panel/Card/Confirm");
  EXPECT_EQ(engine::SettingsStore::current().get_int("Car1"), 3);
  EXPECT_FALSE(w.find_by_path("Canvas/Car Panel/Lock")->active_self());

  click(content, "Canvas/Car Panel/Select");
  // The loading screen takes every pointer over the whole screen while the race loads.
  engine::Object* loading = w.find_by_path("Canvas/Loading");
  ASSERT_TRUE(loading->active_self());
  for (const engine::Vec2 p : {engine::Vec2(5, 5), engine::Vec2(640, 360), engine::Vec2(1275, 715)}) {
    engine::Graphic* hit = engine::EventSystem::raycast(w, p);
    EXPECT_TRUE(hit && &hit->object() == loading) << p.x << ", " << p.y;
  }
  ASSERT_TRUE(content.runner->step_until([&] { return rt.active_scene_name() == "Race_Track_1"; }, 5))
      << faults(log);
  content.runner->step(3);
  engine::Object* player = rt.world().find_with_tag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->name(), second_car);
}

}  // namespace
