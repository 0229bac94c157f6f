/*
 * Runs the front end's start-up component inside a real engine runtime with no audio device, and
 * judges it by the settings it leaves behind, the panels it shows and the scene that ends up
 * active. The fixture swaps in an in-memory settings store and registers a Menu scene whose
 * builder creates the component, lets the test's hook edit it and publishes a pointer to it.
 * Loading Menu therefore acts as one program start, and loading it again as the next start on the
 * same store. The hook must be set before that load, and each load replaces the pointer.
 */
#include "game/utility/MainUtility.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/SettingsStore.h"
#include "game/GameTypes.h"
#include "game/utility/SettingsKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

using namespace engine;
using Quenlar::MainUtility;
using Quenlar::Quality_Level;
namespace settings = Quenlar::settings;

namespace {

using Value = std::variant<std::int32_t, float>;

// The variant's alternative matters as much as the number: 800 becomes an integer and 0.7f a
// float, and the comparison fails if the game stores the right number under the other type.
struct Expected {
  std::string key;
  Value value;
};

// What a first start on a fresh store leaves behind, written out independently of the game's
// table; the screen is 800 x 480 in these tests.
const std::vector<Expected>& fresh_store_after_first_start() {
  // These rows need not be in key order, since the test that uses them sorts a converted copy
  // before comparing.
  static const std::vector<Expected> rows = {
      {"OriginalX", 800},
      {"OriginalY", 480},
      {"QualityLevel", 2},
      {"Difficulty Level", 0},
      {"ControlType", 0},
      {"accelSensibility", 100.0f},
      {"SteeringWheelSens", 250.0f},
      {"CarColor0", 0},
      {"Music", 0.7f},
      {"ShowPositionUI", 3},
      {"Car0", 3},
      {"Level0", 3},
      {"Award_Level_0", 3},
      {"Award_Level_1", 3},
      {"Award_Level_2", 3},
      {"Award_Level_3", 3},
      {"TotalScores", 1400},
      {"Display FPS", 0},
      {"Sun Shaft", 0},
      {"Dynamic Camera", 1},
      {"Wheel Smoke", 1},
      {"Balloons", 0},
      {"FirstRun", 3},
      {"Target FPS", 60},
  };
  return rows;
}

// Store contents as comparable (key, value) pairs; the value's alternative is the stored type.
std::vector<std::pair<std::string, SettingsValue>> dump() {
  // Keys and values are copied, so a dump taken before some action stays unchanged while the store
  // is written or wiped.
  std::vector<std::pair<std::string, SettingsValue>> out;
  for (const SettingsEntry& e : SettingsStore::current().entries()) out.emplace_back(e.key, e.value);
  return out;
}

// Each test gets its own store and runtime, so nothing a test writes reaches the next one through
// the settings.
class MainUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::register_game_types();
    register_audio_components();
    // The swap comes before the runtime exists, so settings traffic from the runtime and its
    // components goes to the memory store. The store that was current is handed back here and kept
    // for TearDown.
    previous_store_ = SettingsStore::set_current(std::make_unique<SettingsStore>(SettingsStore::in_memory()));
    rt = std::make_unique<Runtime>();
    install_audio(*rt, AudioDevice::none());
    // These numbers are the ones expected under OriginalX and OriginalY. Developer mode is on by
    // default because the H and E tests depend on it; the test that needs it off switches it off
    // before entering the menu.
    rt->app().set_screen_size(800, 480);
    rt->app().set_developer_mode(true);
    // The front-end scene: the start-up component, its exit panel and its loading screen.
    rt->register_scene("Menu", SceneSource{nullptr, [this](World& w) { build_menu(w); }});
    // Building Garage does not touch the utility pointer, so after a switch to it the tests look
    // only at the active scene's name.
    rt->register_scene("Garage", SceneSource{nullptr, [](World& w) { w.create_object("garage floor"); }});
  }
  // The runtime is destroyed first, while the memory store is still current; the other order would
  // let its shutdown run against the process's own store.
  void TearDown() override {
    rt.reset();
    SettingsStore::set_current(std::move(previous_store_));
  }

  // Both panels start inactive, so finding one active later proves that the component showed it.
  void build_menu(World& w) {
    Object* exit_panel = w.create_object("Exit Panel");
    exit_panel->set_active(false);
    Object* loading = w.create_object("Loading");
    loading->set_active(false);
    Object* o = w.create_object("Main Utility");
    utility = o->add_component<MainUtility>();
    utility->exitMenu = exit_panel;
    utility->Loading = loading;
    // The hook runs last and can override anything set above. It stays in place for later loads
    // until a test assigns another; the check is needed because calling an empty std::function
    // throws.
    if (configure) configure(*utility);
  }

  // Loads the menu scene now: MainUtility acts at creation.
  MainUtility& enter_menu() {
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a reference.
    EXPECT_TRUE(rt->load_scene_now("Menu"));
    return *utility;
  }

  // The key is down for one frame and up for the next. Without the release frame, two calls in a
  // row would look like one long hold instead of two presses.
  void press(KeyCode key) {
    rt->input().inject_key(key, true);
    rt->frame(0.02f);
    rt->input().inject_key(key, false);
    rt->frame(0.02f);
  }

  std::unique_ptr<Runtime> rt;
  // Not owned: the component belongs to the scene's world. Null until Menu is first built.
  MainUtility* utility = nullptr;
  std::function<void(MainUtility&)> configure;  // edits the component's fields before creation

 private:
  std::unique_ptr<SettingsStore> previous_store_;
};

