/*
 * Unit tests for the VolumetricClouds volume component, written with GoogleTest against the real
 * volume framework. A shared table of parameters and two curve helpers carry the expected data,
 * and the first group of tests uses plain components built on the spot: declaration, metadata,
 * curves, presets and hashing. The second group runs in a fixture that registers the types and
 * owns a Runtime, then follows values from a profile through a VolumeManager stack, and from JSON
 * through the profile codec and back. Preset tests rely on one order: microErosion is set first,
 * then set_cloudPreset stores the preset and writes its values in one call.
 */
#include "effects/volumetric_clouds/VolumetricClouds.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/volume/Volume.h"
#include "engine/render/volume/VolumeComponentRegistry.h"
#include "engine/render/volume/VolumeManager.h"
#include "engine/render/volume/VolumeProfile.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace engine;
using effects::VolumetricClouds;
using Preset = VolumetricClouds::CloudPresets;

namespace {

// One expected parameter. The kind is compared as the exact dynamic type, so a parameter changed
// from a clamped to an unlimited float fails even if its default stays the same. A kind with a
// lower limit alone leaves max at 0, and that 0 is not checked.
struct ParameterRow {
  const char* name;
  const std::type_info* kind;
  float value;  // default; bools and enums as numbers; unused for curves, colours and vectors
  float min = 0.0f, max = 0.0f;  // limits of the kinds that have them
};

// The row order is part of the expectation: the first test compares row i with parameter i, so a
// new or moved parameter in the component needs the same change here.
const std::vector<ParameterRow>& parameter_table() {
  using V = VolumetricClouds;
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const std::vector<ParameterRow> rows{
      {"state", &typeid(BoolParameter), 0},
      {"localClouds", &typeid(BoolParameter), 0},
      {"m_CloudPreset", &typeid(V::CloudPresetsParameter), 1},
      {"densityMultiplier", &typeid(ClampedFloatParameter), 0.4f, 0, 1},
      {"densityCurve", &typeid(CurveParameter), 0},
      {"shapeFactor", &typeid(ClampedFloatParameter), 0.9f, 0, 1},
      {"shapeScale", &typeid(MinFloatParameter), 5, 0.1f},
      {"erosionFactor", &typeid(ClampedFloatParameter), 0.8f, 0, 1},
      {"erosionScale", &typeid(MinFloatParameter), 107, 1},
      {"erosionCurve", &typeid(CurveParameter), 0},
      {"ambientOcclusionCurve", &typeid(CurveParameter), 0},
      {"microErosion", &typeid(BoolParameter), 0},
      {"microErosionFactor", &typeid(ClampedFloatParameter), 0.5f, 0, 1},
      {"microErosionScale", &typeid(MinFloatParameter), 200, 0.1f},
      {"bottomAltitude", &typeid(MinFloatParameter), 1200, 0.01f},
      {"altitudeRange", &typeid(MinFloatParameter), 2000, 100},
      {"shapeOffset", &typeid(Vector3Parameter), 0},
      {"earthCurvature", &typeid(ClampedFloatParameter), 0, 0, 1},
      {"globalSpeed", &typeid(FloatParameter), 0},
      {"globalOrientation", &typeid(ClampedFloatParameter), 0, 0, 360},
      {"shapeSpeedMultiplier", &typeid(ClampedFloatParameter), 1, 0, 1},
      {"erosionSpeedMultiplier", &typeid(ClampedFloatParameter), 0.25f, 0, 1},
      {"altitudeDistortion", &typeid(ClampedFloatParameter), 0.25f, -1, 1},
      {"verticalShapeWindSpeed", &typeid(FloatParameter), 0},
      {"verticalErosionWindSpeed", &typeid(FloatParameter), 0},
      {"ambientLightProbeDimmer", &typeid(ClampedFloatParameter), 1, 0, 2},
      {"sunLightDimmer", &typeid(ClampedFloatParameter), 1, 0, 2},
      {"erosionOcclusion", &typeid(ClampedFloatParameter), 0.1f, 0, 1},
      {"scatteringTint", &typeid(ColorParameter), 0},
      {"powderEffectIntensity", &typeid(ClampedFloatParameter), 0.25f, 0, 1},
      {"multiScattering", &typeid(ClampedFloatParameter), 0.5f, 0, 1},
      {"shadows", &typeid(BoolParameter), 0},
      {"shadowResolution", &typeid(V::CloudShadowResolutionParameter), 256},
      {"shadowDistance", &typeid(MinFloatParameter), 8000, 1000},
      {"shadowOpacity", &typeid(ClampedFloatParameter), 1, 0, 1},
      {"shadowOpacityFallback", &typeid(ClampedFloatParameter), 0, 0, 1},
      {"temporalAccumulationFactor", &typeid(ClampedFloatParameter), 0.95f, 0, 1},
      {"perceptualBlending", &typeid(ClampedFloatParameter), 1, 0, 1},
      {"numPrimarySteps", &typeid(ClampedIntParameter), 32, 24, 256},
      {"numLightSteps", &typeid(ClampedIntParameter), 2, 1, 16},
      {"fadeInMode", &typeid(V::CloudFadeInParameter), 0},
      {"fadeInStart", &typeid(MinFloatParameter), 0, 0},
      {"fadeInDistance", &typeid(MinFloatParameter), 5000, 0.01f},
  };
  return rows;
}

// The default, and that values beyond the limits are kept at them.
void expect_default_and_limits(VolumeParameterBase& p, const ParameterRow& row) {
  // Adds the parameter name to failures below, which would otherwise show just values and a line
  // in this shared helper.
  SCOPED_TRACE(row.name);
  // A mismatch leaves this helper but not the calling test, so the remaining parameters are still
  // checked. Curves, colours and vectors match no branch below; for them this type check is all
  // that happens here, and their defaults are compared in separate tests.
  ASSERT_EQ(typeid(p), *row.kind);
  if (auto* b = dynamic_cast<BoolParameter*>(&p)) {
    EXPECT_EQ(b->value(), row.value != 0.0f);
  } else if (auto* c = dynamic_cast<ClampedFloatParameter*>(&p)) {
    EXPECT_EQ(c->value(), row.value);
    EXPECT_EQ(c->min(), row.min);
    EXPECT_EQ(c->max(), row.max);
    // One step past each limit shows clamping on assignment. For ambientLightProbeDimmer (0 to 2),
    // 3 must read back as 2, and -1 as 0. The parameter is left at its minimum, so the default has
    // to be read before this point.
    c->set_value(row.max + 1.0f);
    EXPECT_EQ(c->value(), row.max);
    c->set_value(row.min - 1.0f);
    EXPECT_EQ(c->value(), row.min);
  } else if (auto* m = dynamic_cast<MinFloatParameter*>(&p)) {
    EXPECT_EQ(m->value(), row.value);
    EXPECT_EQ(m->min(), row.min);
    // For altitudeRange with minimum 100, assigning 99 must read back as 100.
    m->set_value(row.min - 1.0f);
    EXPECT_EQ(m->value(), row.min);
    // This kind has no upper limit, so a huge value must come back unchanged.
    m->set_value(1e9f);
    EXPECT_EQ(m->value(), 1e9f);
  } else if (auto* f = dynamic_cast<FloatParameter*>(&p)) {
    EXPECT_EQ(f->value(), row.value);
    f->set_value(-1e9f);  // no limits
    EXPECT_EQ(f->value(), -1e9f);
  } else if (auto* i = dynamic_cast<ClampedIntParameter*>(&p)) {
    EXPECT_EQ(i->value(), static_cast<int>(row.value));
    EXPECT_EQ(i->min(), static_cast<int>(row.min));
    EXPECT_EQ(i->max(), static_cast<int>(row.max));
    // For numPrimarySteps (24 to 256) this assigns 300 and expects 256; the step below the minimum
    // assigns 23 and expects 24.
    i->set_value(i->max() + 44);
    EXPECT_EQ(i->value(), i->max());
    i->set_value(i->min() - 1);
    EXPECT_EQ(i->value(), i->min());
  } else if (auto* e = dynamic_cast<VolumetricClouds::CloudPresetsParameter*>(&p)) {
    EXPECT_EQ(static_cast<int>(e->value()), static_cast<int>(row.value));
  } else if (auto* s = dynamic_cast<VolumetricClouds::CloudShadowResolutionParameter*>(&p)) {
    // The enumerator's number is compared, so the default resolution must be the enumerator whose
    // value is 256.
    EXPECT_EQ(static_cast<int>(s->value()), static_cast<int>(row.value));
  } else if (auto* fade = dynamic_cast<VolumetricClouds::CloudFadeInParameter*>(&p)) {
    EXPECT_EQ(static_cast<int>(fade->value()), static_cast<int>(row.value));
  }
}

// Flattens a curve to (time, value) pairs that compare and print easily. The tangents are dropped
// from the result, so they are checked here instead: each use of this helper also asserts that the
// keys are flat. EXPECT is used because ASSERT cannot return from a function with a result.
std::vector<std::pair<float, float>> points(const AnimationCurve& c) {
  std::vector<std::pair<float, float>> out;
  for (const Keyframe& k : c.keys()) {
    EXPECT_EQ(k.in_tangent, 0.0f);
    EXPECT_EQ(k.out_tangent, 0.0f);
    out.emplace_back(k.time, k.value);
  }
  return out;
}

using Points = std::vector<std::pair<float, float>>;

// Every key of every class-wide curve, so a test can tell whether any of them moved.
std::vector<Points> all_class_curve_points() {
  const auto& c = VolumetricClouds::classCurves();
  std::vector<Points> out;
  // Walks pointers so no curve is copied. The order is fixed, which lets two snapshots taken at
  // different times be compared element by element.
  for (const AnimationCurve* curve :
       {&c.s_SparseDensityCurve, &c.s_SparseErosionCurve, &c.s_SparseAmbientOcclusionCurve, &c.s_CloudyDensityCurve,
        &c.s_CloudyErosionCurve, &c.s_CloudyAmbientOcclusionCurve, &c.s_OvercastDensityCurve,
        &c.s_OvercastErosionCurve, &c.s_OvercastAmbientOcclusionCurve, &c.s_StormyDensityCurve,
        &c.s_StormyErosionCurve, &c.s_StormyAmbientOcclusionCurve})
    out.push_back(points(*curve));
  return out;
}

// The names ApplyCurrentCloudPreset may write.
const std::set<std::string> kPresetWrites{"densityMultiplier", "shapeFactor", "shapeScale", "erosionFactor",
                                          "erosionScale", "microErosionFactor", "microErosionScale",
                                          "densityCurve", "erosionCurve", "ambientOcclusionCurve",
                                          "bottomAltitude", "altitudeRange"};

}  // namespace

