#pragma once
// The clouds ambient probe pass (event 449, Dynamic ambient mode only): the sky around the
// camera drawn into a small cube that lights the clouds ("_VolumetricCloudsAmbientProbe").

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"

namespace effects {

class VolumetricCloudsQorv::VolumetricCloudsAmbientPass : public engine::render::ScriptableRenderPass {
 public:
  static constexpr const char* profilerTag = "Volumetric Clouds Ambient Probe";

  explicit VolumetricCloudsAmbientPass(Material* material);

  engine::Ref<Material> cloudsMaterial;
  std::array<engine::Mat4, 6> viewMatrices{};  // one per cube face

  // Until the cube is drawn, each path records only this pass's profiling scope.
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  // Releases the probe cube.
  void Dispose();
};

}  // namespace effects
