#pragma once
// A forward G-buffer: the opaque objects drawn once more with their "GBuffer" pass into three
// targets, so that forward rendering has the surface data the reflection shader reads:
//   "_GBuffer0" albedo.rgb, occlusion    (RGBA8 sRGB in linear colour space, else RGBA8)
//   "_GBuffer1" specular F0.rgb, smoothness (RGBA8)
//   "_GBuffer2" world normal.xyz (signed), smoothness (RGBA8 SNorm, RGBA16F where SNorm cannot
//               be rendered to); the renderer's normals texture serves instead when it exists
//               and the camera is not a scene-view camera.
// The depth attachment is the camera depth, or "_GBuffersDepthTexture" for a multisampled one.
//
// Clearing: on GL devices, and for a multisampled camera depth, colour and depth clear to
// (0,0,0,1) and the depth is rebuilt by the draw (rule R below). Otherwise only colour clears (to
// 0) and a base camera, or one that clears depth, draws with depth compare Equal without writes
// against the depth its opaques left. Rule R: a block that overrides compare Equal switches to
// LessEqual with writes; a block that overrides nothing is left alone (the shader's own state).
// The block is shared by every camera and frame, so once it overrides depth it keeps doing so.

#include <array>

#include "engine/render/GpuTypes.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"

namespace effects {

class ScreenSpaceReflectionQorv::ForwardGBufferPass : public engine::render::ScriptableRenderPass {
 public:
  static constexpr const char* profilerTag = "Render Forward GBuffer";
  static constexpr const char* kGBufferPassTag = "GBuffer";

  ForwardGBufferPass();

  engine::render::RenderStateBlock renderStateBlock;  // shared by all cameras and frames
  engine::render::RTHandle gBuffer0, gBuffer1, gBuffer2;  // gBuffer2 stays empty while normals are reused
  engine::render::RTHandle depthHandle;                   // "_GBuffersDepthTexture", multisampled depth only
  std::array<engine::render::RTHandle, 3> gBuffers;        // the draw's colour attachments

  // The format of G-buffer `index` (0..2); any other index gives TextureFormat::None.
  static engine::render::TextureFormat GetGBufferFormat(int index);

  void on_camera_setup(engine::render::CommandBuffer& cmd, engine::render::RenderingData& data) override;
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  void on_camera_cleanup(engine::render::CommandBuffer& cmd) override;
  void dispose();
};

}  // namespace effects
