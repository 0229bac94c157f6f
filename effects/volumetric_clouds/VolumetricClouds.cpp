/*
 * Holds the fixed weather presets and fills a cloud settings component from them. The constructor
 * gives the component its own curves and lists its parameters for the volume system; choosing a
 * preset later overwrites part of those parameters from one table row and one set of shared
 * curves. The table, the curve sets and the preset enum all run in the order Sparse, Cloudy,
 * Overcast, Stormy, and one index picks from them, so they must change together.
 */
#include "effects/volumetric_clouds/VolumetricClouds.h"

#include "engine/render/volume/VolumeComponentRegistry.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace effects {

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

// A curve of keys made from (time, value) alone: tangents 0.
AnimationCurve flat_keys(std::initializer_list<std::pair<float, float>> points) {
  // The keys keep the order they are given in, and the callers here list times rising from 0 to 1.
  std::vector<Keyframe> keys;
  keys.reserve(points.size());
  for (const auto& [time, value] : points) keys.push_back(Keyframe{time, value, 0.0f, 0.0f});
  return AnimationCurve(std::move(keys));
}

// One weather preset's fixed values (shapeScale is 5 in every row).
struct PresetRow {
  // Rows are filled by position, so moving a field without moving the numbers in the table would
  // silently swap values of the same type.
  float density;
  float microShapeFactor, microErosionFactor, microFactor;  // with micro erosion
  float shapeFactor, erosionFactor;                         // without
  float bottomAltitude, altitudeRange;                      // m
};

// Indexed by CloudPresets Sparse..Stormy.
constexpr std::array<PresetRow, 4> kPresetRows{{
    {0.4f, 0.925f, 0.85f, 0.65f, 0.95f, 0.8f, 3000.0f, 1000.0f},  // Sparse
    {0.4f, 0.875f, 0.9f, 0.65f, 0.9f, 0.8f, 1200.0f, 2000.0f},    // Cloudy
    {0.3f, 0.45f, 0.7f, 0.5f, 0.5f, 0.5f, 1500.0f, 2500.0f},      // Overcast
    {0.35f, 0.825f, 0.9f, 0.6f, 0.85f, 0.75f, 1000.0f, 5000.0f},  // Stormy
}};

constexpr float kPresetShapeScale = 5.0f;
constexpr float kMicroErosionScaleOn = 75.0f;  // erosionScale with micro erosion
constexpr float kErosionScaleOff = 107.0f;     // erosionScale without
constexpr float kPresetMicroErosionScale = 300.0f;

}  // namespace

// The initialiser fills ClassCurves by position: one block per preset, each holding density,
// erosion and ambient occlusion in that order. The blocks have to follow the member order in the
// struct.
const VolumetricClouds::ClassCurves& VolumetricClouds::classCurves() {
  // A function-local static: built on first use, whichever translation unit makes the first
  // component, and never during another file's static initialisation before it is ready.
  static const ClassCurves curves{
      flat_keys({{0.0f, 0.0f}, {0.05f, 1.0f}, {0.75f, 1.0f}, {1.0f, 0.0f}}),
      flat_keys({{0.0f, 1.0f}, {0.1f, 0.9f}, {1.0f, 1.0f}}),
      flat_keys({{0.0f, 0.0f}, {0.25f, 0.5f}, {1.0f, 0.0f}}),

      flat_keys({{0.0f, 0.0f}, {0.15f, 1.0f}, {1.0f, 0.1f}}),
      flat_keys({{0.0f, 1.0f}, {0.1f, 0.9f}, {1.0f, 1.0f}}),
      flat_keys({{0.0f, 0.0f}, {0.25f, 0.4f}, {1.0f, 0.0f}}),

      flat_keys({{0.0f, 0.0f}, {0.05f, 1.0f}, {0.9f, 0.0f}, {1.0f, 0.0f}}),
      flat_keys({{0.0f, 1.0f}, {0.1f, 0.9f}, {1.0f, 1.0f}}),
      flat_keys({{0.0f, 0.0f}, {1.0f, 0.0f}}),

      flat_keys({{0.0f, 0.0f}, {0.037f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.0f}}),
      flat_keys({{0.0f, 1.0f}, {0.05f, 0.8f}, {0.2438f, 0.9498f}, {0.5f, 1.0f}, {0.93f, 0.9268f}, {1.0f, 1.0f}}),
      flat_keys({{0.0f, 0.0f}, {0.1f, 0.4f}, {1.0f, 0.0f}}),
  };
  return curves;
}

