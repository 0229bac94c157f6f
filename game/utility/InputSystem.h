#pragma once
// The player's driving input in a race scene. Once per frame, while the race lets the player
// drive (`canControl`), it hands throttle, steer and hand brake to the player car's controller
// through EasyCarController::Move.
//
// Control types:
//   Keyboard  the "Vertical" and "Horizontal" axes, the hand-brake key, and the camera and pause
//             keys, all read in the guarded frame step (so they are dead before the start)
//   Mobile    the on-screen buttons call the bound operations (Throttle, Brake, Steer, ...), whose
//             values persist between frames until a release resets them; the stored setting
//             "ControlType" adds joystick or tilt steering on top (0 arrows, 1 joystick, 2 tilt)
// Tilt and joystick steering are the frame time times the deflection times a gain, unsmoothed:
// each frame's steer value stands on its own, so they depend on the frame rate by design.
//
// Start-up: before the first frame it applies the stored control settings; one frame later
// (the race spawns the player's car during the first frame) it binds the car tagged "Player"
// and switches that car's computer driver off, so the first Move comes in the second frame.
//
// Missing scene content (the joystick, the arrow panel, the player car, a camera switch or a
// pause menu when their key is pressed) skips only the step that needs it, with one log line
// naming the object and the field.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Quenlar {

class EasyCarController;
class Joystick;

// The player's input mode, read by the race manager and the nitro display.
enum class InputType : int { Keyboard = 0, Mobile = 1 };

class InputSystem : public engine::Component {
 public:
  bool canControl = false;                // input reaches the car only while set (race manager)
  bool autoSwitchPlatform = true;         // editor: Mobile before the first frame, on every platform
  InputType controlType = InputType::Keyboard;  // editor: Keyboard reads keys; Mobile takes the buttons
  engine::Ref<EasyCarController> controller;    // the player car's controller, bound one frame after start
  float motorInput = 0.0f;                // throttle handed to Move, -1..1 (unclamped)
  float steerInput = 0.0f;                // steer handed to Move, -1..1 (unclamped)
  bool handBrake = false;                 // hand brake handed to Move
  engine::Ref<Joystick> vJoystick;        // the Joystick of `joystick`, found at start
  bool joystickControl = false;           // steer from the joystick
  engine::Ref<engine::Object> joystick;   // editor: the on-screen joystick object
  engine::Ref<engine::Object> arrowKeys;  // editor: the on-screen arrow-button panel
  float accelSensibility = 10.0f;         // tilt gain (steer per g per second); from "accelSensibility"
  float accelSmooth = 0.5f;               // editor; not used
  engine::Vec3 curAc{0.0f};               // not used
  bool accelInput = false;                // steer from the device tilt
  engine::KeyCode CameraSwitch = engine::KeyCode::C;     // editor: next camera
  engine::KeyCode HandBrake = engine::KeyCode::Space;    // editor: hand brake (held)
  engine::KeyCode Nitro = engine::KeyCode::LeftShift;    // editor: nitro, read by the nitro logic
  engine::KeyCode Pause = engine::KeyCode::Escape;       // editor: pause menu

  // Applies the stored "ControlType" (panels and steering flags; values outside 0..2 change
  // nothing) and "accelSensibility". The settings menu calls it after changing either.
  void Update_InputType();
  // Mobile only: throttle 1 / 0; brake -1 while `state`, else 0.
  void Throttle();
  void ThrottleRelease();
  void Brake(bool state);
  // Mobile only, one step per call (an arrow held repeats it every frame): steer eases toward 1
  // (`state`, right) or -1 by clamp01(frame time x 25) of the remaining way.
  void Steer(bool state);
  void SteerRelease();
  // In either control type; the keyboard mode overwrites it from the key every frame.
  void Hand_Brake(bool state);
  // Pause of the scene's first pause menu; Next camera of the scene's first camera switch.
  void Pause_Game();
  void Switch_Camera();
  // Switches to the scene of that name at the end of this frame (an unknown name is logged and
  // nothing happens).
  void LoadLevel(const std::string& name);

  void start() override;
  void update() override;

  static void reflect(engine::TypeBuilder<InputSystem>& t);

 private:
  engine::Routine StartUp();
  void bind_player_car();
  // Content faults, each logged once per component.
  enum Fault : std::uint32_t {
    kNoJoystick = 1u << 0,
    kNoJoystickComponent = 1u << 1,
    kNoArrowKeys = 1u << 2,
    kNoPlayer = 1u << 3,
    kNoController = 1u << 4,
    kNoCarAI = 1u << 5,
    kNoCameraSwitch = 1u << 6,
    kNoPauseMenu = 1u << 7,
  };
  // Logs `line` the first time this component reports `fault`; returns false for `ok || report()`.
  bool report(Fault fault, std::string_view line) const;
  mutable std::uint32_t reported_ = 0;
};

}  // namespace Quenlar

template <>
struct engine::EnumNames<Quenlar::InputType> {
  static constexpr std::array names{"Keyboard", "Mobile"};
};