// Volume and time scale are spoiled before the menu loads, so the values of 1 checked at the end
// can only come from the component's start.
TEST_F(MainUtilityTest, FirstStartSeedsEveryValueWithItsTypeAndRestoresSoundAndTime) {
  // As the race's pause menu leaves them.
  AudioListener::set_volume(0.0f);
  rt->time().set_time_scale(0.5f);
  enter_menu();

  std::vector<std::pair<std::string, SettingsValue>> expected;
  // The visit hands over the plain int or float, so the stored type survives the conversion: Music
  // stays a float and Car0 an integer.
  for (const Expected& e : fresh_store_after_first_start())
    expected.emplace_back(e.key, std::visit([](auto v) { return SettingsValue(v); }, e.value));
  // dump() is compared element by element, so the expected rows must be in the same ascending key
  // order as the store's entries.
  std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
  EXPECT_EQ(dump(), expected);  // every value, its type, and no other key
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_EQ(rt->time().time_scale(), 1.0f);
  EXPECT_EQ(rt->time().target_frame_rate(), 60);
}

// The first start leaves FirstRun at 3, so the second must leave the edited score of 5 alone and
// ignore the new startingScore of 99. Only the target of 20 may reach the store.
TEST_F(MainUtilityTest, LaterStartsRewriteOnlyTheFrameRateTarget) {
  enter_menu();
  settings::write(settings::TotalScores(), 5);
  settings::write(settings::Music(), 0.25f);
  auto before = dump();
  configure = [](MainUtility& m) {
    m.targetFPS = 20;  // no lower bound in the front end
    m.startingScore = 99;
  };
  enter_menu();
  auto after = dump();
  // Equal sizes are asserted first because the loop indexes both dumps in step. A key that was
  // swapped for another would then show up as a differing pair.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i].first == "Target FPS")
      EXPECT_EQ(after[i].second, SettingsValue(std::int32_t(20)));
    else
      EXPECT_EQ(after[i], before[i]) << after[i].first;
  }
  EXPECT_EQ(rt->time().target_frame_rate(), 20);
}

// A score of 5 is the marker: seeding overwrites it with 1400, and a skipped seeding leaves it.
// The float row shows that the type counts too, since 3.0 under the same key does not pass for the
// integer 3.
TEST_F(MainUtilityTest, OnlyAnIntegerThreeInFirstRunSkipsTheSeeding) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool seeds;
  };
  const Case cases[] = {
      {"absent", [] {}, true},
      {"0", [] { settings::write(settings::FirstRun(), 0); }, true},
      {"2 (a seeding cut short elsewhere)", [] { settings::write(settings::FirstRun(), 2); }, true},
      {"3.0 as a float", [] { settings::write(settings::FloatKey{"FirstRun"}, 3.0f); }, true},
      {"3", [] { settings::write(settings::FirstRun(), 3); }, false},
  };
  for (const Case& c : cases) {
    // The cases share one store, and every start leaves FirstRun at 3, so without this wipe the
    // later cases would begin as already seeded.
    SettingsStore::current().delete_all();
    settings::write(settings::TotalScores(), 5);
    c.prepare();
    enter_menu();
    EXPECT_EQ(settings::read(settings::TotalScores()), c.seeds ? 1400 : 5) << c.what;
    EXPECT_EQ(settings::read(settings::FirstRun()), 3) << c.what;
  }
}

