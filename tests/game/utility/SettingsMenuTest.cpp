// The settings panel loaded from scene documents and driven through its widgets' bound calls: the
// quiet load after a first run, the quality table row by row, every switch with its effect on the
// objects present, the toggles saved at the end of the frame, and a change that outlives a restart.

#include "game/utility/SettingsMenu.h"

#include "../TestCar.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/volume/DepthOfField.h"
#include "engine/render/volume/MotionBlur.h"
#include "engine/render/volume/Volume.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Race_Manager.h"
#include "game/utility/FPSCounter.h"
#include "game/utility/InputSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using render::AntiAliasing;
using render::LightShadows;
using render::ShadowResolution;

namespace {

// ---- scene documents ----------------------------------------------------------------------------

std::string widget(const std::string& name, const std::string& component) {
  // Wraps one component in an object that also has a RectTransform and an Image. Both arguments go
  // into the JSON as they are, without escaping, so a name must not hold quotes and the component
  // must be a complete JSON object.
  return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Image"}, )" + component + "]}";
}

// Gives the member that binds a widget's change event to one SettingsMenu method. The target is
// looked up by name, so each scene that uses these widgets needs an object called "Settings" that
// carries the component.
std::string bound(const std::string& method) {
  return R"("on_value_changed": [{"target": "Settings", "type": "SettingsMenu", "method": ")" + method + R"("}])";
}

// Builds a dropdown whose value is the index of the selected option, so for {"Off", "On"} a 1
// means On. It is the state the scene document gives the widget, before the panel loads the saved
// settings over it.
std::string dropdown(const std::string& name, const std::vector<std::string>& options, int value,
                     const std::string& method) {
  std::string opts;
  // The separator goes in front of each option except the first, which keeps a trailing comma out
  // of the JSON array.
  for (const std::string& o : options) opts += std::string(opts.empty() ? "" : ", ") + R"({"text": ")" + o + R"("})";
  return widget(name, R"({"type": "Dropdown", "options": [)" + opts + R"(], "value": )" + std::to_string(value) +
                          ", " + bound(method) + "}");
}

// The panel's widgets hold scene values that differ from a first run's, so that loading them shows.
std::string panel_widgets() {
  // Two-way settings are dropdowns as well, and their index 0 or 1 is the number saved under the
  // key. Only the position panel and the markers use real toggles.
  const std::vector<std::string> off_on = {"Off", "On"};
  return dropdown("Quality", {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}, 5, "Set_QualityLevel") +
         ", " + dropdown("Control", {"Arrows", "Joystick", "Tilt"}, 2, "Set_ControlType") + ", " +
         dropdown("DOF", off_on, 1, "Set_DOF") + ", " + dropdown("Motion Blur", off_on, 1, "Set_MotionBlur") + ", " +
         dropdown("Wheel Smoke", off_on, 0, "Set_WheelSmoke") + ", " +
         dropdown("Display FPS", off_on, 1, "Set_DisplayFPS") + ", " +
         dropdown("Dynamic Camera", off_on, 0, "Set_DynamicCamera") + ", " +
         dropdown("Balloons", off_on, 1, "Set_Balloons") + ", " +
         widget("Accel", R"({"type": "Slider", "min_value": 10, "max_value": 200, "value": 50, )" +
                             bound("Accelometer_Sensibility") + "}") +
         ", " + widget("Accel Info", R"({"type": "Text", "text": "scene accel"})") + ", " +
         widget("Music", R"({"type": "Slider", "min_value": 0, "max_value": 1, "value": 0.2, )" + bound("Music_Volume") +
                             "}") +
         ", " + widget("Music Info", R"({"type": "Text", "text": "scene music"})") + ", " +
         widget("Position Panel Toggle", R"({"type": "Toggle", "is_on": false, )" + bound("Toggle_PositionUI") + "}") +
         ", " + widget("Markers Toggle", R"({"type": "Toggle", "is_on": true, )" + bound("Toggle_LocalPosition") + "}");
}

// Shared by both scenes. Each path must match a widget name in panel_widgets(), so renaming a
// widget there means changing its path here and the names the tests look up.
const char* kSettingsMenu = R"({"type": "SettingsMenu", "qualityLevel": "Canvas/Quality",
  "controlType": "Canvas/Control", "depthOfField": "Canvas/DOF", "motionBlur": "Canvas/Motion Blur",
  "wheelSmoke": "Canvas/Wheel Smoke", "displayFPS": "Canvas/Display FPS", "dynamicCamera": "Canvas/Dynamic Camera",
  "Balloons": "Canvas/Balloons", "AccelSensibility": "Canvas/Accel", "AccelSensibilityInfo": "Canvas/Accel Info",
  "musicVolume": "Canvas/Music", "musicVolumeInfo": "Canvas/Music Info",
  "positionUI": "Canvas/Position Panel Toggle", "localPosition": "Canvas/Markers Toggle"})";

