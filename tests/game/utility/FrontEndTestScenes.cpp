/*
 * Writes small scenes as JSON text and runs a headless engine over them, so that tests can click
 * through the shop and read back the result. String helpers assemble the garage document; the
 * constructor registers it with the menu, the car templates and the race stubs, and scenes are
 * then loaded by name. The enter() and click_at() calls advance the engine through frames(), which
 * looks up the two panel components again after each step. The settings store and the audio volume
 * outlive a single runtime, so the destructor sets both again.
 */
#include "FrontEndTestScenes.h"

#include "engine/app/EngineSetup.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Object.h"
#include "engine/data/Content.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/utility/CarSelect.h"
#include "game/utility/LevelSelect.h"

#include <gtest/gtest.h>

namespace frontend_test {

using engine::Object;

namespace {

// A label, a plain object or a button, as the documents below write them.
std::string label(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Text"}]})";
}
// Buttons are 200 x 100 canvas units around `x` units right of the canvas centre.
std::string button(const std::string& name, const std::string& calls, int x = 0) {
  // `calls` is pasted unescaped between the brackets, so it has to be valid JSON call objects.
  // Buttons left at x = 0 lie on top of each other; one at 300 covers 200 to 400 and stays clear
  // of their -100 to 100.
  return R"({"name": ")" + name +
         R"(", "components": [{"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5],
            "anchored_position": [)" + std::to_string(x) + R"(, 0], "size_delta": [200, 100]}, {"type": "Image"},
            {"type": "Button", "on_click": [)" + calls + "]}]}";
}

// For i = 2 this gives an object "Level 2" whose Select button calls SelectLevel with the bare
// number 2, not a string.
std::string level_row(int i) {
  const std::string n = std::to_string(i);
  return R"({"name": "Level )" + n + R"(", "children": [)" + label("Price") + R"(, {"name": "Lock"},
      {"name": "Medal", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "Scene Medal"}]},
      )" + button("Select", R"({"target": "Canvas/Levels", "method": "SelectLevel", "arg": )" + n + "}") + "]}";
}

