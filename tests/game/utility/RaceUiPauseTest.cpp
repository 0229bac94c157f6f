// The pause menu of a race scene loaded from a scene document, driven through its bound buttons:
// pause only once the race runs, the frozen game (time scale 0, silent, no physics steps), resume
// back to the race's time scale, restart and exit loading their scenes with the sound left off.

#include "game/utility/Pause_Menu.h"

#include "../ai/RaceTestWorld.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using Quenlar::Pause_Menu;

namespace {

const char* kRace = R"({"name": "Race_Track_1", "objects": [
 {"name": "Race Manager", "components": [{"type": "Race_Manager", "enabled": false, "timeScale": 2}]},
 {"name": "Pause Menu", "components": [
   {"type": "Pause_Menu", "pauseMenu": "Canvas/Pause Panel", "Loading": "Canvas/Loading"}]},
 {"name": "Ball", "transform": {"position": [0, 100, 0]}, "components": [
   {"type": "SphereCollider", "radius": 0.5}, {"type": "RigidBody"}]},
 {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}], "children": [
   {"name": "Loading", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
   {"name": "Extra", "active": false},
   {"name": "Pause Panel", "active": false, "children": [
     {"name": "Resume", "components": [{"type": "RectTransform"}, {"type": "Image"},
       {"type": "Button", "on_click": [{"target": "Pause Menu", "method": "Resume"}]}]},
     {"name": "Restart", "components": [{"type": "RectTransform"}, {"type": "Image"},
       {"type": "Button", "on_click": [{"target": "Pause Menu", "method": "Restart"}]}]},
     {"name": "Exit", "components": [{"type": "RectTransform"}, {"type": "Image"},
       {"type": "Button", "on_click": [{"target": "Pause Menu", "method": "Exit"}]}]},
     {"name": "Show", "components": [{"type": "RectTransform"}, {"type": "Image"},
       {"type": "Button", "on_click": [{"target": "Pause Menu", "method": "SetTrue", "arg": "Canvas/Extra"}]}]},
     {"name": "Hide", "components": [{"type": "RectTransform"}, {"type": "Image"},
       {"type": "Button", "on_click": [{"target": "Pause Menu", "method": "SetFalse", "arg": "Canvas/Extra"}]}]},
     {"name": "Flip", "components": [{"type": "RectTransform"}, {"type": "Image"},
       {"type": "Button", "on_click": [{"target": "Pause Menu", "method": "ToggleObject", "arg": "Canvas/Extra"}]}]}
   ]}]}
]})";

const char* kGarage = R"({"name": "Garage", "objects": [{"name": "Garage Floor"}]})";

class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data::register_scene_text(env.runtime(), "Race_Track_1", kRace);
    data::register_scene_text(env.runtime(), "Garage", kGarage);
    enter_race();
  }
  // Loads the race as its manager's set-up leaves it: time scale T = 2, sound on. (The manager is
  // switched off: its spawning and start sequence are not under test.)
  void enter_race() {
    ASSERT_TRUE(env.runtime().load_scene_now("Race_Track_1"));
    env.runtime().time().set_time_scale(2.0f);
    AudioListener::set_volume(1.0f);
    menu = env.world().find_first<Pause_Menu>();
    ASSERT_NE(menu, nullptr);
    env.frames(1);
  }
  Object* object(const char* path) const { return env.runtime().world().find_by_path(path); }
  void click(const char* name) {
    Object* o = object((std::string("Canvas/Pause Panel/") + name).c_str());
    ASSERT_NE(o, nullptr) << name;
    o->get_component<Button>()->click();
  }
  float scale() { return env.runtime().time().time_scale(); }
  float ball_height() const { return object("Ball")->transform().position().y; }
  bool panel_shown() const { return object("Canvas/Pause Panel")->active_self(); }

  mutable racetest::RaceRuntime env;
  Pause_Menu* menu = nullptr;
};