// The front end: the start-up component (which seeds a fresh store at creation) and the panel.
std::string menu_scene() {
  // There is no volume, light, camera, input component or settings applier here, so a setter finds
  // no scene object to change. SettersInAFrontEndSceneOnlySave depends on that.
  return R"({"name": "Menu", "objects": [
    {"name": "Main Utility", "components": [{"type": "MainUtility"}]},
    {"name": "Settings", "components": [)" +
         std::string(kSettingsMenu) + R"(]},
    {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}], "children": [)" +
         panel_widgets() + "]}]}";
}

// A race scene as the settings touch it: the applier and its objects, the objects forced by
// Disable_Objects, the frame-rate counter, volumes, lights and cameras (some switched off, one
// on an inactive object), the input component and the race manager. The two game components are
// switched off so that only the settings act on them.
std::string race_scene() {
  // Some entries exist to tell two outcomes apart. The second volume shows whether a setter
  // reaches one volume or all of them, and the lamp and the mirror camera show whether
  // switched-off components are reached. "Trees" belongs to Disable_Objects alone, not to the
  // loader.
  return R"({"name": "Race_Track_1", "objects": [
    {"name": "Race Manager", "components": [{"type": "Race_Manager", "enabled": false, "positionUI": "Canvas/Positions"}]},
    {"name": "Input", "components": [{"type": "InputSystem", "enabled": false,
       "joystick": "Canvas/Joystick", "arrowKeys": "Canvas/Arrows"}]},
    {"name": "Music", "components": [{"type": "AudioSource", "volume": 1}]},
    {"name": "Smoke FX"},
    {"name": "Balloon Set"},
    {"name": "Trees"},
    {"name": "Settings Loader", "components": [{"type": "Load_Settings", "music": "Music",
       "smokeEffect": "Smoke FX", "Balloons": "Balloon Set", "skyBox": "Sky Day"}]},
    {"name": "Forced", "components": [{"type": "Disable_Objects", "isActive": false, "targets": ["Trees"]}]},
    {"name": "FPS", "components": [{"type": "FPSCounter", "text": "Canvas/FPS Text", "panel": "Canvas/FPS Panel"}]},
    {"name": "Global Volume", "components": [{"type": "Volume", "profile": [
       {"type": "DepthOfField", "active": false}, {"type": "MotionBlur", "active": false}]}]},
    {"name": "Second Volume", "components": [{"type": "Volume", "profile": [{"type": "DepthOfField", "active": false}]}]},
    {"name": "Sun", "components": [{"type": "Light"}]},
    {"name": "Lamp", "components": [{"type": "Light", "enabled": false}]},
    {"name": "Stored Lamp", "active": false, "components": [{"type": "Light"}]},
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Mirror Camera", "components": [{"type": "Camera", "enabled": false}]},
    {"name": "Settings", "components": [)" +
         std::string(kSettingsMenu) + R"(]},
    {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}], "children": [
       {"name": "Positions"}, {"name": "Joystick"}, {"name": "Arrows"},
       {"name": "FPS Panel"}, )" +
         widget("FPS Text", R"({"type": "Text"})") + ", " + panel_widgets() + "]}]}";
}

// ---- fixture ------------------------------------------------------------------------------------

