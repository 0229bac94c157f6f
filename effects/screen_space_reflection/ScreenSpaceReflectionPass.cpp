/*
 * Allocates the reflection targets for a camera, loads the blended settings onto the material and
 * records the blits that trace reflections and put them onto the camera colour. Setup and
 * execution both branch on the algorithm of the same settings object, so the targets made in the
 * first match the blits recorded in the second. The settings pointer must be set before setup
 * runs; without it setup allocates nothing and execution only logs. Targets outlive the frame,
 * which is what lets the history carry over to the next one.
 */
#include "effects/screen_space_reflection/ScreenSpaceReflectionPass.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/Blitter.h"
#include "engine/render/pipeline/RenderContext.h"

namespace effects {

using namespace engine::render;
using Pass = ScreenSpaceReflectionQorv::ScreenSpaceReflectionPass;

namespace {
struct Ids {
  int intensity = shader_property_id("_Intensity");
  int minSmoothness = shader_property_id("_MinSmoothness");
  int fadeSmoothness = shader_property_id("_FadeSmoothness");
  int edgeFade = shader_property_id("_EdgeFade");
  int thickness = shader_property_id("_Thickness");
  int stepSize = shader_property_id("_StepSize");
  int stepSizeMultiplier = shader_property_id("_StepSizeMultiplier");
  int maxStep = shader_property_id("_MaxStep");
  int downSample = shader_property_id("_DownSample");
  int accumulationFactor = shader_property_id("_AccumulationFactor");
  int hit = shader_property_id(Pass::kHitName);
  int history = shader_property_id(Pass::kHistoryName);
  int color = shader_property_id(Pass::kColorName);
  int source = shader_property_id(Pass::kSourceName);
};
// The ids are looked up on the first call and kept, so no shader property lookup runs during
// static initialisation or again per frame.
const Ids& ids() {
  static const Ids i;
  return i;
}

// Allocates when needed and clears what was newly made: a fresh GL texture holds garbage, and the
// history is read before anything was written into it.
void allocate_cleared(CommandBuffer& cmd, RTHandle& h, const RenderTargetDesc& desc, FilterMode filter, const char* name) {
  // An unchanged target returns here with its contents intact; clearing it every frame would wipe
  // the accumulated history.
  if (!reallocate_if_needed(h, desc, filter, WrapMode::Clamp, name)) return;
  cmd.set_render_target(h);
  cmd.clear_render_target(false, true, engine::Vec4(0.0f));
}
}  // namespace

Pass::StepPreset Pass::preset(ScreenSpaceReflection::Quality quality, int maxStep) {
  switch (quality) {
    case ScreenSpaceReflection::Quality::Low:
      return {0.4f, 1.33f, 16};
    case ScreenSpaceReflection::Quality::Medium:
      return {0.3f, 1.33f, 32};
    case ScreenSpaceReflection::Quality::High:
      return {0.2f, 1.33f, 64};
    case ScreenSpaceReflection::Quality::Custom:
      break;
  }
  // Only Custom reads the caller's `maxStep`; the other presets ignore it. A value outside the
  // enum also ends up here.
  return {0.2f, 1.1f, maxStep};
}

float Pass::fade_smoothness(float minSmoothness, float fadeSmoothness) {
  // Keeps the fade end strictly above its start, so the fade range never has zero or negative
  // width. With both at 0.5 the result is 0.51; with a minimum of 1 it is 1.01, above the slider's
  // range.
  return fadeSmoothness > minSmoothness ? fadeSmoothness : minSmoothness + 0.01f;
}

int Pass::reduced_size(int pixels, Resolution resolution) {
  // The quarter is truncated before the multiplication, so sizes are whole multiples of it: 1923
  // pixels give 480, hence 1440 at ThreeQuarters and 1920, not 1923, at Full. A width of 3 gives 0
  // and is raised to 1.
  return std::max(1, static_cast<int>(static_cast<float>(pixels) * 0.25f) * static_cast<int>(resolution));
}

Pass::ScreenSpaceReflectionPass(Resolution res, MipmapsMode mips, Material* material)
    : ScriptableRenderPass(kProfilingName), ssrMaterial(material), resolution(res), mipmapsMode(mips) {}

// Derives every target from the camera's descriptor, stripped of depth, multisampling and mips.
// `sourceHandle` serves both algorithms under different names, so switching the algorithm makes it
// reallocate and start cleared.
void Pass::on_camera_setup(CommandBuffer& cmd, RenderingData& data) {
  if (!ssrVolume) return;  // never added for this camera
  RenderTargetDesc desc = data.camera_data.camera_target_descriptor;
  desc.set_depth_bits(0);
  desc.msaa_samples = 1;
  desc.use_mips = desc.auto_generate_mips = false;
  RenderTargetDesc reduced = desc;
  reduced.width = reduced_size(desc.width, resolution);
  reduced.height = reduced_size(desc.height, resolution);

  if (ssrVolume->algorithm.value() == ScreenSpaceReflection::Algorithm::PBRAccumulation) {
    RenderTargetDesc hit = reduced;
    // Replaces the camera's colour format, since this target holds trace results and needs signed,
    // high-precision channels rather than a displayable colour.
    hit.graphics_format = TextureFormat::RGBA16F;
    allocate_cleared(cmd, sourceHandle, hit, FilterMode::Point, kHitName);
    cmd.set_global_texture(ids().hit, sourceHandle);
    allocate_cleared(cmd, historyHandle, desc, FilterMode::Point, kHistoryName);
    cmd.set_global_texture(ids().history, historyHandle);
    // Motion vectors are requested only here, because only this algorithm combines the current
    // frame with an earlier one.
    configure_input(PassInputDepth | PassInputMotion);
    allocate_cleared(cmd, reflectHandle, desc, FilterMode::Point, kColorName);
  } else {
    allocate_cleared(cmd, sourceHandle, desc, FilterMode::Point, kSourceName);
    const bool trilinear = mipmapsMode == MipmapsMode::Trilinear;
    // Mips, their automatic generation and the trilinear filter switch together; the filter would
    // have no levels to blend without the chain.
    reduced.use_mips = reduced.auto_generate_mips = trilinear;
    allocate_cleared(cmd, reflectHandle, reduced, trilinear ? FilterMode::Trilinear : FilterMode::Point, kColorName);
    configure_input(PassInputDepth);
  }
  configure_target(sourceHandle, sourceHandle);
}

void Pass::execute(RenderContext& context, RenderingData& data) {
  Material* material = ssrMaterial.get();
  if (!material) return;  // destroyed since the feature was made
  if (!ssrVolume || !data.renderer) {
    engine::log::once("ssr.pass.inputs", engine::LogLevel::Warning,
                      "Screen Space Reflection: no settings or renderer for this camera; nothing drawn");
    return;
  }
  const ScreenSpaceReflection& v = *ssrVolume;
  const RTHandle color = data.renderer->camera_color_target();
  // The history is left out of this test because only the accumulation step needs it; that step
  // checks it on its own, and the rest still draws without it.
  if (!color.allocated() || !sourceHandle.allocated() || !reflectHandle.allocated()) {
    engine::log::once("ssr.pass.targets", engine::LogLevel::Warning,
                      "Screen Space Reflection: a target is missing (allocation failed); nothing drawn");
    return;
  }
  const Ids& id = ids();
  const StepPreset p = preset(v.quality.value(), v.maxStep.value());
  material->set_float(id.stepSize, p.stepSize);
  material->set_float(id.stepSizeMultiplier, p.stepSizeMultiplier);
  material->set_float(id.maxStep, static_cast<float>(p.maxStep));
  material->set_float(id.intensity, v.Intensity.value());
  material->set_float(id.minSmoothness, v.minSmoothness.value());
  material->set_float(id.fadeSmoothness, fade_smoothness(v.minSmoothness.value(), v.fadeSmoothness.value()));
  material->set_float(id.edgeFade, v.edgeFade.value());
  material->set_float(id.thickness, v.thickness.value());
  // The same scale that sized the reduced targets, as a fraction: Half is 2, giving 0.5.
  material->set_float(id.downSample, static_cast<float>(resolution) * 0.25f);

  CommandBuffer* cmd = CommandBufferPool::get(kProfilingName);
  {
    ProfilingScope scope(*cmd, profiling_sampler);
    if (v.algorithm.value() == ScreenSpaceReflection::Algorithm::PBRAccumulation) {
      const float accum = v.accumFactor.value();
      material->set_float(id.accumulationFactor, accum);
      // Pass 2 traces from depth and G-buffer only; the blitter binds a dummy for the self-blit.
      blitter::blit_camera(*cmd, sourceHandle, sourceHandle, LoadAction::Load, StoreAction::Store, material, 2);
      // Reads the camera colour and writes to a separate target, since a pass cannot reliably
      // sample the texture it renders into. The copy after it brings the result back.
      blitter::blit_camera(*cmd, color, reflectHandle, LoadAction::Load, StoreAction::Store, material, 3);
      blitter::blit_camera_copy(*cmd, reflectHandle, color);
      // With a factor of 0 the copy above is already the final image, and the history is neither
      // read nor updated.
      if (accum != 0.0f) {
        if (historyHandle.allocated()) {
          blitter::blit_camera(*cmd, reflectHandle, color, LoadAction::Load, StoreAction::Store, material, 4);
          // Comes after the blend, so the history holds this frame's accumulated image for the
          // next frame to read. Copying earlier would overwrite the previous result before pass 4
          // could use it.
          blitter::blit_camera_copy(*cmd, color, historyHandle);
        } else {
          engine::log::once("ssr.pass.history", engine::LogLevel::Warning,
                            "Screen Space Reflection: the history target is missing; no accumulation");
        }
      }
    } else {
      // Set on every execution, both on and off, because the keyword stays on the material between
      // frames and the mode can change.
      material->set_keyword(kMipmapsKeyword, mipmapsMode == MipmapsMode::Trilinear);
      blitter::blit_camera_copy(*cmd, color, sourceHandle);
      blitter::blit_camera(*cmd, sourceHandle, reflectHandle, LoadAction::Load, StoreAction::Store, material, 0);
      // Loads the existing colour because this pass blends over it; discarding it would lose the
      // scene behind the reflections.
      blitter::blit_camera(*cmd, reflectHandle, color, LoadAction::Load, StoreAction::Store, material, 1);
    }
  }
  // The recorded commands must be submitted before the buffer goes back to the pool, where another
  // user may take it.
  context.execute(*cmd);
  CommandBufferPool::release(cmd);
}

void Pass::on_camera_cleanup(CommandBuffer& cmd) {
  const Ids& id = ids();
  // The handle's own name tells which algorithm allocated it, so the matching id is released
  // without consulting the settings.
  if (sourceHandle.allocated())
    cmd.release_temporary(sourceHandle.name() == kHitName ? id.hit : id.source);
  if (reflectHandle.allocated()) cmd.release_temporary(id.color);
  if (historyHandle.allocated()) cmd.release_temporary(id.history);
}

void Pass::dispose() {
  // Handles that were never allocated, such as the history under Approximation, are skipped.
  for (RTHandle* h : {&sourceHandle, &reflectHandle, &historyHandle})
    if (h->allocated()) h->release();
}

}  // namespace effects