// A fresh component already holds what the Cloudy preset gives without micro erosion: density 0.4,
// shape factor 0.9, erosion factor 0.8, erosion scale 107 and a layer from 1200 m that is 2000 m
// thick. The numbers come from the member initialisers and the curves from here, so a change to
// the Cloudy row needs the same change in both places.
VolumetricClouds::VolumetricClouds() {
  classCurves();
  // The component's own curves: equal to the Cloudy curves, but objects of this component alone.
  densityCurve.set_value(flat_keys({{0.0f, 0.0f}, {0.15f, 1.0f}, {1.0f, 0.1f}}));
  erosionCurve.set_value(flat_keys({{0.0f, 1.0f}, {0.1f, 0.9f}, {1.0f, 1.0f}}));
  ambientOcclusionCurve.set_value(flat_keys({{0.0f, 0.0f}, {0.25f, 0.4f}, {1.0f, 0.0f}}));

  // Registration follows the declaration order in the header, which hashes and documents rely on,
  // so a new parameter goes to the same position in both lists. The strings are the names
  // documents use.
  add_parameter("state", state).header("General");
  add_parameter("localClouds", localClouds);
  add_parameter("m_CloudPreset", m_CloudPreset).header("Shape").label("Cloud Preset");
  add_parameter("densityMultiplier", densityMultiplier);
  add_parameter("densityCurve", densityCurve);
  add_parameter("shapeFactor", shapeFactor);
  add_parameter("shapeScale", shapeScale);
  add_parameter("erosionFactor", erosionFactor);
  add_parameter("erosionScale", erosionScale);
  add_parameter("erosionCurve", erosionCurve);
  add_parameter("ambientOcclusionCurve", ambientOcclusionCurve);
  add_parameter("microErosion", microErosion);
  add_parameter("microErosionFactor", microErosionFactor);
  add_parameter("microErosionScale", microErosionScale);
  add_parameter("bottomAltitude", bottomAltitude);
  add_parameter("altitudeRange", altitudeRange);
  add_parameter("shapeOffset", shapeOffset);
  add_parameter("earthCurvature", earthCurvature);
  add_parameter("globalSpeed", globalSpeed).header("Wind");
  add_parameter("globalOrientation", globalOrientation);
  add_parameter("shapeSpeedMultiplier", shapeSpeedMultiplier).advanced();
  add_parameter("erosionSpeedMultiplier", erosionSpeedMultiplier).advanced();
  add_parameter("altitudeDistortion", altitudeDistortion).advanced();
  add_parameter("verticalShapeWindSpeed", verticalShapeWindSpeed).advanced();
  add_parameter("verticalErosionWindSpeed", verticalErosionWindSpeed).advanced();
  add_parameter("ambientLightProbeDimmer", ambientLightProbeDimmer).header("Lighting");
  add_parameter("sunLightDimmer", sunLightDimmer);
  add_parameter("erosionOcclusion", erosionOcclusion).advanced();
  add_parameter("scatteringTint", scatteringTint);
  add_parameter("powderEffectIntensity", powderEffectIntensity).advanced();
  add_parameter("multiScattering", multiScattering).advanced();
  add_parameter("shadows", shadows).header("Shadows");
  add_parameter("shadowResolution", shadowResolution);
  add_parameter("shadowDistance", shadowDistance).advanced();
  add_parameter("shadowOpacity", shadowOpacity).advanced();
  add_parameter("shadowOpacityFallback", shadowOpacityFallback).advanced();
  add_parameter("temporalAccumulationFactor", temporalAccumulationFactor).header("Quality");
  add_parameter("perceptualBlending", perceptualBlending);
  add_parameter("numPrimarySteps", numPrimarySteps);
  add_parameter("numLightSteps", numLightSteps);
  add_parameter("fadeInMode", fadeInMode);
  add_parameter("fadeInStart", fadeInStart);
  add_parameter("fadeInDistance", fadeInDistance);
}

