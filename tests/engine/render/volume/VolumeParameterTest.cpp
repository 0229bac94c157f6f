/*
 * Checks the single parameter and the component that holds it: blending, limits, hashing and
 * copying. Blending changes the receiving parameter towards another of its kind, and afterwards
 * the receiver's own limits apply. Hashes cover the value and the override flag, and a component
 * builds its hash from those of its parameters. Components find parameters through a list of
 * references to their own members, so a copy needs a list of its own.
 */
#include "engine/render/volume/VolumeParameter.h"

#include "VolumeTestUtil.h"
#include "engine/core/Log.h"
#include "engine/render/volume/ColorAdjustments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace engine;
using namespace volume_test;

namespace {

// `from` blended towards `to` with weight t.
template <class P> typename P::value_type blended(P from, const P& to, float t) {
  // `from` is taken by value, so the blend changes a copy and the caller's parameter can be used
  // again in the next check.
  from.blend_towards(to, t);
  return from.value();
}

// Fills in time and value and leaves the last two numbers of each key at 0, which keeps the curve
// comparisons down to times and values.
std::vector<Keyframe> keys(std::initializer_list<std::pair<float, float>> tv) {
  std::vector<Keyframe> k;
  for (auto [t, v] : tv) k.push_back({t, v, 0, 0});
  return k;
}

}  // namespace