class SettingsMenuTest : public ::testing::Test {
 protected:
  // The once-only log record, the quality settings and the render settings are reached without the
  // runtime, so a new fixture object does not renew them. Without these resets a message logged
  // once in an earlier test could be missing in a later one.
  void SetUp() override {
    log::reset_once();
    render::QualitySettings::current().reset();
    render::RenderSettings::reset();
    Runtime& rt = env.runtime();
    // The race scene's loader names "Sky Day". "Sky Night" is named by no scene and serves as a
    // marker: if it is still the skybox after a change, the change left the skybox alone.
    rt.assets().add(render::Material::create(nullptr, "Sky Day"), "Sky Day");
    rt.assets().add(render::Material::create(nullptr, "Sky Night"), "Sky Night");
    data::register_scene_text(rt, "Menu", menu_scene());
    data::register_scene_text(rt, "Race_Track_1", race_scene());
  }
  // Tests change pipeline assets and even remove them, so the shared state is put back for
  // whatever runs next in the same process.
  void TearDown() override {
    render::QualitySettings::current().reset();
    render::RenderSettings::reset();
  }

  // Loads a scene and runs its first frame, in which the panel (and the applier) start.
  void enter(const char* scene) {
    // The ASSERT macros need a function returning void, so the panel is handed over through the
    // member menu instead of a return value.
    ASSERT_TRUE(env.runtime().load_scene_now(scene)) << scene;
    env.frames(1);
    menu = env.world().find_first<Quenlar::SettingsMenu>();
    ASSERT_NE(menu, nullptr);
  }

  Object* object(const std::string& path) const { return env.world().find_by_path(path); }
  // Finds a component by the name of its object below "Canvas". Inside the tests this member and
  // dropdown() below hide the free functions of the same names, which build JSON text, so an
  // unqualified call in a test body means the live widget.
  template <class T> T& widget(const std::string& name) const {
    Object* o = object("Canvas/" + name);
    EXPECT_NE(o, nullptr) << name;
    return *o->get_component<T>();
  }
  Dropdown& dropdown(const std::string& name) const { return widget<Dropdown>(name); }
  render::Material* material(const char* name) { return env.runtime().assets().find<render::Material>(name); }

  static int stored(std::string_view key) { return SettingsStore::current().get_int(key); }
  static float stored_float(std::string_view key) { return SettingsStore::current().get_float(key); }

  // Mutable because the const lookup helpers above need the world from it.
  mutable testcar::CarRuntime env;
  // Points into the scene that is loaded now. It has to be fetched again after each load or
  // reload, as the old component goes away with its scene.
  Quenlar::SettingsMenu* menu = nullptr;
};

// ---- loading ------------------------------------------------------------------------------------

TEST_F(SettingsMenuTest, PanelShowsTheFirstRunValuesAndLoadingSavesNothing) {
  // The order matters: the store is emptied first so that the start-up component finds a fresh
  // one, and the snapshot is taken after the load but before any frame. What differs later was
  // therefore written by the panel.
  SettingsStore::current().delete_all();
  ASSERT_TRUE(env.runtime().load_scene_now("Menu"));  // the start-up component seeds the store here
  const std::vector<SettingsEntry> seeded = SettingsStore::current().entries();
  const int level_before = render::QualitySettings::current().level();
  // The panel starts in the first frame. The second leaves time for a toggle save begun there to
  // reach the store, where the comparison below would find it.
  env.frames(2);
  menu = env.world().find_first<Quenlar::SettingsMenu>();

  struct Row {
    const char* widget;
    int value;
  };
  // Each expected value differs from the one in the scene document, for example Quality 2 against
  // 5 and Control 0 against 2, so a widget the load skipped would fail here.
  for (const Row& r : {Row{"Quality", 2}, Row{"Control", 0}, Row{"Wheel Smoke", 1}, Row{"Dynamic Camera", 1},
                       Row{"Display FPS", 0}, Row{"Balloons", 0}, Row{"DOF", 0}, Row{"Motion Blur", 0}})
    EXPECT_EQ(dropdown(r.widget).value(), r.value) << r.widget;
  EXPECT_EQ(widget<Slider>("Accel").value(), 100.0f);
  EXPECT_EQ(widget<Text>("Accel Info").text, "100");
  EXPECT_EQ(widget<Slider>("Music").value(), 0.7f);
  EXPECT_EQ(widget<Text>("Music Info").text, "scene music");  // not written by the load
  EXPECT_TRUE(widget<Toggle>("Position Panel Toggle").is_on());
  EXPECT_FALSE(widget<Toggle>("Markers Toggle").is_on());

  // Nothing was notified: no key rewritten (the toggles' end-of-frame saves never started) and no
  // quality table ran, although the scene's quality dropdown held 5.
  const std::vector<SettingsEntry> after = SettingsStore::current().entries();
  // The entries are compared by position, so an added, removed or changed key fails, and so would
  // a different order of the same keys.
  ASSERT_EQ(after.size(), seeded.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].key, seeded[i].key);
    EXPECT_EQ(after[i].value, seeded[i].value) << after[i].key;
  }
  // The dropdown moved from 5 to 2 during the load. Had that notified Set_QualityLevel, the table
  // would have chosen a level itself.
  EXPECT_EQ(render::QualitySettings::current().level(), level_before);
}

