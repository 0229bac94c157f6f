#pragma once
// The sky's cleanup (event 1000), for every camera that got the sky passes:
// "_EnableAtmosphericScattering", "_FogEnabled" and "_SkyTextureMipCounts" back to 0, and the
// global keywords "PHYSICALLY_BASED_SKY" and "SKY_NOT_BAKING" off.

#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"

namespace effects {

class PhysicallyBasedSkyQorv::PBSkyPostPass : public engine::render::ScriptableRenderPass {
 public:
  static constexpr const char* profilerTag = "Cleanup Physically Based Sky";
  static constexpr const char* PHYSICALLY_BASED_SKY = "PHYSICALLY_BASED_SKY";
  static constexpr const char* SKY_NOT_BAKING = "SKY_NOT_BAKING";

  PBSkyPostPass();

  struct PassData {};

  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  void record_render_graph(engine::render::RenderGraph& graph, engine::render::FrameData& frame) override;
  static void ExecutePass(PassData& data, engine::render::RenderGraphContext& context);
  // The resets, recorded into `cmd`.
  static void Reset(engine::render::CommandBuffer& cmd);
};

}  // namespace effects