TEST(VolumeParameter, InterpolationPerKind) {
  EXPECT_FLOAT_EQ(blended(FloatParameter(0), FloatParameter(10), 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(blended(MinFloatParameter(5, 1), MinFloatParameter(1, 1), 0.5f), 3.0f);
  // Integers lerp in float and truncate toward zero.
  EXPECT_EQ(blended(ClampedIntParameter(16, 4, 128), ClampedIntParameter(128, 4, 128), 0.3f), 49);
  // -10 + 10 x 0.55 is -4.5, which truncates to -4; rounding down would give -5. In the line
  // before, 16 + 112 x 0.3 is 49.6 and gives 49.
  EXPECT_EQ(blended(IntParameter(-10), IntParameter(0), 0.55f), -4);
  EXPECT_EQ(blended(IntParameter(-10), IntParameter(10), 1.0f), 10);
  // Switching kinds take the target at any weight above 0, and only then.
  EXPECT_EQ(blended(NoInterpIntParameter(1), NoInterpIntParameter(5), 0.0f), 1);
  EXPECT_EQ(blended(NoInterpIntParameter(1), NoInterpIntParameter(5), 0.01f), 5);
  EXPECT_FALSE(blended(BoolParameter(false), BoolParameter(true), 0.0f));
  EXPECT_TRUE(blended(BoolParameter(false), BoolParameter(true), 0.001f));
  EXPECT_FALSE(blended(BoolParameter(true), BoolParameter(false), 0.5f));
  EXPECT_EQ(blended(ModeParameter(Mode::A), ModeParameter(Mode::C), 0.0f), Mode::A);
  EXPECT_EQ(blended(ModeParameter(Mode::A), ModeParameter(Mode::C), 0.2f), Mode::C);
  // Alpha is interpolated like the other channels, here from 1 to 0, and channels may exceed 1.
  EXPECT_EQ(blended(ColorParameter(Color(0, 0, 0, 1)), ColorParameter(Color(2, 4, 6, 0)), 0.5f), Color(1, 2, 3, 0.5f));
  EXPECT_EQ(blended(Vector2Parameter(Vec2(0)), Vector2Parameter(Vec2(2, -2)), 0.5f), Vec2(1, -1));
  EXPECT_EQ(blended(Vector3Parameter(Vec3(0)), Vector3Parameter(Vec3(4, 8, -4)), 0.25f), Vec3(1, 2, -1));
  EXPECT_EQ(blended(Vector4Parameter(Vec4(1)), Vector4Parameter(Vec4(3)), 0.5f), Vec4(2));

  TestTexture tex;
  EXPECT_EQ(blended(TextureParameter<TestTexture>(), TextureParameter<TestTexture>(&tex), 0.1f).get(), &tex);
  // An empty reference is a target like any other, so blending towards it clears the texture at a
  // small weight.
  EXPECT_EQ(blended(TextureParameter<TestTexture>(&tex), TextureParameter<TestTexture>(), 0.1f).get(), nullptr);
  EXPECT_EQ(blended(TextureParameter<TestTexture>(&tex), TextureParameter<TestTexture>(), 0.0f).get(), &tex);
}

// Keys can be paired only when both curves have the same times. Otherwise the curve behaves like a
// switching kind and the target is taken whole.
TEST(VolumeParameter, CurvesBlendKeyByKeyOnlyWithMatchingTimes) {
  CurveParameter a{AnimationCurve(keys({{0, 0}, {1, 1}}))};
  CurveParameter same_times{AnimationCurve(keys({{0, 1}, {1, 3}}))};
  CurveParameter other_times{AnimationCurve(keys({{0, 1}, {0.5f, 2}, {1, 3}}))};
  // With matching times each value is interpolated on its own: 0 to 1 gives 0.5, and 1 to 3 gives
  // 2.
  EXPECT_EQ(blended(a, same_times, 0.5f).keys(), keys({{0, 0.5f}, {1, 2}}));
  EXPECT_EQ(blended(a, other_times, 0.5f), other_times.value());
  EXPECT_EQ(blended(a, other_times, 0.0f), a.value());
}

TEST(VolumeParameter, LimitsHoldOnConstructionSetAndAfterBlending) {
  // The arguments are value, minimum and maximum, so the starting value of 5 is cut to 1 by the
  // constructor already.
  ClampedFloatParameter cf(5, 0, 1);
  EXPECT_EQ(cf.value(), 1.0f);
  cf.set_value(-1);
  EXPECT_EQ(cf.value(), 0.0f);
  // NaN compares false with any limit, so a simple pair of comparisons could let it through. The
  // stored value must be an ordinary number afterwards.
  cf.set_value(NAN);
  EXPECT_EQ(cf.value(), 0.0f);
  MinFloatParameter mf(2, 1);
  mf.set_value(0.5f);
  EXPECT_EQ(mf.value(), 1.0f);
  mf.set_value(INFINITY);
  // There is no upper limit here, so infinity is kept as it is.
  EXPECT_EQ(mf.value(), INFINITY);
  ClampedIntParameter ci(16, 4, 128);
  ci.set_value(500);
  EXPECT_EQ(ci.value(), 128);
  ci.set_value(-3);
  EXPECT_EQ(ci.value(), 4);

  // The blended value obeys the receiving parameter's limits, whatever the source allowed.
  EXPECT_EQ(blended(ClampedFloatParameter(0, 0, 1), ClampedFloatParameter(5, 0, 10), 0.5f), 1.0f);
  // The blend gives 4 - 4 x 0.9 = 0.4, which the receiver's minimum lifts to 3. In the case above,
  // 2.5 is cut to 1 even though the source allows up to 10.
  EXPECT_EQ(blended(MinFloatParameter(4, 3), MinFloatParameter(0, 0), 0.9f), 3.0f);
  EXPECT_EQ(blended(ClampedIntParameter(16, 4, 128), ClampedIntParameter(1000, 0, 1000), 1.0f), 128);
}

TEST(VolumeParameter, HashFollowsTheFormula) {
  // 17 x 23 + override, x 23 + the float's bits (1.0f = 0x3f800000); the component adds 17 x 23.
  FloatParameter p(1.0f);
  // Worked out, this is 391 x 23 = 8993 plus the bits. The arithmetic is unsigned, so larger
  // values wrap round instead of overflowing.
  EXPECT_EQ(p.hash(), (17u * 23u + 0u) * 23u + 0x3f800000u);
  ColorAdjustments c;
  c.post_exposure.set_value(1.0f);
  EXPECT_EQ(c.hash(), 17u * 23u + p.hash());
  // -0 and +0 are the same value.
  EXPECT_EQ(FloatParameter(-0.0f).hash(), FloatParameter(0.0f).hash());
}

// For each parameter the value and the flag are changed separately, and both the parameter's hash
// and the component's must follow. A parameter missing from the component's list would be caught
// here.
TEST(VolumeParameter, HashChangesWithEveryValueAndOverride) {
  TestTexture tex;
  struct Case {
    const char* parameter;
    std::function<void(TestSettings&)> change;
  };
  // Each new value has to differ from the parameter's default, and each name must match the one
  // the parameter was added under.
  const Case cases[] = {
      {"f", [](TestSettings& s) { s.f.set_value(1.5f); }},
      {"min_f", [](TestSettings& s) { s.min_f.set_value(7); }},
      {"clamped_f", [](TestSettings& s) { s.clamped_f.set_value(0.25f); }},
      {"i", [](TestSettings& s) { s.i.set_value(-1); }},
      {"clamped_i", [](TestSettings& s) { s.clamped_i.set_value(17); }},
      {"no_interp_i", [](TestSettings& s) { s.no_interp_i.set_value(4); }},
      {"b", [](TestSettings& s) { s.b.set_value(true); }},
      {"color", [](TestSettings& s) { s.color.set_value(Color(0, 0, 0, 0.5f)); }},
      {"v2", [](TestSettings& s) { s.v2.set_value(Vec2(0, 1)); }},
      {"v3", [](TestSettings& s) { s.v3.set_value(Vec3(0, 0, 1)); }},
      {"v4", [](TestSettings& s) { s.v4.set_value(Vec4(0, 0, 0, 1)); }},
      {"mode", [](TestSettings& s) { s.mode.set_value(Mode::B); }},
      {"resolution", [](TestSettings& s) { s.resolution.set_value(Resolution::High1024); }},
      {"texture", [&](TestSettings& s) { s.texture.set_value(&tex); }},
      {"curve", [](TestSettings& s) { s.curve.set_value(AnimationCurve(keys({{0, 0}, {1, 2}}))); }},
  };
  const TestSettings base;
  // Two untouched components must hash alike, otherwise the differences found below would prove
  // nothing.
  EXPECT_EQ(base.hash(), TestSettings().hash());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    TestSettings changed;
    c.change(changed);
    const VolumeParameterBase* before = base.find_parameter(c.parameter);
    const VolumeParameterBase* after = changed.find_parameter(c.parameter);
    // An unknown name gives null, so a misspelt row stops here and doesn't crash on the next line.
    ASSERT_TRUE(before && after);
    EXPECT_NE(after->hash(), before->hash());
    EXPECT_NE(changed.hash(), base.hash());

    TestSettings overridden;
    // The value stays at its default, so any difference comes from the flag alone.
    overridden.find_parameter(c.parameter)->set_override_state(true);
    EXPECT_NE(overridden.find_parameter(c.parameter)->hash(), before->hash());
    EXPECT_NE(overridden.hash(), base.hash());
  }
}

// The parameter doesn't own its asset. It must notice that the object is gone and not hand out a
// dangling pointer.
TEST(VolumeParameter, DestroyedAssetReadsAsNone) {
  auto tex = std::make_unique<TestTexture>();
  TextureParameter<TestTexture> p(tex.get(), true);
  // The hash is taken while the texture is alive, so that the one after its destruction can be
  // compared with it.
  const uint32_t with = p.hash();
  tex.reset();
  EXPECT_EQ(p.get(), nullptr);
  EXPECT_NE(p.hash(), with);
  // A lost asset is indistinguishable from one never set, as long as the override flag is the
  // same.
  EXPECT_EQ(p.hash(), TextureParameter<TestTexture>(nullptr, true).hash());
}

TEST(VolumeComponent, CopiesOwnTheirParameters) {
  TestSettings original;
  original.curve.set_value(AnimationCurve(keys({{0, 5}, {1, 6}})));
  TestSettings copy(original);
  // The copy's parameter list points into the copy, not into the original.
  for (size_t i = 0; i < copy.parameter_count(); ++i) EXPECT_NE(&copy.parameter(i), &original.parameter(i));
  // Index 0 is the first parameter added, and the list entry must be the very member of the copy.
  EXPECT_EQ(&copy.parameter(0), &copy.f);
  copy.curve.set_value(AnimationCurve(keys({{0, 1}})));
  copy.f.set_value(9);
  EXPECT_EQ(original.curve.value().keys(), keys({{0, 5}, {1, 6}}));
  EXPECT_EQ(original.f.value(), 1.0f);

  // The index counts parameters in the order they were added, with f at 0. A parameter inserted
  // before mode would shift it and break this check.
  EXPECT_EQ(copy.parameter_name(11), "mode");
  EXPECT_TRUE(copy.parameter_meta(11).advanced);
  EXPECT_EQ(copy.parameter_meta(0).header, "Numbers");
}

TEST(VolumeComponent, OverrideHelpersAndGuards) {
  TestSettings s;
  s.override_all();
  for (VolumeParameterBase* p : s.parameters()) EXPECT_TRUE(p->override_state());
  s.set_all_overrides(false);
  for (VolumeParameterBase* p : s.parameters()) EXPECT_FALSE(p->override_state());

  log::Capture capture;
  EXPECT_FALSE(s.parameter(999).override_state());  // a placeholder, logged
  EXPECT_TRUE(capture.contains("out of range"));
  OtherSettings other;
  // Values can't be copied between different component types; the call reports this by returning
  // false.
  EXPECT_FALSE(s.copy_values_from(other));
}