TEST_F(MainUtilityTest, QualityLevelIsSeededOnlyForTheFiveNamedLevels) {
  struct Case {
    int level;
    bool written;
  };
  for (Case c : {Case{0, true}, Case{4, true}, Case{-1, false}, Case{5, false}, Case{7, false}}) {
    SettingsStore::current().delete_all();
    // The lambda refers to the loop's own c, so it is valid only during this iteration; the next
    // one replaces it before loading the menu. The cast lets values outside the enumeration's
    // names, such as -1 and 5, reach the component.
    configure = [&](MainUtility& m) { m.defaultQualityLevel = Quality_Level(c.level); };
    enter_menu();
    EXPECT_EQ(SettingsStore::current().has_key("QualityLevel"), c.written) << c.level;
    // A missing key reads as 0, the same as a stored level 0. The has_key check above is what
    // tells case 0 from case -1.
    EXPECT_EQ(settings::read(settings::QualityLevel()), c.written ? c.level : 0) << c.level;
    EXPECT_EQ(settings::read(settings::FirstRun()), 3) << c.level;  // the rest of the seeding still ran
  }
}

TEST_F(MainUtilityTest, KeyHWipesTheStoreAndTheNextStartSeedsAgain) {
  enter_menu();
  settings::write(settings::TotalScores(), 77);
  settings::write(settings::car_owned(2), 3);
  // Capturing begins after the menu is up, so start-up messages do not count towards the single
  // line expected.
  log::Capture capture;
  press(KeyCode::H);
  // press() runs two frames, and the store is still empty after both: the wipe does not seed by
  // itself, only the next start does.
  EXPECT_TRUE(SettingsStore::current().entries().empty());
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].text, "SettingsStore::delete_all()");

  enter_menu();
  EXPECT_EQ(settings::read(settings::TotalScores()), 1400);
  EXPECT_EQ(settings::read(settings::car_owned(0)), 3);
  EXPECT_EQ(settings::read(settings::level_owned(0)), 3);
  // Seeding writes Car0 but no Car2, so 0 here shows that the purchase was really wiped and not
  // merely covered by new defaults.
  EXPECT_EQ(settings::read(settings::car_owned(2)), 0);
}

TEST_F(MainUtilityTest, KeyEAddsFourteenThousandCoinsPerPressAndNothingElse) {
  enter_menu();
  auto before = dump();
  press(KeyCode::E);
  press(KeyCode::E);
  auto after = dump();
  // Takes the Coins row out, checking its value of 2 x 14000 on the way, so that the remaining
  // rows can be compared with the dump from before, which had no such key.
  std::erase_if(after, [](auto& e) {
    if (e.first != "Coins") return false;
    EXPECT_EQ(e.second, SettingsValue(std::int32_t(28000)));
    return true;
  });
  EXPECT_EQ(after, before);
  // Held for many frames, it still counts once.
  rt->input().inject_key(KeyCode::E, true);
  // One held press adds 14000 to the 28000 already there, giving 42000. Counting once per frame
  // would add 140000 over these ten frames.
  for (int i = 0; i < 10; ++i) rt->frame(0.02f);
  rt->input().inject_key(KeyCode::E, false);
  rt->frame(0.02f);
  EXPECT_EQ(settings::read(settings::Coins()), 42000);
}

TEST_F(MainUtilityTest, DeveloperKeysDoNothingOutsideDeveloperMode) {
  rt->app().set_developer_mode(false);
  enter_menu();
  auto before = dump();
  log::Capture capture;
  press(KeyCode::H);
  press(KeyCode::E);
  EXPECT_EQ(dump(), before);
  EXPECT_FALSE(capture.contains("delete_all"));
}

