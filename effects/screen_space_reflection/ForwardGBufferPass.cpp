/*
 * Draws the opaque objects with their G-buffer pass into three colour targets, which set-up
 * publishes as global textures. Set-up also chooses the depth target, the clear and the depth
 * test, and leaves the test in renderStateBlock for execute to hand to the renderer list. That
 * block outlives a camera, so set-up has to run before each execute and undo what an earlier
 * camera left there.
 */
#include "effects/screen_space_reflection/ForwardGBufferPass.h"

#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/SystemInfo.h"

namespace effects {

using namespace engine::render;

namespace {
struct Ids {
  int g0 = shader_property_id("_GBuffer0");
  int g1 = shader_property_id("_GBuffer1");
  int g2 = shader_property_id("_GBuffer2");
  int depth = shader_property_id("_GBuffersDepthTexture");
};
const Ids& ids() {
  static const Ids i;
  return i;
}
}  // namespace

ScreenSpaceReflectionQorv::ForwardGBufferPass::ForwardGBufferPass() : ScriptableRenderPass(profilerTag) {}

// Maps an attachment index to its format; an index outside 0 to 2 gives None.
TextureFormat ScreenSpaceReflectionQorv::ForwardGBufferPass::GetGBufferFormat(int index) {
  switch (index) {
    case 0:
      // In linear colour space the sRGB format encodes on write and decodes on read, spending its
      // 8 bits where dark tones need them; otherwise values are stored as they are.
      return SystemInfo::color_space() == ColorSpace::Linear ? TextureFormat::SRGB8_A8 : TextureFormat::RGBA8;
    case 1:
      return TextureFormat::RGBA8;
    case 2:
      // Both formats hold negative values, which plain RGBA8 cannot. The fallback takes 8 bytes
      // per pixel rather than 4, so about 16.6 MB rather than 8.3 MB at 1920x1080.
      return SystemInfo::is_format_supported(TextureFormat::RGBA8_SNorm, FormatUsage::Render) ? TextureFormat::RGBA8_SNorm
                                                                                             : TextureFormat::RGBA16F;
    default:
      return TextureFormat::None;
  }
}

void ScreenSpaceReflectionQorv::ForwardGBufferPass::on_camera_setup(CommandBuffer& cmd, RenderingData& data) {
  const CameraData& cam = data.camera_data;
  RenderTargetDesc desc = cam.camera_target_descriptor;
  // The colour targets carry no depth of their own; depth is bound separately below.
  desc.set_depth_bits(0);
  desc.msaa_samples = 1;
  desc.use_mips = desc.auto_generate_mips = false;

  desc.graphics_format = GetGBufferFormat(0);
  reallocate_if_needed(gBuffer0, desc, FilterMode::Point, WrapMode::Clamp, "_GBuffer0");
  cmd.set_global_texture(ids().g0, gBuffer0);
  desc.graphics_format = GetGBufferFormat(1);
  reallocate_if_needed(gBuffer1, desc, FilterMode::Point, WrapMode::Clamp, "_GBuffer1");
  cmd.set_global_texture(ids().g1, gBuffer1);

  RTHandle normals = data.renderer ? data.renderer->normals_texture() : RTHandle{};
  RTHandle attachment2;
  // Reusing the renderer's normals texture saves a target. Scene view cameras, and renderers
  // without such a texture, get the pass's own gBuffer2.
  if (normals.allocated() && !cam.is_scene_view_camera()) {
    attachment2 = normals;
  } else {
    desc.graphics_format = GetGBufferFormat(2);
    reallocate_if_needed(gBuffer2, desc, FilterMode::Point, WrapMode::Clamp, "_GBuffer2");
    attachment2 = gBuffer2;
  }
  cmd.set_global_texture(ids().g2, attachment2);
  // The order matters: the position in this array is the render target index the shader writes to.
  gBuffers = {gBuffer0, gBuffer1, attachment2};

  const RTHandle cameraDepth = data.renderer ? data.renderer->camera_depth_target() : RTHandle{};
  // Colour and depth attachments bound together need matching sample counts. With a 4x camera
  // depth the single-sample colour targets therefore need a separate single-sample depth; with one
  // sample the camera's depth is bound directly.
  const bool msaaDepth = cameraDepth.desc().msaa_samples > 1;
  RTHandle depth = cameraDepth;
  if (msaaDepth) {
    RenderTargetDesc d = cam.camera_target_descriptor;
    d.msaa_samples = 1;
    if (!d.is_depth()) d.set_depth_bits(32);
    reallocate_if_needed(depthHandle, d, FilterMode::Point, WrapMode::Clamp, "_GBuffersDepthTexture");
    depth = depthHandle;
  }
  configure_target(std::span<const RTHandle>(gBuffers), depth);

  const GraphicsDeviceType device = SystemInfo::graphics_device_type();
  const bool isOpenGL = device == GraphicsDeviceType::OpenGLES3 || device == GraphicsDeviceType::OpenGLCore;
  // Rule R: a block left at Equal by an earlier base camera must write depth again; a block that
  // overrides nothing keeps the shader's own LessEqual with writes.
  const auto ruleR = [this] {
    if (renderStateBlock.overrides(RenderStateMaskDepth) &&
        renderStateBlock.depth_state.compare_function == CompareFunction::Equal)
      renderStateBlock.depth_state = {true, CompareFunction::LessEqual};
  };
  if (isOpenGL || msaaDepth) {
    // The depth starts out cleared here, so the pass must build it itself. An Equal test against
    // cleared depth would reject practically everything, hence the reset that follows.
    configure_clear(ClearColor | ClearDepth, engine::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    ruleR();
  } else {
    configure_clear(ClearColor, engine::Vec4(0.0f));
    if (cam.render_type == CameraRenderType::Base || cam.clear_depth) {
      renderStateBlock.mask |= RenderStateMaskDepth;
      // The camera's depth is kept and expected to hold the opaque surfaces already. Equal then
      // passes just the visible surface: with depth laid down at 5 m, a wall at 8 m behind it is
      // rejected. Nothing is written, so the depth stays as it was for later passes. It depends on
      // the G-buffer pass producing exactly the same depths as the pass that filled the target.
      renderStateBlock.depth_state = {false, CompareFunction::Equal};
    } else {
      // A camera stacked on a base without clearing depth tests normally; after a base camera the
      // block would still say Equal without writes.
      ruleR();
    }
  }
}

void ScreenSpaceReflectionQorv::ForwardGBufferPass::execute(RenderContext& context, RenderingData&) {
  CommandBuffer* cmd = CommandBufferPool::get(profilerTag);
  {
    // The inner braces end the profiling scope before the buffer is executed, so its closing
    // marker is recorded in time.
    ProfilingScope scope(*cmd, profiling_sampler);
    RendererListDesc list;
    list.pass_tag = kGBufferPassTag;
    list.queue_range = RenderQueueRange::opaque();
    list.sorting = SortingCriteria::CommonOpaque;
    list.state_block = renderStateBlock;
    cmd->draw_renderer_list(RendererList::renderers(list));
  }
  context.execute(*cmd);
  CommandBufferPool::release(cmd);
}

void ScreenSpaceReflectionQorv::ForwardGBufferPass::on_camera_cleanup(CommandBuffer& cmd) {
  if (gBuffer0.allocated()) cmd.release_temporary(ids().g0);
  if (gBuffer1.allocated()) cmd.release_temporary(ids().g1);
  if (gBuffer2.allocated()) cmd.release_temporary(ids().g2);
  if (depthHandle.allocated()) cmd.release_temporary(ids().depth);
}

void ScreenSpaceReflectionQorv::ForwardGBufferPass::dispose() {
  // Only the pass's own targets: attachment 2 may be the renderer's normals texture.
  for (RTHandle* h : {&gBuffer0, &gBuffer1, &gBuffer2, &depthHandle})
    if (h->allocated()) h->release();
  // The array holds copies of the handles, possibly the renderer's normals texture among them, so
  // it is emptied as well.
  gBuffers = {};
}

}  // namespace effects
