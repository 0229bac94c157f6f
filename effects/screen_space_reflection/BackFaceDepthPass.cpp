/*
 * Renders the opaque objects' back faces into a depth texture of its own and switches the shader
 * keyword that tells the reflection material whether to use it. Set-up must run before execute for
 * each camera, since it sizes the target that execute binds. The material and the camera's
 * settings decide whether execute draws, so the texture can be bound globally without having been
 * refreshed.
 */
#include "effects/screen_space_reflection/BackFaceDepthPass.h"

#include "effects/screen_space_reflection/ScreenSpaceReflection.h"
#include "engine/core/Log.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/RenderContext.h"

namespace effects {

using namespace engine::render;

namespace {
// The id is looked up on the first call and kept, so no lookup runs during static initialisation.
int back_depth_id() {
  static const int id = shader_property_id(ScreenSpaceReflectionQorv::BackFaceDepthPass::kTextureName);
  return id;
}
}  // namespace

ScreenSpaceReflectionQorv::BackFaceDepthPass::BackFaceDepthPass(Material* material)
    : ScriptableRenderPass(profilerTag), ssrMaterial(material) {}

void ScreenSpaceReflectionQorv::BackFaceDepthPass::on_camera_setup(CommandBuffer& cmd, RenderingData& data) {
  RenderTargetDesc desc = data.camera_data.camera_target_descriptor;
  // One sample, whatever the camera uses, lets the shader read the result as an ordinary texture.
  desc.msaa_samples = 1;
  if (!desc.is_depth()) desc.set_depth_bits(32);  // a camera description always carries one; stay a depth target
  reallocate_if_needed(backFaceDepthHandle, desc, FilterMode::Point, WrapMode::Clamp, kTextureName);
  cmd.set_global_texture(back_depth_id(), backFaceDepthHandle);
}

void ScreenSpaceReflectionQorv::BackFaceDepthPass::execute(RenderContext& context, RenderingData&) {
  Material* material = ssrMaterial.get();
  if (!material) return;  // destroyed since the feature was made: nothing reads the depth
  if (!ssrVolume) {
    engine::log::once("ssr.backface.volume", engine::LogLevel::Warning,
                      "Render Backface Depth: no ScreenSpaceReflection settings for this camera; nothing drawn");
    return;
  }
  if (ssrVolume->thicknessMode.value() != ScreenSpaceReflection::ThicknessMode::ComputeBackface) {
    // Turning the keyword off here keeps the material from relying on depth left by an earlier
    // frame or camera.
    material->disable_keyword(kKeyword);
    return;
  }
  CommandBuffer* cmd = CommandBufferPool::get(profilerTag);
  {
    ProfilingScope scope(*cmd, profiling_sampler);
    // The same handle fills the colour and depth slots because nothing is written to colour. The
    // old depth need not be loaded as the clear follows, but the new depth must be stored for
    // later sampling.
    cmd->set_render_target(backFaceDepthHandle, LoadAction::DontCare, StoreAction::DontCare, backFaceDepthHandle,
                           LoadAction::DontCare, StoreAction::Store);
    cmd->clear_render_target(true, false, engine::Vec4(0.0f));
    depthRenderStateBlock.mask = RenderStateMaskDepth | RenderStateMaskRaster;
    depthRenderStateBlock.depth_state = {true, CompareFunction::LessEqual};
    depthRenderStateBlock.raster_state = {CullMode::Front, 0.0f, 0.0f, true};
    RendererListDesc list;
    list.pass_tag = "DepthOnly";
    list.queue_range = RenderQueueRange::opaque();
    list.sorting = SortingCriteria::CommonOpaque;
    list.state_block = depthRenderStateBlock;
    cmd->draw_renderer_list(RendererList::renderers(list));
  }
  material->enable_keyword(kKeyword);
  context.execute(*cmd);
  CommandBufferPool::release(cmd);
}

void ScreenSpaceReflectionQorv::BackFaceDepthPass::on_camera_cleanup(CommandBuffer& cmd) {
  if (backFaceDepthHandle.allocated()) cmd.release_temporary(back_depth_id());
}

// The check lets a pass that was never set up be disposed.
void ScreenSpaceReflectionQorv::BackFaceDepthPass::dispose() {
  if (backFaceDepthHandle.allocated()) backFaceDepthHandle.release();
}

}  // namespace effects
