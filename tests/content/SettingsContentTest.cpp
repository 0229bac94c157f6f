// The settings content: the settings panel document with every widget bound to its setter, loaded
// without a store write; the generated race scenes' applier and its objects, the frame-rate
// panel, the panel inside the pause panel; the project's quality levels under both quality tables;
// and a change made in the pause menu of a running race that a restart of the game keeps.
#include "ContentRuntime.h"

#include "content/tools/scene/SceneSettings.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Projector.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/volume/DepthOfField.h"
#include "engine/render/volume/MotionBlur.h"
#include "engine/render/volume/Volume.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/car/EasyCarController.h"
#include "game/utility/Disable_Objects.h"
#include "game/utility/FPSCounter.h"
#include "game/utility/Load_Settings.h"
#include "game/utility/SettingsMenu.h"
#include "game/utility/ShadowProjector_Settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using contenttest::ContentRuntime;
using contenttest::kContentDir;
using engine::Object;
using engine::SettingsStore;
using engine::render::AntiAliasing;
using engine::render::LightShadows;
using engine::render::QualitySettings;

constexpr const char* kPanel = "Canvas/Settings Panel";

int stored(const char* key) { return SettingsStore::current().get_int(key); }
float stored_float(const char* key) { return SettingsStore::current().get_float(key); }

std::string errors(const engine::log::Capture& log) {
  std::string out;
  for (const auto& l : log.lines())
    if (l.level == engine::LogLevel::Error) out += l.text + "\n";
  return out;
}

// The quality levels as a fresh process has them, then the project's document on top, its assets
// found as the game finds them.
void install_project_quality_levels(ContentRuntime& content) {
  QualitySettings::current().reset();
  ASSERT_TRUE(engine::load_pipeline_document(content.runner->runtime(), kContentDir));
}

// ---- the panel document ---------------------------------------------------------------------------

// The front end's use of the panel: under a canvas, closed through the start-up component.
std::string menu_with_panel() {
  nlohmann::json canvas{{"name", "Canvas"},
                        {"layer", "UI"},
                        {"components", {{{"type", "Canvas"}, {"reference_resolution", {1280, 720}}}}},
                        {"children", {content::scene::settings_panel("Settings Panel", "Canvas", "Main Utility")}}};
  nlohmann::json scene{{"name", "Panel Menu"},
                       {"objects", {{{"name", "Main Utility"}, {"components", {{{"type", "MainUtility"}}}}}, canvas}}};
  return scene.dump();
}

class SettingsPanelDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    QualitySettings::current().reset();
    engine::render::RenderSettings::reset();
    engine::log::reset_once();
    ASSERT_TRUE(content.runner->load_json(menu_with_panel())) << content.runner->error();
  }
  void TearDown() override { QualitySettings::current().reset(); }

  Object* find(const std::string& path) { return content.runner->world().find_by_path(path); }
  Object& panel() { return *find(kPanel); }
  void open() {
    panel().set_active(true);
    content.runner->step(1);
  }

  ContentRuntime content;
};

TEST_F(SettingsPanelDocument, LoadsClosedAndOpensOnTheStoredValuesWithoutAWrite) {
  EXPECT_FALSE(panel().active_self());
  ASSERT_NE(panel().get_component<Quenlar::SettingsMenu>(), nullptr);
  content.runner->step(1);  // the start-up component has seeded a first run
  const std::vector<engine::SettingsEntry> seeded = SettingsStore::current().entries();
  const int level = QualitySettings::current().level();

  engine::log::Capture log;
  open();
  EXPECT_EQ(errors(log), "");
  struct Shown {
    const char* widget;
    int value;
  };
  for (const Shown& s : {Shown{"Quality", 2}, Shown{"Controls", 0}, Shown{"Depth Of Field", 0}, Shown{"Motion Blur", 0},
                         Shown{"Wheel Smoke", 1}, Shown{"Display FPS", 0}, Shown{"Dynamic Camera", 1},
                         Shown{"Balloons", 0}})
    EXPECT_EQ(find(std::string(kPanel) + "/" + s.widget)->get_component<engine::Dropdown>()->value(), s.value)
        << s.widget;
  EXPECT_EQ(find(std::string(kPanel) + "/Tilt Sensitivity")->get_component<engine::Slider>()->value(), 100.0f);
  EXPECT_EQ(find(std::string(kPanel) + "/Tilt Value")->get_component<engine::Text>()->text, "100");
  EXPECT_EQ(find(std::string(kPanel) + "/Music Volume")->get_component<engine::Slider>()->value(), 0.7f);
  EXPECT_TRUE(find(std::string(kPanel) + "/Position Panel")->get_component<engine::Toggle>()->is_on());
  EXPECT_FALSE(find(std::string(kPanel) + "/Position Markers")->get_component<engine::Toggle>()->is_on());

  content.runner->step(2);
  const std::vector<engine::SettingsEntry> after = SettingsStore::current().entries();
  ASSERT_EQ(after.size(), seeded.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].value, seeded[i].value) << after[i].key;
  EXPECT_EQ(QualitySettings::current().level(), level) << "opening the panel ran a quality table";
}

