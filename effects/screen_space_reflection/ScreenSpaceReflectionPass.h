#pragma once
// Ray marching and compositing through the material's five shader passes.
//
// Targets (clamp, no depth, one sample; reduced = floor(w/4)*res x floor(h/4)*res, at least 1):
//   PBRAccumulation: "_ScreenSpaceReflectionHitTexture" (reduced, RGBA16F, point, global),
//                    "_ScreenSpaceReflectionHistoryTexture" (camera, point, global),
//                    "_ScreenSpaceReflectionColorTexture" (camera, point)
//   Approximation:   "_ScreenSpaceReflectionSourceTexture" (camera, point),
//                    "_ScreenSpaceReflectionColorTexture" (reduced; mips and trilinear when
//                    mipmapsMode is Trilinear, else point)
// Newly (re)allocated targets are cleared to 0: GL leaves new textures undefined and the
// accumulation reads the history on its first frame.
//
// Execute (profiling scope "Screen Space Reflection"): the step preset and the float properties
// go onto the material, then
//   PBRAccumulation: hit -> hit (pass 2), colour -> reflect (3), copy reflect -> colour, and when
//                    accumFactor != 0: reflect -> colour (4), copy colour -> history;
//   Approximation:   "_SSR_APPROX_COLOR_MIPMAPS", copy colour -> source, source -> reflect (0),
//                    reflect -> colour (1, blended onto the kept colour).

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/screen_space_reflection/ScreenSpaceReflection.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"

namespace effects {

class ScreenSpaceReflectionQorv::ScreenSpaceReflectionPass : public engine::render::ScriptableRenderPass {
 public:
  static constexpr const char* kProfilingName = "Screen Space Reflection";
  static constexpr const char* kHitName = "_ScreenSpaceReflectionHitTexture";
  static constexpr const char* kHistoryName = "_ScreenSpaceReflectionHistoryTexture";
  static constexpr const char* kColorName = "_ScreenSpaceReflectionColorTexture";
  static constexpr const char* kSourceName = "_ScreenSpaceReflectionSourceTexture";
  static constexpr const char* kMipmapsKeyword = "_SSR_APPROX_COLOR_MIPMAPS";

  // One row of the quality presets.
  struct StepPreset {
    float stepSize;
    float stepSizeMultiplier;
    int maxStep;
  };
  // Low (0.4, 1.33, 16), Medium (0.3, 1.33, 32), High (0.2, 1.33, 64), Custom (0.2, 1.1, maxStep).
  static StepPreset preset(ScreenSpaceReflection::Quality quality, int maxStep);
  // `fadeSmoothness` when above `minSmoothness`, else minSmoothness + 0.01.
  static float fade_smoothness(float minSmoothness, float fadeSmoothness);
  // floor(v / 4) * resolution, at least 1 (a camera under 4 px would give 0).
  static int reduced_size(int pixels, Resolution resolution);

  ScreenSpaceReflectionPass(Resolution resolution, MipmapsMode mipmapsMode, Material* material);

  engine::Ref<Material> ssrMaterial;
  Resolution resolution;
  MipmapsMode mipmapsMode;
  engine::render::RTHandle sourceHandle;   // Approximation: colour copy; PBRAccumulation: hit texture
  engine::render::RTHandle reflectHandle;  // "_ScreenSpaceReflectionColorTexture"
  engine::render::RTHandle historyHandle;  // PBRAccumulation
  const ScreenSpaceReflection* ssrVolume = nullptr;  // the camera's blend, set when added

  void on_camera_setup(engine::render::CommandBuffer& cmd, engine::render::RenderingData& data) override;
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  void on_camera_cleanup(engine::render::CommandBuffer& cmd) override;
  void dispose();
};

}  // namespace effects