TEST_F(SettingsMenuTest, MissingWidgetIsLoggedOnceAndTheRestStillLoads) {
  // 1 is neither the scene's value (2) nor that of a first run (0), so finding it in the dropdown
  // proves that it came from the store.
  SettingsStore::current().set_int("ControlType", 1);
  ASSERT_TRUE(env.runtime().load_scene_now("Menu"));
  menu = env.world().find_first<Quenlar::SettingsMenu>();
  // The reference is cleared between the load and the first frame, because the panel fills its
  // widgets when it starts. Clearing it after that frame would leave the load itself untested.
  menu->musicVolume.reset();
  log::Capture capture;
  env.frames(1);
  EXPECT_EQ(dropdown("Control").value(), 1);
  EXPECT_TRUE(widget<Toggle>("Position Panel Toggle").is_on());
  menu->Music_Volume();  // a bound call without its widget saves nothing
  EXPECT_EQ(stored_float("Music"), 0.7f);
  int lines = 0;
  // Each comparison adds 0 or 1. The load and the direct call to Music_Volume both meet the
  // missing slider, yet together they may log only one line.
  for (const LogLine& l : capture.lines()) lines += l.text.find("SettingsMenu.musicVolume") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// ---- the quality table ----------------------------------------------------------------------------

struct QualityCase {
  // The dropdown index, which is also the number saved under "QualityLevel". It is not the
  // engine's level: 3, 4 and 5 all select engine level 3.
  int value;
  int engine_level;
  // Written to the pipeline asset of the chosen level. It is the one column that separates the
  // values 3, 4 and 5, with 0.7, 0.89 and 1.0.
  float render_scale;
  LightShadows shadows;
  ShadowResolution resolution;  // FromQuality: left as it was
  AntiAliasing anti_aliasing;
  int taa_quality;  // 1: left as it was
  // True when the row puts the loader's "Sky Day" back as the skybox; false when the row leaves
  // the skybox alone, so that the marker "Sky Night" must remain.
  bool skybox_from_loader;
};

// Every light, camera and volume starts in a state no row sets, so each column shows whether its
// row wrote it; every pipeline asset starts with render scale 0.25 and HDR off.
class SettingsMenuQualityTest : public SettingsMenuTest, public ::testing::WithParamInterface<QualityCase> {
 protected:
  void arrange_untouched_state() {
    render::QualitySettings& q = render::QualitySettings::current();
    // All levels are prepared, not just the current one, because the row under test switches to
    // another level and writes to the asset found there.
    for (int i = 0; i < q.count(); ++i) {
      q.level_asset(i)->render_scale = 0.25f;
      q.level_asset(i)->supports_hdr = false;
    }
    for (Volume* v : env.world().find_all<Volume>()) v->set_enabled(false);
    for (render::Light* l : render::Light::all_lights(env.world())) {
      l->shadows = LightShadows::Hard;
      l->shadow_resolution = ShadowResolution::FromQuality;
    }
    // Set by name so that the lamp on the inactive object holds Hard whether or not all_lights()
    // lists it. The test then expects Hard to survive each row.
    object("Stored Lamp")->get_component<render::Light>()->shadows = LightShadows::Hard;
    for (render::Camera* c : render::Camera::all_cameras(env.world())) {
      c->anti_aliasing = AntiAliasing::FastApproximate;
      c->taa_quality = 1;
    }
    render::RenderSettings::current().skybox = material("Sky Night");
  }
};

// Runs once for each QualityCase. It sets the dropdown as a player would, then checks the saved
// number, the engine level with its pipeline asset, and the volumes, lights, cameras and skybox of
// the race scene.
TEST_P(SettingsMenuQualityTest, RowAppliesToEveryObjectPresent) {
  const QualityCase& c = GetParam();
  // Stores a different value first, 1 for case 0 and 0 for the others. The panel then loads that
  // one, so set_value below is a real change and the saved number cannot be left over from the
  // start.
  SettingsStore::current().set_int("QualityLevel", c.value == 0 ? 1 : 0);
  enter("Race_Track_1");
  // This must come after enter(), since the settings applier starts in the first frame and would
  // write its own scene-start values over the prepared state.
  arrange_untouched_state();

  dropdown("Quality").set_value(c.value);

  EXPECT_EQ(stored("QualityLevel"), c.value);
  const render::QualitySettings& q = render::QualitySettings::current();
  EXPECT_EQ(q.level(), c.engine_level);
  // Comparing the pointers shows that the level's own asset is in use and not another one that
  // happens to hold the same numbers.
  EXPECT_EQ(q.current_pipeline_asset(), q.level_asset(c.engine_level).get());
  EXPECT_EQ(q.current_pipeline_asset()->render_scale, c.render_scale);
  EXPECT_TRUE(q.current_pipeline_asset()->supports_hdr);
  // Each row switches on both volumes. The depth of field setter, by contrast, reaches only the
  // first one.
  for (Volume* v : env.world().find_all<Volume>()) EXPECT_TRUE(v->enabled()) << v->object().name();
  // The light on "Lamp" is switched off, but its object is active, so it must get the same values
  // as "Sun". The same goes for the mirror camera further down.
  for (const char* name : {"Sun", "Lamp"}) {
    const render::Light& l = *object(name)->get_component<render::Light>();
    EXPECT_EQ(l.shadows, c.shadows) << name;
    EXPECT_EQ(l.shadow_resolution, c.resolution) << name;
  }
  EXPECT_EQ(object("Stored Lamp")->get_component<render::Light>()->shadows, LightShadows::Hard);
  for (const char* name : {"Main Camera", "Mirror Camera"}) {
    const render::Camera& cam = *object(name)->get_component<render::Camera>();
    EXPECT_EQ(cam.anti_aliasing, c.anti_aliasing) << name;
    EXPECT_EQ(cam.taa_quality, c.taa_quality) << name;
  }
  EXPECT_EQ(render::RenderSettings::current().skybox.get(), material(c.skybox_from_loader ? "Sky Day" : "Sky Night"));
}

// Reading one row: value 1 selects engine level 1 at scale 0.5, gives soft shadows of low
// resolution, turns anti-aliasing off, leaves taa_quality at the prepared 1 and restores the
// loader's skybox. The lambda names the tests Quality0 to Quality5, since a test name may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryValue, SettingsMenuQualityTest,
    ::testing::Values(
        QualityCase{0, 0, 0.4f, LightShadows::None, ShadowResolution::FromQuality, AntiAliasing::None, 1, true},
        QualityCase{1, 1, 0.5f, LightShadows::Soft, ShadowResolution::Low, AntiAliasing::None, 1, true},
        QualityCase{2, 2, 0.5f, LightShadows::Soft, ShadowResolution::Medium, AntiAliasing::Temporal, 3, false},
        QualityCase{3, 3, 0.7f, LightShadows::Soft, ShadowResolution::High, AntiAliasing::Temporal, 4, false},
        QualityCase{4, 3, 0.89f, LightShadows::Soft, ShadowResolution::High, AntiAliasing::Temporal, 4, false},
        QualityCase{5, 3, 1.0f, LightShadows::Soft, ShadowResolution::High, AntiAliasing::Temporal, 4, false}),
    [](const ::testing::TestParamInfo<QualityCase>& i) { return "Quality" + std::to_string(i.param.value); });

