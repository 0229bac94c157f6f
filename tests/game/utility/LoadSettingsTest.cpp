// The scene-start applier and its two companions, in race scenes loaded from documents: the
// scene-start quality table per stored value (unset and out of range included), the effects, the
// balloons, smoke, skybox and music, the race manager's position displays, the objects forced one
// frame after the start, and the shadow projectors.

#include "game/utility/Load_Settings.h"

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
#include "game/ai/Race_Manager.h"
#include "game/utility/Disable_Objects.h"
#include "game/utility/ShadowProjector_Settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace engine;
using render::AntiAliasing;
using render::LightShadows;
using render::ShadowResolution;

namespace {

// Variations of the scene document. The defaults give a race manager and music but no skyBox. A
// sky_box name has to match a material that SetUp registers, "Sky Day" or "Sky Night", because the
// document refers to it by that name.
struct SceneOptions {
  // False drops the "Positions" object together with the manager, so a test that uses it can't
  // look that object up.
  bool race_manager = true;
  // False leaves out the applier's reference alone; the "Music" object with its audio source stays
  // in the scene.
  bool music = true;
  const char* sky_box = nullptr;  // material name, or none
};

// The race scene as the applier sees it. Lights and cameras start in states no row sets (hard
// shadows at the quality's resolution, fast approximate anti-aliasing at temporal quality 1), the
// second volume is switched off, and the first volume's depth of field is off and motion blur on.
std::string race_scene(const SceneOptions& o) {
  // The applier's JSON is built piece by piece: this string leaves the object open, each optional
  // field brings its own leading comma, and the brace is closed last. With the defaults the result
  // ends in "Balloons": "Balloon Set", "music": "Music"}. The sky_box name goes in unescaped, so
  // it must not contain quotes.
  std::string loader = R"({"type": "Load_Settings", "smokeEffect": "Smoke FX", "Balloons": "Balloon Set")";
  if (o.music) loader += R"(, "music": "Music")";
  if (o.sky_box) loader += R"(, "skyBox": ")" + std::string(o.sky_box) + "\"";
  loader += "}";
  std::string doc = R"({"name": "Race_Track_1", "objects": [)";
  // The manager is loaded disabled, yet the applier must still reach it. The trailing comma after
  // "Positions" is needed because the "Music" entry follows in the same array.
  if (o.race_manager)
    doc += R"({"name": "Race Manager", "components": [{"type": "Race_Manager", "enabled": false,
               "positionUI": "Positions"}]}, {"name": "Positions"},)";
  // One light, one camera and one volume are switched off on purpose: the quality table has to
  // reach disabled components as well as enabled ones, and the tests check both of each pair.
  doc += R"(
    {"name": "Music", "components": [{"type": "AudioSource", "volume": 1}]},
    {"name": "Smoke FX"},
    {"name": "Balloon Set"},
    {"name": "Settings Loader", "components": [)" +
         loader + R"(]},
    {"name": "Global Volume", "components": [{"type": "Volume", "profile": [
       {"type": "DepthOfField", "active": false}, {"type": "MotionBlur", "active": true}]}]},
    {"name": "Second Volume", "components": [{"type": "Volume", "enabled": false,
       "profile": [{"type": "DepthOfField", "active": false}]}]},
    {"name": "Sun", "components": [{"type": "Light", "shadows": "Hard"}]},
    {"name": "Lamp", "components": [{"type": "Light", "enabled": false, "shadows": "Hard"}]},
    {"name": "Main Camera", "components": [{"type": "Camera", "anti_aliasing": "FastApproximate", "taa_quality": 1}]},
    {"name": "Mirror Camera", "components": [{"type": "Camera", "enabled": false,
       "anti_aliasing": "FastApproximate", "taa_quality": 1}]}
  ]})";
  return doc;
}

class LoadSettingsTest : public ::testing::Test {
 protected:
  // Quality and render settings are reached through a global current(), so each test starts from a
  // reset. The materials are registered before a scene loads because skyBox is resolved by name.
  // "DOF" 1 and "MotionBlur" 0 are the opposite of what the first volume's profile holds, so an
  // applier that skipped the effects would be noticed.
  void SetUp() override {
    log::reset_once();
    render::QualitySettings::current().reset();
    render::RenderSettings::reset();
    Runtime& rt = env.runtime();
    rt.assets().add(render::Material::create(nullptr, "Sky Day"), "Sky Day");
    rt.assets().add(render::Material::create(nullptr, "Sky Night"), "Sky Night");
    render::RenderSettings::current().skybox = material("Sky Night");
    SettingsStore::current().set_int("DOF", 1);
    SettingsStore::current().set_int("MotionBlur", 0);
  }
  // The tests change the global level, the pipeline assets and the skybox, so these are reset
  // again for whatever runs next in the same process.
  void TearDown() override {
    render::QualitySettings::current().reset();
    render::RenderSettings::reset();
  }

