/*
 * Registers the reflection settings with the volume system and decides whether the effect may run.
 * The constructor hands each parameter to the component base under its document name, and the
 * activity test combines the blended state with the number of render targets. That number comes
 * from a process-wide override when one is set, otherwise from the current GPU device.
 */
#include "effects/screen_space_reflection/ScreenSpaceReflection.h"

#include "engine/core/Log.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/volume/VolumeComponentRegistry.h"

#include <atomic>

namespace effects {

namespace {
// Negative, so that an injected 0 stays a real answer (no render targets) instead of sending the
// query on to the device.
constexpr int kNotInjected = -1;
// Atomic only so that a tool thread may inject while the main loop reads; no other state.
std::atomic<int> g_injected_render_targets{kNotInjected};
}  // namespace

// The calls keep the members' declaration order, which hashes and documents depend on; a new
// parameter belongs at the same place in both lists.
ScreenSpaceReflection::ScreenSpaceReflection() {
  add_parameter("state", state).label("State (Opaque)");
  add_parameter("algorithm", algorithm);
  add_parameter("Intensity", Intensity).label("Intensity");
  add_parameter("minSmoothness", minSmoothness).label("Minimum Smoothness");
  add_parameter("fadeSmoothness", fadeSmoothness).label("Smoothness Fade Start");
  add_parameter("edgeFade", edgeFade).label("Screen Edge Fade Distance");
  add_parameter("thicknessMode", thicknessMode);
  add_parameter("thickness", thickness).label("Object Thickness");
  add_parameter("quality", quality);
  add_parameter("maxStep", maxStep).label("Max Ray Steps");
  add_parameter("accumFactor", accumFactor).label("Accumulation Factor");
}

bool ScreenSpaceReflection::IsActive() const {
  // A Disabled state ends the test before the device is asked, so it causes no missing-device
  // warning. A count of 2 fails, 3 passes.
  return state.value() == State::Enabled && supported_render_target_count() > 2;
}

int ScreenSpaceReflection::supported_render_target_count() {
  const int injected = g_injected_render_targets.load(std::memory_order_relaxed);
  if (injected != kNotInjected) return injected;
  if (const engine::render::GpuDevice* device = engine::render::GpuDevice::current())
    return device->caps().max_draw_buffers;
  engine::log::once("ssr-no-gpu-device", engine::LogLevel::Warning,
                    "ScreenSpaceReflection: no GPU device to ask for its render-target count; reflections stay off");
  return 0;
}

void ScreenSpaceReflection::override_supported_render_target_count(std::optional<int> count) {
  // A negative count means "none" as much as 0 does; keep it distinct from the not-injected mark.
  g_injected_render_targets.store(count ? (*count < 0 ? 0 : *count) : kNotInjected, std::memory_order_relaxed);
}

void register_screen_space_reflection_settings() {
  engine::register_volume_component<ScreenSpaceReflection>("ScreenSpaceReflection",
                                                           "Lighting/Screen Space Reflection (Qorv)");
}

}  // namespace effects