TEST(VolumetricClouds, ParametersInDeclarationOrderWithKindDefaultLimitsAndOverride) {
  VolumetricClouds clouds;
  const auto& rows = parameter_table();
  // Must stop the test on a mismatch, because the loop indexes both the table and the component up
  // to rows.size().
  ASSERT_EQ(clouds.parameter_count(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(clouds.parameter_name(i), rows[i].name);
    // Only `state` starts overridden.
    EXPECT_EQ(clouds.parameter(i).override_state(), std::string(rows[i].name) == "state") << rows[i].name;
    // Changes the parameter while probing its limits, so name and override flag are checked first
    // and the checks after the loop use a new component.
    expect_default_and_limits(clouds.parameter(i), rows[i]);
  }
  const VolumetricClouds fresh;
  // Colour and vector defaults do not fit the table's single float, so they are compared here.
  EXPECT_EQ(fresh.scatteringTint.value(), Color(0, 0, 0, 1));
  EXPECT_EQ(fresh.shapeOffset.value(), Vec3(0.0f));
  // Index 2 is m_CloudPreset, the third row of the table; the label differs from the name used in
  // code and in documents.
  EXPECT_EQ(fresh.parameter_meta(2).label, "Cloud Preset");
}

TEST(VolumetricClouds, InspectorHeadersAndAdvancedProperties) {
  const VolumetricClouds clouds;
  // Parameters expected to carry the advanced flag. The loop compares in both directions, so a
  // parameter missing from this set must not be flagged.
  const std::set<std::string> advanced{"shapeSpeedMultiplier", "erosionSpeedMultiplier", "altitudeDistortion",
                                       "verticalShapeWindSpeed", "verticalErosionWindSpeed", "erosionOcclusion",
                                       "powderEffectIntensity", "multiScattering", "shadowDistance",
                                       "shadowOpacity", "shadowOpacityFallback"};
  // A header belongs to the first parameter of a group, and the others must have an empty one:
  // "shadows" carries "Shadows", while shadowResolution right after it carries none.
  const std::map<std::string, std::string> headers{
      {"state", "General"},     {"m_CloudPreset", "Shape"}, {"globalSpeed", "Wind"},
      {"ambientLightProbeDimmer", "Lighting"}, {"shadows", "Shadows"}, {"temporalAccumulationFactor", "Quality"}};
  for (size_t i = 0; i < clouds.parameter_count(); ++i) {
    const std::string& name = clouds.parameter_name(i);
    EXPECT_EQ(clouds.parameter_meta(i).advanced, advanced.count(name) == 1) << name;
    const auto h = headers.find(name);
    EXPECT_EQ(clouds.parameter_meta(i).header, h == headers.end() ? "" : h->second) << name;
  }
}

TEST(VolumetricClouds, ClassWideCurvesHaveTheirKeysAndFlatTangents) {
  const auto& c = VolumetricClouds::classCurves();
  // Key times and values per curve as (time, value). Tangents are not listed, since points()
  // checks that they are zero.
  const std::vector<std::pair<const AnimationCurve*, Points>> table{
      {&c.s_SparseDensityCurve, {{0, 0}, {0.05f, 1}, {0.75f, 1}, {1, 0}}},
      {&c.s_SparseErosionCurve, {{0, 1}, {0.1f, 0.9f}, {1, 1}}},
      {&c.s_SparseAmbientOcclusionCurve, {{0, 0}, {0.25f, 0.5f}, {1, 0}}},
      {&c.s_CloudyDensityCurve, {{0, 0}, {0.15f, 1}, {1, 0.1f}}},
      {&c.s_CloudyErosionCurve, {{0, 1}, {0.1f, 0.9f}, {1, 1}}},
      {&c.s_CloudyAmbientOcclusionCurve, {{0, 0}, {0.25f, 0.4f}, {1, 0}}},
      {&c.s_OvercastDensityCurve, {{0, 0}, {0.05f, 1}, {0.9f, 0}, {1, 0}}},
      {&c.s_OvercastErosionCurve, {{0, 1}, {0.1f, 0.9f}, {1, 1}}},
      {&c.s_OvercastAmbientOcclusionCurve, {{0, 0}, {1, 0}}},
      {&c.s_StormyDensityCurve, {{0, 0}, {0.037f, 1}, {0.6f, 1}, {1, 0}}},
      {&c.s_StormyErosionCurve, {{0, 1}, {0.05f, 0.8f}, {0.2438f, 0.9498f}, {0.5f, 1}, {0.93f, 0.9268f}, {1, 1}}},
      {&c.s_StormyAmbientOcclusionCurve, {{0, 0}, {0.1f, 0.4f}, {1, 0}}},
  };
  // The index in the message is the position in the table above, so "curve 3" is the Cloudy
  // density curve.
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(points(*table[i].first), table[i].second) << "curve " << i;
  // The same object on every call: built once.
  EXPECT_EQ(&VolumetricClouds::classCurves(), &c);
}

TEST(VolumetricClouds, DefaultCurvesEqualCloudyAndEvaluateAsHermiteSegments) {
  const VolumetricClouds clouds;
  const auto& c = VolumetricClouds::classCurves();
  EXPECT_EQ(clouds.densityCurve.value(), c.s_CloudyDensityCurve);
  EXPECT_EQ(clouds.erosionCurve.value(), c.s_CloudyErosionCurve);
  EXPECT_EQ(clouds.ambientOcclusionCurve.value(), c.s_CloudyAmbientOcclusionCurve);
  // Worked value on the first Cloudy segment, from (0, 0) to (0.15, 1). The time 5/63 is about
  // 0.0794, which gives t = 0.5291 within the segment; with flat tangents the Hermite form reduces
  // to 3t² - 2t³ = 0.5436. Linear interpolation would give 0.5291 and fail the tolerance.
  EXPECT_NEAR(clouds.densityCurve.evaluate(5.0f / 63.0f), 0.5436f, 1e-3f);
  EXPECT_FLOAT_EQ(clouds.densityCurve.evaluate(1.5f), 0.1f);  // past the last key: its value
  // Before the first key the curve holds that key's value, here 0.
  EXPECT_FLOAT_EQ(clouds.densityCurve.evaluate(-1.0f), 0.0f);
  // The step 1/64 is exact in binary, so h reaches exactly 1 and the last key is sampled too. Both
  // keys are 0 with flat tangents, so the result can be compared with 0 exactly.
  for (float h = 0.0f; h <= 1.0f; h += 1.0f / 64.0f)
    EXPECT_EQ(c.s_OvercastAmbientOcclusionCurve.evaluate(h), 0.0f) << h;
  // Evaluating an empty curve is allowed and yields 0.
  EXPECT_EQ(CurveParameter().evaluate(0.5f), 0.0f);  // a curve without keys
}

TEST(VolumetricClouds, IsActiveFollowsStateWhateverTheActiveSwitch) {
  struct Case {
    bool active, state, expected;
  };
  // All four combinations of the two switches. The expected result equals `state` in each,
  // including the case where the component's own `active` is false but the state is true.
  for (const Case& k : {Case{true, false, false}, Case{true, true, true}, Case{false, true, true},
                        Case{false, false, false}}) {
    VolumetricClouds clouds;
    clouds.active = k.active;
    clouds.state.set_value(k.state);
    EXPECT_EQ(clouds.IsActive(), k.expected) << k.active << k.state;
    // The framework's is_active must agree with the component's IsActive.
    EXPECT_EQ(clouds.is_active(), k.expected);
  }
  EXPECT_FALSE(VolumetricClouds().is_tile_compatible());
}

TEST(VolumetricClouds, PresetRowsWriteValuesOnlyAndLeaveTheRest) {
  // Expected values after applying one preset with micro erosion on or off. shapeScale has no
  // column because it must be 5 in each row.
  struct Row {
    Preset preset;
    bool micro;
    float density, shape, erosion, erosionScale, microFactor, microScale, bottom, range;
    // In the order density, erosion, ambient occlusion; the checks below index it that way.
    const AnimationCurve* curves[3];
  };
  const auto& c = VolumetricClouds::classCurves();
  // Micro erosion off keeps the sentinels 0.123 / 150 in the micro-erosion parameters.
  const std::vector<Row> rows{
      {Preset::Sparse, true, 0.4f, 0.925f, 0.85f, 75, 0.65f, 300, 3000, 1000,
       {&c.s_SparseDensityCurve, &c.s_SparseErosionCurve, &c.s_SparseAmbientOcclusionCurve}},
      {Preset::Sparse, false, 0.4f, 0.95f, 0.8f, 107, 0.123f, 150, 3000, 1000,
       {&c.s_SparseDensityCurve, &c.s_SparseErosionCurve, &c.s_SparseAmbientOcclusionCurve}},
      {Preset::Cloudy, true, 0.4f, 0.875f, 0.9f, 75, 0.65f, 300, 1200, 2000,
       {&c.s_CloudyDensityCurve, &c.s_CloudyErosionCurve, &c.s_CloudyAmbientOcclusionCurve}},
      {Preset::Cloudy, false, 0.4f, 0.9f, 0.8f, 107, 0.123f, 150, 1200, 2000,
       {&c.s_CloudyDensityCurve, &c.s_CloudyErosionCurve, &c.s_CloudyAmbientOcclusionCurve}},
      {Preset::Overcast, true, 0.3f, 0.45f, 0.7f, 75, 0.5f, 300, 1500, 2500,
       {&c.s_OvercastDensityCurve, &c.s_OvercastErosionCurve, &c.s_OvercastAmbientOcclusionCurve}},
      {Preset::Overcast, false, 0.3f, 0.5f, 0.5f, 107, 0.123f, 150, 1500, 2500,
       {&c.s_OvercastDensityCurve, &c.s_OvercastErosionCurve, &c.s_OvercastAmbientOcclusionCurve}},
      {Preset::Stormy, true, 0.35f, 0.825f, 0.9f, 75, 0.6f, 300, 1000, 5000,
       {&c.s_StormyDensityCurve, &c.s_StormyErosionCurve, &c.s_StormyAmbientOcclusionCurve}},
      {Preset::Stormy, false, 0.35f, 0.85f, 0.75f, 107, 0.123f, 150, 1000, 5000,
       {&c.s_StormyDensityCurve, &c.s_StormyErosionCurve, &c.s_StormyAmbientOcclusionCurve}},
  };
  // A new component per row, so no value can carry over from the preset before it.
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(r.preset)) + (r.micro ? " micro" : ""));
    VolumetricClouds clouds;
    // Start away from every preset value, with a mixed pattern of override flags.
    clouds.m_CloudPreset.set_value(Preset::Custom);
    // Has to be set before the preset is applied, since applying reads it to choose between the
    // two variants. For Sparse it decides between an erosionScale of 75 and 107.
    clouds.microErosion.set_value(r.micro);
    // Deliberately matches no preset. With micro erosion on it must be replaced, for example by
    // 0.65; with it off it must still be 0.123 afterwards.
    clouds.microErosionFactor.set_value(0.123f);
    clouds.microErosionScale.set_value(150.0f);
    clouds.shapeScale.set_value(9.0f);
    // A flat curve at 0.5 equals no class-wide curve, so finding a preset curve later proves that
    // it was written.
    clouds.densityCurve.set_value(AnimationCurve::linear(0, 0.5f, 1, 0.5f));
    // Not written by presets, and moved off its default of 0 so that a stray reset to defaults
    // would show up in the comparison with `before`.
    clouds.globalSpeed.set_value(40.0f);
    // Flags parameters 0, 3, 6 and so on. Among those a preset writes, densityMultiplier (3) is
    // flagged and densityCurve (4) is not, so both setting and clearing a flag by mistake would be
    // caught.
    for (size_t i = 0; i < clouds.parameter_count(); ++i) clouds.parameter(i).set_override_state(i % 3 == 0);
    // The snapshot must come after all the set-up and before the preset, as it is the reference
    // for what may not change.
    const VolumetricClouds before = clouds;

    // Stores the preset and applies it at once; no separate call to ApplyCurrentCloudPreset is
    // needed.
    clouds.set_cloudPreset(r.preset);

    EXPECT_EQ(clouds.cloudPreset(), r.preset);
    EXPECT_EQ(clouds.densityMultiplier.value(), r.density);
    EXPECT_EQ(clouds.shapeFactor.value(), r.shape);
    EXPECT_EQ(clouds.shapeScale.value(), 5.0f);
    EXPECT_EQ(clouds.erosionFactor.value(), r.erosion);
    EXPECT_EQ(clouds.erosionScale.value(), r.erosionScale);
    EXPECT_EQ(clouds.microErosionFactor.value(), r.microFactor);
    EXPECT_EQ(clouds.microErosionScale.value(), r.microScale);
    EXPECT_EQ(clouds.bottomAltitude.value(), r.bottom);
    EXPECT_EQ(clouds.altitudeRange.value(), r.range);
    EXPECT_EQ(clouds.densityCurve.value(), *r.curves[0]);
    EXPECT_EQ(clouds.erosionCurve.value(), *r.curves[1]);
    EXPECT_EQ(clouds.ambientOcclusionCurve.value(), *r.curves[2]);
    // Override flags must survive on each parameter, also on those whose value was written. Values
    // must survive on the parameters outside the write list, which include microErosion itself.
    for (size_t i = 0; i < clouds.parameter_count(); ++i) {
      const std::string& name = clouds.parameter_name(i);
      EXPECT_EQ(clouds.parameter(i).override_state(), before.parameter(i).override_state()) << name;
      if (!kPresetWrites.count(name) && name != "m_CloudPreset") {
        EXPECT_TRUE(clouds.parameter(i).equals(before.parameter(i))) << name;
      }
    }
    // Applying again changes nothing: the shading set-up re-applies every frame.
    const uint32_t once = clouds.hash();
    clouds.ApplyCurrentCloudPreset();
    EXPECT_EQ(clouds.hash(), once);
  }
}