  // Loads the scene and runs its first frame, in which the applier starts.
  void start_race(const SceneOptions& o = {}) {
    // The applier reads the store when it starts, so settings must be written before this call.
    // Calling it again in one test reloads a fresh scene, and objects found earlier must then be
    // looked up anew. A failed ASSERT here returns from this helper, not from the calling test.
    data::register_scene_text(env.runtime(), "Race_Track_1", race_scene(o));
    ASSERT_TRUE(env.runtime().load_scene_now("Race_Track_1"));
    env.frames(1);
  }
  // Every pipeline asset at a render scale no row uses, with HDR as given.
  static void mark_assets(bool hdr) {
    // All levels are marked, not just the current one, because the applier may switch level and
    // the test then reads the asset of the new one. Each level must still have its asset, since
    // the pointers are used unchecked.
    render::QualitySettings& q = render::QualitySettings::current();
    for (int i = 0; i < q.count(); ++i) {
      q.level_asset(i)->render_scale = 0.25f;
      q.level_asset(i)->supports_hdr = hdr;
    }
  }

  // The lookups below dereference what this finds, so a wrong name ends the run instead of failing
  // an expectation.
  Object* object(const char* path) const { return env.world().find_by_path(path); }
  render::Light& light(const char* name) const { return *object(name)->get_component<render::Light>(); }
  render::Camera& camera(const char* name) const { return *object(name)->get_component<render::Camera>(); }
  Volume& volume(const char* name) const { return *object(name)->get_component<Volume>(); }
  render::Material* material(const char* name) { return env.runtime().assets().find<render::Material>(name); }

  // Mutable so that the const lookups above can hand out objects that tests may change.
  mutable testcar::CarRuntime env;
};

// ---- the scene-start quality table ----------------------------------------------------------------

struct StartQualityCase {
  // The expected state after the applier's start. When applied is false, the fields from
  // engine_level to taa_quality are ignored and the test compares with the scene's starting state
  // instead; skybox_cleared counts in both cases.
  const char* name;
  std::optional<int> stored;  // none: never written
  bool applied;               // false: no quality change at all
  int engine_level;
  float render_scale;
  bool hdr;
  // Expected enabled state of both volumes, whichever state each started in.
  bool volumes;
  LightShadows shadows;
  ShadowResolution resolution;  // FromQuality: left as it was
  AntiAliasing anti_aliasing;
  int taa_quality;  // 1: left as it was
  bool skybox_cleared;
};

class LoadSettingsQualityTest : public LoadSettingsTest, public ::testing::WithParamInterface<StartQualityCase> {};

// Runs the applier once per row against a state chosen so that both a missing write and an
// unwanted one show up.
TEST_P(LoadSettingsQualityTest, StoredQualityPicksItsRow) {
  const StartQualityCase& c = GetParam();
  if (c.stored) SettingsStore::current().set_int("QualityLevel", *c.stored);
  // Level 5 is not the result of a row in the table, whose levels are 0 to 2, so an untouched
  // level can be told from an applied one.
  render::QualitySettings::current().set_level(5);
  // HDR starts as the opposite of what the row expects: Quality0 expects false, so the assets
  // start at true. Rows that apply nothing start at false and must stay there.
  const bool hdr_before = c.applied ? !c.hdr : false;
  mark_assets(hdr_before);
  start_race({.sky_box = nullptr});

  const render::QualitySettings& q = render::QualitySettings::current();
  // For stored values without a row, the expected values are the ones written in the scene
  // document: hard shadows and fast approximate anti-aliasing.
  const LightShadows shadows = c.applied ? c.shadows : LightShadows::Hard;
  const AntiAliasing aa = c.applied ? c.anti_aliasing : AntiAliasing::FastApproximate;
  EXPECT_EQ(q.level(), c.applied ? c.engine_level : 5);
  EXPECT_EQ(q.current_pipeline_asset()->render_scale, c.applied ? c.render_scale : 0.25f);
  EXPECT_EQ(q.current_pipeline_asset()->supports_hdr, c.applied ? c.hdr : hdr_before);
  // The volumes start as on and off. Quality 0 must therefore switch the first one off, and
  // qualities 1 to 5 must switch the second one on.
  EXPECT_EQ(volume("Global Volume").enabled(), c.applied ? c.volumes : true);
  EXPECT_EQ(volume("Second Volume").enabled(), c.applied ? c.volumes : false);
  for (const char* name : {"Sun", "Lamp"}) {
    EXPECT_EQ(light(name).shadows, shadows) << name;
    EXPECT_EQ(light(name).shadow_resolution, c.applied ? c.resolution : ShadowResolution::FromQuality) << name;
  }
  for (const char* name : {"Main Camera", "Mirror Camera"}) {
    EXPECT_EQ(camera(name).anti_aliasing, aa) << name;
    EXPECT_EQ(camera(name).taa_quality, c.applied ? c.taa_quality : 1) << name;
  }
  // With no skyBox on the applier, the two lowest rows leave the scene without a skybox.
  EXPECT_EQ(render::RenderSettings::current().skybox.get(), c.skybox_cleared ? nullptr : material("Sky Night"));
  // The effects follow "DOF" 1 and "MotionBlur" 0 whatever the quality, on the first volume only.
  EXPECT_TRUE(volume("Global Volume").profile.try_get<DepthOfField>()->active);
  // At quality 0 the first volume is itself disabled, but its profile must still take the stored
  // effect settings.
  EXPECT_FALSE(volume("Global Volume").profile.try_get<MotionBlur>()->active);
  EXPECT_FALSE(volume("Second Volume").profile.try_get<DepthOfField>()->active);
}

