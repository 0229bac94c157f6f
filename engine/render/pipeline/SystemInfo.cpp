/*
 * Answers capability queries in a fixed order: an injected override first, then the current
 * GpuDevice, then a fallback for running without one. Overrides and pipeline settings are
 * function-local statics shared by the whole process, so a change stays in force until the
 * matching reset.
 */
#include "engine/render/pipeline/SystemInfo.h"

#include "engine/render/GpuDevice.h"

namespace engine::render {

SystemInfo::Overrides& SystemInfo::overrides() {
  static Overrides o;
  return o;
}

void SystemInfo::reset_overrides() { overrides() = Overrides{}; }

GraphicsDeviceType SystemInfo::graphics_device_type() {
  if (overrides().device_type) return *overrides().device_type;
  return GpuDevice::current() ? GraphicsDeviceType::OpenGLCore : GraphicsDeviceType::Other;
}

int SystemInfo::supported_render_target_count() {
  if (overrides().render_target_count) return *overrides().render_target_count;
  const GpuDevice* d = GpuDevice::current();
  return d ? d->caps().max_draw_buffers : 0;
}

bool SystemInfo::is_format_supported(TextureFormat format, FormatUsage usage) {
  // The hook may decline a format by returning nullopt, which passes the question on to the
  // device.
  if (overrides().format_supported)
    if (std::optional<bool> r = overrides().format_supported(format, usage)) return *r;
  const GpuDevice* d = GpuDevice::current();
  if (!d || format == TextureFormat::None) return false;
  // With a device, sampling is accepted for every format except None; only rendering consults the
  // device.
  return usage == FormatUsage::Sample || d->is_format_renderable(format);
}

std::uint8_t SystemInfo::copy_texture_support() {
  if (overrides().copy_texture_support) return *overrides().copy_texture_support;
  const GpuDevice* d = GpuDevice::current();
  // Versions compare as major times ten plus minor, so 43 is GL 4.3.
  if (!d || d->caps().gl_version < 43) return CopyTextureNone;
  return CopyTextureBasic | CopyTexture3D | CopyTextureDifferentTypes | CopyTextureToRenderTarget |
         CopyRenderTargetToTexture;
}

ColorSpace SystemInfo::color_space() {
  if (overrides().color_space) return *overrides().color_space;
  return ColorSpace::Linear;
}

RenderPipelineSettings& RenderPipelineSettings::current() {
  static RenderPipelineSettings s;
  return s;
}

void RenderPipelineSettings::reset() { current() = RenderPipelineSettings{}; }

}  // namespace engine::render