TEST(VolumetricClouds, DefaultComponentIsTheCloudyRowWithoutMicroErosion) {
  VolumetricClouds clouds;
  EXPECT_FALSE(clouds.IsActive());
  EXPECT_TRUE(clouds.active);
  EXPECT_EQ(clouds.cloudPreset(), Preset::Cloudy);
  // The constructor's defaults must already match what the Cloudy preset writes: 0.4, 0.9, 5, 0.8,
  // 107 and so on. Micro erosion is off by default, so its factor 0.5 and scale 200 are left
  // alone, and applying is a no-op on the whole component.
  const VolumetricClouds before = clouds;
  clouds.ApplyCurrentCloudPreset();
  EXPECT_TRUE(clouds.equals(before));
}

TEST(VolumetricClouds, SparseWithThenWithoutMicroErosionKeepsTheMicroValues) {
  VolumetricClouds clouds;
  clouds.microErosion.set_value(true);
  clouds.set_cloudPreset(Preset::Sparse);
  EXPECT_EQ(clouds.erosionScale.value(), 75.0f);
  EXPECT_EQ(clouds.microErosionFactor.value(), 0.65f);
  EXPECT_EQ(clouds.microErosionScale.value(), 300.0f);
  clouds.microErosion.set_value(false);
  // Assigning the preset that is already stored must still apply it. Otherwise erosionScale would
  // stay at 75 from the first call instead of becoming 107.
  clouds.set_cloudPreset(Preset::Sparse);
  EXPECT_EQ(clouds.erosionScale.value(), 107.0f);
  // The variant without micro erosion does not write these two, so they keep what the first call
  // stored, not their defaults of 0.5 and 200.
  EXPECT_EQ(clouds.microErosionFactor.value(), 0.65f);
  EXPECT_EQ(clouds.microErosionScale.value(), 300.0f);
}