TEST_F(MainUtilityTest, ALoadThatFailsTakesTheLoadingScreenDownAgain) {
  // The scene is registered, so the request is accepted, but its first function then reports
  // failure. That differs from an unknown name, which is refused within the call itself.
  rt->register_scene("Broken", SceneSource{[](std::string& error) {
                                             error = "Broken.json: objects[0].components[0].type: unknown";
                                             return false;
                                           },
                                           nullptr});
  MainUtility& m = enter_menu();
  log::Capture capture;
  m.LoadLevel("Broken");
  m.LoadLevel("Broken");  // a second press while pending is the same load
  EXPECT_TRUE(m.Loading->active_self());
  // The failure arrives only while frames run. Menu stays active, so m still refers to a live
  // component and can be asked for Garage next, which also shows that the failed load no longer
  // counts as pending.
  for (int i = 0; i < 4; ++i) rt->frame(0.02f);
  EXPECT_EQ(rt->active_scene_name(), "Menu");
  EXPECT_FALSE(m.Loading->active_self());
  EXPECT_TRUE(capture.contains("scene \"Broken\" did not load"));
  // A load that works switches, with the screen up until then.
  m.LoadLevel("Garage");
  EXPECT_TRUE(m.Loading->active_self());
  for (int i = 0; i < 4; ++i) rt->frame(0.02f);
  EXPECT_EQ(rt->active_scene_name(), "Garage");
}

TEST_F(MainUtilityTest, EscapeShowsAndHidesTheExitPanel) {
  MainUtility& m = enter_menu();
  Object* panel = m.exitMenu.get();
  ASSERT_NE(panel, nullptr);
  press(KeyCode::Escape);
  EXPECT_TRUE(panel->active_self());
  press(KeyCode::Escape);
  EXPECT_FALSE(panel->active_self());
  // Without a panel (or once it is destroyed) Escape does nothing.
  destroy(panel);
  // Two kinds of empty reference are tried: one whose object has been destroyed and, below, one
  // set to null. Getting through both presses without a crash is the whole check.
  press(KeyCode::Escape);
  m.exitMenu = nullptr;
  press(KeyCode::Escape);
}

// Operations are called by name with a wrapped argument, the way a button reaches them; invoke's
// result tells whether the call was accepted, and the object's state tells what it did.
TEST_F(MainUtilityTest, ButtonOperationsThroughTheRegistry) {
  MainUtility& m = enter_menu();
  const TypeRegistry& reg = TypeRegistry::instance();
  Object* target = rt->world().create_object("target");

  ASSERT_TRUE(reg.invoke(m, "SetFalse", Ref<Object>(target)));
  EXPECT_FALSE(target->active_self());
  ASSERT_TRUE(reg.invoke(m, "ToggleObject", Ref<Object>(target)));
  EXPECT_TRUE(target->active_self());
  ASSERT_TRUE(reg.invoke(m, "ToggleObject", Ref<Object>(target)));
  EXPECT_FALSE(target->active_self());
  ASSERT_TRUE(reg.invoke(m, "SetTrue", Ref<Object>(target)));
  EXPECT_TRUE(target->active_self());
  // An empty object reference is a valid argument: the call is still accepted and has nothing to
  // change.
  for (const char* op : {"SetTrue", "SetFalse", "ToggleObject"}) EXPECT_TRUE(reg.invoke(m, op, Ref<Object>()));

  std::vector<std::string> opened;
  // The opener is replaced by a recorder, so no browser starts and the exact string passed on can
  // be compared.
  rt->app().url_opener = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  ASSERT_TRUE(reg.invoke(m, "OpenURL", std::string("https://example.org/game")));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/game"});

  EXPECT_FALSE(rt->app().quit_requested());
  ASSERT_TRUE(reg.invoke(m, "Exit", {}));
  EXPECT_TRUE(rt->app().quit_requested());
}