// Without a pipeline asset the setter still saves the number and switches the level, but the rest
// of the row is left out. Every object gets a state that row 1 would overwrite, so a single write
// shows.
TEST_F(SettingsMenuTest, QualityWithoutAPipelineAssetSavesAndSetsTheLevelOnly) {
  enter("Race_Track_1");
  render::QualitySettings& q = render::QualitySettings::current();
  // The assets of all levels and the default one are cleared, so that neither kind can serve as
  // the current asset. SetUp and TearDown reset the shared quality settings around this.
  for (int i = 0; i < q.count(); ++i) q.set_level_asset(i, nullptr);
  q.set_default_asset(nullptr);
  render::Light& sun = *object("Sun")->get_component<render::Light>();
  sun.shadows = LightShadows::Hard;
  render::Camera& cam = *object("Main Camera")->get_component<render::Camera>();
  cam.anti_aliasing = AntiAliasing::FastApproximate;
  object("Second Volume")->get_component<Volume>()->set_enabled(false);
  render::RenderSettings::current().skybox = material("Sky Night");

  dropdown("Quality").set_value(1);

  EXPECT_EQ(stored("QualityLevel"), 1);
  EXPECT_EQ(q.level(), 1);
  // Row 1 would have given soft shadows, no anti-aliasing, an enabled volume and "Sky Day"; the
  // checks from here on expect the marker states instead.
  EXPECT_EQ(sun.shadows, LightShadows::Hard);
  EXPECT_EQ(cam.anti_aliasing, AntiAliasing::FastApproximate);
  EXPECT_FALSE(object("Second Volume")->get_component<Volume>()->enabled());
  EXPECT_EQ(render::RenderSettings::current().skybox.get(), material("Sky Night"));
}