// Each row: the widget the menu's field names, its one bound setter, the change a player makes and
// the key that change must store (the toggles store at the end of the frame).
TEST_F(SettingsPanelDocument, EveryWidgetIsTheMenusAndSavesThroughItsOwnSetter) {
  content.runner->step(1);
  open();
  Quenlar::SettingsMenu& menu = *panel().get_component<Quenlar::SettingsMenu>();
  auto widget = [&](const char* name) { return find(std::string(kPanel) + "/" + name); };
  auto dropdown = [&](const char* name) { return widget(name)->get_component<engine::Dropdown>(); };
  struct Row {
    const char* widget;
    engine::Component* field;  // what the menu's field resolved to
    const engine::UiEventBase* event;
    const char* setter;
    size_t options;  // dropdown entries; 0 for the other widgets
    std::function<void()> change;
    std::function<void()> check;
  };
  auto slider = [&](const char* name) { return widget(name)->get_component<engine::Slider>(); };
  auto toggle = [&](const char* name) { return widget(name)->get_component<engine::Toggle>(); };
  auto dd = [&](const char* name, engine::Ref<engine::Dropdown>& field, const char* setter, size_t options, int value,
                const char* key) {
    return Row{name, field.get(), &dropdown(name)->on_value_changed, setter, options,
               [=] { dropdown(name)->set_value(value); }, [=] { EXPECT_EQ(stored(key), value) << key; }};
  };
  const std::vector<Row> rows = {
      dd("Quality", menu.qualityLevel, "Set_QualityLevel", 6, 5, "QualityLevel"),
      dd("Controls", menu.controlType, "Set_ControlType", 3, 2, "ControlType"),
      dd("Depth Of Field", menu.depthOfField, "Set_DOF", 2, 1, "DOF"),
      dd("Motion Blur", menu.motionBlur, "Set_MotionBlur", 2, 1, "MotionBlur"),
      dd("Wheel Smoke", menu.wheelSmoke, "Set_WheelSmoke", 2, 0, "Wheel Smoke"),
      dd("Display FPS", menu.displayFPS, "Set_DisplayFPS", 2, 1, "Display FPS"),
      dd("Dynamic Camera", menu.dynamicCamera, "Set_DynamicCamera", 2, 0, "Dynamic Camera"),
      dd("Balloons", menu.Balloons, "Set_Balloons", 2, 1, "Balloons"),
      Row{"Tilt Sensitivity", menu.AccelSensibility.get(), &slider("Tilt Sensitivity")->on_value_changed,
          "Accelometer_Sensibility", 0, [&] { slider("Tilt Sensitivity")->set_value(55.5f); },
          [&] {
            EXPECT_EQ(stored_float("accelSensibility"), 55.5f);
            EXPECT_EQ(menu.AccelSensibilityInfo->text, "55.5");
          }},
      Row{"Music Volume", menu.musicVolume.get(), &slider("Music Volume")->on_value_changed, "Music_Volume", 0,
          [&] { slider("Music Volume")->set_value(0.25f); },
          [&] {
            EXPECT_EQ(stored_float("Music"), 0.25f);
            EXPECT_EQ(menu.musicVolumeInfo->text, "0.25");
          }},
      Row{"Position Panel", menu.positionUI.get(), &toggle("Position Panel")->on_value_changed, "Toggle_PositionUI",
          0, [&] { toggle("Position Panel")->toggle(); },
          [&] {
            EXPECT_EQ(stored("ShowPositionUI"), 3) << "not before the end of the frame";
            content.runner->step(1);
            EXPECT_EQ(stored("ShowPositionUI"), 0);
          }},
      Row{"Position Markers", menu.localPosition.get(), &toggle("Position Markers")->on_value_changed,
          "Toggle_LocalPosition", 0, [&] { toggle("Position Markers")->toggle(); },
          [&] {
            content.runner->step(1);
            EXPECT_EQ(stored("ShowLocalPosition"), 3);
          }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.widget);
    ASSERT_NE(widget(r.widget), nullptr);
    EXPECT_EQ(&r.field->object(), widget(r.widget)) << "the menu's field names another object";
    ASSERT_EQ(r.event->persistent_calls().size(), 1u);
    const engine::PersistentCall& c = r.event->persistent_calls()[0];
    EXPECT_EQ(c.target.get(), &menu);
    EXPECT_EQ(c.method, r.setter);
    if (r.options) {
      EXPECT_EQ(dropdown(r.widget)->options.size(), r.options);
    }
    r.change();
    r.check();
  }
  // The tilt range holds the first-run gain and the one the input writes for an unset gain.
  EXPECT_LE(slider("Tilt Sensitivity")->min_value(), 10.0f);
  EXPECT_GE(slider("Tilt Sensitivity")->max_value(), 100.0f);
  EXPECT_EQ(slider("Music Volume")->min_value(), 0.0f);
  EXPECT_EQ(slider("Music Volume")->max_value(), 1.0f);
}

