#pragma once
// The cloud shadows pass (event 0, first in the frame): cloud opacity over a box around the
// camera, seen along the sun, installed as the main light's cookie.

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"

namespace effects {

class VolumetricCloudsQorv::VolumetricCloudsShadowsPass : public engine::render::ScriptableRenderPass {
 public:
  static constexpr const char* profilerTag = "Volumetric Clouds Shadows";

  explicit VolumetricCloudsShadowsPass(Material* material);

  VolumetricClouds* cloudsVolume = nullptr;  // handed over per camera by the feature
  engine::Ref<Material> cloudsMaterial;
  std::array<engine::Vec3, 4> frustumCorners{};

  // Until the cookie is drawn, each path records only this pass's profiling scope.
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  // Resets the target light's cookie and releases the two targets.
  void Dispose();
};

}  // namespace effects
