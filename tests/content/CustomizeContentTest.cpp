// The generated car templates carry the garage's loaders with their car's id and real choices,
// a display car of each is parked in a scene named "Garage", and the garage's selector panel
// drives the real loaders through its buttons and slider.

#include "ContentRuntime.h"

#include "content/tools/scene/CarCustomize.h"
#include "content/tools/scene/CustomizeUi.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/data/Templates.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Projector.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/car/EasyCarController.h"
#include "game/utility/customize/Car_Color.h"
#include "game/utility/customize/ColorLoader.h"
#include "game/utility/customize/Custume_Item_Loader.h"
#include "game/utility/customize/Garage_Settings.h"
#include "game/utility/customize/Neon_Loader.h"
#include "game/utility/customize/Ring_Loader.h"
#include "game/utility/customize/Roof_Loader.h"
#include "game/utility/customize/Spoiler_Loader.h"
#include "game/utility/customize/Suspension_Loader.h"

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

json read(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

// Reads every JSON template in the built content, keyed by file stem: Buggy.json becomes "Buggy",
// the name find_template is given later.
content::scene::Templates templates() {
  content::scene::Templates out;
  for (const auto& e : fs::directory_iterator(kContentDir + "/templates"))
    if (e.path().extension() == ".json") out[e.path().stem().string()] = read(e.path());
  return out;
}

// Joins every captured line above Info level, warnings included, so comparing the result with ""
// demands a run without either and prints the offending lines on failure.
std::string errors(const engine::log::Capture& log) {
  std::string out;
  for (const auto& l : log.lines())
    if (l.level != engine::LogLevel::Info) out += l.text + "\n";
  return out;
}

// The garage's camera: the display car's controller eases its field of view.
const json kCamera{{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}};

// A scene of that name holding only the camera, made current.
void load_empty(ContentRuntime& c, const std::string& name) {
  const json scene{{"name", name}, {"objects", json::array({kCamera})}};
  engine::data::register_scene_text(c.runner->runtime(), name, scene.dump());
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_TRUE(c.runner->runtime().load_scene_now(name));
}

TEST(CarCustomization, PlayerCarsAreOrderedByTheirIds) {
  const auto all = templates();
  // The position in this list is used as the car's id further down: Buggy is second, so its
  // settings keys contain the number 1.
  EXPECT_EQ(content::scene::player_cars_in_order(all), (std::vector<std::string>{"Rally_Hatch", "Buggy", "Pickup_4x4"}));
  for (const auto& [name, doc] : all) {
    const json layout = read(fs::path(kContentDir) / "cars" / (name + ".json"));
    // The id in the template must agree with the one in the built layout file; a layout without a
    // carID counts as 0.
    EXPECT_EQ(content::scene::template_car_id(doc), layout.value("carID", 0)) << name;
  }
}

// Looks at the registered templates themselves, before any instance exists, so what is checked is
// the authored state and not what the loaders do at start.
TEST(CarCustomization, EveryTemplateCarriesItsLoadersWithRealChoices) {
  ContentRuntime content;
  engine::Runtime& rt = content.runner->runtime();
  for (const auto& [name, doc] : templates()) {
    SCOPED_TRACE(name);
    const int id = content::scene::template_car_id(doc);
    engine::Object* car = engine::data::find_template(rt, name);
    ASSERT_NE(car, nullptr);
    auto* paint = car->find_child("Body")->get_component<Quenlar::Car_Color>();
    ASSERT_NE(paint, nullptr);
    EXPECT_GE(paint->colors.size(), 6u);
    auto* renderer = car->find_child("Body")->get_component<engine::render::MeshRenderer>();
    ASSERT_NE(renderer->material_at(paint->materialIndex), nullptr);
    // The slot named by materialIndex must hold the paint, since that is the slot Car_Color
    // recolours; a wrong index would tint some other part of the body.
    EXPECT_EQ(renderer->material_at(paint->materialIndex)->name(), name + "_Paint");
    auto* neon = car->get_component_in_children<Quenlar::Neon_Loader>();
    ASSERT_NE(neon, nullptr);
    EXPECT_GE(neon->neons.size(), 4u);
    // The loader tints the projector on its own object, so the two must sit together.
    ASSERT_NE(neon->get_component<engine::render::Projector>(), nullptr);
    EXPECT_TRUE(neon->get_component<engine::render::Projector>()->material);
    auto* rings = car->get_component<Quenlar::Ring_Loader>();
    ASSERT_NE(rings, nullptr);
    for (const auto* set : {&rings->rings_1, &rings->rings_2, &rings->rings_3, &rings->rings_4}) {
      // Equal lengths matter because Select_Ring takes the style count from rings_1 and skips what
      // the other arrays lack.
      ASSERT_EQ(set->size(), 4u);
      for (size_t i = 0; i < set->size(); ++i) {
        ASSERT_TRUE((*set)[i]);
        // Only style 0 is active in the template, the same style a car with no stored choice gets.
        EXPECT_EQ((*set)[i]->active_self(), i == 0);
      }
    }
    auto* roofs = car->get_component<Quenlar::Roof_Loader>();
    auto* spoilers = car->get_component<Quenlar::Spoiler_Loader>();
    auto* items = car->get_component<Quenlar::Custume_Item_Loader>();
    ASSERT_TRUE(roofs && spoilers && items);
    EXPECT_GE(roofs->roofs.size(), 3u);  // none, then two roofs
    EXPECT_GE(spoilers->spoilers.size(), 4u);
    EXPECT_GE(items->items.size(), 2u);
    // The item name is the end of the settings key, so car 0 stores this choice under "Car0Item
    // 0".
    EXPECT_EQ(items->itemName, "Item 0");
    auto* suspension = car->find_child("Body")->get_component<Quenlar::Suspension_Loader>();
    ASSERT_NE(suspension, nullptr);
    auto* colour = car->get_component<Quenlar::ColorLoader>();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->Colors.size(), 8u);
    EXPECT_TRUE(colour->mat);
    // This loader holds the id as text, unlike the integer carID of the others, so it is compared
    // separately.
    EXPECT_EQ(colour->CarID, std::to_string(id));
    // A loader with a different id would read and overwrite another car's choices.
    for (int loader_id : {paint->carID, neon->carID, rings->carID, roofs->carID, spoilers->carID, items->carID,
                          suspension->carID})
      EXPECT_EQ(loader_id, id);

    // Garage_Settings comes after the controller, so its creation step runs last.
    int controller_at = -1, settings_at = -1, i = 0;
    for (const auto& c : car->components()) {
      if (dynamic_cast<Quenlar::EasyCarController*>(c.get())) controller_at = i;
      if (dynamic_cast<Quenlar::Garage_Settings*>(c.get())) settings_at = i;
      ++i;
    }
    // -1 stands for not found. As the controller must be at 0 or later, a missing Garage_Settings
    // also fails the second check.
    EXPECT_GE(controller_at, 0);
    EXPECT_GT(settings_at, controller_at);
  }
}