// ---- switches and sliders -----------------------------------------------------------------------

TEST_F(SettingsMenuTest, WheelSmokeReachesEveryCarAndTheForcedObjects) {
  // The cars are built only after the panel has started, so the setter has to find them at the
  // time of the change and cannot use a list made at the start.
  enter("Race_Track_1");
  std::vector<Quenlar::EasyCarController*> cars;
  for (const char* tag : {"Player", "Racer", "Racer"})
    cars.push_back(testcar::build_test_car(env.world(), {.name = std::string(tag) + " Car", .tag = tag}).controller);
  Object* smoke = object("Smoke FX");
  Object* trees = object("Trees");

  struct Step {
    int value;
    bool effects;
  };
  for (const Step& s : {Step{0, false}, Step{1, true}, Step{0, false}}) {
    // Shown again before each step, so that finding it hidden afterwards means Disable_Objects
    // acted in this very step. It is hidden even when the effects go on, because its own isActive
    // is false.
    trees->set_active(true);
    dropdown("Wheel Smoke").set_value(s.value);
    EXPECT_EQ(stored("Wheel Smoke"), s.value);
    for (Quenlar::EasyCarController* car : cars) EXPECT_EQ(car->enableWheelEffects, s.effects) << car->object().name();
    EXPECT_EQ(smoke->active_self(), s.effects);
    EXPECT_FALSE(trees->active_self()) << "Disable_Objects re-forces its targets";
  }
}