TEST(VolumetricClouds, CustomAndValuesOutsideThePresetsWriteNothing) {
  // A preset number can be one that has no row of values; each of these must be accepted without
  // changing other parameters.
  for (const int preset : {4, 5, -1, 99}) {
    VolumetricClouds clouds;
    // Starting from Stormy moves the values away from the defaults, so falling back to the default
    // preset would be noticed as well as writing another row.
    clouds.set_cloudPreset(Preset::Stormy);
    const VolumetricClouds stormy = clouds;
    clouds.set_cloudPreset(static_cast<Preset>(preset));
    // The number is stored as given, neither clamped nor replaced.
    EXPECT_EQ(static_cast<int>(clouds.cloudPreset()), preset);
    for (size_t i = 0; i < clouds.parameter_count(); ++i) {
      if (clouds.parameter_name(i) != "m_CloudPreset") {
        EXPECT_TRUE(clouds.parameter(i).equals(stormy.parameter(i))) << preset << " " << clouds.parameter_name(i);
      }
    }
  }
}

TEST(VolumetricClouds, AssigningThePresetLeavesItsOverrideFlag) {
  // Both flag values are tried, with a preset that writes values and with Custom, which writes
  // none. Callers that want the preset blended have to set the flag themselves.
  for (const bool flag : {false, true}) {
    VolumetricClouds clouds;
    clouds.m_CloudPreset.set_override_state(flag);
    clouds.set_cloudPreset(Preset::Overcast);
    EXPECT_EQ(clouds.m_CloudPreset.override_state(), flag);
    clouds.set_cloudPreset(Preset::Custom);
    EXPECT_EQ(clouds.m_CloudPreset.override_state(), flag);
  }
}

