// The player's input in a race HUD loaded from a scene document: control types from the stored
// settings, keys and axes, tilt, the touch joystick and the on-screen buttons pressed through the
// UI event system, the start-up binding of the player's car and the canControl gate. The car is
// the real controller of the test car; Move's effect is read back from its input fields.

#include "game/utility/InputSystem.h"

#include "../TestCar.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/data/Loader.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ai/Car_AI.h"
#include "game/utility/CameraSwitch.h"
#include "game/utility/Joystick.h"
#include "game/utility/Pause_Menu.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/Shake_Utility.h"
#include "game/utility/SteeringWheel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace engine;
using Quenlar::InputSystem;
using Quenlar::InputType;
namespace settings = Quenlar::settings;

namespace {

// An 800 x 600 HUD at scale 1: the joystick's background is centred at (150, 150) and 200 units
// wide; the buttons are 100 units square, centred at Left (100, 100), Right (250, 100),
// Hand brake (400, 100), Brake (550, 100) and Throttle (700, 100).
const char* kRaceHud = R"({"name": "Race", "objects": [
 {"name": "Race Manager", "components": [
   {"type": "InputSystem", "joystick": "Canvas/Joystick", "arrowKeys": "Canvas/Arrows"}]},
 {"name": "Pause Menu", "components": [{"type": "Pause_Menu", "pauseMenu": "Canvas/Pause Panel", "raceIsStarted": true}]},
 {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas", "reference_resolution": [800, 600]}],
  "children": [
   {"name": "Pause Panel", "active": false},
   {"name": "Joystick", "components": [
      {"type": "RectTransform", "anchored_position": [-250, -150], "size_delta": [200, 200]},
      {"type": "Image"},
      {"type": "Joystick", "background": "Canvas/Joystick", "handle": "Canvas/Joystick/Knob"}],
    "children": [{"name": "Knob", "components": [
      {"type": "RectTransform", "size_delta": [50, 50]}, {"type": "Image"}]}]},
   {"name": "Arrows", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]}],
    "children": [
     {"name": "Left", "components": [
        {"type": "RectTransform", "anchored_position": [-300, -200], "size_delta": [100, 100]}, {"type": "Image"},
        {"type": "EventTrigger", "entries": [
           {"event_id": "PointerDown", "repeat_while_held": true,
            "callback": [{"target": "Race Manager", "method": "Steer", "arg": false}]},
           {"event_id": "PointerUp", "callback": [{"target": "Race Manager", "method": "SteerRelease"}]}]}]},
     {"name": "Right", "components": [
        {"type": "RectTransform", "anchored_position": [-150, -200], "size_delta": [100, 100]}, {"type": "Image"},
        {"type": "EventTrigger", "entries": [
           {"event_id": "PointerDown", "repeat_while_held": true,
            "callback": [{"target": "Race Manager", "method": "Steer", "arg": true}]},
           {"event_id": "PointerUp", "callback": [{"target": "Race Manager", "method": "SteerRelease"}]}]}]},
     {"name": "HandBrake", "components": [
        {"type": "RectTransform", "anchored_position": [0, -200], "size_delta": [100, 100]}, {"type": "Image"},
        {"type": "EventTrigger", "entries": [
           {"event_id": "PointerDown", "callback": [{"target": "Race Manager", "method": "Hand_Brake", "arg": true}]},
           {"event_id": "PointerUp", "callback": [{"target": "Race Manager", "method": "Hand_Brake", "arg": false}]}]}]},
     {"name": "Brake", "components": [
        {"type": "RectTransform", "anchored_position": [150, -200], "size_delta": [100, 100]}, {"type": "Image"},
        {"type": "EventTrigger", "entries": [
           {"event_id": "PointerDown", "callback": [{"target": "Race Manager", "method": "Brake", "arg": true}]},
           {"event_id": "PointerUp", "callback": [{"target": "Race Manager", "method": "Brake", "arg": false}]}]}]},
     {"name": "Throttle", "components": [
        {"type": "RectTransform", "anchored_position": [300, -200], "size_delta": [100, 100]}, {"type": "Image"},
        {"type": "EventTrigger", "entries": [
           {"event_id": "PointerDown", "callback": [{"target": "Race Manager", "method": "Throttle"}]},
           {"event_id": "PointerUp", "callback": [{"target": "Race Manager", "method": "ThrottleRelease"}]}]}]}
    ]}
  ]}
]})";

