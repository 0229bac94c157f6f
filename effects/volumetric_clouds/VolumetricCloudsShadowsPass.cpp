// The cloud shadows pass.

#include "effects/volumetric_clouds/VolumetricCloudsShadowsPass.h"

#include "engine/render/pipeline/CommandBuffer.h"
#include "engine/render/pipeline/RenderContext.h"

namespace effects {

VolumetricCloudsQorv::VolumetricCloudsShadowsPass::VolumetricCloudsShadowsPass(Material* material)
    : ScriptableRenderPass(profilerTag), cloudsMaterial(material) {}

void VolumetricCloudsQorv::VolumetricCloudsShadowsPass::execute(engine::render::RenderContext& context,
                                                                engine::render::RenderingData& data) {
  (void)data;
  // Completed by the cloud shadows work: shadow box, cookie passes 4 and 5, the main-light
  // cookie globals.
  engine::render::CommandBuffer* cmd = engine::render::CommandBufferPool::get(profilerTag);
  { engine::render::ProfilingScope scope(*cmd, profiling_sampler); }
  context.execute(*cmd);
  engine::render::CommandBufferPool::release(cmd);
}

// Completed by the cloud shadows work: no cookie or light is held yet.
void VolumetricCloudsQorv::VolumetricCloudsShadowsPass::Dispose() {}

}  // namespace effects