TEST(CarCustomization, EachPlayerCarIsParkedInTheGarageAndWritesItsChoicesBack) {
  ContentRuntime content;
  engine::Runtime& rt = content.runner->runtime();
  load_empty(content, "Garage");
  const auto order = content::scene::player_cars_in_order(templates());
  // The index doubles as the car id, which holds because the list is ordered by id.
  for (size_t id = 0; id < order.size(); ++id) {
    SCOPED_TRACE(order[id]);
    engine::log::Capture log;
    // The capture opens before the car is created, so messages logged during creation are caught
    // as well as those from the steps.
    engine::Object* car = rt.world().instantiate(*engine::data::find_template(rt, order[id]));
    content.runner->step(2);
    auto* controller = car->get_component<Quenlar::EasyCarController>();
    EXPECT_TRUE(controller->Clutch);
    EXPECT_FALSE(controller->enableWheelEffects);
    const std::string car_key = "Car" + std::to_string(id);
    // ContentRuntime starts with a fresh settings store, so a key can be present only because
    // something wrote it during this test; for car 0 the first is "Car0Neon".
    for (const char* suffix : {"Neon", "Ring", "Roof", "Spoiler", "Item 0"})
      EXPECT_TRUE(engine::SettingsStore::current().has_key(car_key + suffix)) << suffix;
    EXPECT_EQ(errors(log), "");
    // Removed so that the next car does not have to share the garage with it.
    rt.world().destroy(car);
  }
}

