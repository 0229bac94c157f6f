/*
 * Connects the clouds code to the engine's document system at start-up. It names the feature's
 * three enums for text, registers the volume component, then registers the render feature with a
 * table that ties each document key to a member pointer. The enum names have to be declared ahead
 * of that table, because the table's calls work on members of those enum types.
 */
#include "effects/volumetric_clouds/CloudsFeatureRegistration.h"

#include "effects/volumetric_clouds/VolumetricClouds.h"
#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"
#include "engine/render/pipeline/RenderFeatureRegistry.h"

// C++ requires an explicit specialisation to be declared before anything instantiates the
// template, so these three stay above the field calls.
template <> struct engine::EnumNames<effects::VolumetricCloudsQorv::CloudsUpscaleMode> {
  static constexpr std::array names{"Bilinear", "Bilateral"};
};
template <> struct engine::EnumNames<effects::VolumetricCloudsQorv::CloudsRenderMode> {
  static constexpr std::array names{"BlitTexture", "CopyTexture"};
};
template <> struct engine::EnumNames<effects::VolumetricCloudsQorv::CloudsAmbientMode> {
  static constexpr std::array names{"Static", "Dynamic"};
};

namespace effects {

void register_clouds_feature() {
  register_volumetric_clouds_settings();
  using Clouds = VolumetricCloudsQorv;
  // The strings are the keys documents use; the member pointers say where each value lands.
  engine::render::register_render_feature<Clouds>("VolumetricCloudsQorv")
      .field("material", &Clouds::material)
      .field("renderingDebugger", &Clouds::renderingDebugger)
      .field("reflectionProbe", &Clouds::reflectionProbe)
      .field("resolutionScale", &Clouds::resolutionScale)
      .field("upscaleMode", &Clouds::upscaleMode)
      .field("preferredRenderMode", &Clouds::preferredRenderMode)
      .field("ambientProbe", &Clouds::ambientProbe)
      .field("sunAttenuation", &Clouds::sunAttenuation)
      .field("resetOnStart", &Clouds::resetOnStart)
      .field("outputDepth", &Clouds::outputDepth)
      .field("depthTexture", &Clouds::depthTexture);
}

}  // namespace effects
