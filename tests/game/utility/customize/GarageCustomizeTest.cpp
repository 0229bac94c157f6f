// Garage customisation: the loaders on a car template and the selectors of the garage, through
// real instantiation of the template into a scene named "Garage" and into a race scene.

#include "../../TestCar.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Projector.h"
#include "engine/ui/Slider.h"
#include "game/ai/Car_AI.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Random_Car_Speed.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/EasyCarController.h"
#include "game/utility/customize/Car_Color.h"
#include "game/utility/customize/Car_Neon.h"
#include "game/utility/customize/Car_Ring.h"
#include "game/utility/customize/Car_Roof.h"
#include "game/utility/customize/Car_Spoiler.h"
#include "game/utility/customize/Car_Suspension.h"
#include "game/utility/customize/ColorLoader.h"
#include "game/utility/customize/ColorPicker.h"
#include "game/utility/customize/Custume_Item.h"
#include "game/utility/customize/Custume_Item_Loader.h"
#include "game/utility/customize/Garage_Settings.h"
#include "game/utility/customize/Neon_Loader.h"
#include "game/utility/customize/Ring_Loader.h"
#include "game/utility/customize/Roof_Loader.h"
#include "game/utility/customize/Select_CarColor.h"
#include "game/utility/customize/Spoiler_Loader.h"
#include "game/utility/customize/Suspension_Loader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using engine::Color;
using engine::Color32;
using engine::Object;
using engine::Ref;
using engine::Vec4;
using engine::World;
using engine::render::Material;

constexpr int kCarID = 1;  // not 0, so a key that drops the id or reads the wrong one shows up

engine::SettingsStore& store() { return engine::SettingsStore::current(); }

Vec4 rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

const std::vector<Color32> kPaints{{200, 30, 20, 255}, {20, 60, 200, 255}, {240, 240, 235, 255},
                                   {10, 10, 12, 255},  {250, 190, 0, 255}, {40, 140, 50, 255}};
const std::vector<Color> kNeons{{0, 0.6f, 2, 1}, {2, 0, 0.2f, 1}, {0, 2, 0.3f, 1}, {1.5f, 1.5f, 1.5f, 1}};
const std::vector<Color> kTruckColors{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1},
                                      {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}};

// How the template is made; every field a case can change.
struct TemplateOptions {
  size_t rims_on_last_wheel = 4;  // rings_4's length (rings_1..3 have 4)
};

// The scene-side objects a case reaches.
struct Garage {
  Object* car = nullptr;
  engine::Slider* slider = nullptr;
  Quenlar::Car_Suspension* suspension = nullptr;
  Object* selectors = nullptr;
  template <class T> T* selector() const { return selectors->get_component<T>(); }
};

class GarageCustomizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::set_stderr(false);
    auto& assets = env.runtime().assets();
    paint = assets.add(Material::create(nullptr), "Test_Paint");
    trim = assets.add(Material::create(nullptr), "Test_Trim");
    neon = assets.add(Material::create(nullptr), "Test_Neon");
    truck = assets.add(Material::create(nullptr), "Test_Truck");
    // The race scene: the template as the race manager would spawn the player's car.
    env.runtime().register_scene("Race_Track_1", {[](std::string&) { return true; }, [this](World& w) {
                                                    race_car = w.instantiate(*car_template);
                                                  }});
    env.runtime().register_scene("Garage", {[](std::string&) { return true; }, [this](World& w) { build_garage(w); }});
  }
  void TearDown() override { engine::log::set_stderr(true); }

  // A test car with every loader, built in the template store as the content tools write it:
  // Garage_Settings last on the root, after the controller.
  void make_template(const TemplateOptions& o = {}) {
    testcar::TestCarOptions options;
    options.name = "Custom Car";
    options.configure = [&](testcar::TestCar& car) {
      World& w = car.root->world();
      car.root->add_component<Quenlar::Car_Position>();
      car.root->add_component<Quenlar::Random_Car_Speed>();
      auto* renderer = car.body_mesh->add_component<engine::render::MeshRenderer>();
      renderer->set_shared_materials({trim, paint});
      auto* color = car.body_mesh->add_component<Quenlar::Car_Color>();
      color->carID = kCarID;
      color->materialIndex = 1;
      color->colors = kPaints;
      car.body_mesh->add_component<Quenlar::Suspension_Loader>()->carID = kCarID;

      Object* glow = w.create_object("Neon", car.root);
      glow->add_component<engine::render::Projector>()->material = Ref<Material>(neon);
      auto* neon_loader = glow->add_component<Quenlar::Neon_Loader>();
      neon_loader->carID = kCarID;
      neon_loader->neons = kNeons;

      auto* rings = car.root->add_component<Quenlar::Ring_Loader>();
      rings->carID = kCarID;
      std::array<std::vector<Ref<Object>>*, 4> wheels{&rings->rings_1, &rings->rings_2, &rings->rings_3, &rings->rings_4};
      for (size_t wheel = 0; wheel < 4; ++wheel) {
        const size_t count = wheel == 3 ? o.rims_on_last_wheel : 4;
        for (size_t style = 0; style < count; ++style) {
          Object* rim = w.create_object("Rim " + std::to_string(style), &car.wheel_meshes[wheel]->object());
          rim->set_active(style == 0);
          wheels[wheel]->emplace_back(rim);
        }
      }
      auto parts = [&](const std::string& kind, size_t count) {
        std::vector<Ref<Object>> out;
        for (size_t i = 0; i < count; ++i) {
          Object* part = w.create_object(kind + " " + std::to_string(i), car.root);
          part->set_active(i == 0);
          out.emplace_back(part);
        }
        return out;
      };
      auto* roofs = car.root->add_component<Quenlar::Roof_Loader>();
      roofs->carID = kCarID;
      roofs->roofs = parts("Roof", 2);
      auto* spoilers = car.root->add_component<Quenlar::Spoiler_Loader>();
      spoilers->carID = kCarID;
      spoilers->spoilers = parts("Spoiler", 3);
      auto* items = car.root->add_component<Quenlar::Custume_Item_Loader>();
      items->carID = kCarID;
      items->items = parts("Items", 2);
      auto* truck_loader = car.root->add_component<Quenlar::ColorLoader>();
      truck_loader->Colors = kTruckColors;
      truck_loader->mat = Ref<Material>(truck);
      truck_loader->CarID = "0";
      car.root->add_component<Quenlar::Garage_Settings>();
    };
    car_template = testcar::build_test_car(env.runtime().templates(), options).root;
  }

  // The garage as the front end lays it out: the display car, then the selectors and the slider.
  void build_garage(World& w) {
    garage = {};
    if (car_template) garage.car = w.instantiate(*car_template);
    garage.selectors = w.create_object("Selectors");
    garage.selectors->add_component<Quenlar::Select_CarColor>();
    garage.selectors->add_component<Quenlar::Car_Neon>();
    garage.selectors->add_component<Quenlar::Car_Ring>();
    garage.selectors->add_component<Quenlar::Car_Roof>();
    garage.selectors->add_component<Quenlar::Car_Spoiler>();
    garage.selectors->add_component<Quenlar::Custume_Item>();
    garage.selectors->add_component<Quenlar::ColorPicker>()->Colors = kTruckColors;
    Object* slider_object = w.create_object("Ride Height");
    garage.slider = slider_object->add_component<engine::Slider>();
    garage.slider->set_min_value(-0.2f);
    garage.slider->set_max_value(0.2f);
    garage.slider->set_value_without_notify(0.15f);  // the scene's value, until the stored one is shown
    garage.suspension = slider_object->add_component<Quenlar::Car_Suspension>();
    garage.suspension->suspensionDistance = Ref<engine::Slider>(garage.slider);
  }

  void load(const std::string& scene) {
    ASSERT_TRUE(env.runtime().load_scene_now(scene));
  }

  Object* part(Object* car, const std::string& path) { return car->find_child(path); }
  std::vector<bool> shown(Object* car, const std::string& kind, int count) {
    std::vector<bool> out;
    for (int i = 0; i < count; ++i) out.push_back(part(car, kind + " " + std::to_string(i))->active_self());
    return out;
  }
  // Per wheel (the loader's four arrays), which rim styles are shown.
  std::vector<std::vector<bool>> rims(Object* car) {
    auto* loader = car->get_component<Quenlar::Ring_Loader>();
    std::vector<std::vector<bool>> out;
    for (const auto* set : {&loader->rings_1, &loader->rings_2, &loader->rings_3, &loader->rings_4}) {
      std::vector<bool> styles;
      for (const Ref<Object>& rim : *set) styles.push_back(rim->active_self());
      out.push_back(styles);
    }
    return out;
  }

  testcar::CarRuntime env;
  Material* paint = nullptr;
  Material* trim = nullptr;
  Material* neon = nullptr;
  Material* truck = nullptr;
  Object* car_template = nullptr;
  Object* race_car = nullptr;
  Garage garage;
};

