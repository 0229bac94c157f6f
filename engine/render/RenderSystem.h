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

class RenderSystem final : public engine::Subsystem {
 public:
  // Both must outlive the system; the context must be current.
  RenderSystem(GpuContext& context, GpuDevice& device);
  ~RenderSystem() override;

  void render(World& world) override;

  ForwardRenderer& renderer() { return *renderer_; }
  GpuDevice& device() { return device_; }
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

}  // namespace engine::render
