#pragma once
// Where a run's frames are shown: a window, an offscreen target, or nothing at all. This is the
// seam between the main loop and the renderer. open_display sets the screen up for a Game: it
// adds the renderer to the runtime as a subsystem and a LoopHook that pumps the window's events
// into Input before each frame and presents (or captures, for screenshots) after it.
//
// Windowed where a display exists (unless headless), else offscreen through EGL; with
// render = false nothing is drawn at all and screenshots are refused.

#include "engine/app/Game.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct DisplayOptions {
  bool headless = false;      // offscreen even where a display exists
  bool render = true;         // false: no drawing at all (simulation runs)
  int width = 1280;           // pixels
  int height = 720;
  std::string screenshot_path;             // empty: no screenshots
  std::vector<uint64_t> screenshot_frames; // frame indices, from 0; see screenshot_file()
};

struct DisplayStatus {
  bool ok = true;          // false: the run cannot go on as asked (`message` says why)
  bool windowed = false;   // a window was opened
  bool drawing = false;    // frames are rendered (to the window or offscreen)
  std::string message;     // one line for the user: an error, or a note such as a fallback
};

DisplayStatus open_display(Game& game, const DisplayOptions& options);

namespace render {
class GpuDevice;
}
// The GPU device of the opened display, or null when nothing draws.
render::GpuDevice* display_device(Runtime& runtime);

}  // namespace engine
