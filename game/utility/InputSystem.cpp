/*
 * Collects throttle, steer and hand brake from keys, tilt, joystick or on-screen buttons in three
 * shared members and passes them to the bound car once a frame. start launches a routine that
 * applies the stored settings at once and looks for the car after the first frame; while no
 * controller is bound, update returns early. The button operations only change the shared values,
 * which the next update that passes its guard hands on.
 */
#include "game/utility/InputSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/ai/Car_AI.h"
#include "game/car/EasyCarController.h"
#include "game/utility/CameraSwitch.h"
#include "game/utility/Joystick.h"
#include "game/utility/Pause_Menu.h"
#include "game/utility/SettingsKeys.h"

#include <string>

namespace Quenlar {

namespace {

constexpr float kTiltDeadZone = 0.2f;       // g; tilt inside ±0.2 steers nothing
constexpr float kJoystickSteerGain = 23.0f;  // steer per unit deflection per second
constexpr float kArrowSteerRate = 25.0f;     // 1/s, arrow-button easing rate
constexpr float kDefaultTiltGain = 10.0f;    // written back when the stored gain reads 0

}  // namespace

// Each fault owns one bit of reported_: the first call sets it and logs, later calls with the same
// bit stay silent. That lets update report a lasting fault every frame without flooding the log.
// reported_ is mutable because this method is const.
bool InputSystem::report(Fault fault, std::string_view line) const {
  if (reported_ & fault) return false;
  reported_ |= fault;
  engine::log::warning("InputSystem on \"" + object().path() + "\": " + std::string(line));
  return false;
}

void InputSystem::start() { start_routine(StartUp()); }

engine::Routine InputSystem::StartUp() {
  // A gain of 0 would cancel all tilt steering, so it is replaced in the settings before
  // Update_InputType reads it below.
  if (settings::read(settings::AccelSensibility()) == 0.0f)
    settings::write(settings::AccelSensibility(), kDefaultTiltGain);
  // Cleared first, so that with no joystick object the reference ends up empty instead of keeping
  // an earlier value.
  vJoystick = nullptr;
  if (engine::Object* j = joystick.get()) {
    vJoystick = j->get_component<Joystick>();
    if (!vJoystick) report(kNoJoystickComponent, "joystick \"" + j->path() + "\" has no Joystick; joystick steering is off");
  } else {
    report(kNoJoystick, "joystick is not set; joystick steering is off");
  }
  // Overrides the controlType chosen in the editor, which keeps update out of its keyboard branch.
  if (autoSwitchPlatform) controlType = InputType::Mobile;
  Update_InputType();
  // The race spawns the player's car during the first frame.
  co_await engine::end_of_frame();
  bind_player_car();
}

// Runs once with no retry, so a car that appears later is not picked up. The controller and Car_AI
// are looked up independently: a car without a controller still has its Car_AI switched off.
void InputSystem::bind_player_car() {
  engine::Object* player = world().find_with_tag("Player");
  if (!player) {
    report(kNoPlayer, "no object tagged \"Player\" one frame after start; no car is driven");
    return;
  }
  controller = player->get_component<EasyCarController>();
  if (!controller) report(kNoController, "player car \"" + player->path() + "\" has no EasyCarController; no car is driven");
  if (auto* ai = player->get_component<Car_AI>())
    ai->set_enabled(false);
  else
    report(kNoCarAI, "player car \"" + player->path() + "\" has no Car_AI to switch off");
}

// A missing panel is reported but does not stop the steering flags from changing. The gain is read
// again even when the stored type is out of range.
void InputSystem::Update_InputType() {
  // 0 arrow buttons, 1 joystick, 2 tilt; any other value leaves panels and flags as they are.
  const int type = settings::read(settings::ControlType());
  if (type >= 0 && type <= 2) {
    if (engine::Object* j = joystick.get())
      j->set_active(type == 1);
    else
      report(kNoJoystick, "joystick is not set; joystick steering is off");
    if (engine::Object* a = arrowKeys.get())
      a->set_active(type == 0);
    else
      report(kNoArrowKeys, "arrowKeys is not set; the arrow panel is not switched");
    // Both flags come from one value, so at most one is set here; type 0 clears both and leaves
    // steering to the Steer operation.
    joystickControl = type == 1;
    accelInput = type == 2;
  }
  accelSensibility = settings::read(settings::AccelSensibility());
}

// Tilt, joystick and keyboard are applied in that order and write the same steerInput, so the last
// active source wins.
void InputSystem::update() {
  EasyCarController* car = controller.get();
  // Without canControl, Move is not called at all: no zero input is sent, and values set by the
  // buttons are kept.
  if (!car || !canControl) return;
  engine::Runtime& rt = engine::runtime();
  engine::Input& in = rt.input();
  const float dt = rt.time().delta_time();

  if (accelInput) {
    const float a = in.acceleration().x;
    // Tilt past the dead zone is used whole, not reduced by it. With a gain of 10 and a 0.02 s
    // frame, a tilt of 0.5 steers 0.5 x 0.02 x 10 = 0.1.
    steerInput = (a > kTiltDeadZone || a < -kTiltDeadZone) ? a * dt * accelSensibility : 0.0f;
  }
  if (joystickControl) {
    // A deflection of 0.5 in a 0.02 s frame steers 0.02 x 0.5 x 23 = 0.23. Without a Joystick,
    // steerInput keeps its previous value.
    if (Joystick* stick = vJoystick.get())
      steerInput = dt * stick->position.x * kJoystickSteerGain;
    else
      report(kNoJoystickComponent, "joystick control without a Joystick; joystick steering skipped");
  }
  if (controlType == InputType::Keyboard) {
    motorInput = in.get_axis("Vertical");
    steerInput = in.get_axis("Horizontal");
    handBrake = in.get_key(HandBrake);
    if (in.get_key_down(CameraSwitch)) Switch_Camera();
    if (in.get_key_down(Pause)) Pause_Game();
    // The camera switch and the pause menu run other components' code: read the car again in
    // case it was destroyed meanwhile.
    car = controller.get();
    if (!car) return;
  }
  car->Move(motorInput, steerInput, handBrake);
}

void InputSystem::Throttle() {
  if (controlType == InputType::Mobile) motorInput = 1.0f;
}

void InputSystem::ThrottleRelease() {
  if (controlType == InputType::Mobile) motorInput = 0.0f;
}

// Shares motorInput with Throttle, so the last call wins: releasing the brake while the throttle
// button is held leaves 0 until Throttle is called again.
void InputSystem::Brake(bool state) {
  if (controlType == InputType::Mobile) motorInput = state ? -1.0f : 0.0f;
}

void InputSystem::Steer(bool state) {
  if (controlType != InputType::Mobile) return;
  const float goal = state ? 1.0f : -1.0f;
  // In a 0.02 s frame k is 0.5, so repeated calls take steer from 0 to 0.5, then 0.75. From 0.04 s
  // upward the clamp holds k at 1, so a long frame lands on the goal instead of overshooting it.
  const float k = engine::math::clamp(engine::time().delta_time() * kArrowSteerRate, 0.0f, 1.0f);
  steerInput = steerInput + (goal - steerInput) * k;
}

void InputSystem::SteerRelease() {
  if (controlType == InputType::Mobile) steerInput = 0.0f;
}

void InputSystem::Hand_Brake(bool state) { handBrake = state; }

void InputSystem::Pause_Game() {
  if (auto* menu = world().find_first<Pause_Menu>())
    menu->Pause();
  else
    report(kNoPauseMenu, "no Pause_Menu in the scene; pause skipped");
}

void InputSystem::Switch_Camera() {
  // The name is qualified because inside this class plain CameraSwitch means the key field.
  if (auto* cams = world().find_first<Quenlar::CameraSwitch>())
    cams->NextCamera();
  else
    report(kNoCameraSwitch, "no CameraSwitch in the scene; camera switch skipped");
}

void InputSystem::LoadLevel(const std::string& name) {
  engine::runtime().load_scene(name);
}

void InputSystem::reflect(engine::TypeBuilder<InputSystem>& t) {
  t.field("canControl", &InputSystem::canControl);
  t.field("autoSwitchPlatform", &InputSystem::autoSwitchPlatform);
  t.field("controlType", &InputSystem::controlType);
  t.field("controller", &InputSystem::controller);
  t.field("motorInput", &InputSystem::motorInput);
  t.field("steerInput", &InputSystem::steerInput);
  t.field("handBrake", &InputSystem::handBrake);
  t.field("vJoystick", &InputSystem::vJoystick);
  t.field("joystickControl", &InputSystem::joystickControl);
  t.field("joystick", &InputSystem::joystick);
  t.field("arrowKeys", &InputSystem::arrowKeys);
  t.field("accelSensibility", &InputSystem::accelSensibility);
  t.field("accelSmooth", &InputSystem::accelSmooth);
  t.field("curAc", &InputSystem::curAc);
  t.field("accelInput", &InputSystem::accelInput);
  t.field("CameraSwitch", &InputSystem::CameraSwitch);
  t.field("HandBrake", &InputSystem::HandBrake);
  t.field("Nitro", &InputSystem::Nitro);
  t.field("Pause", &InputSystem::Pause);
  t.operation("Update_InputType", &InputSystem::Update_InputType);
  t.operation("Throttle", &InputSystem::Throttle);
  t.operation("ThrottleRelease", &InputSystem::ThrottleRelease);
  t.operation("Brake", &InputSystem::Brake);
  t.operation("Steer", &InputSystem::Steer);
  t.operation("SteerRelease", &InputSystem::SteerRelease);
  t.operation("Hand_Brake", &InputSystem::Hand_Brake);
  t.operation("Pause_Game", &InputSystem::Pause_Game);
  t.operation("Switch_Camera", &InputSystem::Switch_Camera);
  t.operation("LoadLevel", &InputSystem::LoadLevel);
}

}  // namespace Quenlar