constexpr float kDt = 0.02f;

// One race scene with its own runtime: the HUD document, two cameras and the player's test car.
class Race {
 public:
  // The input component is created before the car, so the car drives on the frame's input.
  explicit Race(InputType type = InputType::Mobile, bool auto_switch = true,
                const std::function<void()>& before_load = {}) {
    env.runtime().app().set_screen_size(800, 600);
    if (before_load) before_load();
    std::string error;
    EXPECT_TRUE(data::load_document_into(world(), kRaceHud, "Race.json", &error)) << error;
    input = world().find_first<InputSystem>();
    input->controlType = type;
    input->autoSwitchPlatform = auto_switch;
    // The main camera shows and hears the scene; the chase camera waits, switched off.
    world().begin_load();
    for (const char* name : {"Main Camera", "Chase Camera"}) {
      Object* o = world().create_object(name);
      o->add_component<render::Camera>();
      o->add_component<AudioListener>();
      cameras.push_back(o);
    }
    cameras[0]->set_tag("MainCamera");
    world().create_object("Shake", cameras[0])->add_component<Quenlar::Shake_Utility>();
    cameras[1]->set_active(false);
    switcher = world().create_object("Cameras")->add_component<Quenlar::CameraSwitch>();
    switcher->cameras = {cameras[0], cameras[1]};
    world().end_load();
    testcar::build_ground(world());
    car = testcar::build_test_car(world(), {.tag = "Player"});
    // Values Move never receives here, so a call shows.
    car.controller->Move(42.0f, 42.0f, true);
  }

  // Start-up takes two frames (the settings, then the car one frame later); then the race lets
  // the player drive.
  void start() {
    frames(2);
    input->canControl = true;
  }

  World& world() { return env.world(); }
  Input& keys() { return env.runtime().input(); }
  Object* object(const char* path) { return world().find_by_path(path); }
  void frames(int n, float dt = kDt) { env.frames(n, dt); }
  void down(int id, Vec2 p) { keys().inject_pointer({id, p, PointerPhase::Down}); }
  void move(int id, Vec2 p) { keys().inject_pointer({id, p, PointerPhase::Move}); }
  void up(int id, Vec2 p) { keys().inject_pointer({id, p, PointerPhase::Up}); }
  void tap_key(KeyCode k) {
    keys().inject_key(k, true);
    frames(1);
    keys().inject_key(k, false);
    frames(1);
  }
  // What the car last received through Move.
  float throttle() const { return car.controller->throttleInput; }
  float steer() const { return car.controller->steerInput; }
  bool hand_brake() const { return car.controller->handBrake; }

  testcar::CarRuntime env;
  testcar::TestCar car;
  InputSystem* input = nullptr;
  Quenlar::CameraSwitch* switcher = nullptr;
  std::vector<Object*> cameras;
};

class InputSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { log::reset_once(); }
};