// Never written and 0 give the same result. Qualities 3 to 5 share engine level 2 and differ in
// render scale (0.7, 0.89, 1.0), with High shadow resolution at 3 and VeryHigh above. 7 and -1 lie
// outside the table on either side. GoogleTest accepts just letters, digits and underscores in
// these names, hence "QualityMinus1".
INSTANTIATE_TEST_SUITE_P(
    EveryValue, LoadSettingsQualityTest,
    ::testing::Values(
        StartQualityCase{"Unset", std::nullopt, true, 0, 0.5f, false, false, LightShadows::None,
                         ShadowResolution::FromQuality, AntiAliasing::None, 1, true},
        StartQualityCase{"Quality0", 0, true, 0, 0.5f, false, false, LightShadows::None, ShadowResolution::FromQuality,
                         AntiAliasing::None, 1, true},
        StartQualityCase{"Quality1", 1, true, 0, 0.5f, true, true, LightShadows::None, ShadowResolution::FromQuality,
                         AntiAliasing::None, 1, true},
        StartQualityCase{"Quality2", 2, true, 1, 0.5f, true, true, LightShadows::Soft, ShadowResolution::Medium,
                         AntiAliasing::Temporal, 3, false},
        StartQualityCase{"Quality3", 3, true, 2, 0.7f, true, true, LightShadows::Soft, ShadowResolution::High,
                         AntiAliasing::Temporal, 4, false},
        StartQualityCase{"Quality4", 4, true, 2, 0.89f, true, true, LightShadows::Soft, ShadowResolution::VeryHigh,
                         AntiAliasing::Temporal, 4, false},
        StartQualityCase{"Quality5", 5, true, 2, 1.0f, true, true, LightShadows::Soft, ShadowResolution::VeryHigh,
                         AntiAliasing::Temporal, 4, false},
        StartQualityCase{"Quality7", 7, false, 0, 0.0f, false, false, LightShadows::None,
                         ShadowResolution::FromQuality, AntiAliasing::None, 1, false},
        StartQualityCase{"QualityMinus1", -1, false, 0, 0.0f, false, false, LightShadows::None,
                         ShadowResolution::FromQuality, AntiAliasing::None, 1, false}),
    [](const ::testing::TestParamInfo<StartQualityCase>& i) { return std::string(i.param.name); });

TEST_F(LoadSettingsTest, WithoutAPipelineAssetOnlyTheLevelChanges) {
  SettingsStore::current().set_int("QualityLevel", 3);
  render::QualitySettings& q = render::QualitySettings::current();
  // Both the assets per level and the default are cleared, so that none is left for the applier to
  // find. Stored quality 3 still moves the engine to level 2, but the lights, cameras and volumes
  // keep the document's state.
  for (int i = 0; i < q.count(); ++i) q.set_level_asset(i, nullptr);
  q.set_default_asset(nullptr);
  start_race({.sky_box = "Sky Day"});
  EXPECT_EQ(q.level(), 2);
  EXPECT_EQ(light("Sun").shadows, LightShadows::Hard);
  EXPECT_EQ(camera("Main Camera").anti_aliasing, AntiAliasing::FastApproximate);
  EXPECT_FALSE(volume("Second Volume").enabled());
  // The routine ends there: the effects keep the profile's state.
  EXPECT_FALSE(volume("Global Volume").profile.try_get<DepthOfField>()->active);
  EXPECT_TRUE(volume("Global Volume").profile.try_get<MotionBlur>()->active);
  // The steps before the table did run.
  EXPECT_EQ(render::RenderSettings::current().skybox.get(), material("Sky Day"));
}