TEST(VolumetricClouds, HashFollowsEveryValueOverrideAndCurveKey) {
  const uint32_t base = VolumetricClouds().hash();
  EXPECT_EQ(VolumetricClouds().hash(), base);  // equal components, equal hashes

  using Edit = void (*)(VolumetricClouds&);
  // Each entry makes a single change to a default component. The lambdas capture nothing, so they
  // convert to the plain function pointer type.
  const std::vector<std::pair<const char*, Edit>> edits{
      {"state value", [](VolumetricClouds& c) { c.state.set_value(true); }},
      {"state override", [](VolumetricClouds& c) { c.state.set_override_state(false); }},
      {"preset", [](VolumetricClouds& c) { c.m_CloudPreset.set_value(Preset::Custom); }},
      {"density", [](VolumetricClouds& c) { c.densityMultiplier.set_value(0.41f); }},
      {"curve key",
       [](VolumetricClouds& c) {
         // The Cloudy default curve with just the last key's value changed from 0.1 to 0.2, so the
         // hash has to cover key contents and not merely the key count.
         c.densityCurve.set_value(AnimationCurve({{0, 0, 0, 0}, {0.15f, 1, 0, 0}, {1, 0.2f, 0, 0}}));
       }},
      {"shadow resolution",
       [](VolumetricClouds& c) { c.shadowResolution.set_value(VolumetricClouds::CloudShadowResolution::Ultra1024); }},
      {"tint", [](VolumetricClouds& c) { c.scatteringTint.set_value(Color(0, 0, 0.5f, 1)); }},
      {"offset", [](VolumetricClouds& c) { c.shapeOffset.set_value(Vec3(0, 1, 0)); }},
      {"steps", [](VolumetricClouds& c) { c.numLightSteps.set_value(3); }},
      {"fade mode", [](VolumetricClouds& c) { c.fadeInMode.set_value(VolumetricClouds::CloudFadeInMode::Manual); }},
      {"last override", [](VolumetricClouds& c) { c.fadeInDistance.set_override_state(true); }},
  };
  for (const auto& [name, edit] : edits) {
    // A new component per edit ties a hash difference to that one edit.
    VolumetricClouds c;
    edit(c);
    EXPECT_NE(c.hash(), base) << name;
  }
  // A preset that writes other values changes the hash; the active switch is not a parameter.
  VolumetricClouds stormy;
  stormy.set_cloudPreset(Preset::Stormy);
  EXPECT_NE(stormy.hash(), base);
  VolumetricClouds off;
  // Turning the component off must therefore not be relied on to change the hash; code that
  // watches the hash has to look at this switch separately.
  off.active = false;
  EXPECT_EQ(off.hash(), base);
}