// The cases run in order in one scene and build on each other: "off" cases follow their "on"
// cases, and the depth of field case expects motion blur still off because its case comes later.
// Moving or removing a case can change what its neighbours prove.
TEST_F(SettingsMenuTest, EverySettingSavesItsKeyAndAppliesAtOnce) {
  enter("Race_Track_1");
  struct Case {
    const char* name;
    // Change and check are kept apart and run back to back with no frame between them, so an
    // effect that came only with the next frame would fail.
    std::function<void()> change;
    std::function<void()> check;
  };
  Volume& first = *object("Global Volume")->get_component<Volume>();
  Volume& second = *object("Second Volume")->get_component<Volume>();
  // The component is disabled in the scene, so the values checked on it come from the setter and
  // not from its own updates. These references stay valid as no case loads a scene.
  Quenlar::InputSystem& input = *env.world().find_first<Quenlar::InputSystem>();
  const std::vector<Case> cases = {
      {"depth of field on, first volume only", [&] { dropdown("DOF").set_value(1); },
       [&] {
         EXPECT_EQ(stored("DOF"), 1);
         EXPECT_TRUE(first.profile.try_get<DepthOfField>()->active);
         EXPECT_FALSE(second.profile.try_get<DepthOfField>()->active);
         // Both effects sit in the same profile, so this shows that switching one leaves the other
         // as it was.
         EXPECT_FALSE(first.profile.try_get<MotionBlur>()->active);
       }},
      {"motion blur on", [&] { dropdown("Motion Blur").set_value(1); },
       [&] {
         EXPECT_EQ(stored("MotionBlur"), 1);
         EXPECT_TRUE(first.profile.try_get<MotionBlur>()->active);
       }},
      {"depth of field off", [&] { dropdown("DOF").set_value(0); },
       [&] {
         EXPECT_EQ(stored("DOF"), 0);
         EXPECT_FALSE(first.profile.try_get<DepthOfField>()->active);
       }},
      {"balloons on", [&] { dropdown("Balloons").set_value(1); },
       [&] {
         EXPECT_EQ(stored("Balloons"), 1);
         EXPECT_TRUE(object("Balloon Set")->active_self());
       }},
      {"balloons off", [&] { dropdown("Balloons").set_value(0); },
       [&] {
         EXPECT_EQ(stored("Balloons"), 0);
         EXPECT_FALSE(object("Balloon Set")->active_self());
       }},
      {"frame-rate panel on", [&] { dropdown("Display FPS").set_value(1); },
       [&] {
         EXPECT_EQ(stored("Display FPS"), 1);
         EXPECT_TRUE(object("Canvas/FPS Panel")->active_self());
       }},
      {"frame-rate panel off", [&] { dropdown("Display FPS").set_value(0); },
       [&] { EXPECT_FALSE(object("Canvas/FPS Panel")->active_self()); }},
      {"dynamic camera off: saved only", [&] { dropdown("Dynamic Camera").set_value(0); },
       [&] { EXPECT_EQ(stored("Dynamic Camera"), 0); }},
      {"tilt control", [&] { dropdown("Control").set_value(2); },
       [&] {
         // The control type is a choice of one: 2 turns tilt on, and with it the joystick goes off
         // and the arrow keys are hidden.
         EXPECT_EQ(stored("ControlType"), 2);
         EXPECT_TRUE(input.accelInput);
         EXPECT_FALSE(input.joystickControl);
         EXPECT_FALSE(object("Canvas/Arrows")->active_self());
       }},
      {"joystick control", [&] { dropdown("Control").set_value(1); },
       [&] {
         EXPECT_EQ(stored("ControlType"), 1);
         EXPECT_TRUE(input.joystickControl);
         EXPECT_TRUE(object("Canvas/Joystick")->active_self());
       }},
      {"tilt gain", [&] { widget<Slider>("Accel").set_value(55.5f); },
       [&] {
         EXPECT_EQ(stored_float("accelSensibility"), 55.5f);
         // The label shows the number in short form, without padding zeros. 55.5 stays "55.5", and
         // the next case rounds 123.456789 to the seven digits of "123.4568".
         EXPECT_EQ(widget<Text>("Accel Info").text, "55.5");
         EXPECT_EQ(input.accelSensibility, 55.5f);
       }},
      {"tilt gain of many digits", [&] { widget<Slider>("Accel").set_value(123.456789f); },
       [&] { EXPECT_EQ(widget<Text>("Accel Info").text, "123.4568"); }},
      {"music volume", [&] { widget<Slider>("Music").set_value(0.25f); },
       [&] {
         EXPECT_EQ(stored_float("Music"), 0.25f);
         EXPECT_EQ(widget<Text>("Music Info").text, "0.25");
         EXPECT_EQ(object("Music")->get_component<AudioSource>()->volume(), 0.25f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    c.check();
  }
}

// Each setter must save its value in a scene that has nothing to apply it to, and do so without
// logging. Quality is the exception to saving only, as the engine level belongs to no scene object
// and changes here too.
TEST_F(SettingsMenuTest, SettersInAFrontEndSceneOnlySave) {
  enter("Menu");
  // Capturing starts after the scene has loaded, so only messages from the setters and the frame
  // after them count.
  log::Capture capture;
  dropdown("Wheel Smoke").set_value(0);
  dropdown("Balloons").set_value(1);
  dropdown("DOF").set_value(1);
  dropdown("Display FPS").set_value(1);
  dropdown("Control").set_value(2);
  widget<Slider>("Music").set_value(0.5f);
  dropdown("Quality").set_value(4);
  env.frames(1);
  EXPECT_EQ(stored("Wheel Smoke"), 0);
  EXPECT_EQ(stored("Balloons"), 1);
  EXPECT_EQ(stored("DOF"), 1);
  EXPECT_EQ(stored("Display FPS"), 1);
  EXPECT_EQ(stored("ControlType"), 2);
  EXPECT_EQ(stored_float("Music"), 0.5f);
  EXPECT_EQ(stored("QualityLevel"), 4);
  // Value 4 maps to engine level 3, so the saved number and the level differ on purpose.
  EXPECT_EQ(render::QualitySettings::current().level(), 3);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
}

// ---- toggles --------------------------------------------------------------------------------------

TEST_F(SettingsMenuTest, TogglesSaveAtTheEndOfTheFrameEvenWhenPaused) {
  enter("Race_Track_1");
  // Created after the panel has started, so the save at the end of the frame has to look the cars
  // up itself.
  std::vector<Quenlar::Car_Position*> cars;
  for (const char* name : {"Player Car", "Racer Car"})
    cars.push_back(env.world().create_object(name)->add_component<Quenlar::Car_Position>());
  cars[0]->set_enabled(false);  // switched-off components are reached too
  Object* panel = object("Canvas/Positions");
  // With game time stopped, a save that waited for scaled time to pass would not happen. The
  // toggles must work from the pause menu as well.
  env.runtime().time().set_time_scale(0.0f);

  // The panel loaded the markers as off and the position panel as on, so both calls are real
  // changes and go in opposite directions.
  widget<Toggle>("Markers Toggle").set_is_on(true);
  widget<Toggle>("Position Panel Toggle").set_is_on(false);
  EXPECT_EQ(stored("ShowLocalPosition"), 0) << "not saved in the same frame";
  // A toggle is saved as 3 for on and 0 for off, not as 1 and 0. Here the old 3 is still stored
  // although the toggle is already off.
  EXPECT_EQ(stored("ShowPositionUI"), 3);
  EXPECT_FALSE(cars[1]->displayPosition);
  EXPECT_TRUE(panel->active_self());

  env.frames(1);
  EXPECT_EQ(stored("ShowLocalPosition"), 3);
  EXPECT_EQ(stored("ShowPositionUI"), 0);
  for (Quenlar::Car_Position* car : cars) EXPECT_TRUE(car->displayPosition) << car->object().name();
  EXPECT_FALSE(panel->active_self());

  // Two changes in one frame: each save reads the toggle as it is at the end of the frame.
  widget<Toggle>("Markers Toggle").set_is_on(false);
  widget<Toggle>("Markers Toggle").set_is_on(true);
  widget<Toggle>("Position Panel Toggle").set_is_on(true);
  env.frames(1);
  EXPECT_EQ(stored("ShowLocalPosition"), 3);
  EXPECT_EQ(stored("ShowPositionUI"), 3);
  EXPECT_TRUE(panel->active_self());
}

// ---- across a restart -----------------------------------------------------------------------------

TEST_F(SettingsMenuTest, ChangeInTheRaceOutlivesARestart) {
  // Starting from 0 makes the later choice of 5 a change, and the scene itself begins with a low
  // row, so the high values at the end cannot come from the first load.
  SettingsStore::current().set_int("QualityLevel", 0);
  enter("Race_Track_1");
  dropdown("Quality").set_value(5);
  dropdown("Motion Blur").set_value(1);
  ASSERT_TRUE(env.runtime().reload_scene());
  env.frames(2);  // the switch at the end of the first frame, the new scene's start in the second
  // The panel found by enter() belonged to the scene that was just replaced.
  menu = env.world().find_first<Quenlar::SettingsMenu>();

  // The new scene's panel shows the saved values and its applier used the scene-start row of 5.
  EXPECT_EQ(dropdown("Quality").value(), 5);
  EXPECT_EQ(dropdown("Motion Blur").value(), 1);
  const render::QualitySettings& q = render::QualitySettings::current();
  // The scene-start row differs from the one the dropdown applies for the same value 5: engine
  // level 2 instead of 3, and very high shadow resolution instead of high. Finding 2 shows that
  // the applier ran in the new scene and that the level was not just left over.
  EXPECT_EQ(q.level(), 2);
  EXPECT_EQ(q.current_pipeline_asset()->render_scale, 1.0f);
  EXPECT_EQ(object("Sun")->get_component<render::Light>()->shadow_resolution, ShadowResolution::VeryHigh);
  // The scene document has motion blur inactive, so after the reload only the saved setting can
  // have switched it on.
  EXPECT_TRUE(object("Global Volume")->get_component<Volume>()->profile.try_get<MotionBlur>()->active);
}

}  // namespace
