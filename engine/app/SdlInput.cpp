/*
 * Polls SDL once per pump call and feeds the results to the engine's Input. Discrete events go
 * through handle, while the controller and accelerometer are read as current state after the queue
 * is empty. One controller and one accelerometer are held at a time, opened at construction or,
 * for the controller, when one is plugged in later. Pointer positions are flipped from SDL's
 * top-left origin to a bottom-left one.
 */
#include "engine/app/SdlInput.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Keys without a mapping give nullopt, which handle drops.
std::optional<KeyCode> key_from_sdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(k));  // SDL letters are lower-case ASCII too
  if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(k));
  // Relies on both enums numbering F1 to F12 consecutively: SDLK_F5 - SDLK_F1 is 4, which gives
  // KeyCode::F1 + 4.
  if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + int(k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return std::nullopt;
  }
}

SdlInputPump::SdlInputPump() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (SDL_WasInit(SDL_INIT_SENSOR) == 0) SDL_InitSubSystem(SDL_INIT_SENSOR);
  // A device that fails to open leaves the pointer null, so the loop goes on to the next one.
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
    if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
  for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer_ = SDL_SensorOpen(i);
}

SdlInputPump::~SdlInputPump() {
  if (controller_) SDL_GameControllerClose(controller_);
  if (accelerometer_) SDL_SensorClose(accelerometer_);
}

// Maps the raw axis to -1..1. The clamp is for the lowest value, as -32768 / 32767 is slightly
// below -1. Values inside the dead zone become 0 and the rest are not rescaled, so output jumps
// from 0 to about 0.15 at its edge.
static float stick(Sint16 v) {
  float f = float(v) / 32767.0f;
  return std::fabs(f) < 0.15f ? 0.0f : std::clamp(f, -1.0f, 1.0f);  // dead zone
}

void SdlInputPump::handle(const SDL_Event& e, Input& input, int w, int h) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is skipped so that a held key counts as one press.
      if (e.key.repeat) break;
      if (auto k = key_from_sdl(e.key.keysym.sym)) {
        bool down = e.type == SDL_KEYDOWN;
        // Nothing here clears the flag, so whoever takes the screenshot has to. F12 is still
        // injected as an ordinary key.
        if (down && *k == KeyCode::F12) screenshot_requested = true;
        input.inject_key(*k, down);
      }
      break;
    }
    case SDL_WINDOWEVENT:
      // The key-up of a key held while focus leaves goes to another window, so held input is
      // dropped here.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.reset();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also makes mouse events out of touches. Those touches arrive as finger events too, and
      // would otherwise be counted twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      // With h = 720, SDL's top row 0 becomes 719 and its bottom row 719 becomes 0.
      input.inject_pointer({-1, Vec2(float(e.button.x), float(h - 1 - e.button.y)),
                            e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      input.inject_pointer({-1, Vec2(float(e.motion.x), float(h - 1 - e.motion.y)), PointerPhase::Move});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                           : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                    : PointerPhase::Move;
      // Finger ids are 64-bit and arbitrary; keep them non-negative so they never read as the mouse.
      int id = int(uint64_t(e.tfinger.fingerId) & 0x3fffffff);
      // Finger coordinates are fractions of the window: (0.25, 0.25) in 1280 by 720 becomes (320,
      // 540).
      input.inject_pointer({id, Vec2(e.tfinger.x * float(w), (1.0f - e.tfinger.y) * float(h)), phase});
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here which is a device index, but on removal it is an instance id, hence the lookup in the
      // next case.
      if (!controller_) controller_ = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == e.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        // pump injects the axes only while a controller is open, so without these zeros it would
        // never replace the last deflection.
        input.inject_analog_axis("Horizontal", 0);
        input.inject_analog_axis("Vertical", 0);
      }
      break;
    default: break;
  }
}

bool SdlInputPump::pump(Input& input, int w, int h) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e, input, w, h);
  if (controller_) {
    input.inject_analog_axis("Horizontal", stick(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX)));
    // Both triggers share one axis: full throttle with half brake gives about 0.5, and both fully
    // pressed cancel to 0.
    float throttle = float(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) / 32767.0f;
    float brake = float(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) / 32767.0f;
    input.inject_analog_axis("Vertical", std::clamp(throttle - brake, -1.0f, 1.0f));
  }
  if (accelerometer_) {
    float data[3] = {0, 0, 0};
    // SDL reports metres per second squared, so dividing by standard gravity gives g. A failed
    // read injects nothing.
    if (SDL_SensorGetData(accelerometer_, data, 3) == 0)
      input.inject_acceleration(Vec3(data[0], data[1], data[2]) / SDL_STANDARD_GRAVITY);
  }
  // quit_ is never reset, so after a close request each later call returns false as well.
  return !quit_;
}

}  // namespace engine
