#pragma once
// The renderer as an engine subsystem: each frame it renders the active world through the
// forward renderer into the window's back buffer, or, headless, into an offscreen output texture
// of the screen size (App::screen_width/height). Screenshots read the output back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/GpuContext.h"
#include "engine/render/GpuDevice.h"

namespace engine::render {

class SdlWindowContext;

class RenderSystem final : public engine::Subsystem {
 public:
  // Both must outlive the system; the context must be current.
  RenderSystem(GpuContext& context, GpuDevice& device);
  // Owns both: the device goes before the context when the system is destroyed.
  RenderSystem(std::unique_ptr<GpuContext> context, std::unique_ptr<GpuDevice> device);
  ~RenderSystem() override;

  void render(World& world) override;

  ForwardRenderer& renderer() { return *renderer_; }
  GpuDevice& device() { return device_; }
  GpuContext& context() { return context_; }
  // The window, or null when headless (the application pumps its events).
  SdlWindowContext* window();
  // The output's size in pixels and its pixels of the last frame, RGBA8 rows bottom-up.
  int output_width() const { return output_.width; }
  int output_height() const { return output_.height; }
  std::vector<std::uint8_t> read_output();
  bool write_screenshot(const std::string& path, std::string* error = nullptr);
  // Shows the frame (windowed); nothing headless.
  void present();
  // Headless output size; windowed runs follow the drawable size. 0 = App's screen size.
  void set_output_size(int width, int height);
  // The offscreen output texture (none when windowed).
  TextureHandle output_texture() const { return output_color_; }

 private:
  void ensure_output(int width, int height);

  std::unique_ptr<GpuContext> owned_context_;
  std::unique_ptr<GpuDevice> owned_device_;
  GpuContext& context_;
  GpuDevice& device_;
  std::unique_ptr<ForwardRenderer> renderer_;
  RenderOutput output_;
  TextureHandle output_color_;
  int forced_w_ = 0, forced_h_ = 0;
  int last_app_quality_ = -1;
};

// Registers the render components with the field registry (once; later calls do nothing).
void register_render_components();
// Lets documents name shaders as assets ("Standard/Lit"): Assets::find<Shader> asks the global
// shader library.
void install_shader_asset_loader(Assets& assets);

struct RenderDisplayOptions {
  bool headless = false;  // offscreen even where a display exists
  int width = 1280;       // pixels (window size, or the offscreen output)
  int height = 720;
  bool vsync = true;
  bool fullscreen = false;
  std::string title = "offroad";
};

struct RenderDisplayResult {
  RenderSystem* system = nullptr;  // owned by the runtime; null when nothing could be opened
  bool windowed = false;
  std::string message;  // why it fell back to headless, or why it failed
};

// Opens where frames go for a run and adds the render system to the runtime: a window where a
// display exists (unless headless), else a surfaceless EGL context rendering offscreen at the
// given size. Sets the App's screen size and platform.
RenderDisplayResult open_render_display(Runtime& runtime, const RenderDisplayOptions& options);

}  // namespace engine::render