// Gives each test its own Runtime on top of the component registry. The registry is reached
// through instance() and is shared between tests, whereas worlds and volumes are not.
class VolumetricCloudsStackTest : public ::testing::Test {
 protected:
  // Runs before each test, so registration is repeated within one process; the first test below
  // checks that repeating it adds no entry. The types are registered before the Runtime is
  // created.
  void SetUp() override {
    register_volume_types();
    effects::register_volumetric_clouds_settings();
    rt = std::make_unique<Runtime>();
  }
  // A reference into the current Runtime's world, valid while `rt` lives.
  VolumeManager& manager() { return rt->world().service<VolumeManager>(); }
  std::unique_ptr<Runtime> rt;
};

TEST_F(VolumetricCloudsStackTest, RegisteredWithItsMenuPathOnce) {
  // SetUp has already registered the type, so the call after this one is a repeat and the count
  // must stay the same.
  const size_t count = VolumeComponentRegistry::instance().size();
  effects::register_volumetric_clouds_settings();
  EXPECT_EQ(VolumeComponentRegistry::instance().size(), count);
  const VolumeComponentType* type = VolumeComponentRegistry::instance().find("VolumetricClouds");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->menu_path, "Sky/Volumetric Clouds (Qorv)");
  EXPECT_TRUE(type->defaults->equals(VolumetricClouds()));
  // The manager's own stack must hold an instance although no volume has been created in this
  // test.
  EXPECT_NE(manager().stack().get<VolumetricClouds>(), nullptr);
}

