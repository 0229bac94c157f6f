#pragma once
// Where GL runs: a window with an SDL2 GL context, or a surfaceless EGL context for headless runs
// and GPU tests. Both give an OpenGL 4.5 core context with the functions loaded through libepoxy.
// Tests and the executable pick one through create_headless_context / SdlWindowContext::create.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace engine::render {

class GpuContext {
 public:
  virtual ~GpuContext() = default;
  virtual bool make_current() = 0;
  // Presents the back buffer (a window); a headless context has none and does nothing.
  virtual void swap_buffers() = 0;
  // Pixels of the default framebuffer; a headless context reports the size it was made with.
  virtual glm::ivec2 drawable_size() const = 0;
  // False for a surfaceless context: everything renders into framebuffers.
  virtual bool has_default_framebuffer() const = 0;
  virtual bool is_headless() const = 0;
  // "EGL surfaceless (Mesa)", "SDL window (x11)"...
  virtual std::string description() const = 0;
};

struct HeadlessContextOptions {
  int width = 64;   // reported by drawable_size(): the offscreen target size callers should use
  int height = 64;
  bool debug = true;  // a debug context routes driver messages to the log
};

// A surfaceless EGL context on Mesa (the EGL_PLATFORM_SURFACELESS_MESA platform, falling back to
// the default display), OpenGL 4.5 core. Null, with the reason in *error, when none can be made.
std::unique_ptr<GpuContext> create_headless_context(const HeadlessContextOptions& options = {},
                                                    std::string* error = nullptr);

}  // namespace engine::render