TEST_F(SettingsPanelDocument, BackClosesThePanel) {
  open();
  find(std::string(kPanel) + "/Back")->get_component<engine::Button>()->click();
  EXPECT_FALSE(panel().active_self());
  // Without a closer there is nothing to close it with, so no dead button either.
  EXPECT_EQ(content::scene::settings_panel("P", "Canvas").dump().find("\"Back\""), std::string::npos);
}

// ---- the race scenes ------------------------------------------------------------------------------

// The race scene the single-scene cases use.
constexpr const char* kRace = "Race_Track_1";

bool is_under(const Object* o, const Object* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// One case a race scene: the game ships four levels, each a full race scene.
class RaceSceneSettings : public ::testing::TestWithParam<std::string> {
 protected:
  void TearDown() override { QualitySettings::current().reset(); }
};

TEST_P(RaceSceneSettings, CarriesTheApplierItsObjectsAndThePanel) {
  const std::string& name = GetParam();
  {
    ContentRuntime content;
    install_project_quality_levels(content);
    ASSERT_TRUE(content.runner->load_scene(name)) << content.runner->error();
    engine::World& world = content.runner->world();

    auto* applier = world.find_first<Quenlar::Load_Settings>();
    ASSERT_NE(applier, nullptr);
    EXPECT_TRUE(applier->music && applier->smokeEffect && applier->Balloons && applier->skyBox);
    // The first volume holds both effects, so the applier and the panel reach them.
    EXPECT_NE(Quenlar::quality::first_volume_effect<engine::DepthOfField>(world), nullptr);
    EXPECT_NE(Quenlar::quality::first_volume_effect<engine::MotionBlur>(world), nullptr);

    auto* forced = world.find_first<Quenlar::Disable_Objects>();
    ASSERT_NE(forced, nullptr);
    ASSERT_FALSE(forced->targets.empty());
    for (const auto& t : forced->targets) EXPECT_TRUE(t);
    // Wet ground raises no dust, dry ground no spray.
    EXPECT_EQ(forced->targets[0]->name(), name == "Race_Track_2" ? "Dust" : "Spray");

    const auto projectors = world.find_all<Quenlar::ShadowProjector_Settings>();
    EXPECT_FALSE(projectors.empty());
    for (auto* p : projectors) EXPECT_NE(p->object().get_component<engine::render::Projector>(), nullptr);

    auto* counter = world.find_first<Quenlar::FPSCounter>();
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(counter->text && counter->panel);
    EXPECT_FALSE(is_under(&counter->object(), counter->panel.get())) << "hiding the panel would stop the counter";

    Object* pause = world.find_by_path("Race UI/Pause Panel");
    ASSERT_NE(pause, nullptr);
    Object* panel = world.find_by_path("Race UI/Pause Panel/Settings Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->get_component<Quenlar::SettingsMenu>(), nullptr);

    content.runner->step(2);
    EXPECT_EQ(world.find_first<Quenlar::Disable_Objects>()->targets[0]->active_self(), false);
    pause->set_active(true);
    world.find_by_path("Race UI/Pause Panel/Settings Button")->get_component<engine::Button>()->click();
    EXPECT_TRUE(panel->active_self());
    world.find_by_path("Race UI/Pause Panel/Settings Panel/Back")->get_component<engine::Button>()->click();
    EXPECT_FALSE(panel->active_self());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, RaceSceneSettings,
                         ::testing::Values("Race_Track_1", "Race_Track_2", "Race_Track_3", "Race_Track_4"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

// ---- the project's quality levels -----------------------------------------------------------------

// Both tables pick one of the project's levels and write its own pipeline asset; a level the
// tables do not pick keeps the document's values.
TEST(ProjectQualityLevels, BothTablesActOnTheLevelsOfTheDocument) {
  ContentRuntime content;
  install_project_quality_levels(content);
  QualitySettings& q = QualitySettings::current();
  ASSERT_EQ(q.count(), 6);
  for (int i = 0; i < q.count(); ++i) ASSERT_NE(q.level_asset(i), nullptr) << i;
  const float untouched_distance = q.level_asset(5)->shadow_distance;

  ASSERT_TRUE(content.runner->load_json(menu_with_panel())) << content.runner->error();
  content.runner->step(1);
  content.runner->world().find_by_path(kPanel)->set_active(true);
  content.runner->step(1);
  auto* quality = content.runner->world().find_by_path(std::string(kPanel) + "/Quality")->get_component<engine::Dropdown>();
  struct MenuRow {
    int value, level;
    float scale;
  };
  for (const MenuRow& r : {MenuRow{0, 0, 0.4f}, MenuRow{1, 1, 0.5f}, MenuRow{2, 2, 0.5f}, MenuRow{3, 3, 0.7f},
                           MenuRow{4, 3, 0.89f}, MenuRow{5, 3, 1.0f}}) {
    quality->set_value(r.value);
    EXPECT_EQ(q.level(), r.level) << r.value;
    EXPECT_EQ(q.current_pipeline_asset(), q.level_asset(r.level).get()) << r.value;
    EXPECT_EQ(q.level_asset(r.level)->render_scale, r.scale) << r.value;
    EXPECT_TRUE(q.level_asset(r.level)->supports_hdr) << r.value;
  }
  EXPECT_EQ(q.level_asset(5)->shadow_distance, untouched_distance);

  // The scene-start table, through a race scene's applier.
  struct StartRow {
    int value, level;
    float scale;
    bool hdr;
  };
  for (const StartRow& r : {StartRow{0, 0, 0.5f, false}, StartRow{1, 0, 0.5f, true}, StartRow{2, 1, 0.5f, true},
                            StartRow{3, 2, 0.7f, true}, StartRow{4, 2, 0.89f, true}, StartRow{5, 2, 1.0f, true}}) {
    SettingsStore::current().set_int("QualityLevel", r.value);
    ASSERT_TRUE(content.runner->load_scene(kRace)) << content.runner->error();
    content.runner->step(1);
    EXPECT_EQ(q.level(), r.level) << r.value;
    EXPECT_EQ(q.current_pipeline_asset(), q.level_asset(r.level).get()) << r.value;
    EXPECT_EQ(q.level_asset(r.level)->render_scale, r.scale) << r.value;
    EXPECT_EQ(q.level_asset(r.level)->supports_hdr, r.hdr) << r.value;
  }
  q.reset();
}

// ---- a change in the pause menu, then a restart of the game -----------------------------------------

class StoreFile {
 public:
  StoreFile() : path_(fs::temp_directory_path() / ("offroad_settings_" + std::to_string(::getpid()) + ".db")) {
    fs::remove(path_);
  }
  ~StoreFile() { fs::remove(path_); }
  // The game's store for the next run, as `offroad --settings <file>` opens it.
  void open() const { SettingsStore::set_current(std::make_unique<SettingsStore>(SettingsStore::open(path_))); }

 private:
  fs::path path_;
};

TEST(PauseMenuSettings, TakeEffectInTheRunningRaceAndOutliveARestart) {
  const std::string scene = kRace;
  StoreFile file;
  {
    ContentRuntime game;  // one run of the game; its end closes the store
    file.open();
    install_project_quality_levels(game);
    ASSERT_TRUE(game.runner->load_scene(scene)) << game.runner->error();
    game.runner->step(5);
    engine::World& world = game.runner->world();
    ASSERT_EQ(stored("QualityLevel"), 2) << "the first run's quality";

    world.find_by_path("Race UI/Pause Panel")->set_active(true);
    world.find_by_path("Race UI/Pause Panel/Settings Button")->get_component<engine::Button>()->click();
    game.runner->step(1);
    const std::string panel = "Race UI/Pause Panel/Settings Panel/";
    world.find_by_path(panel + "Quality")->get_component<engine::Dropdown>()->set_value(0);
    world.find_by_path(panel + "Wheel Smoke")->get_component<engine::Dropdown>()->set_value(0);

    // At once, on what the running race holds: the panel's row 0 and every car's smoke.
    const QualitySettings& q = QualitySettings::current();
    EXPECT_EQ(q.level(), 0);
    EXPECT_EQ(q.current_pipeline_asset()->render_scale, 0.4f);
    for (auto* l : engine::render::Light::all_lights(world)) EXPECT_EQ(l->shadows, LightShadows::None);
    for (auto* c : engine::render::Camera::all_cameras(world)) EXPECT_EQ(c->anti_aliasing, AntiAliasing::None);
    const auto cars = world.find_all<Quenlar::EasyCarController>();
    ASSERT_GE(cars.size(), 2u);
    for (auto* car : cars) EXPECT_FALSE(car->enableWheelEffects) << car->object().name();
    EXPECT_FALSE(world.find_by_path("Start Smoke")->active_self());
  }
  {
    ContentRuntime game;  // the next start of the game, with a fresh process's quality levels
    file.open();
    install_project_quality_levels(game);
    ASSERT_TRUE(game.runner->load_scene(scene)) << game.runner->error();
    game.runner->step(2);
    engine::World& world = game.runner->world();
    EXPECT_EQ(stored("QualityLevel"), 0);
    EXPECT_EQ(stored("Wheel Smoke"), 0);
    // The applier's row 0 at the start of the race.
    const QualitySettings& q = QualitySettings::current();
    EXPECT_EQ(q.level(), 0);
    EXPECT_EQ(q.current_pipeline_asset()->render_scale, 0.5f);
    EXPECT_FALSE(q.current_pipeline_asset()->supports_hdr);
    for (auto* v : world.find_all<engine::Volume>()) EXPECT_FALSE(v->enabled());
    EXPECT_FALSE(world.find_by_path("Start Smoke")->active_self());
    for (auto* car : world.find_all<Quenlar::EasyCarController>()) EXPECT_FALSE(car->enableWheelEffects);
    // The panel opens on the stored values.
    world.find_by_path("Race UI/Pause Panel")->set_active(true);
    world.find_by_path("Race UI/Pause Panel/Settings Button")->get_component<engine::Button>()->click();
    game.runner->step(1);
    EXPECT_EQ(world.find_by_path("Race UI/Pause Panel/Settings Panel/Quality")->get_component<engine::Dropdown>()->value(),
              0);
  }
  QualitySettings::current().reset();
}

}  // namespace
