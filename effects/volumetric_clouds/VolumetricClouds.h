#pragma once
// The cloud layer's settings: whether clouds are drawn, their shape and erosion noise, the height
// profiles of density, erosion and ambient occlusion, the layer's altitude and thickness, wind,
// lighting, shadows, quality and the fade near the camera. Blended per camera by the volume
// system; the clouds feature and its passes read the stack's copy every frame.
//
// Weather presets: Sparse, Cloudy, Overcast and Stormy fill the shape parameters, the three
// height curves and the layer's altitude with fixed values; Custom leaves them to the artist. A
// preset is applied whenever `set_cloudPreset` is called, and the clouds' shading set-up calls it
// every frame on the blended component, so under any preset but Custom the preset's values win
// over what the volumes blended for those parameters. Authoring them therefore needs
// `m_CloudPreset` overridden to Custom.
//
// Sections: enums | parameter classes | parameters | presets | class-wide preset curves.
//
// Lengths in metres, angles in degrees, the height curves' time is the height inside the layer
// (0 bottom, 1 top).

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/render/volume/VolumeComponent.h"

#include <array>

namespace effects {

// The enums live outside the class so that their document names exist before the parameter
// classes that read and write them (a nested enum cannot be named before its class is
// complete); the class re-exports them under its own name.
namespace volumetric_clouds {
enum class CloudPresets : int { Sparse = 0, Cloudy = 1, Overcast = 2, Stormy = 3, Custom = 4 };
// The value is the shadow map's edge in pixels.
enum class CloudShadowResolution : int {
  VeryLow64 = 64,
  Low128 = 128,
  Medium256 = 256,
  High512 = 512,
  Ultra1024 = 1024,
};
// Automatic derives the fade from the layer's thickness and the near plane; Manual uses
// `fadeInStart` and `fadeInDistance`.
enum class CloudFadeInMode : int { Automatic = 0, Manual = 1 };
}  // namespace volumetric_clouds

}  // namespace effects

namespace engine {
template <> struct EnumNames<effects::volumetric_clouds::CloudPresets> {
  static constexpr std::array names{"Sparse", "Cloudy", "Overcast", "Stormy", "Custom"};
};
template <> struct VolumeEnumValues<effects::volumetric_clouds::CloudShadowResolution> {
  using R = effects::volumetric_clouds::CloudShadowResolution;
  static constexpr std::array entries{EnumEntry<R>{R::VeryLow64, "VeryLow64"}, EnumEntry<R>{R::Low128, "Low128"},
                                      EnumEntry<R>{R::Medium256, "Medium256"}, EnumEntry<R>{R::High512, "High512"},
                                      EnumEntry<R>{R::Ultra1024, "Ultra1024"}};
};
template <> struct EnumNames<effects::volumetric_clouds::CloudFadeInMode> {
  static constexpr std::array names{"Automatic", "Manual"};
};
}  // namespace engine

namespace effects {

class VolumetricClouds : public engine::VolumeComponent {
 public:
  // ---- enums ------------------------------------------------------------------------------------
  using CloudPresets = volumetric_clouds::CloudPresets;
  using CloudShadowResolution = volumetric_clouds::CloudShadowResolution;
  using CloudFadeInMode = volumetric_clouds::CloudFadeInMode;

  // ---- parameter classes ------------------------------------------------------------------------
  class CloudPresetsParameter : public engine::EnumParameter<CloudPresets> {
   public:
    CloudPresetsParameter(CloudPresets value, bool overrideState) : EnumParameter(value, overrideState) {}
  };
  class CloudShadowResolutionParameter : public engine::EnumParameter<CloudShadowResolution> {
   public:
    CloudShadowResolutionParameter(CloudShadowResolution value, bool overrideState)
        : EnumParameter(value, overrideState) {}
  };
  class CloudFadeInParameter : public engine::EnumParameter<CloudFadeInMode> {
   public:
    CloudFadeInParameter(CloudFadeInMode value, bool overrideState) : EnumParameter(value, overrideState) {}
  };