// One loop fills the rows and the three path lists, so index i means the same level in each of
// them and in the price and scene name arrays.
std::string garage_document() {
  std::string rows, prices_text, locks, icons;
  for (int i = 0; i < 5; ++i) {
    // The opening quote is left unclosed here; the suffixes below close it, as in
    // "Canvas/Levels/Level 1/Price" for i = 1. The separator is skipped for i = 0, since JSON
    // allows no leading comma.
    const std::string p = "\"Canvas/Levels/Level " + std::to_string(i);
    rows += (i ? ", " : "") + level_row(i);
    prices_text += (i ? ", " : "") + p + "/Price\"";
    locks += (i ? ", " : "") + p + "/Lock\"";
    icons += (i ? ", " : "") + p + "/Medal\"";
  }
  // Components refer to objects by full path, so renaming or moving an object means changing the
  // paths that name it too.
  return R"({"name": "Garage", "objects": [
 {"name": "Main Utility", "components": [{"type": "MainUtility"}]},
 {"name": "Stand", "transform": {"position": [1, 0, 2], "rotation": [0, 90, 0]}},
 {"name": "Money Shop", "components": [{"type": "DrelmManager", "TotalScores": "Canvas/Levels/Money"}]},
 {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
  {"name": "Background"},
  {"name": "Levels", "components": [{"type": "LevelSelect",
     "backgroundUI": "Canvas/Background", "carSelectUI": "Canvas/Cars", "purchaseUI": "Canvas/Levels/Purchase",
     "TotalScores": "Canvas/Levels/Money", "purchaseInfo": "Canvas/Levels/Purchase/Info",
     "levelPrices": [0, 2000, 3000, 4000, 5000],
     "levelPriceText": [)" + prices_text + R"(], "levelLocks": [)" + locks + R"(],
     "goldAward": "Gold", "bronzeAward": "Bronze", "silverAward": "Silver", "noneAward": "None",
     "awardIcons": [)" + icons + R"(],
     "levelNames": ["Race_A", "Race_B", "Race_C", "Race_D", "Race_E"]}],
   "children": [)" + label("Money") + ", " + rows + R"(,
     {"name": "Purchase", "active": false, "children": [)" + label("Info") + ", " +
         button("Buy", R"({"target": "Canvas/Levels", "method": "BuyLevel"})") + R"(]}]},
  {"name": "Cars", "active": false, "components": [{"type": "RectTransform"}, {"type": "CarSelect",
     "spawnPoint": "Stand", "cars": [{"template": "Car A"}, {"template": "Car B"}, {"template": "Car C"}],
     "carPrices": [0, 1000, 2500],
     "lockIcon": "Canvas/Cars/Lock", "buyButton": "Canvas/Cars/Buy", "Price": "Canvas/Cars/Price",
     "noEnoughScores": "Canvas/Cars/Not Enough", "purchaseUI": "Canvas/Cars/Purchase",
     "TotalScores": "Canvas/Cars/Money", "carPriceText": "Canvas/Cars/Price/Text",
     "levelSelect": "Canvas/Levels", "Loading": "Canvas/Loading"}],
   "children": [)" + label("Money") + R"(, {"name": "Lock"},
     )" + button("Buy", R"({"target": "Canvas/Cars", "method": "Buy_CurrentCar"})") + R"(,
     {"name": "Price", "children": [)" + label("Text") + R"(]},
     {"name": "Not Enough", "active": false},
     {"name": "Purchase", "active": false, "children": [
       )" + button("Confirm", R"({"target": "Canvas/Cars", "method": "BuyCar"})") + R"(]},
     )" + button("Next", R"({"target": "Canvas/Cars", "method": "NextCar"})", 300) + R"(,
     )" + button("Prev", R"({"target": "Canvas/Cars", "method": "PrevCar"})") + R"(,
     )" + button("Select", R"({"target": "Canvas/Cars", "method": "SelectCar"})") + R"(]},
  {"name": "Loading", "active": false, "components": [
     {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]},
     {"type": "Image", "color": [0, 0, 0, 0.8]}]}
 ]}]})";
}

const char* kMenu = R"({"name": "Menu", "objects": [
 {"name": "Main Utility", "components": [{"type": "MainUtility", "Loading": "Canvas/Loading"}]},
 {"name": "Main Menu", "components": [{"type": "MainMenu", "Loading": "Canvas/Loading"}]},
 {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}], "children": [
   {"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Image"},
     {"type": "Button", "on_click": [{"target": "Main Menu", "method": "LoadLevel", "arg": "Garage"}]}]},
   {"name": "Loading", "active": false}]}]})";

// The tag sits on the root, which lets players() count spawned cars, and the root shares the
// template's name, so a test can tell which car was spawned.
std::string car_template(const std::string& name) {
  return R"({"name": ")" + name + R"(", "objects": [{"name": ")" + name +
         R"(", "tag": "Player", "children": [{"name": "Body"}]}]})";
}

}  // namespace