TEST_F(VolumetricCloudsStackTest, PresetCurvesAreCopiedNeverShared) {
  // Snapshots of points, not pointers to curves, so a later change to a class-wide curve cannot
  // change the reference too.
  const std::vector<Points> class_keys = all_class_curve_points();
  const AnimationCurve registered_defaults =
      VolumeComponentRegistry::instance().defaults<VolumetricClouds>()->densityCurve.value();

  Object* o = rt->world().create_object("clouds volume");
  Volume* volume = o->add_component<Volume>();
  // Points at the component held by the profile, so the edits below change what the stack blends.
  VolumetricClouds* profile = volume->profile.add<VolumetricClouds>();
  profile->set_cloudPreset(Preset::Stormy);
  // set_cloudPreset leaves override flags alone, so the curve has to be flagged by hand to take
  // part in blending. `state` needs no such line because it starts overridden.
  profile->densityCurve.set_override_state(true);
  profile->state.set_value(true);
  // A copy taken before blending, used later to show that the profile was not changed through the
  // blended component.
  const AnimationCurve profile_curve = profile->densityCurve.value();

  auto stack = manager().create_stack();
  stack->update(Vec3(0.0f));
  VolumetricClouds* blended = stack->get<VolumetricClouds>();
  ASSERT_NE(blended, nullptr);
  EXPECT_TRUE(blended->IsActive());
  // The profile's Stormy keys have arrived, not the Cloudy default.
  EXPECT_EQ(blended->densityCurve.value(), VolumetricClouds::classCurves().s_StormyDensityCurve);

  // What the shading set-up does each frame, then an edit of the blended copy and of another
  // component; neither reaches the class-wide curves, the profile or the registered defaults.
  blended->set_cloudPreset(Preset::Overcast);
  AnimationCurve edited = blended->densityCurve.value();
  // A key at 0.5 with value 7 appears in no preset curve, so a leak into shared data could not go
  // unseen.
  edited.add_key({0.5f, 7.0f, 0.0f, 0.0f});
  blended->densityCurve.set_value(edited);
  VolumetricClouds other;
  other.set_cloudPreset(Preset::Sparse);
  AnimationCurve other_edit = other.erosionCurve.value();
  other_edit.add_key({0.3f, -2.0f, 0.0f, 0.0f});
  other.erosionCurve.set_value(other_edit);

  // After both edits the three possible sources of curve data must be untouched: the class-wide
  // curves, the profile and the registered defaults.
  EXPECT_EQ(all_class_curve_points(), class_keys);
  EXPECT_EQ(profile->densityCurve.value(), profile_curve);
  EXPECT_EQ(VolumeComponentRegistry::instance().defaults<VolumetricClouds>()->densityCurve.value(),
            registered_defaults);

  // Reset and blend again: the stack starts from the defaults and takes the profile's keys.
  stack->update(Vec3(0.0f));
  // The same `blended` pointer is read again, so the stack is expected to update its component in
  // place. The Overcast preset and the added key must both be gone.
  EXPECT_EQ(blended->densityCurve.value(), profile_curve);
  stack->reset();
  // Reset alone, without a further update, must bring back the registered default curve.
  EXPECT_EQ(blended->densityCurve.value(), registered_defaults);
  EXPECT_EQ(all_class_curve_points(), class_keys);
}