// The store has to come first, because applying reads the preset back from m_CloudPreset. With
// Custom the store is the only effect.
void VolumetricClouds::set_cloudPreset(CloudPresets preset) {
  m_CloudPreset.set_value(preset);
  ApplyCurrentCloudPreset();
}

// Works entirely from the component's current values: the preset picks the row and microErosion
// picks the column set. Turning microErosion on or off therefore changes nothing else until the
// preset is applied again. For Cloudy, shape and erosion factors are 0.9 and 0.8 without micro
// erosion, and 0.875 and 0.9 with it.
void VolumetricClouds::ApplyCurrentCloudPreset() {
  const bool micro = microErosion.value();
  const int index = static_cast<int>(m_CloudPreset.value());
  // Custom and anything that is no preset (an integer cast into the enum) leave the artist's
  // values alone; the guard also keeps the row lookup inside the table.
  if (index < 0 || index >= static_cast<int>(kPresetRows.size())) return;
  // Custom is 4 and the table has 4 rows, so it has already returned above; the index here is 0 to
  // 3.
  const PresetRow& row = kPresetRows[static_cast<size_t>(index)];

  densityMultiplier.set_value(row.density);
  shapeFactor.set_value(micro ? row.microShapeFactor : row.shapeFactor);
  shapeScale.set_value(kPresetShapeScale);
  erosionFactor.set_value(micro ? row.microErosionFactor : row.erosionFactor);
  // Micro erosion pairs a smaller erosion scale, 75 instead of 107, with its own factor and scale.
  // In the other branch those two are left as they are, so an artist's values survive while the
  // feature is off.
  if (micro) {
    erosionScale.set_value(kMicroErosionScaleOn);
    microErosionFactor.set_value(row.microFactor);
    microErosionScale.set_value(kPresetMicroErosionScale);
  } else {
    erosionScale.set_value(kErosionScaleOff);
  }

  const ClassCurves& c = classCurves();
  // Rows follow the enum, columns are density, erosion, ambient occlusion. These are pointers into
  // the static set, which lives until the program ends, so building the table copies no keys.
  const AnimationCurve* curves[4][3] = {
      {&c.s_SparseDensityCurve, &c.s_SparseErosionCurve, &c.s_SparseAmbientOcclusionCurve},
      {&c.s_CloudyDensityCurve, &c.s_CloudyErosionCurve, &c.s_CloudyAmbientOcclusionCurve},
      {&c.s_OvercastDensityCurve, &c.s_OvercastErosionCurve, &c.s_OvercastAmbientOcclusionCurve},
      {&c.s_StormyDensityCurve, &c.s_StormyErosionCurve, &c.s_StormyAmbientOcclusionCurve},
  };
  // set_value takes a copy: the component's curves receive the keys, never the class-wide objects.
  densityCurve.set_value(*curves[index][0]);
  erosionCurve.set_value(*curves[index][1]);
  ambientOcclusionCurve.set_value(*curves[index][2]);

  // The layer's top is the sum of both values: Stormy starts at 1000 m and is 5000 m thick, so it
  // ends at 6000 m.
  bottomAltitude.set_value(row.bottomAltitude);
  altitudeRange.set_value(row.altitudeRange);
}

// Asking for the curves first means they exist before the registry can construct a component.
void register_volumetric_clouds_settings() {
  VolumetricClouds::classCurves();
  engine::register_volume_component<VolumetricClouds>("VolumetricClouds", "Sky/Volumetric Clouds (Qorv)");
}

}  // namespace effects