TEST_F(InputSystemTest, ControlTypeSetsPanelsAndSteeringSources) {
  struct Row {
    int control_type;
    bool joystick_shown, arrows_shown, joystick_control, accel_input;
  };
  // The scene starts with the joystick hidden, the arrows shown and both steering flags set, so
  // a value outside 0..2 shows that nothing was switched.
  const Row rows[] = {
      {0, false, true, false, false},
      {1, true, false, true, false},
      {2, false, false, false, true},
      {5, false, true, true, true},
      {-1, false, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("ControlType " + std::to_string(row.control_type));
    Race race(InputType::Mobile, true, [&] {
      settings::write(settings::ControlType(), row.control_type);
      settings::write(settings::AccelSensibility(), 40.0f);
    });
    race.object("Canvas/Joystick")->set_active(false);
    race.input->joystickControl = true;
    race.input->accelInput = true;
    race.frames(1);
    EXPECT_EQ(race.object("Canvas/Joystick")->active_self(), row.joystick_shown);
    EXPECT_EQ(race.object("Canvas/Arrows")->active_self(), row.arrows_shown);
    EXPECT_EQ(race.input->joystickControl, row.joystick_control);
    EXPECT_EQ(race.input->accelInput, row.accel_input);
    EXPECT_EQ(race.input->accelSensibility, 40.0f);  // taken whatever the control type
    EXPECT_EQ(race.input->vJoystick.get(), race.object("Canvas/Joystick")->get_component<Quenlar::Joystick>());
    EXPECT_EQ(race.input->controlType, InputType::Mobile);  // autoSwitchPlatform
  }
}

TEST_F(InputSystemTest, ZeroTiltGainIsReplacedByTenAndUsed) {
  Race race(InputType::Mobile, true, [] { settings::write(settings::AccelSensibility(), 0.0f); });
  race.frames(1);
  EXPECT_EQ(settings::read(settings::AccelSensibility()), 10.0f);
  EXPECT_EQ(race.input->accelSensibility, 10.0f);
}

TEST_F(InputSystemTest, CarIsBoundOneFrameAfterStartAndItsComputerDriverSwitchedOff) {
  Race race;
  race.input->canControl = true;
  race.frames(1);
  // Bound at the end of the first frame: no Move yet.
  EXPECT_EQ(race.input->controller.get(), race.car.controller);
  EXPECT_FALSE(race.car.ai->enabled());
  EXPECT_EQ(race.throttle(), 42.0f);
  race.input->Throttle();
  race.frames(1);
  EXPECT_EQ(race.throttle(), 1.0f);
  EXPECT_EQ(race.steer(), 0.0f);
  EXPECT_FALSE(race.hand_brake());
}

TEST_F(InputSystemTest, WithoutAPlayerCarNothingIsDrivenAndOneLineSaysWhy) {
  log::Capture capture;
  testcar::CarRuntime env;
  std::string error;
  ASSERT_TRUE(data::load_document_into(env.world(), kRaceHud, "Race.json", &error)) << error;
  auto* input = env.world().find_first<InputSystem>();
  input->canControl = true;
  env.frames(3);
  EXPECT_EQ(input->controller.get(), nullptr);
  int lines = 0;
  for (const LogLine& l : capture.lines()) lines += l.text.find("tagged \"Player\"") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(InputSystemTest, TiltSteersByFrameTimeAndGainOutsideTheDeadZone) {
  struct Row {
    float tilt, dt, gain, steer;
  };
  const Row rows[] = {
      {0.2f, 0.02f, 100.0f, 0.0f},   // the dead zone's edge steers nothing
      {-0.2f, 0.02f, 100.0f, 0.0f},
      {0.25f, 0.02f, 100.0f, 0.5f},
      {-0.25f, 0.02f, 100.0f, -0.5f},
      {0.5f, 0.05f, 100.0f, 2.5f},   // not clamped: the car receives it as it is
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "tilt " << row.tilt << " dt " << row.dt);
    Race race(InputType::Mobile, true, [&] {
      settings::write(settings::ControlType(), 2);
      settings::write(settings::AccelSensibility(), row.gain);
    });
    race.start();
    race.keys().inject_acceleration({row.tilt, -0.9f, 0.0f});
    race.frames(1, row.dt);
    EXPECT_NEAR(race.steer(), row.steer, 1e-5f);
    EXPECT_NEAR(race.input->steerInput, row.steer, 1e-5f);
  }
}

TEST_F(InputSystemTest, JoystickDragSteersAndReleaseCentres) {
  Race race(InputType::Mobile, true, [] { settings::write(settings::ControlType(), 1); });
  race.start();
  auto* stick = race.object("Canvas/Joystick")->get_component<Quenlar::Joystick>();
  auto* knob = race.object("Canvas/Joystick/Knob")->get_component<RectTransform>();

  race.down(0, {150, 150});
  race.frames(1);
  EXPECT_EQ(stick->position, Vec2(0.0f));
  EXPECT_EQ(race.steer(), 0.0f);

  // Half the background's width to the right: deflection 0.5, steer 0.02 x 0.5 x 23.
  race.move(0, {250, 150});
  race.frames(1);
  EXPECT_FLOAT_EQ(stick->position.x, 0.5f);
  EXPECT_FLOAT_EQ(knob->anchored_position.x, 25.0f);
  EXPECT_NEAR(race.steer(), 0.23f, 1e-6f);

  // Far past the corner the deflection stays at length 1.
  race.move(0, {700, 700});
  race.frames(1);
  EXPECT_NEAR(glm::length(stick->position), 1.0f, 1e-6f);
  EXPECT_NEAR(stick->position.x, stick->position.y, 1e-6f);

  race.up(0, {700, 700});
  race.frames(1);
  EXPECT_EQ(stick->position, Vec2(0.0f));
  EXPECT_EQ(knob->anchored_position, Vec2(0.0f));
  EXPECT_EQ(race.steer(), 0.0f);
  EXPECT_EQ(stick->GetHorizontal(0.1f), 0.0f);
}

TEST_F(InputSystemTest, TwoFingersHoldThrottleAndRightArrow) {
  Race race(InputType::Mobile, true, [] { settings::write(settings::ControlType(), 0); });
  race.start();
  race.down(0, {700, 100});  // throttle
  race.down(1, {250, 100});  // right arrow, one step per frame while held
  race.frames(1);
  EXPECT_EQ(race.throttle(), 1.0f);
  EXPECT_FLOAT_EQ(race.steer(), 0.5f);
  race.frames(1);
  EXPECT_FLOAT_EQ(race.steer(), 0.75f);
  race.frames(1);
  EXPECT_FLOAT_EQ(race.steer(), 0.875f);

  race.up(1, {250, 100});
  race.frames(1);
  EXPECT_EQ(race.steer(), 0.0f);
  EXPECT_EQ(race.throttle(), 1.0f);  // the other finger still holds the throttle

  // Brake and hand brake with one finger each while the throttle finger lifts.
  race.up(0, {700, 100});
  race.down(2, {550, 100});
  race.down(3, {400, 100});
  race.frames(1);
  EXPECT_EQ(race.throttle(), -1.0f);
  EXPECT_TRUE(race.hand_brake());
  race.up(2, {550, 100});
  race.up(3, {400, 100});
  race.frames(1);
  EXPECT_EQ(race.throttle(), 0.0f);
  EXPECT_FALSE(race.hand_brake());

  // The left arrow eases toward -1 from wherever the steer stands.
  race.down(0, {100, 100});
  race.frames(2);
  EXPECT_FLOAT_EQ(race.steer(), -0.75f);
}

TEST_F(InputSystemTest, ButtonOperationsActOnlyInMobileMode) {
  Race race(InputType::Keyboard, false);
  race.start();
  race.input->Throttle();
  race.input->Brake(true);
  race.input->Steer(true);
  EXPECT_EQ(race.input->motorInput, 0.0f);
  EXPECT_EQ(race.input->steerInput, 0.0f);
  // The hand brake takes the call in either mode, but the keyboard overwrites it from its key.
  race.input->Hand_Brake(true);
  EXPECT_TRUE(race.input->handBrake);
  race.frames(1);
  EXPECT_FALSE(race.input->handBrake);
  EXPECT_FALSE(race.hand_brake());
}

TEST_F(InputSystemTest, KeyboardDrivesFromAxesAndKeys) {
  Race race(InputType::Keyboard, false);
  race.start();
  race.keys().inject_analog_axis("Vertical", -1.0f);
  race.keys().inject_analog_axis("Horizontal", 0.5f);
  race.keys().inject_key(KeyCode::Space, true);
  race.frames(1);
  EXPECT_EQ(race.throttle(), -1.0f);
  EXPECT_EQ(race.steer(), 0.5f);
  EXPECT_TRUE(race.hand_brake());

  race.keys().inject_key(KeyCode::Space, false);
  race.tap_key(KeyCode::C);
  EXPECT_EQ(race.switcher->current_camera(), 1);
  EXPECT_TRUE(race.cameras[1]->active_self());
  EXPECT_FALSE(race.cameras[0]->active_self());
  EXPECT_FALSE(race.hand_brake());
  race.tap_key(KeyCode::Escape);
  EXPECT_TRUE(race.object("Canvas/Pause Panel")->active_self());
  EXPECT_EQ(race.env.runtime().time().time_scale(), 0.0f);
}

TEST_F(InputSystemTest, WithoutControlNothingReachesTheCarAndCameraAndPauseKeysAreDead) {
  Race race(InputType::Keyboard, false);
  race.frames(2);  // the car is bound; the race has not let the player drive
  race.keys().inject_analog_axis("Vertical", 1.0f);
  race.tap_key(KeyCode::C);
  race.tap_key(KeyCode::Escape);
  EXPECT_EQ(race.throttle(), 42.0f);
  EXPECT_EQ(race.steer(), 42.0f);
  EXPECT_EQ(race.switcher->current_camera(), 0);
  EXPECT_TRUE(race.cameras[0]->active_self());  // nothing selected yet: the scene's state stands
  EXPECT_FALSE(race.cameras[1]->active_self());
  EXPECT_FALSE(race.object("Canvas/Pause Panel")->active_self());
  EXPECT_EQ(race.env.runtime().time().time_scale(), 1.0f);
  // Bound buttons still reach the operations; only the car is gated.
  race.input->Switch_Camera();
  EXPECT_EQ(race.switcher->current_camera(), 1);
}

TEST_F(InputSystemTest, LoadLevelSwitchesSceneAtTheEndOfTheFrame) {
  Race race;
  race.env.runtime().register_scene("Garage", SceneSource{nullptr, [](World& w) { w.create_object("Floor"); }});
  race.frames(1);
  race.input->LoadLevel("No_Such_Scene");
  race.frames(1);
  EXPECT_EQ(race.env.runtime().active_scene_name(), race.world().name());
  EXPECT_NE(race.world().find("Race Manager"), nullptr);
  race.input->LoadLevel("Garage");
  race.frames(1);
  EXPECT_EQ(race.env.runtime().active_scene_name(), "Garage");
  EXPECT_NE(race.world().find("Floor"), nullptr);
}

TEST_F(InputSystemTest, SteeringWheelTurnsWithTheFingerBeyondItsDeadCentreAndSpringsBack) {
  Race race(InputType::Mobile, true, [] { settings::write(settings::SteeringWheelSens(), 250.0f); });
  // A wheel of 200 units centred at (400, 300), added to the HUD's canvas.
  Object* canvas = race.object("Canvas");
  race.world().begin_load();
  Object* wheel_object = race.world().create_object("Wheel", canvas);
  auto* rect = wheel_object->add_component<RectTransform>();
  rect->size_delta = {200, 200};
  auto* graphic = wheel_object->add_component<Image>();
  auto* wheel = wheel_object->add_component<Quenlar::SteeringWheel>();
  wheel->UI_Element = graphic;
  race.world().end_load();
  race.frames(1);
  EXPECT_EQ(wheel->maximumSteeringAngle, 250.0f);
  EXPECT_EQ(wheel->centerPoint, Vec2(400, 300));

  race.down(0, {400, 390});  // straight above the centre: angle 0 from up
  race.frames(1);
  EXPECT_TRUE(wheel->wheelBeingHeld);
  race.move(0, {415, 310});  // within 20 pixels of the centre: the angle does not change
  race.frames(1);
  EXPECT_EQ(wheel->wheelAngle, 0.0f);
  race.move(0, {500, 300});  // right of the centre, 90 degrees from up (and from the last angle,
  race.frames(1);            // which followed the pointer inside the dead zone too)
  const float inside = math::angle(Vec2(0, 1), Vec2(15, 10));
  EXPECT_NEAR(wheel->wheelAngle, 90.0f - inside, 1e-4f);
  EXPECT_NEAR(wheel->GetClampedValue(), (90.0f - inside) / 250.0f, 1e-6f);

  race.up(0, {500, 300});
  race.frames(1);
  EXPECT_FALSE(wheel->wheelBeingHeld);
  // Released: back toward 0 at 200 degrees per second, and the graphic turns with it.
  const float after_release = 90.0f - inside - 200.0f * kDt;
  EXPECT_NEAR(wheel->wheelAngle, after_release, 1e-3f);
  EXPECT_NEAR(rect->local_euler_angles().z, 360.0f - after_release, 1e-3f);
  race.frames(50);
  EXPECT_EQ(wheel->wheelAngle, 0.0f);
}

}  // namespace
