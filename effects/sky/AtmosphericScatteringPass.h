#pragma once
// Aerial perspective and height fog on the opaque scene (event 401): the camera colour is drawn
// onto itself with precomputation shader pass 4, which reads the camera depth, the scattering
// tables, the sky constants and the fog constants uploaded here. Enqueued for every camera but
// reflection-probe cameras when the physically based sky with `atmosphericScattering` is on, or
// when the Fog settings are active.

#include "engine/core/Ref.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/sky/Fog.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/sky/VisualEnvironment.h"

namespace effects {

class PhysicallyBasedSkyQorv::AtmosphericScatteringPass : public engine::render::ScriptableRenderPass {
 public:
  using Material = engine::render::Material;

  static constexpr const char* profilerTag = "Opaque Atmospheric Scattering";

  explicit AtmosphericScatteringPass(Material* lutMaterial);

  const VisualEnvironment* visualEnvironment = nullptr;  // handed over per camera
  const Fog* fog = nullptr;                              // handed over per camera; none is fog off
  engine::Ref<Material> lutMaterial;

  struct PassData {
    engine::Ref<Material> lutMaterial;
    engine::render::GraphTextureHandle cameraColorHandle;
    bool enableFog = false;
  };

  // The fog constants as global shader values ("_FogEnabled", "_MaxFogDistance", "_FogColorMode",
  // "_FogColor", "_MipFogParameters", "_HeightFogBaseScattering", "_HeightFogBaseExtinction",
  // "_PlanetUpAltitude", "_HeightFogBaseHeight", "_HeightFogExponents", "_UnderWaterEnabled",
  // "_FogWaterHeight").
  void UpdateFogProperties(const engine::render::CameraData& camera);
  static float ExtinctionFromMeanFreePath(float meanFreePath) { return 1.0f / meanFreePath; }
  static float ScaleHeightFromLayerDepth(float d) { return d * 0.144765f; }

  void on_camera_setup(engine::render::CommandBuffer& cmd, engine::render::RenderingData& data) override;
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  void record_render_graph(engine::render::RenderGraph& graph, engine::render::FrameData& frame) override;
  static void ExecutePass(PassData& data, engine::render::RenderGraphContext& context);

 private:
  bool fog_active() const { return fog && fog->IsActive(); }
};

}  // namespace effects
