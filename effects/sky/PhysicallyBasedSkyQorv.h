#pragma once
// The physically based sky as a render feature: a sky over a spherical planet drawn by the
// pipeline's ordinary skybox drawing (the feature makes its own sky material the global skybox
// material), aerial perspective and height fog on opaque geometry, and in the dynamic ambient
// mode an environment reflection cube and an ambient probe that match the sky.
//
// The feature owns two materials and five passes:
//
//   pass                         event  what it does
//   PBSkyPrePass                 150    main light, sun colour, sky constants, sun disk, ambient SH
//   SkyViewLUTPass               200    the scattering tables, rebuilt when the atmosphere changes
//   AmbientProbePass             200    the sky (and clouds) into a 128-pixel reflection cube
//   AtmosphericScatteringPass    401    aerial perspective and height fog onto the camera colour
//   PBSkyPostPass                1000   resets the sky's global switches
//
// Per camera it reads the blended PhysicallyBasedSky, VisualEnvironment and Fog settings of the
// camera's volume stack, decides which passes run, switches "ATMOSPHERIC_SCATTERING_LOW_RES" and
// "VISUAL_ENVIRONMENT_DYNAMIC_SKY", and keeps the global skybox material and the reflection
// source in step with the sky type (UpdateSkySettings). Everything it publishes globally (skybox,
// custom reflection, global textures) is a weak handle, so disposal leaves nothing dangling; on
// disposal a skybox that is the feature's own material returns to the fallback material.
//
// Sections: enums and records | constants | settings | run-time state.

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/pipeline/RenderFeature.h"
#include "effects/sky/VisualEnvironment.h"

namespace effects {

class PhysicallyBasedSky;
class Fog;

class PhysicallyBasedSkyQorv : public engine::render::RenderFeature {
 public:
  using Material = engine::render::Material;
  using Shader = engine::render::Shader;
  using Vec3 = engine::Vec3;
  using Vec4 = engine::Vec4;

  // ---- enums and records ------------------------------------------------------------------------
  enum class PrecomputationQualityMode : int {
    High = 0,  // "Generates full resolution look-up tables."
    Low = 1,   // "Generates half resolution look-up tables."
  };

  // The sun-disk record the set-up pass fills and uploads (field order is the contract).
  struct CelestialBodyData {
    Vec3 color{0.0f};  // linear colour x intensity x pi x temperature tint (no attenuation)
    float radius = 0.0f;                // m
    Vec3 forward{0.0f};                 // the direction the light travels
    float distanceFromCamera = 0.0f;    // m
    Vec3 right{0.0f};
    float angularRadius = 0.0f;         // radians
    Vec3 up{0.0f};
    int type = 0;
    Vec3 surfaceColor{0.0f};
    float earthshine = 0.0f;
    Vec4 surfaceTextureScaleOffset{0.0f};
    Vec3 sunDirection{0.0f};
    float flareCosInner = 0.0f;
    float flareCosOuter = 0.0f;
    float flareSize = 0.0f;             // radians
    Vec3 flareColor{0.0f};
    float flareFalloff = 0.0f;
  };

  class PBSkyPrePass;
  class SkyViewLUTPass;
  class AtmosphericScatteringPass;
  class AmbientProbePass;
  class PBSkyPostPass;

  // ---- constants --------------------------------------------------------------------------------
  static constexpr const char* k_PbrSkyShaderName = "Hidden/Skybox/PhysicallyBasedSky";
  static constexpr const char* k_PbrSkyLutShaderName = "Hidden/Sky/PhysicallyBasedSkyPrecomputation";
  static constexpr const char* k_CloudsShaderName = "Hidden/Sky/VolumetricClouds";
  static constexpr const char* k_PbrSkyMaterialName = "Physically Based Sky";
  static constexpr const char* k_DynamicAmbientProbeKeywordName = "VISUAL_ENVIRONMENT_DYNAMIC_SKY";
  static constexpr const char* k_AtmosphericScatteringLowResolutionKeywordName = "ATMOSPHERIC_SCATTERING_LOW_RES";

  PhysicallyBasedSkyQorv();
  ~PhysicallyBasedSkyQorv() override;