TEST_F(VolumetricCloudsStackTest, AddedComponentSwitchesCloudsOffThroughItsStateOverride) {
  Object* on = rt->world().create_object("global");
  VolumetricClouds* global = on->add_component<Volume>()->profile.add<VolumetricClouds>();
  // Turns the clouds on in the volume that keeps the default priority.
  global->state.set_value(true);
  Object* tweak = rt->world().create_object("wind tweak");
  Volume* local = tweak->add_component<Volume>();
  // The higher priority makes this volume blend after the global one, so its overridden parameters
  // win.
  local->priority = 1.0f;
  VolumetricClouds* wind = local->profile.add<VolumetricClouds>();
  // Speed is the one value this profile sets on purpose. Its `state` is left as constructed, which
  // means false with the override flag already on.
  wind->globalSpeed.set_value(30.0f);
  wind->globalSpeed.set_override_state(true);

  auto stack = manager().create_stack();
  stack->update(Vec3(0.0f));
  const VolumetricClouds* blended = stack->get<VolumetricClouds>();
  // Shows that the second profile really took part, so the state result below comes from blending
  // and not from a volume that was skipped.
  EXPECT_EQ(blended->globalSpeed.value(), 30.0f);
  EXPECT_FALSE(blended->IsActive());  // the later profile's `state` (false, overridden) wins
}

namespace {
// Minimal context for documents that refer to no objects, templates or assets: lookups find
// nothing, and errors are collected so that the test can assert there were none.
class PlainReadContext : public ReadContext {
 public:
  std::vector<std::string> errors;
  Object* resolve_object(const std::string&) override { return nullptr; }
  Object* resolve_template(const std::string&) override { return nullptr; }
  Asset* resolve_asset(std::type_index, const std::string&) override { return nullptr; }
  void error(const std::string& message) override { errors.push_back(message); }
};
// Counterpart for writing. The profile in this test holds no object references, so empty names are
// enough.
class PlainWriteContext : public WriteContext {
 public:
  std::string object_path(const Object*) override { return ""; }
  std::string template_name(const Object*) override { return ""; }
};
}  // namespace

TEST_F(VolumetricCloudsStackTest, DocumentsNameEnumValuesAndKeepLimits) {
  PlainReadContext ctx;
  VolumeProfile profile;
  // Parameters appear both as a bare value and as an object with "override" and "value", and both
  // forms must be read. Three numbers lie outside their limits on purpose.
  Codec<VolumeProfile>::read(profile, Json::parse(R"([{"type": "VolumetricClouds",
      "m_CloudPreset": "Stormy", "shadowResolution": "High512",
      "fadeInMode": {"override": false, "value": "Manual"}, "numPrimarySteps": 300,
      "densityMultiplier": 2, "altitudeRange": 10}])"), ctx);
  // Out-of-range numbers are limited quietly and must not be reported as errors.
  EXPECT_TRUE(ctx.errors.empty());
  const VolumetricClouds* c = profile.try_get<VolumetricClouds>();
  ASSERT_NE(c, nullptr);
  // Read as data: the preset is stored, and applied only when the shading set-up assigns it.
  EXPECT_EQ(c->cloudPreset(), Preset::Stormy);
  // Still the default: applying Stormy would have written 1000.
  EXPECT_EQ(c->bottomAltitude.value(), 1200.0f);
  EXPECT_EQ(c->shadowResolution.value(), VolumetricClouds::CloudShadowResolution::High512);
  EXPECT_EQ(c->fadeInMode.value(), VolumetricClouds::CloudFadeInMode::Manual);
  // The flag given in the object form must reach the parameter together with its value.
  EXPECT_FALSE(c->fadeInMode.override_state());
  // Reading goes through the same limits as assignment: 300 becomes 256, a density of 2 becomes 1,
  // and a range of 10 becomes 100.
  EXPECT_EQ(c->numPrimarySteps.value(), 256);
  EXPECT_EQ(c->densityMultiplier.value(), 1.0f);
  EXPECT_EQ(c->altitudeRange.value(), 100.0f);

  PlainWriteContext wctx;
  const Json written = Codec<VolumeProfile>::write(profile, wctx);
  // Enums are written by name inside an object with a "value" entry, even though the input gave
  // them as bare strings. Renaming an enumerator would therefore change the document format.
  EXPECT_EQ(written[0]["shadowResolution"]["value"], "High512");
  EXPECT_EQ(written[0]["m_CloudPreset"]["value"], "Stormy");
}