// ---- objects, skybox, music and positions ---------------------------------------------------------

TEST_F(LoadSettingsTest, SwitchKeysShowHideOrLeaveTheirObjects) {
  struct Case {
    int stored;
    bool initially, expected;
  };
  // 0 hides, 1 shows, and 2 leaves the object as it was, which takes two rows to prove, one from
  // each starting state.
  for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, true, true}, Case{2, false, false}}) {
    SettingsStore::current().set_int("Wheel Smoke", c.stored);
    SettingsStore::current().set_int("Balloons", c.stored);
    // start_race can't be used here: the initial state has to be set after the load but before the
    // first frame, in which the applier acts.
    data::register_scene_text(env.runtime(), "Race_Track_1", race_scene({}));
    ASSERT_TRUE(env.runtime().load_scene_now("Race_Track_1"));
    object("Smoke FX")->set_active(c.initially);
    object("Balloon Set")->set_active(c.initially);
    env.frames(1);
    EXPECT_EQ(object("Smoke FX")->active_self(), c.expected) << c.stored << " from " << c.initially;
    EXPECT_EQ(object("Balloon Set")->active_self(), c.expected) << c.stored << " from " << c.initially;
  }
}

TEST_F(LoadSettingsTest, SkyBoxSetReplacesTheSkyboxAtEveryQuality) {
  for (int stored : {0, 3, 7}) {
    SettingsStore::current().set_int("QualityLevel", stored);
    // Set back on each pass, since the pass before left "Sky Day" and a skipped step would go
    // unseen. Quality 0 would clear the skybox if the applier had none of its own, and 7 has no
    // row at all.
    render::RenderSettings::current().skybox = material("Sky Night");
    start_race({.sky_box = "Sky Day"});
    EXPECT_EQ(render::RenderSettings::current().skybox.get(), material("Sky Day")) << stored;
  }
}

TEST_F(LoadSettingsTest, MusicVolumeComesFromTheStoreAndZeroWhenNeverWritten) {
  SettingsStore::current().delete_key("Music");
  start_race();
  // The document gives the source volume 1, so 0 proves that the applier wrote it. The stored 0.35
  // needs a second start to be read, while Update_MusicVolume acts on the source at once.
  EXPECT_EQ(object("Music")->get_component<AudioSource>()->volume(), 0.0f);
  SettingsStore::current().set_float("Music", 0.35f);
  start_race();
  EXPECT_EQ(object("Music")->get_component<AudioSource>()->volume(), 0.35f);
  env.world().find_first<Quenlar::Load_Settings>()->Update_MusicVolume(0.5f);
  EXPECT_EQ(object("Music")->get_component<AudioSource>()->volume(), 0.5f);
}

TEST_F(LoadSettingsTest, MissingMusicIsLoggedAndTheLaterStepsStillRun) {
  SettingsStore::current().set_int("QualityLevel", 5);
  log::Capture capture;
  // The log line names the component and the unset field. Render scale and depth of field then
  // stand for the steps after the music, the quality table and the effects.
  start_race({.music = false});
  EXPECT_TRUE(capture.contains("Load_Settings.music"));
  EXPECT_EQ(render::QualitySettings::current().current_pipeline_asset()->render_scale, 1.0f);
  EXPECT_TRUE(volume("Global Volume").profile.try_get<DepthOfField>()->active);
}

TEST_F(LoadSettingsTest, RaceManagerGetsBothPositionDisplays) {
  struct Case {
    int local, panel;
    bool markers, shown;
  };
  // 3 switches a display on; 0 and 1 leave it off. The first two rows cross the values, so mixing
  // up the two keys would fail. The markers are a flag on the manager, the panel is the active
  // state of its positionUI object.
  for (const Case& c : {Case{3, 0, true, false}, Case{0, 3, false, true}, Case{1, 1, false, false}}) {
    SettingsStore::current().set_int("ShowLocalPosition", c.local);
    SettingsStore::current().set_int("ShowPositionUI", c.panel);
    start_race();
    const Quenlar::Race_Manager& manager = *env.world().find_first<Quenlar::Race_Manager>();
    EXPECT_EQ(manager.showLocalPosition, c.markers) << c.local;
    EXPECT_EQ(object("Positions")->active_self(), c.shown) << c.panel;
  }
}