TEST_F(PauseTest, PauseBeforeTheReleaseDoesNothing) {
  menu->Pause();
  EXPECT_EQ(scale(), 2.0f);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_FALSE(panel_shown());
}

TEST_F(PauseTest, PauseFreezesTheGameAndResumeRestoresTheRacesTimeScale) {
  menu->raceIsStarted = true;
  menu->Pause();
  EXPECT_EQ(scale(), 0.0f);
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_TRUE(panel_shown());

  const float height = ball_height();
  const double game_time = env.runtime().time().time_as_double();
  env.frames(64);
  EXPECT_EQ(ball_height(), height);  // no physics step
  EXPECT_EQ(env.runtime().time().time_as_double(), game_time);

  click("Resume");
  EXPECT_EQ(scale(), 2.0f);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_FALSE(panel_shown());
  env.frames(8);
  EXPECT_LT(ball_height(), height);
  EXPECT_NEAR(env.runtime().time().time_as_double() - game_time, 0.25, 1e-9);  // 8 frames at T = 2
}

TEST_F(PauseTest, ResumeWithoutAPauseRestoresTimeScaleAndVolumeAnyway) {
  env.runtime().time().set_time_scale(0.5f);
  AudioListener::set_volume(0.25f);
  menu->Resume();
  EXPECT_EQ(scale(), 2.0f);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_FALSE(panel_shown());
}

TEST_F(PauseTest, RestartAndExitLoadTheirScenesWithTheSoundLeftOff) {
  struct Case {
    const char* button;
    const char* scene;
  };
  for (const Case c : {Case{"Restart", "Race_Track_1"}, Case{"Exit", "Garage"}}) {
    enter_race();
    menu->raceIsStarted = true;
    menu->Pause();
    Object* old_ball = object("Ball");
    click(c.button);
    // At once: the race's time scale back, sound off, the label; the scene switches at the end of
    // the frame.
    EXPECT_EQ(scale(), 2.0f) << c.button;
    EXPECT_EQ(AudioListener::volume(), 0.0f) << c.button;
    EXPECT_EQ(object("Canvas/Loading")->get_component<Text>()->text, "Loading...") << c.button;
    EXPECT_EQ(env.runtime().active_scene_name(), "Race_Track_1") << c.button;
    env.frames(1);
    EXPECT_EQ(env.runtime().active_scene_name(), c.scene) << c.button;
    EXPECT_NE(object("Ball"), old_ball) << c.button;
    env.frames(10);
    EXPECT_EQ(AudioListener::volume(), 0.0f) << c.button;  // until the next scene's start-up sets it
  }
  // The reloaded race is a fresh one: pausing waits for its release again.
  enter_race();
  EXPECT_FALSE(env.world().find_first<Pause_Menu>()->raceIsStarted);
}

TEST_F(PauseTest, ExitToAnUnknownSceneKeepsTheRaceRunning) {
  menu->GarageScene = "Showroom";
  log::Capture capture;
  menu->Exit();
  env.frames(1);
  EXPECT_EQ(env.runtime().active_scene_name(), "Race_Track_1");
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_EQ(object("Canvas/Loading")->get_component<Text>()->text, "");
  EXPECT_TRUE(capture.contains("no scene named \"Showroom\""));
}

TEST_F(PauseTest, PanelButtonsShowHideAndFlipTheirTarget) {
  menu->raceIsStarted = true;
  menu->Pause();  // the buttons are on the pause panel
  struct Step {
    const char* button;
    bool shown;
  };
  for (const Step s : {Step{"Flip", true}, Step{"Flip", false}, Step{"Show", true}, Step{"Show", true},
                       Step{"Hide", false}, Step{"Hide", false}, Step{"Flip", true}}) {
    click(s.button);
    EXPECT_EQ(object("Canvas/Extra")->active_self(), s.shown) << s.button;
  }
  for (const char* op : {"SetTrue", "SetFalse", "ToggleObject"})
    EXPECT_TRUE(TypeRegistry::instance().invoke(*menu, op, Ref<Object>()));  // no target: nothing
}

}  // namespace