  // ---- parameters, in declaration order (the order of hashes and documents) ---------------------
  // Every override flag starts off except that of `state`: a profile that adds this component
  // therefore decides whether clouds are drawn, even inside a local volume meant for a wind tweak.

  // General
  engine::BoolParameter state{false, true};  // clouds on or off (an on/off drop-down in the editor)
  engine::BoolParameter localClouds{false};  // part of the scene (true) or drawn into the skybox (false)

  // Shape. `m_CloudPreset` is read and written through cloudPreset() / set_cloudPreset().
  CloudPresetsParameter m_CloudPreset{CloudPresets::Cloudy, false};
  engine::ClampedFloatParameter densityMultiplier{0.4f, 0.0f, 1.0f};  // global density
  engine::CurveParameter densityCurve;  // density against height; keys (0, 0), (0.15, 1), (1, 0.1)
  // Large shape noise: higher gives less coverage and smaller clouds.
  engine::ClampedFloatParameter shapeFactor{0.9f, 0.0f, 1.0f};
  engine::MinFloatParameter shapeScale{5.0f, 0.1f};  // size of the large shape noise
  // Small erosion noise at the cloud edges: higher erodes more.
  engine::ClampedFloatParameter erosionFactor{0.8f, 0.0f, 1.0f};
  engine::MinFloatParameter erosionScale{107.0f, 1.0f};  // size of the erosion noise
  engine::CurveParameter erosionCurve;                   // erosion against height; (0, 1), (0.1, 0.9), (1, 1)
  engine::CurveParameter ambientOcclusionCurve;          // occlusion against height; (0, 0), (0.25, 0.4), (1, 0)
  engine::BoolParameter microErosion{false};             // evaluate a third, smallest noise (costly)
  engine::ClampedFloatParameter microErosionFactor{0.5f, 0.0f, 1.0f};  // strength of the smallest noise
  engine::MinFloatParameter microErosionScale{200.0f, 0.1f};          // size of the smallest noise
  engine::MinFloatParameter bottomAltitude{1200.0f, 0.01f};           // m; altitude of the layer's bottom
  engine::MinFloatParameter altitudeRange{2000.0f, 100.0f};           // m; thickness of the layer
  engine::Vector3Parameter shapeOffset{engine::Vec3(0.0f)};           // m; world offset of the shape noise
  // Curvature of the layer, i.e. where it meets the horizon (0 flat).
  engine::ClampedFloatParameter earthCurvature{0.0f, 0.0f, 1.0f};

  // Wind
  engine::FloatParameter globalSpeed{0.0f};                            // km/h, horizontal
  engine::ClampedFloatParameter globalOrientation{0.0f, 0.0f, 360.0f};  // degrees from the world x axis
  engine::ClampedFloatParameter shapeSpeedMultiplier{1.0f, 0.0f, 1.0f};     // speed factor of the large shapes
  engine::ClampedFloatParameter erosionSpeedMultiplier{0.25f, 0.0f, 1.0f};  // speed factor of the erosion
  engine::ClampedFloatParameter altitudeDistortion{0.25f, -1.0f, 1.0f};     // wind distortion with altitude
  engine::FloatParameter verticalShapeWindSpeed{0.0f};                      // km/h, vertical, large shapes
  engine::FloatParameter verticalErosionWindSpeed{0.0f};                    // km/h, vertical, erosion

  // Lighting
  engine::ClampedFloatParameter ambientLightProbeDimmer{1.0f, 0.0f, 2.0f};  // influence of the ambient probe
  engine::ClampedFloatParameter sunLightDimmer{1.0f, 0.0f, 2.0f};           // influence of the sun
  // How much the erosion factor darkens the ambient occlusion.
  engine::ClampedFloatParameter erosionOcclusion{0.1f, 0.0f, 1.0f};
  engine::ColorParameter scatteringTint{engine::Color(0.0f, 0.0f, 0.0f, 1.0f)};  // tint of the scattering colour
  engine::ClampedFloatParameter powderEffectIntensity{0.25f, 0.0f, 1.0f};       // local ("powder") scattering
  engine::ClampedFloatParameter multiScattering{0.5f, 0.0f, 1.0f};              // amount of multiple scattering

