#pragma once
// The sky's set-up pass (event 150), the first sky pass of a camera. Per camera it
//   - picks the main light (GetMainLight; the clouds use the same rule);
//   - computes the sun colour that reaches the camera through the atmosphere;
//   - uploads the atmosphere, planet and sun-disk constants to the sky material and as globals
//     (the contract with the sky shaders), then copies the sky material's properties and
//     keywords into the precomputation material;
//   - in the dynamic ambient mode rebuilds the global ambient probe from the CPU sky model in 64
//     Fibonacci directions;
//   - when it runs: "_DisableSunDisk", "_MainLightColor", "_EnableAtmosphericScattering" and the
//     global keywords "PHYSICALLY_BASED_SKY" and "SKY_NOT_BAKING" (the post pass resets them).
//
// The CPU work runs at camera set-up (immediate path) or while recording (render graph). The two
// paths differ in one point only: with no main light the immediate path repeats the last sun
// colour in "_MainLightColor", the graph path uploads zero.

#include <array>

#include "engine/core/Ref.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/sky/VisualEnvironment.h"

namespace effects {

class PhysicallyBasedSkyQorv::PBSkyPrePass : public engine::render::ScriptableRenderPass {
 public:
  using Light = engine::render::Light;
  using Material = engine::render::Material;
  using SphericalHarmonicsL2 = engine::render::SphericalHarmonicsL2;

  static constexpr const char* profilerTag = "Setup Physically Based Sky";
  static constexpr const char* PHYSICALLY_BASED_SKY = "PHYSICALLY_BASED_SKY";
  static constexpr const char* LOCAL_SKY = "LOCAL_SKY";
  static constexpr const char* SKY_NOT_BAKING = "SKY_NOT_BAKING";
  static constexpr int fibonacciSamplesCount = 64;

  PBSkyPrePass(Material* material, const CelestialBodyData& celestialBodyData);

  // Handed over by the feature per camera: the camera stack's blended components, valid while
  // that camera renders.
  const PhysicallyBasedSky* pbrSky = nullptr;
  const VisualEnvironment* visualEnvironment = nullptr;
  CelestialBodyData celestialBodyData;
  engine::Ref<Material> material;     // the sky material
  engine::Ref<Material> lutMaterial;  // the precomputation material
  SphericalHarmonicsL2 ambientProbe;  // built in the dynamic ambient mode
  Vec3 mainLightColor{0.0f};          // the immediate path's sun colour

  struct PassData {
    Vec3 mainLightColor{0.0f};
    bool enableAtmosphericScattering = false;
    bool isReflectionCamera = false;
  };

  // Entry i: y = -1 + 2i/63, r = sqrt(1 - y^2), phi = i pi (3 - sqrt 5), (-r cos phi, y, r sin phi).
  static const std::array<Vec3, fibonacciSamplesCount>& fibonacciSamples();

  // The main-light rule: the visible light at the main-light index when it is directional and
  // either casts shadows or the designated sun exists but is not active and enabled; otherwise
  // the designated sun (which may be none, or not directional). One rule serves both paths,
  // whose light data have the same shape here.
  static Light* GetMainLight(const engine::render::LightingData& lights);
  // The static attenuation with this pass's settings (identity without them).
  Vec3 EvaluateSunColorAttenuation(Vec3 positionPS, Vec3 sunDirection, bool estimatePenumbra) const;
  // attenuation x intensity x linear colour x temperature tint at the camera.
  Vec3 SunColor(const Light& light, const Vec3& cameraPositionWS) const;
  // The upload of the sky constants (rows 1 to 40 always, the sun disk only with a light).
  void UpdateMaterialProperties(const Light* mainLight, const engine::render::CameraData& camera, Material& material);
  // The probe of 64 sky samples, each a directional light of solid angle 4 pi / 64; samples that
  // are not finite are skipped.
  SphericalHarmonicsL2 UpdateAmbientProbe(SphericalHarmonicsL2 ambientProbe, Vec3 lightDirection,
                                          Vec3 lightColor) const;

  void on_camera_setup(engine::render::CommandBuffer& cmd, engine::render::RenderingData& data) override;
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  void record_render_graph(engine::render::RenderGraph& graph, engine::render::FrameData& frame) override;
  static void ExecutePass(PassData& data, engine::render::RenderGraphContext& context);

 private:
  // The CPU work of both paths. Returns the light used (or null) and its sun colour.
  const Light* cpu_work(const engine::render::CameraData& camera, const engine::render::LightingData& lights,
                        Vec3& sunColor);
  static void set_globals(engine::render::CommandBuffer& cmd, const PassData& d);
};

}  // namespace effects