FrontEnd::FrontEnd(std::unique_ptr<engine::SettingsStore> store) {
  engine::register_engine_types();
  game::register_game_types();
  engine::physics::reset_settings();
  // The former store is kept for the destructor. The swap comes before the runtime exists, so no
  // scene ever runs against the store of an earlier test.
  previous_store_ = engine::SettingsStore::set_current(
      store ? std::move(store) : std::make_unique<engine::SettingsStore>(engine::SettingsStore::in_memory()));
  runtime_ = std::make_unique<engine::Runtime>();
  engine::EngineSetup setup;
  setup.audio = engine::AudioMode::None;
  engine::install_engine_subsystems(*runtime_, setup);
  runtime_->app().set_developer_mode(true);

  engine::Assets& assets = runtime_->assets();
  // The pixels are identical, but each name gets its own sprite, so tests tell medals apart by
  // pointer.
  for (const char* name : {"Gold", "Bronze", "Silver", "None", "Scene Medal"})
    assets.add(engine::Sprite::solid(4, 4, engine::Color32{255, 255, 255, 255}), name);
  for (const char* name : {"Car A", "Car B", "Car C"}) engine::data::register_template_text(*runtime_, name, car_template(name));
  engine::data::register_scene_text(*runtime_, "Garage", garage_document());
  engine::data::register_scene_text(*runtime_, "Menu", kMenu);
  // Stubs that give each level a scene to load. A test can register the same name again afterwards
  // to put in a fuller race.
  for (const char* name : {"Race_A", "Race_B", "Race_C", "Race_D", "Race_E"})
    engine::data::register_scene_text(*runtime_, name,
                                      std::string(R"({"name": ")") + name + R"(", "objects": [{"name": "Track"}]})");
}

FrontEnd::~FrontEnd() {
  // The runtime goes first, while this fixture's store is still current, so that teardown cannot
  // touch the restored one.
  runtime_.reset();
  engine::SettingsStore::set_current(std::move(previous_store_));
  // Leaving a race through the pause menu sets the volume to 0, which would otherwise carry over
  // into the next test.
  engine::AudioListener::set_volume(1.0f);
}

void FrontEnd::enter(const std::string& scene) {
  // A failed assertion returns from this function only: no frame runs, the panel pointers keep
  // their old values and the calling test goes on.
  ASSERT_TRUE(runtime_->load_scene_now(scene)) << scene;
  frames(1);
}

void FrontEnd::frames(int n) {
  for (int i = 0; i < n; ++i) {
    // A requested scene switch happens at the end of this call, so the lookups must follow it or
    // the pointers would refer to the scene just left. In "Menu" neither path exists and both
    // become null.
    runtime_->frame(kDt);
    // By path: the panels are inactive part of the time, where lookups by type do not see them.
    Object* levels = at("Canvas/Levels");
    Object* cars = at("Canvas/Cars");
    level_select = levels ? levels->get_component<Quenlar::LevelSelect>() : nullptr;
    car_select = cars ? cars->get_component<Quenlar::CarSelect>() : nullptr;
  }
}

Object* FrontEnd::at(const std::string& path) const { return runtime_->world().find_by_path(path); }

engine::Text* FrontEnd::text(const std::string& path) const {
  // Null covers both a missing object and one without the component.
  Object* o = at(path);
  return o ? o->get_component<engine::Text>() : nullptr;
}

engine::Image* FrontEnd::image(const std::string& path) const {
  Object* o = at(path);
  return o ? o->get_component<engine::Image>() : nullptr;
}

engine::Sprite* FrontEnd::sprite(const std::string& name) const { return runtime_->assets().find<engine::Sprite>(name); }

int FrontEnd::players() const { return int(runtime_->world().find_all_with_tag("Player").size()); }

void FrontEnd::click(const std::string& path) {
  Object* o = at(path);
  ASSERT_NE(o, nullptr) << path;
  auto* b = o->get_component<engine::Button>();
  ASSERT_NE(b, nullptr) << path;
  // Calls the button directly, without a hit test, so overlapping buttons do not matter. No frame
  // runs here; a scene change needs a frames(1) afterwards.
  b->click();
}

void FrontEnd::click_at(float x, float y) {
  runtime_->input().inject_pointer({-1, engine::Vec2(x, y), engine::PointerPhase::Down});
  // The press gets a frame of its own, so the UI handles it before the release arrives. Unlike
  // click(), this depends on what lies under the point.
  frames(1);
  runtime_->input().inject_pointer({-1, engine::Vec2(x, y), engine::PointerPhase::Up});
  frames(1);
}

}  // namespace frontend_test
