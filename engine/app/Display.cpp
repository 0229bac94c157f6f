#include "engine/app/Display.h"

namespace engine {

DisplayStatus open_display(Game& game, const DisplayOptions& options) {
  App& app = game.runtime().app();
  app.set_screen_size(options.width, options.height);
  app.set_platform(Platform::Headless);

  DisplayStatus status;
  if (!options.screenshot_path.empty()) {
    status.ok = false;
    status.message = "screenshots need the renderer, which this build does not have yet";
    return status;
  }
  if (!options.headless && options.render)
    status.message = "this build has no window yet (it comes with the renderer): running headless";
  return status;
}

}  // namespace engine