  // Shadows
  engine::BoolParameter shadows{false};  // cloud shadows through the main light's cookie
  CloudShadowResolutionParameter shadowResolution{CloudShadowResolution::Medium256, false};  // shadow map size
  engine::MinFloatParameter shadowDistance{8000.0f, 1000.0f};  // m; size of the shadowed area around the camera
  engine::ClampedFloatParameter shadowOpacity{1.0f, 0.0f, 1.0f};
  engine::ClampedFloatParameter shadowOpacityFallback{0.0f, 0.0f, 1.0f};  // opacity outside the shadowed area

  // Quality
  // Weight of the history in the temporal accumulation.
  engine::ClampedFloatParameter temporalAccumulationFactor{0.95f, 0.0f, 1.0f};
  engine::ClampedFloatParameter perceptualBlending{1.0f, 0.0f, 1.0f};  // used as a flag (0 or 1)
  engine::ClampedIntParameter numPrimarySteps{32, 24, 256};            // ray-march steps for the transmittance
  engine::ClampedIntParameter numLightSteps{2, 1, 16};                 // ray-march steps towards the light
  CloudFadeInParameter fadeInMode{CloudFadeInMode::Automatic, false};  // how clouds fade in near the camera
  engine::MinFloatParameter fadeInStart{0.0f, 0.0f};                   // m; where clouds start to appear (Manual)
  engine::MinFloatParameter fadeInDistance{5000.0f, 0.01f};            // m; over which they reach full density

  VolumetricClouds();

  // The value of `state`, whatever the component's active switch says.
  bool IsActive() const { return state.value(); }
  bool is_active() const override { return IsActive(); }
  bool IsTileCompatible() const { return false; }
  bool is_tile_compatible() const override { return IsTileCompatible(); }

  // ---- presets ----------------------------------------------------------------------------------
  CloudPresets cloudPreset() const { return m_CloudPreset.value(); }
  // Stores `preset` into `m_CloudPreset` (its override flag unchanged), then applies it.
  void set_cloudPreset(CloudPresets preset);
  // Writes the current preset's row into the parameter values, override flags unchanged:
  // densityMultiplier; shapeFactor, shapeScale = 5, erosionFactor; with micro erosion
  // erosionScale = 75, microErosionFactor and microErosionScale = 300, without it erosionScale =
  // 107 (the micro-erosion parameters keep their values); the three height curves (copies of
  // the preset's class-wide curves); bottomAltitude and altitudeRange. Custom, or a value that is
  // no preset (a cast integer), writes nothing. Idempotent.
  void ApplyCurrentCloudPreset();

  // ---- class-wide preset curves -----------------------------------------------------------------
  // Built once, on first use (the registration and the constructor ask for them before a
  // component's own curves get their keys), and never changed afterwards: they are const, and
  // presets copy their keys into a component's own curves, so blending or resetting a component
  // never reaches them. Every key is made from (time, value) alone, with tangents 0.
  struct ClassCurves {
    engine::AnimationCurve s_SparseDensityCurve, s_SparseErosionCurve, s_SparseAmbientOcclusionCurve;
    engine::AnimationCurve s_CloudyDensityCurve, s_CloudyErosionCurve, s_CloudyAmbientOcclusionCurve;
    engine::AnimationCurve s_OvercastDensityCurve, s_OvercastErosionCurve, s_OvercastAmbientOcclusionCurve;
    engine::AnimationCurve s_StormyDensityCurve, s_StormyErosionCurve, s_StormyAmbientOcclusionCurve;
  };
  static const ClassCurves& classCurves();
};

// Registers VolumetricClouds with the volume component registry ("VolumetricClouds", menu path
// "Sky/Volumetric Clouds (Qorv)"), so every camera's stack holds one. Calling again does nothing.
void register_volumetric_clouds_settings();

}  // namespace effects