  // ---- settings (editor data; a new feature starts with every setting empty) --------------------
  // Setup: "The shader of physically based sky." / "The precomputation shader of physically based
  // sky." Both must be the shaders the registry finds by the names above, or the feature is inert.
  std::shared_ptr<Shader> m_Shader;
  std::shared_ptr<Shader> m_LutShader;
  // Performance: "The precomputation quality of physically based sky."
  PrecomputationQualityMode m_Precomputation = PrecomputationQualityMode::High;
  // Sky: "The fallback sky material when physically based sky is disabled."
  engine::Ref<Material> m_FallbackSkyMaterial;
  // Volumetric Clouds: "[Optional] The material of volumetric clouds used when updating sky
  // reflection." Must be the clouds feature's own material for the probe to see its values.
  engine::Ref<Material> m_VolumetricCloudsMaterial;

  // ---- properties (nothing in the game calls them) ----------------------------------------------
  Material* PBRSkyMaterial() const { return m_PbrSkyMaterial.get(); }
  Material* FallbackSkyMaterial() const { return m_FallbackSkyMaterial.get(); }
  void SetFallbackSkyMaterial(Material* m) { m_FallbackSkyMaterial = m; }
  Material* CloudsMaterial() const { return m_VolumetricCloudsMaterial.get(); }
  // Stores the material whatever its shader; only the per-camera step tests the shader.
  void SetCloudsMaterial(Material* m) { m_VolumetricCloudsMaterial = m; }
  const std::shared_ptr<Shader>& PBSkyShader() const { return m_Shader; }
  void SetPBSkyShader(std::shared_ptr<Shader> s) { m_Shader = std::move(s); }
  const std::shared_ptr<Shader>& PBSkyLutShader() const { return m_LutShader; }
  void SetPBSkyLutShader(std::shared_ptr<Shader> s) { m_LutShader = std::move(s); }
  PrecomputationQualityMode PrecomputationQuality() const { return m_Precomputation; }
  void SetPrecomputationQuality(PrecomputationQualityMode q) { m_Precomputation = q; }

  // m_VolumetricCloudsMaterial when it is set and its shader is "Hidden/Sky/VolumetricClouds";
  // otherwise none.
  Material* ValidateCloudsMaterial() const;

  // ---- render feature ---------------------------------------------------------------------------
  // Checks the shaders, makes the two materials and the missing passes. May run several times:
  // the passes are kept, each run makes a new pair of materials and destroys the previous pair
  // (re-pointing the global skybox when it was the old sky material).
  void create() override;
  // Per camera: chooses and enqueues passes, switches the keywords, updates the sky settings.
  void add_render_passes(engine::render::ScriptableRenderer& renderer, engine::render::RenderingData& data) override;
  // Releases the tables and the probe cubes, destroys both materials, and takes the feature's
  // material and probe out of the global render settings.
  void dispose() override;

  // The skybox and reflection bookkeeping, called last in the per-camera step.
  void UpdateSkySettings(bool isPbrSky, const VisualEnvironment& visualEnvVolume);

  // ---- run-time state (read by tests) -----------------------------------------------------------
  Material* PBRSkyLUTMaterial() const { return m_PbrSkyLUTMaterial.get(); }
  int lastSkyType = 0;
  VisualEnvironment::SkyAmbientMode lastSkyAmbientMode = VisualEnvironment::SkyAmbientMode::Static;
  CelestialBodyData m_CelestialBodyData{};

  PBSkyPrePass* prePass() const { return m_PBSkyPrePass.get(); }
  SkyViewLUTPass* skyViewLUTPass() const { return m_SkyViewLUTPass.get(); }
  AtmosphericScatteringPass* atmosphericScatteringPass() const { return m_AtmosphericScatteringPass.get(); }
  AmbientProbePass* ambientProbePass() const { return m_AmbientProbePass.get(); }
  PBSkyPostPass* postPass() const { return m_PBSkyPostPass.get(); }

 private:
  std::shared_ptr<Material> m_PbrSkyMaterial;
  std::shared_ptr<Material> m_PbrSkyLUTMaterial;
  std::unique_ptr<PBSkyPrePass> m_PBSkyPrePass;
  std::unique_ptr<SkyViewLUTPass> m_SkyViewLUTPass;
  std::unique_ptr<AtmosphericScatteringPass> m_AtmosphericScatteringPass;
  std::unique_ptr<AmbientProbePass> m_AmbientProbePass;
  std::unique_ptr<PBSkyPostPass> m_PBSkyPostPass;
};

}  // namespace effects