TEST_F(GarageCustomizeTest, DisplayCarIsParkedAndItsRaceComponentsNeverStart) {
  make_template();
  load("Garage");
  Object* car = garage.car;
  auto* controller = car->get_component<Quenlar::EasyCarController>();
  // Already parked inside the instantiation, before any start.
  EXPECT_TRUE(controller->Clutch);
  EXPECT_FALSE(controller->enableWheelEffects);
  env.frames(30);
  for (engine::Component* c : std::vector<engine::Component*>{
           car->get_component<Quenlar::Car_Position>(), car->get_component<Quenlar::Car_AI>(),
           car->get_component<Quenlar::EasyCarAudio>(), car->get_component<Quenlar::Random_Car_Speed>()}) {
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->enabled()) << c->type_name();
    EXPECT_FALSE(c->started()) << c->type_name();
  }
  EXPECT_TRUE(controller->started());
  EXPECT_TRUE(controller->Clutch);
  EXPECT_FALSE(controller->enableWheelEffects);
  for (engine::render::ParticleSystem* smoke : car->get_components_in_children<engine::render::ParticleSystem>())
    EXPECT_EQ(smoke->particle_count(), 0);
}

// The controller switches wheel effects on at its creation ("Wheel Smoke" is 1); whichever of the
// two components comes first on the car, the parked car ends its first frame with them off.
TEST_F(GarageCustomizeTest, WheelEffectsStayOffWhicheverComponentComesFirst) {
  for (bool settings_first : {false, true}) {
    SCOPED_TRACE(settings_first ? "Garage_Settings first" : "controller first");
    World& templates = env.runtime().templates();
    Object* bare = templates.create_object(settings_first ? "Settings First" : "Controller First");
    if (settings_first) bare->add_component<Quenlar::Garage_Settings>();
    bare->add_component<Quenlar::EasyCarController>();
    if (!settings_first) bare->add_component<Quenlar::Garage_Settings>();
    car_template = bare;
    load("Garage");
    env.frames(1);
    auto* controller = garage.car->get_component<Quenlar::EasyCarController>();
    EXPECT_TRUE(controller->Clutch);
    EXPECT_FALSE(controller->enableWheelEffects);
  }
}

TEST_F(GarageCustomizeTest, RaceSceneCarIsLeftAsItIs) {
  make_template();
  load("Race_Track_1");
  env.frames(2);
  auto* controller = race_car->get_component<Quenlar::EasyCarController>();
  EXPECT_FALSE(controller->Clutch);
  EXPECT_TRUE(controller->enableWheelEffects);
  for (engine::Component* c : std::vector<engine::Component*>{
           race_car->get_component<Quenlar::Car_Position>(), race_car->get_component<Quenlar::Car_AI>(),
           race_car->get_component<Quenlar::EasyCarAudio>(), race_car->get_component<Quenlar::Random_Car_Speed>()}) {
    EXPECT_TRUE(c->enabled()) << c->type_name();
    EXPECT_TRUE(c->started()) << c->type_name();
  }
}

