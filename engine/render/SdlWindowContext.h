#pragma once
// A window with an OpenGL 4.5 core context, made through SDL2. The event pump lives with the
// application; it tells this context about resizes through drawable_size(), which always asks
// SDL, so nothing needs forwarding.

#include <memory>
#include <string>

#include "engine/render/GpuContext.h"

struct SDL_Window;

namespace engine::render {

struct WindowOptions {
  std::string title = "offroad";
  int width = 1280;   // window size in screen coordinates
  int height = 720;
  bool vsync = true;
  bool fullscreen = false;  // desktop fullscreen
  bool resizable = true;
  bool debug = false;
};

class SdlWindowContext final : public GpuContext {
 public:
  // Initialises SDL's video subsystem if needed. Null, with the reason in *error, when no window
  // or no 4.5 core context can be made.
  static std::unique_ptr<SdlWindowContext> create(const WindowOptions& options, std::string* error = nullptr);
  ~SdlWindowContext() override;

  bool make_current() override;
  void swap_buffers() override;
  glm::ivec2 drawable_size() const override;
  bool has_default_framebuffer() const override { return true; }
  bool is_headless() const override { return false; }
  std::string description() const override;

  // Returns whether the driver accepted the swap interval (some GLX setups refuse it).
  bool set_vsync(bool on);
  bool vsync() const { return vsync_; }
  bool set_fullscreen(bool on);
  bool toggle_fullscreen() { return set_fullscreen(!fullscreen_); }
  bool fullscreen() const { return fullscreen_; }
  void set_size(int width, int height);
  void set_title(const std::string& title);
  SDL_Window* window() const { return window_; }

 private:
  SdlWindowContext() = default;
  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;  // SDL_GLContext
  bool vsync_ = false;
  bool fullscreen_ = false;
  bool owns_video_ = false;
};

}  // namespace engine::render
