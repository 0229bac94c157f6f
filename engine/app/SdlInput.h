#pragma once
// Turns SDL's events into engine input: keys to key codes, the mouse to pointer -1 and touches to
// their finger ids (screen pixels, origin bottom-left), a game controller's left stick and
// triggers to the "Horizontal" and "Vertical" axes, and the accelerometer (in g) where the device
// has one.

#include "engine/core/Runtime.h"

#include <SDL2/SDL.h>

#include <optional>

namespace engine {

std::optional<KeyCode> key_from_sdl(SDL_Keycode key);

class SdlInputPump {
 public:
  SdlInputPump();
  ~SdlInputPump();
  SdlInputPump(const SdlInputPump&) = delete;
  SdlInputPump& operator=(const SdlInputPump&) = delete;

  // Drains SDL's queue into `input`. Returns false when the window was asked to close. Sets
  // `screenshot_requested` when F12 went down.
  bool pump(Input& input, int screen_width, int screen_height);
  bool screenshot_requested = false;

 private:
  void handle(const SDL_Event& e, Input& input, int w, int h);
  SDL_GameController* controller_ = nullptr;
  SDL_Sensor* accelerometer_ = nullptr;
  bool quit_ = false;
};

}  // namespace engine
