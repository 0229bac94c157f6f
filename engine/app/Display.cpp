/*
 * Opens the display for a Game and serves it from a loop hook. open_display stores the screen
 * size, then either marks the app headless and stops, or asks for a render system and adds a
 * DisplayHook that refers to it. The hook must go before that system does, which holds because
 * Game clears its owned hooks before it resets the runtime.
 */
#include "engine/app/Display.h"

#include "engine/app/CommandLine.h"
#include "engine/app/SdlInput.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlWindowContext.h"
#include "engine/ui/gpu/UiGpuRenderer.h"

#include <algorithm>
#include <ctime>
#include <memory>

namespace engine {
namespace {

// Around every frame: feeds the window's events into Input before it, and after it presents the
// frame and writes the screenshots that were asked for (by frame number, or F12 in a window).
class DisplayHook final : public LoopHook {
 public:
  DisplayHook(render::RenderSystem& system, const DisplayOptions& options) : system_(system), options_(options) {
    // Without a window the pump stays null, so before_frame lets each frame run and F12 is not
    // looked at.
    if (system_.window()) pump_ = std::make_unique<SdlInputPump>();
    ui_ = std::make_unique<UiGpuRenderer>(system_.device());
    ui_->attach(system_.renderer());
  }
  ~DisplayHook() override { UiGpuRenderer::detach(system_.renderer()); }

  bool before_frame(Runtime& rt, const FrameInfo&) override {
    if (!pump_) return true;
    // A false from the pump ends the loop before this frame runs.
    return pump_->pump(rt.input(), rt.app().screen_width(), rt.app().screen_height());
  }

  void after_frame(Runtime&, const FrameInfo& frame) override {
    // Frames {10} pass false as the last argument of screenshot_file, {10, 20} pass true. A
    // repeated index counts too, so {5, 5} also passes true.
    const auto& frames = options_.screenshot_frames;
    if (!options_.screenshot_path.empty() && std::find(frames.begin(), frames.end(), frame.index) != frames.end())
      shoot(screenshot_file(options_.screenshot_path, frame.index, frames.size() > 1));
    if (pump_ && pump_->screenshot_requested) {
      // Cleared before the shot, so a failed write is logged once and not retried every frame.
      pump_->screenshot_requested = false;
      shoot("offroad-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(frame.index) + ".png");
    }
    // Presenting comes last, so both kinds of screenshot are taken before the frame is handed
    // over.
    system_.present();
  }

 private:
  void shoot(const std::string& path) {
    std::string error;
    if (system_.write_screenshot(path, &error))
      log::info("screenshot: " + path);
    else
      log::error("screenshot " + path + ": " + error);
  }

  render::RenderSystem& system_;
  DisplayOptions options_;
  std::unique_ptr<SdlInputPump> pump_;
  std::unique_ptr<UiGpuRenderer> ui_;
};

}  // namespace

DisplayStatus open_display(Game& game, const DisplayOptions& options) {
  Runtime& rt = game.runtime();
  App& app = rt.app();
  // Set before the early return below, so runs without drawing have a screen size too.
  app.set_screen_size(options.width, options.height);
  DisplayStatus status;
  if (!options.render) {
    app.set_platform(Platform::Headless);
    if (!options.screenshot_path.empty()) {
      status.ok = false;
      status.message = "--screenshot needs drawing; it cannot go with --no-render";
    }
    return status;
  }
  render::RenderDisplayOptions ro;
  ro.headless = options.headless;
  ro.width = options.width;
  ro.height = options.height;
  render::RenderDisplayResult r = render::open_render_display(rt, ro);
  if (!r.system) {
    status.ok = false;
    status.message = r.message.empty() ? "no window and no offscreen context could be made" : r.message;
    return status;
  }
  status.windowed = r.windowed;
  status.drawing = true;
  // Copied on success as well, since it may hold a note for the user.
  status.message = r.message;
  game.add_hook(std::make_unique<DisplayHook>(*r.system, options));
  return status;
}

render::GpuDevice* display_device(Runtime& rt) {
  auto* system = rt.subsystem<render::RenderSystem>();
  return system ? &system->device() : nullptr;
}

}  // namespace engine
