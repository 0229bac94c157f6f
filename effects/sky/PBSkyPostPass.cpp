// The sky's cleanup pass.

#include "effects/sky/PBSkyPostPass.h"

#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/RenderContext.h"

namespace effects {

using engine::render::CommandBuffer;
using engine::render::CommandBufferPool;
using engine::render::shader_property_id;

namespace {
// Holds the ids of the three global values that Reset() clears.
struct Ids {
  int enableAtmosphericScattering = shader_property_id("_EnableAtmosphericScattering");
  int fogEnabled = shader_property_id("_FogEnabled");
  int skyTextureMipCounts = shader_property_id("_SkyTextureMipCounts");
};
const Ids& ids() {
  static const Ids i;
  return i;
}
}  // namespace

PhysicallyBasedSkyQorv::PBSkyPostPass::PBSkyPostPass() : ScriptableRenderPass(profilerTag) { (void)ids(); }

// Shared by both recording paths. Global values and keywords outlive the camera that set them, so
// without this step whatever draws next would still see this camera's scattering, fog and sky
// keywords.
void PhysicallyBasedSkyQorv::PBSkyPostPass::Reset(CommandBuffer& cmd) {
  const Ids& id = ids();
  cmd.set_global_float(id.enableAtmosphericScattering, 0.0f);
  // Set as an integer, the same type the scattering pass uses for this property.
  cmd.set_global_int(id.fogEnabled, 0);
  cmd.set_global_float(id.skyTextureMipCounts, 0.0f);
  cmd.disable_shader_keyword(PHYSICALLY_BASED_SKY);
  cmd.disable_shader_keyword(SKY_NOT_BAKING);
}

void PhysicallyBasedSkyQorv::PBSkyPostPass::execute(engine::render::RenderContext& context,
                                                    engine::render::RenderingData&) {
  CommandBuffer* cmd = CommandBufferPool::get(profilerTag);
  {
    // The scope closes before the buffer is submitted, so its end is recorded with the reset.
    engine::render::ProfilingScope scope(*cmd, profiling_sampler);
    Reset(*cmd);
  }
  context.execute(*cmd);
  CommandBufferPool::release(cmd);
}

void PhysicallyBasedSkyQorv::PBSkyPostPass::record_render_graph(engine::render::RenderGraph& graph,
                                                                engine::render::FrameData&) {
  PassData* d = nullptr;
  // The pass declares no textures and fills in no pass data; its whole effect is on global state,
  // so the permission for global changes is essential.
  graph.add_unsafe_pass(profilerTag, d, &profiling_sampler)
      .allow_global_state_changes(true)
      .set_render_function(&ExecutePass);
}

void PhysicallyBasedSkyQorv::PBSkyPostPass::ExecutePass(PassData&, engine::render::RenderGraphContext& context) {
  Reset(context.cmd);
}

}  // namespace effects
