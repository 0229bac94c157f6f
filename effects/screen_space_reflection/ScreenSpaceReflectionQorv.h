#pragma once
// Screen-space reflections as a render feature. The feature owns one material (editor data, on
// the shader "Hidden/Lighting/ScreenSpaceReflection") and three passes:
//
//   pass                        event          what it does
//   BackFaceDepthPass           400            "_CameraBackDepthTexture": nearest back faces of
//                                              the opaques (Automatic thickness only)
//   ForwardGBufferPass          450            "_GBuffer0..2": the opaques' "GBuffer" pass
//   ScreenSpaceReflectionPass   450/550/599/600 ray march and composite onto the camera colour
//
// Per camera it reads the blended ScreenSpaceReflection of the camera's stack and adds the
// G-buffer pass (forward or forward+ rendering, or any GL device), the back-face pass and the
// reflection pass, in that order; the renderer's stable sort then moves the back face to 400.
// The reflection pass runs at 450 for Approximation; PBRAccumulation runs at 550 without
// accumulation (before post-processing), else after post-processing: 599 for FXAA cameras (so
// FXAA still runs over the result), 600 otherwise and for scene-view cameras.
//
// While the pipeline's debug view is open and `renderingDebugger` is off the feature holds back
// and prints one information line per stretch of held-back frames.
//
// The passes keep their targets between frames and cameras and re-allocate one only when its
// description, filtering or name changes; dispose() releases what exists (never the renderer's
// own normals texture). The material is held weakly: a destroyed material reads as none and the
// passes draw nothing.

#include <memory>
#include <typeindex>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/pipeline/RenderFeature.h"

namespace effects {

class ScreenSpaceReflection;

class ScreenSpaceReflectionQorv : public engine::render::RenderFeature {
 public:
  using Material = engine::render::Material;

  // Ray-marching resolution; the scale is value / 4.
  enum class Resolution : int { Full = 4, ThreeQuarters = 3, Half = 2, Quarter = 1 };
  // Rough reflections of Approximation from a trilinear mip chain of the reflection colour.
  enum class MipmapsMode : int { None = 0, Trilinear = 1 };

  class BackFaceDepthPass;
  class ForwardGBufferPass;
  class ScreenSpaceReflectionPass;

  static constexpr const char* ssrShaderName = "Hidden/Lighting/ScreenSpaceReflection";
  static constexpr const char* kEmptyMaterialMessage = "Screen Space Reflection Qorv: Post-processing material is empty.";
  static constexpr const char* kWrongShaderMessage =
      "Screen Space Reflection Qorv: Material shader should be Hidden/Lighting/ScreenSpaceReflection.";
  static constexpr const char* kDebugViewMessage =
      "Screen Space Reflection Qorv: Disable effect to avoid affecting rendering debugging.";
  static constexpr const char* kRendererMessage =
      "Screen Space Reflection Qorv: the rendering-mode lookup needs the pipeline's standard renderer; no reflections.";

  ScreenSpaceReflectionQorv();
  ~ScreenSpaceReflectionQorv() override;

  // ---- settings (editor data) -------------------------------------------------------------------
  engine::Ref<Material> material;  // shader must be ssrShaderName
  bool renderingDebugger = false;  // also run while the debug view is open
  Resolution resolution = Resolution::Full;
  MipmapsMode mipmapsMode = MipmapsMode::Trilinear;
  bool sceneView = false;          // editor option; nothing reads it
  // The debug-view message was printed and not yet re-armed by a frame with the passes added.
  bool isLogPrinted = false;

  // Points `material` at a material of the feature's own on the shader found by ssrShaderName
  // (kept alive by the feature), for renderers made from documents that name no material. Without
  // that shader `material` stays empty, which the feature reports every frame.
  void use_own_material();

  // ---- properties (editor and tools) ------------------------------------------------------------
  Material* SSRMaterial() const { return material.get(); }
  // Keeps the current material unless the new one's shader is the one found by ssrShaderName.
  void SetSSRMaterial(Material* m);
  bool RenderingDebugger() const { return renderingDebugger; }
  void SetRenderingDebugger(bool v) { renderingDebugger = v; }
  Resolution DownSampling() const { return resolution; }
  void SetDownSampling(Resolution r) { resolution = r; }
  MipmapsMode ColorMipmapsMode() const { return mipmapsMode; }
  void SetColorMipmapsMode(MipmapsMode m) { mipmapsMode = m; }

  // ---- render feature ---------------------------------------------------------------------------
  // Makes the missing passes once the material is valid; an existing reflection pass takes the
  // current resolution and mipmaps mode, existing passes keep their material.
  void create() override;
  void add_render_passes(engine::render::ScriptableRenderer& renderer, engine::render::RenderingData& data) override;
  // Releases the passes' own targets.
  void dispose() override;

  BackFaceDepthPass* backFaceDepthPass() const { return backFaceDepthPass_.get(); }
  ForwardGBufferPass* forwardGBufferPass() const { return forwardGBufferPass_.get(); }
  ScreenSpaceReflectionPass* screenSpaceReflectionPass() const { return screenSpaceReflectionPass_.get(); }

  // The rendering mode and normals texture are asked of the pipeline's standard renderer (the
  // forward renderer); other renderers get no reflections. Tests register their stand-in here.
  static void accept_renderer_type(std::type_index type);
  static bool is_standard_renderer(const engine::render::ScriptableRenderer& renderer);

 private:
  std::shared_ptr<Material> ownMaterial_;  // see use_own_material
  std::unique_ptr<ScreenSpaceReflectionPass> screenSpaceReflectionPass_;
  std::unique_ptr<BackFaceDepthPass> backFaceDepthPass_;
  std::unique_ptr<ForwardGBufferPass> forwardGBufferPass_;
};

}  // namespace effects
