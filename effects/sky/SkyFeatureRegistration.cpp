/*
 * Registers the sky's volume components, then the render feature, as a factory plus a list of
 * named fields bound to members. The factory looks up both shaders itself, so a document that
 * names neither still starts from the two standard ones.
 */
#include "effects/sky/SkyFeatureRegistration.h"

#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/sky/SkyVolumeTypes.h"
#include "engine/render/pipeline/RenderFeatureRegistry.h"

template <> struct engine::EnumNames<effects::PhysicallyBasedSkyQorv::PrecomputationQualityMode> {
  static constexpr std::array names{"High", "Low"};
};

namespace effects {

void register_sky_feature() {
  register_sky_volume_types();
  using Sky = PhysicallyBasedSkyQorv;
  // The factory builds a new instance on each call and hands its ownership to the caller.
  engine::render::register_render_feature<Sky>("PhysicallyBasedSkyQorv", [] {
    auto sky = std::make_unique<Sky>();
    sky->m_Shader = engine::render::Shader::find(Sky::k_PbrSkyShaderName);
    sky->m_LutShader = engine::render::Shader::find(Sky::k_PbrSkyLutShaderName);
    return sky;
  })
      .field("m_Shader", &Sky::m_Shader)
      .field("m_LutShader", &Sky::m_LutShader)
      .field("m_Precomputation", &Sky::m_Precomputation)
      .field("m_FallbackSkyMaterial", &Sky::m_FallbackSkyMaterial)
      .field("m_VolumetricCloudsMaterial", &Sky::m_VolumetricCloudsMaterial);
}

}  // namespace effects