// A front-end scene has no race: the position keys have nothing to act on, and the applier goes on
// to the quality and the effects.
TEST_F(LoadSettingsTest, WithoutARaceManagerThePositionStepIsSkipped) {
  SettingsStore::current().set_int("ShowLocalPosition", 3);
  SettingsStore::current().set_int("ShowPositionUI", 0);
  SettingsStore::current().set_int("QualityLevel", 5);
  log::Capture capture;
  start_race({.race_manager = false});
  ASSERT_EQ(env.world().find_first<Quenlar::Race_Manager>(), nullptr);
  // Warnings would be accepted; an error line would not, because a scene without a race is a
  // normal case.
  for (const LogLine& l : capture.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
  EXPECT_EQ(render::QualitySettings::current().current_pipeline_asset()->render_scale, 1.0f);
  EXPECT_TRUE(volume("Global Volume").profile.try_get<DepthOfField>()->active);
}

// ---- companions -----------------------------------------------------------------------------------

// Records, in its update, whether an object is active: what the frame sees before its end.
class ActiveProbe : public Component {
 public:
  Ref<Object> watched;
  std::vector<bool> seen;
  // Adds one entry per frame. An empty reference is recorded as false, the same as an inactive
  // object.
  void update() override { seen.push_back(watched && watched->active_self()); }
};

TEST_F(LoadSettingsTest, DisableObjectsForcesItsTargetsAtTheEndOfTheFirstFrame) {
  SettingsStore::current().set_int("Wheel Smoke", 1);
  env.runtime().register_scene("Forced", SceneSource{nullptr, [](World& w) {
                                 Object* smoke = w.create_object("Smoke FX");
                                 smoke->set_active(false);
                                 Object* rocks = w.create_object("Rocks");
                                 w.create_object("Loader")->add_component<Quenlar::Load_Settings>()->smokeEffect = smoke;
                                 auto* forced = w.create_object("Forced")->add_component<Quenlar::Disable_Objects>();
                                 forced->isActive = false;
                                 // The empty entry sits in the middle so that "Rocks" after it
                                 // shows the loop goes on; the log must name its index, 1.
                                 forced->targets = {smoke, nullptr, rocks};
                                 w.create_object("Probe")->add_component<ActiveProbe>()->watched = smoke;
                               }});
  log::Capture capture;
  ASSERT_TRUE(env.runtime().load_scene_now("Forced"));
  // Two frames are needed: the probe's first update sees the smoke that the applier has just
  // shown, its second sees what the end of frame 1 left behind.
  env.frames(2);
  // The applier showed the smoke at start; the forced state took over at the end of frame 1.
  EXPECT_EQ(env.world().find_first<ActiveProbe>()->seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(env.world().find_by_path("Rocks")->active_self());
  EXPECT_TRUE(capture.contains("Disable_Objects.targets[1]"));

  // Again whenever it is asked, to the state it holds.
  auto* forced = env.world().find_first<Quenlar::Disable_Objects>();
  forced->isActive = true;
  // Takes effect within the call, with no frame run in between, and passes over the empty target
  // again.
  forced->Update_Objects();
  EXPECT_TRUE(env.world().find_by_path("Smoke FX")->active_self());
  EXPECT_TRUE(env.world().find_by_path("Rocks")->active_self());
}

TEST_F(LoadSettingsTest, ShadowProjectorHidesOnlyWhenReflectionIsTwo) {
  // 3 is included to show that the test is for exactly 2, not for 2 and above. The scene is loaded
  // anew for each value because the component is checked after its first frame.
  for (const auto& [stored, visible] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}, std::pair{3, true}}) {
    SettingsStore::current().set_int("Reflection", stored);
    env.runtime().register_scene("Projectors", SceneSource{nullptr, [](World& w) {
                                   w.create_object("Blob Shadow")->add_component<Quenlar::ShadowProjector_Settings>();
                                 }});
    ASSERT_TRUE(env.runtime().load_scene_now("Projectors"));
    env.frames(1);
    EXPECT_EQ(env.world().find_by_path("Blob Shadow")->active_self(), visible) << stored;
  }
}

}  // namespace