// The panel as the garage places it, with a display car: its buttons and slider reach the car.
TEST(CustomizePanel, ButtonsAndSliderDriveTheDisplayCar) {
  ContentRuntime content;
  engine::Runtime& rt = content.runner->runtime();
  json canvas{{"name", "Canvas"}, {"layer", "UI"}, {"components", {{{"type", "Canvas"}}, {{"type", "RectTransform"}}}}};
  canvas["children"] = json::array({content::scene::customize_panel("Customize", "Canvas")});
  const json scene{{"name", "Garage"}, {"objects", json::array({kCamera, canvas})}};
  engine::log::Capture log;
  engine::data::register_scene_text(rt, "Garage", scene.dump());
  ASSERT_TRUE(rt.load_scene_now("Garage"));
  engine::Object* car = rt.world().instantiate(*engine::data::find_template(rt, "Buggy"));
  // The tag is set before the first step, so whatever runs in the steps already sees it.
  car->set_tag("Player");
  content.runner->step(2);
  EXPECT_EQ(errors(log), "");

  // Fires the button's event directly, without pointer input. The ASSERT leaves only the lambda,
  // so after a missing button the test goes on to the next click.
  auto click = [&](const std::string& path) {
    engine::Object* o = rt.world().find_by_path(path);
    ASSERT_NE(o, nullptr) << path;
    o->get_component<engine::Button>()->on_click.invoke();
  };
  // The number in a button's name is the zero-based choice: "Rims 3" selects rings_1[3] and stores
  // 3.
  click("Canvas/Customize/Rims/Rims 3");
  click("Canvas/Customize/Spoiler/Spoiler 3");
  click("Canvas/Customize/Paint/Paint 4");
  click("Canvas/Customize/Accent/Accent 2");
  auto* rings = car->get_component<Quenlar::Ring_Loader>();
  EXPECT_TRUE(rings->rings_1[3]->active_self());
  // Style 0 was showing until the click, so this proves that the old rim was hidden and not merely
  // joined by the new one.
  EXPECT_FALSE(rings->rings_1[0]->active_self());
  EXPECT_TRUE(car->get_component<Quenlar::Spoiler_Loader>()->spoilers[3]->active_self());
  const auto& store = engine::SettingsStore::current();
  EXPECT_EQ(store.get_int("Car1Ring"), 3);
  EXPECT_EQ(store.get_int("Car1Spoiler"), 3);
  // The keys follow different patterns: rims and spoiler put the car's number after "Car", paint
  // puts it at the end, and the accent's key ends in 0 although this car's id is 1.
  EXPECT_EQ(store.get_int("CarColor1"), 4);
  EXPECT_EQ(store.get_int("TruckColor0"), 2);
  auto* paint = car->find_child("Body")->get_component<Quenlar::Car_Color>();
  // Converted with to_color first, because the stored entry is not itself an engine::Color; all
  // four channels must then match exactly.
  const engine::Color expected = paint->colors[4].to_color();
  EXPECT_EQ(car->find_child("Body")->get_component<engine::render::MeshRenderer>()->material_at(paint->materialIndex)->color(),
            engine::Vec4(expected.r, expected.g, expected.b, expected.a));

  engine::Object* body = car->find_child("Body");
  // originalPosition was taken at creation, so it is still the modelled height whatever offset has
  // been applied since.
  const float modelled = body->get_component<Quenlar::Suspension_Loader>()->originalPosition.y;
  auto* slider = rt.world().find_by_path("Canvas/Customize/Ride Height")->get_component<engine::Slider>();
  // Setting the value must be enough to reach the loader: a modelled height of 0.40 would become
  // 0.45, and the offset 0.05, not the resulting height, is what gets stored.
  slider->set_value(0.05f);
  EXPECT_FLOAT_EQ(body->transform().local_position().y, modelled + 0.05f);
  EXPECT_FLOAT_EQ(store.get_float("Car1Suspension"), 0.05f);
}

}  // namespace
