#pragma once
// What the graphics device supports, as the render features ask for it, and the pipeline-wide
// settings. Every answer can be injected for tests (a non-GL device type, a device with few
// render targets, a format that cannot be rendered to); without an injection the answers come
// from the current GPU device.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/render/GpuTypes.h"

namespace engine::render {

enum class GraphicsDeviceType : std::uint8_t { OpenGLCore, OpenGLES3, Other };
enum class ColorSpace : std::uint8_t { Gamma, Linear };
enum class FormatUsage : std::uint8_t { Sample, Render };
// Bit flags: Basic is whole-texture copies between equal textures (glCopyImageSubData, GL 4.3).
enum CopyTextureSupport : std::uint8_t {
  CopyTextureNone = 0,
  CopyTextureBasic = 1,
  CopyTexture3D = 2,
  CopyTextureDifferentTypes = 4,
  CopyTextureToRenderTarget = 8,
  CopyRenderTargetToTexture = 16,
};

class SystemInfo {
 public:
  // OpenGLCore on our GL 4.5 device; Other without a device.
  static GraphicsDeviceType graphics_device_type();
  // GL_MAX_DRAW_BUFFERS (8 on llvmpipe); 0 without a device.
  static int supported_render_target_count();
  // Render: the device can attach the format and draw into it (probed at device start-up).
  static bool is_format_supported(TextureFormat format, FormatUsage usage);
  static std::uint8_t copy_texture_support();
  // A project setting: Linear.
  static ColorSpace color_space();

  struct Overrides {
    std::optional<GraphicsDeviceType> device_type;
    std::optional<int> render_target_count;
    std::optional<std::uint8_t> copy_texture_support;
    std::optional<ColorSpace> color_space;
    // Answers for some formats; nullopt falls through to the device.
    std::function<std::optional<bool>(TextureFormat, FormatUsage)> format_supported;
  };
  static Overrides& overrides();
  static void reset_overrides();
};

// Pipeline-wide switches, process-wide like the render settings.
struct RenderPipelineSettings {
  // Record every pass into the render graph (pass data plus static render functions) instead of
  // running each pass's immediate path. Read at the start of each camera.
  bool use_render_graph = false;
  // The developer debug view is open: features that should not disturb it hold back.
  bool debug_view_open = false;

  static RenderPipelineSettings& current();
  static void reset();
};

}  // namespace engine::render
