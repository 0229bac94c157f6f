// The clouds ambient probe pass.

#include "effects/volumetric_clouds/VolumetricCloudsAmbientPass.h"

#include "engine/render/pipeline/CommandBuffer.h"
#include "engine/render/pipeline/RenderContext.h"

namespace effects {

VolumetricCloudsQorv::VolumetricCloudsAmbientPass::VolumetricCloudsAmbientPass(Material* material)
    : ScriptableRenderPass(profilerTag), cloudsMaterial(material) {}

void VolumetricCloudsQorv::VolumetricCloudsAmbientPass::execute(engine::render::RenderContext& context,
                                                                engine::render::RenderingData& data) {
  (void)data;
  // Completed by the ambient cube work: the skybox into a 16-pixel cube, bound on the material.
  engine::render::CommandBuffer* cmd = engine::render::CommandBufferPool::get(profilerTag);
  { engine::render::ProfilingScope scope(*cmd, profiling_sampler); }
  context.execute(*cmd);
  engine::render::CommandBufferPool::release(cmd);
}

// Completed by the ambient cube work: nothing is allocated yet.
void VolumetricCloudsQorv::VolumetricCloudsAmbientPass::Dispose() {}

}  // namespace effects