TEST_F(GarageCustomizeTest, CarNeverCustomisedShowsFirstEntriesAndWritesThemBack) {
  make_template();
  for (const char* key : {"Car1Neon", "Car1Ring", "Car1Roof", "Car1Spoiler", "Car1Item 0", "Car1Suspension"})
    ASSERT_FALSE(store().has_key(key)) << key;
  load("Garage");
  env.frames(1);
  for (const char* key : {"Car1Neon", "Car1Ring", "Car1Roof", "Car1Spoiler", "Car1Item 0"}) {
    EXPECT_TRUE(store().has_key(key)) << key;
    EXPECT_EQ(store().get_int(key, -1), 0) << key;
  }
  // The ride height is only read at creation, never written back.
  EXPECT_FALSE(store().has_key("Car1Suspension"));
  EXPECT_EQ(shown(garage.car, "Roof", 2), (std::vector<bool>{true, false}));
  EXPECT_EQ(shown(garage.car, "Spoiler", 3), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(rims(garage.car), std::vector<std::vector<bool>>(4, {true, false, false, false}));
  EXPECT_EQ(neon->color(), rgba(kNeons[0]));
  EXPECT_EQ(paint->color(), rgba(kPaints[0].to_color()));  // "CarColor1" is not seeded: colour 0
}

TEST_F(GarageCustomizeTest, RimStyleTwoShowsOnEveryWheelAndHidesTheRest) {
  make_template();
  load("Garage");
  env.frames(1);
  garage.selector<Quenlar::Car_Ring>()->Select_Ring(2);
  EXPECT_EQ(rims(garage.car), std::vector<std::vector<bool>>(4, {false, false, true, false}));
  EXPECT_EQ(store().get_int("Car1Ring"), 2);

  // A button id outside the styles changes nothing and says so.
  for (int bad : {-1, 4}) {
    engine::log::Capture log;
    garage.selector<Quenlar::Car_Ring>()->Select_Ring(bad);
    EXPECT_TRUE(log.contains("Ring_Loader.Select_Ring: index " + std::to_string(bad) + " outside rings_1")) << bad;
    EXPECT_EQ(rims(garage.car), std::vector<std::vector<bool>>(4, {false, false, true, false}));
    EXPECT_EQ(store().get_int("Car1Ring"), 2);
  }
}

TEST_F(GarageCustomizeTest, ShortRimArrayIsSkippedOnlyWhereItEnds) {
  make_template({.rims_on_last_wheel = 2});
  engine::log::Capture log;  // the car's start meets the short array first
  load("Garage");
  env.frames(1);
  garage.selector<Quenlar::Car_Ring>()->Select_Ring(3);
  const auto shown_rims = rims(garage.car);
  for (size_t wheel = 0; wheel < 3; ++wheel) EXPECT_EQ(shown_rims[wheel], (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(shown_rims[3], (std::vector<bool>{false, false}));
  EXPECT_TRUE(log.contains("rings_4[3] missing"));
  EXPECT_EQ(store().get_int("Car1Ring"), 3);
}

TEST_F(GarageCustomizeTest, PartSelectorsShowOneEntryAndSave) {
  make_template();
  load("Garage");
  env.frames(1);
  garage.selector<Quenlar::Car_Roof>()->Select_Roof(1);
  garage.selector<Quenlar::Car_Spoiler>()->Select_Spoiler(2);
  garage.selector<Quenlar::Custume_Item>()->Select_Item(1);
  garage.selector<Quenlar::Car_Neon>()->Select_Neon(3);
  EXPECT_EQ(shown(garage.car, "Roof", 2), (std::vector<bool>{false, true}));
  EXPECT_EQ(shown(garage.car, "Spoiler", 3), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(shown(garage.car, "Items", 2), (std::vector<bool>{false, true}));
  EXPECT_EQ(neon->color(), rgba(kNeons[3]));
  EXPECT_EQ(store().get_int("Car1Roof"), 1);
  EXPECT_EQ(store().get_int("Car1Spoiler"), 2);
  EXPECT_EQ(store().get_int("Car1Item 0"), 1);
  EXPECT_EQ(store().get_int("Car1Neon"), 3);

  // Out of range: refused, logged, nothing shown or stored changes.
  engine::log::Capture log;
  garage.selector<Quenlar::Car_Roof>()->Select_Roof(2);
  garage.selector<Quenlar::Car_Spoiler>()->Select_Spoiler(-1);
  garage.selector<Quenlar::Custume_Item>()->Select_Item(7);
  garage.selector<Quenlar::Car_Neon>()->Select_Neon(4);
  EXPECT_TRUE(log.contains("Roof_Loader.Select_Roof: index 2 outside roofs (2 entries); skipped"));
  EXPECT_TRUE(log.contains("Spoiler_Loader.Select_Spoiler: index -1 outside spoilers"));
  EXPECT_TRUE(log.contains("Custume_Item_Loader.Select_Item: index 7 outside items"));
  EXPECT_TRUE(log.contains("Neon_Loader.Select_Neon: index 4 outside neons"));
  EXPECT_EQ(shown(garage.car, "Roof", 2), (std::vector<bool>{false, true}));
  EXPECT_EQ(shown(garage.car, "Spoiler", 3), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(neon->color(), rgba(kNeons[3]));
  EXPECT_EQ(store().get_int("Car1Roof"), 1);
  EXPECT_EQ(store().get_int("Car1Spoiler"), 2);
}

// Stored indices that no longer fit the car (a template with fewer parts than before) are refused
// at start: the car keeps its modelled parts and the stored values stay for a car that has them.
TEST_F(GarageCustomizeTest, StoredIndicesOutsideTheCarAreRefusedAtStart) {
  make_template();
  store().set_int("Car1Ring", 9);
  store().set_int("Car1Roof", 2);
  store().set_int("Car1Spoiler", -3);
  store().set_int("Car1Neon", 40);
  store().set_int("CarColor1", 6);
  engine::log::Capture log;
  load("Garage");
  env.frames(1);
  EXPECT_EQ(rims(garage.car), std::vector<std::vector<bool>>(4, {true, false, false, false}));
  EXPECT_EQ(shown(garage.car, "Roof", 2), (std::vector<bool>{true, false}));
  EXPECT_EQ(store().get_int("Car1Ring"), 9);
  EXPECT_EQ(store().get_int("Car1Roof"), 2);
  EXPECT_TRUE(log.contains("Car_Color.start: index 6 outside colors (6 entries)"));
  EXPECT_TRUE(log.contains("Neon_Loader.Select_Neon: index 40"));
}

TEST_F(GarageCustomizeTest, RideHeightSliderTwiceRaisesTheBodyOnce) {
  make_template();
  load("Garage");
  Object* body = garage.car->find_child("Body");
  const float modelled = body->transform().local_position().y;
  env.frames(1);
  // The slider shows the stored offset (none yet) from the end of the first frame.
  EXPECT_EQ(garage.slider->value(), 0.0f);
  for (int i = 0; i < 2; ++i) {
    garage.slider->set_value_without_notify(0.1f);
    garage.suspension->Set_Suspension();
  }
  EXPECT_FLOAT_EQ(body->transform().local_position().y, modelled + 0.1f);
  EXPECT_EQ(store().get_float("Car1Suspension"), 0.1f);

  // The next display car of this template is raised at creation, and the slider follows.
  garage.slider->set_value_without_notify(-0.2f);
  load("Garage");
  Object* next_body = garage.car->find_child("Body");
  EXPECT_FLOAT_EQ(next_body->transform().local_position().y, modelled + 0.1f);
  EXPECT_FLOAT_EQ(garage.car->find_child("Body")->get_component<Quenlar::Suspension_Loader>()->originalPosition.y, modelled);
  env.frames(1);
  EXPECT_EQ(garage.slider->value(), 0.1f);
}

TEST_F(GarageCustomizeTest, GarageColourShowsOnTheRaceCarOfTheSameId) {
  make_template();
  load("Garage");
  env.frames(1);
  garage.selector<Quenlar::Select_CarColor>()->Select_Color(3);
  EXPECT_EQ(paint->color(), rgba(kPaints[3].to_color()));
  EXPECT_EQ(store().get_int("CarColor1"), 3);
  EXPECT_EQ(trim->color(), Vec4(1, 1, 1, 1));  // only the material at materialIndex

  engine::log::Capture log;
  garage.selector<Quenlar::Select_CarColor>()->Select_Color(6);
  EXPECT_TRUE(log.contains("Car_Color.Change_Color: index 6 outside colors"));
  EXPECT_EQ(store().get_int("CarColor1"), 3);

  paint->set_color(Vec4(1, 1, 1, 1));  // so only the race car's own start can bring the colour back
  load("Race_Track_1");
  env.frames(1);
  EXPECT_EQ(race_car->find_child("Body")->get_component<Quenlar::Car_Color>()->colorID, 3);
  EXPECT_EQ(paint->color(), rgba(kPaints[3].to_color()));
}

TEST_F(GarageCustomizeTest, ColorPickerStoresUnderTruckZeroAndTintsTheDisplayCar) {
  make_template();
  load("Garage");
  env.frames(1);
  garage.selector<Quenlar::ColorPicker>()->SetColor(3);
  EXPECT_EQ(store().get_int("TruckColor0"), 3);
  EXPECT_EQ(truck->color(), rgba(kTruckColors[3]));

  // The loader restores the stored colour on the next car.
  truck->set_color(Vec4(0.5f, 0.5f, 0.5f, 1));
  load("Garage");
  env.frames(1);
  EXPECT_EQ(truck->color(), rgba(kTruckColors[3]));

  // An id past the table is stored (the loader ignores it) but tints nothing.
  engine::log::Capture log;
  garage.selector<Quenlar::ColorPicker>()->SetColor(8);
  EXPECT_EQ(store().get_int("TruckColor0"), 8);
  EXPECT_EQ(truck->color(), rgba(kTruckColors[3]));
  EXPECT_TRUE(log.contains("ColorPicker.SetColor: index 8 outside Colors (8 entries)"));
  truck->set_color(Vec4(0.5f, 0.5f, 0.5f, 1));
  load("Garage");
  env.frames(1);
  EXPECT_EQ(truck->color(), Vec4(0.5f, 0.5f, 0.5f, 1));
}

// The car panel swaps the display car inside one frame (destroy, then instantiate); selectors
// used in that frame must reach the new car, never the destroyed one.
TEST_F(GarageCustomizeTest, SelectorsReachTheNewCarInTheFrameOfASwap) {
  make_template();
  load("Garage");
  env.frames(1);
  Object* old_car = garage.car;
  env.runtime().world().destroy(old_car);
  Object* new_car = env.runtime().world().instantiate(*car_template);
  garage.selector<Quenlar::Car_Roof>()->Select_Roof(1);
  garage.selector<Quenlar::Select_CarColor>()->Select_Color(2);
  garage.slider->set_value_without_notify(0.05f);
  garage.suspension->Set_Suspension();
  EXPECT_EQ(shown(new_car, "Roof", 2), (std::vector<bool>{false, true}));
  EXPECT_FLOAT_EQ(new_car->find_child("Body")->transform().local_position().y,
                  new_car->find_child("Body")->get_component<Quenlar::Suspension_Loader>()->originalPosition.y + 0.05f);
  EXPECT_EQ(store().get_int("CarColor1"), 2);
  env.frames(1);  // the new car's own start applies what was just chosen
  EXPECT_EQ(shown(new_car, "Roof", 2), (std::vector<bool>{false, true}));
  EXPECT_EQ(paint->color(), rgba(kPaints[2].to_color()));
}

TEST_F(GarageCustomizeTest, SelectorsWithoutADisplayCarDoNothing) {
  load("Garage");  // no template: the garage has no car
  env.frames(1);
  const size_t keys = store().entries().size();
  garage.selector<Quenlar::Select_CarColor>()->Select_Color(1);
  garage.selector<Quenlar::Car_Neon>()->Select_Neon(1);
  garage.selector<Quenlar::Car_Ring>()->Select_Ring(1);
  garage.selector<Quenlar::Car_Roof>()->Select_Roof(1);
  garage.selector<Quenlar::Car_Spoiler>()->Select_Spoiler(1);
  garage.selector<Quenlar::Custume_Item>()->Select_Item(1);
  garage.suspension->Set_Suspension();
  garage.suspension->Update_Slider();
  EXPECT_EQ(store().entries().size(), keys);
  // The picker stores its key before it looks for a car.
  garage.selector<Quenlar::ColorPicker>()->SetColor(1);
  EXPECT_EQ(store().get_int("TruckColor0"), 1);
  EXPECT_EQ(garage.slider->value(), 0.15f);
}

}  // namespace