TEST_F(MainUtilityTest, LoadLevelShowsTheLoadingScreenAndSwitchesWithoutWaiting) {
  MainUtility& m = enter_menu();
  Object* loading = m.Loading.get();
  ASSERT_TRUE(TypeRegistry::instance().invoke(m, "LoadLevel", std::string("Garage")));
  EXPECT_TRUE(loading->active_self());
  EXPECT_EQ(rt->active_scene_name(), "Menu");  // the call returns at once
  // Stops as soon as the switch happens and allows at most three frames for it.
  for (int i = 0; i < 3 && rt->active_scene_name() != "Garage"; ++i) rt->frame(0.02f);
  EXPECT_EQ(rt->active_scene_name(), "Garage");
}

TEST_F(MainUtilityTest, LoadLevelOfAnUnknownSceneKeepsTheMenuUsable) {
  MainUtility& m = enter_menu();
  log::Capture capture;
  m.LoadLevel("No Such Scene");
  // The loading screen must not stay up for a scene that will never arrive, or it would cover the
  // menu.
  EXPECT_FALSE(m.Loading->active_self());
  EXPECT_TRUE(capture.contains("No Such Scene"));
  rt->frame(0.02f);
  EXPECT_EQ(rt->active_scene_name(), "Menu");
  // Without a loading screen a known scene still loads.
  m.Loading = nullptr;
  m.LoadLevel("Garage");
  for (int i = 0; i < 3; ++i) rt->frame(0.02f);
  EXPECT_EQ(rt->active_scene_name(), "Garage");
}

TEST_F(MainUtilityTest, ClickSoundPlaysTheSourcesClipOnceOverItsOwnSound) {
  MainUtility& m = enter_menu();
  m.Click_Sound();  // no source: nothing happens

  // 4800 samples at 48000 per second last 0.1 s, and the ten frames below cover 0.2 s, so a single
  // play has ended by then while a loop would still sound. The source is given a raw pointer, so
  // this variable keeps the clip alive.
  auto clip = AudioClip::from_samples("click", std::vector<float>(4800, 0.25f), 1, 48000);  // 0.1 s
  auto* source = rt->world().create_object("Click")->add_component<AudioSource>();
  source->set_play_on_awake(false);
  source->set_clip(clip.get());
  m.clickSound = source;
  ASSERT_FALSE(source->is_playing());
  ASSERT_TRUE(TypeRegistry::instance().invoke(m, "Click_Sound", {}));
  EXPECT_TRUE(source->is_playing());
  EXPECT_EQ(source->time(), 0.0f);  // a one-shot: the main voice did not start
  for (int i = 0; i < 10; ++i) rt->frame(0.02f);
  EXPECT_FALSE(source->is_playing());  // once, not looped
}

TEST_F(MainUtilityTest, RegisteredFieldsAndOperations) {
  const TypeInfo* info = TypeRegistry::instance().find("MainUtility");
  ASSERT_NE(info, nullptr);
  std::vector<std::string> fields;
  for (const FieldInfo& f : info->fields) fields.push_back(f.name);
  // Vector equality pins the order of the names as well as the set, here and for the operations
  // below.
  EXPECT_EQ(fields, (std::vector<std::string>{"targetFPS", "defaultQualityLevel", "clickSound", "Loading", "exitMenu",
                                              "startingScore"}));
  std::vector<std::pair<std::string, ArgKind>> ops;
  for (const OperationInfo& o : info->operations) ops.emplace_back(o.name, o.arg);
  EXPECT_EQ(ops, (std::vector<std::pair<std::string, ArgKind>>{{"Exit", ArgKind::None},
                                                               {"SetTrue", ArgKind::Object},
                                                               {"SetFalse", ArgKind::Object},
                                                               {"ToggleObject", ArgKind::Object},
                                                               {"LoadLevel", ArgKind::String},
                                                               {"OpenURL", ArgKind::String},
                                                               {"Click_Sound", ArgKind::None}}));
  // Built outside any scene, so these are the bare member defaults, untouched by the fixture's
  // hook or panels.
  MainUtility fresh;
  EXPECT_EQ(fresh.targetFPS, 60);
  EXPECT_EQ(fresh.defaultQualityLevel, Quality_Level::Medium);
  EXPECT_EQ(fresh.startingScore, 1400);
  EXPECT_FALSE(fresh.clickSound.assigned() || fresh.Loading.assigned() || fresh.exitMenu.assigned());
}

}  // namespace
