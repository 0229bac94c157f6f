#pragma once
// The back-face depth of the opaque objects, for the reflection shader's thickness estimate
// ("Automatic" thickness). Set-up always (re)allocates and publishes "_CameraBackDepthTexture"
// (camera size, the camera's depth format, one sample); execute draws into it only in the
// ComputeBackface mode: depth cleared, the opaques' "DepthOnly" pass with front faces culled
// and less-or-equal depth with writes, so each pixel keeps its nearest back face; then the
// material keyword "_BACKFACE_ENABLED" goes on. In Constant mode the keyword goes off and the
// published texture is stale.

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"

namespace effects {

class ScreenSpaceReflectionQorv::BackFaceDepthPass : public engine::render::ScriptableRenderPass {
 public:
  static constexpr const char* profilerTag = "Render Backface Depth";
  static constexpr const char* kTextureName = "_CameraBackDepthTexture";
  static constexpr const char* kKeyword = "_BACKFACE_ENABLED";

  explicit BackFaceDepthPass(Material* material);

  engine::Ref<Material> ssrMaterial;
  const ScreenSpaceReflection* ssrVolume = nullptr;  // the camera's blend, set when added
  engine::render::RTHandle backFaceDepthHandle;
  engine::render::RenderStateBlock depthRenderStateBlock;  // overrides nothing until executed

  void on_camera_setup(engine::render::CommandBuffer& cmd, engine::render::RenderingData& data) override;
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  void on_camera_cleanup(engine::render::CommandBuffer& cmd) override;
  void dispose();
};

}  // namespace effects
