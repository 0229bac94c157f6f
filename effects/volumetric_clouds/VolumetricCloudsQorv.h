#pragma once
// Volumetric clouds as a render feature. It refers to the clouds material (editor data, shader
// "Hidden/Sky/VolumetricClouds") and owns three passes, made once and fed every frame:
//
//   pass                           event  what it does
//   VolumetricCloudsShadowsPass    0      cloud shadows through the main light's cookie
//   VolumetricCloudsAmbientPass    449    a small sky cube that lights the clouds (Dynamic mode)
//   VolumetricCloudsPass           450    shading values, tracing, upscaling and accumulation
//
// Per camera the feature reads the blended VolumetricClouds settings, decides whether clouds
// show, switches the global keyword "VOLUMETRIC_CLOUDS" (the sky's reflection probe composites
// clouds into its cube while it is on), hands its settings to the passes and enqueues them in
// the order clouds, shadows, ambient. The keyword is process-wide: the last camera wins, and
// nothing switches it off when the feature is deactivated or disposed.
//
// Sections: enums | constants | settings | properties | render feature | passes (read by tests).

#include <memory>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/pipeline/RenderFeature.h"

namespace engine {
class VolumeStack;
}

namespace effects {

class VolumetricClouds;

class VolumetricCloudsQorv : public engine::render::RenderFeature {
 public:
  using Material = engine::render::Material;

  // ---- enums ------------------------------------------------------------------------------------
  enum class CloudsRenderMode : int {
    BlitTexture = 0,  // always copy render textures with a full-screen blit
    CopyTexture = 1,  // copy with a texture copy where the platform supports it
  };
  enum class CloudsAmbientMode : int {
    Static = 0,   // light the clouds from the scene's global ambient probe
    Dynamic = 1,  // light them from a small sky cube rendered each frame
  };
  enum class CloudsUpscaleMode : int {
    Bilinear = 0,   // simple, fast upscaling
    Bilateral = 1,  // costlier depth-aware filtering that hides the noise of low resolutions
  };

  class VolumetricCloudsPass;
  class VolumetricCloudsAmbientPass;
  class VolumetricCloudsShadowsPass;

  // ---- constants --------------------------------------------------------------------------------
  static constexpr const char* shaderName = "Hidden/Sky/VolumetricClouds";
  static constexpr const char* VOLUMETRIC_CLOUDS = "VOLUMETRIC_CLOUDS";
  static constexpr float kMinResolutionScale = 0.25f;
  static constexpr float kMaxResolutionScale = 1.0f;

  VolumetricCloudsQorv();
  ~VolumetricCloudsQorv() override;

  // ---- settings (editor data; these are a new feature's values) ---------------------------------
  // Setup
  engine::Ref<Material> material;  // must use "Hidden/Sky/VolumetricClouds"; handed to all passes
  bool renderingDebugger = false;  // keep the clouds while the pipeline's debug view is open
  // Performance
  bool reflectionProbe = false;   // also render clouds into reflection-probe cameras
  float resolutionScale = 0.5f;   // tracing resolution / camera target, 0.25..1
  CloudsUpscaleMode upscaleMode = CloudsUpscaleMode::Bilinear;
  CloudsRenderMode preferredRenderMode = CloudsRenderMode::CopyTexture;  // how the history copy is made
  // Lighting
  CloudsAmbientMode ambientProbe = CloudsAmbientMode::Dynamic;
  bool sunAttenuation = false;  // physically based attenuation of the sun reaching the clouds
  // Wind
  bool resetOnStart = true;  // reset the wind offsets when play starts
  // Depth
  bool outputDepth = true;  // write the clouds' average depth to "_VolumetricCloudsDepthTexture"
  // Experimental
  bool depthTexture = false;  // also write that depth into "_CameraDepthTexture"

  // ---- properties (nothing in the game calls them) ----------------------------------------------
  Material* CloudsMaterial() const { return material.get(); }
  // Takes `m` only when its shader is the one found by shaderName; otherwise keeps the current one.
  void SetCloudsMaterial(Material* m);
  bool RenderingDebugger() const { return renderingDebugger; }
  void SetRenderingDebugger(bool v) { renderingDebugger = v; }
  float ResolutionScale() const { return resolutionScale; }
  // Stores the value clamped to 0.25..1 (NaN stores 1: a zero-sized target is never asked for).
  void SetResolutionScale(float v);
  CloudsRenderMode PreferredRenderMode() const { return preferredRenderMode; }
  void SetPreferredRenderMode(CloudsRenderMode v) { preferredRenderMode = v; }
  CloudsAmbientMode AmbientUpdateMode() const { return ambientProbe; }
  void SetAmbientUpdateMode(CloudsAmbientMode v) { ambientProbe = v; }
  CloudsUpscaleMode UpscaleMode() const { return upscaleMode; }
  void SetUpscaleMode(CloudsUpscaleMode v) { upscaleMode = v; }
  bool ResetWindOnStart() const { return resetOnStart; }
  void SetResetWindOnStart(bool v) { resetOnStart = v; }
  bool SunAttenuation() const { return sunAttenuation; }
  void SetSunAttenuation(bool v) { sunAttenuation = v; }
  bool OutputCloudsDepth() const { return outputDepth; }
  void SetOutputCloudsDepth(bool v) { outputDepth = v; }
  bool OutputToSceneDepth() const { return depthTexture; }
  void SetOutputToSceneDepth(bool v) { depthTexture = v; }

  // True when `material` is set and uses the shader found by shaderName.
  bool HasValidMaterial() const;
  // Clouds show when the stack holds a VolumetricClouds whose `state` is on, and the pipeline's
  // debug view is closed or `renderingDebugger` is on.
  bool CloudsVisible(const VolumetricClouds* clouds) const;

  // ---- render feature ---------------------------------------------------------------------------
  // Makes the missing passes and switches the keyword; with no valid material it does nothing.
  // With a GPU device it also binds the generated noise volumes (CloudNoise) where the material
  // has none.
  // May run several times: existing passes are kept and get the creation-time settings again.
  void create() override;
  // Per camera: the visibility decision, the keyword, the hand-over and the queue.
  void add_render_passes(engine::render::ScriptableRenderer& renderer, engine::render::RenderingData& data) override;
  // Releases the passes' render targets; the keyword and the material are left alone.
  void dispose() override;

  // ---- passes (empty until the first creation with a valid material) ----------------------------
  VolumetricCloudsPass* volumetricCloudsPass() const { return m_VolumetricCloudsPass.get(); }
  VolumetricCloudsAmbientPass* volumetricCloudsAmbientPass() const { return m_VolumetricCloudsAmbientPass.get(); }
  VolumetricCloudsShadowsPass* volumetricCloudsShadowsPass() const { return m_VolumetricCloudsShadowsPass.get(); }

 private:
  std::unique_ptr<VolumetricCloudsPass> m_VolumetricCloudsPass;
  std::unique_ptr<VolumetricCloudsAmbientPass> m_VolumetricCloudsAmbientPass;
  std::unique_ptr<VolumetricCloudsShadowsPass> m_VolumetricCloudsShadowsPass;
};

}  // namespace effects
