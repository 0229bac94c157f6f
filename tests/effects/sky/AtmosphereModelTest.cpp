// The CPU atmosphere model: class-wide maths on hand-computed inputs, the ozone quadrature, the
// optical depth, the sun's attenuation, the sky colour, and degenerate settings.

#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/VisualEnvironment.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace effects;
using engine::Vec2;
using engine::Vec3;

namespace {

using Sky = PhysicallyBasedSky;
constexpr float R = 6378100.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The optical depth straight up from the ground with the default (EarthAdvanced) settings, by
// hand: extinction x scale height x ChapmanUpperApprox(R / H, 1) for air (C = 1.0000470) and
// aerosols (0.0120000 x C = 1.0000070), plus the ozone extinction x 6750.
const Vec3 kZenithOpticalDepth(0.06278974f, 0.13269514f, 0.27735249f);

// A unit direction at `elevation` degrees above the horizontal, towards +z.
Vec3 at_elevation(float degrees) {
  const float a = degrees * 3.14159265f / 180.0f;
  return Vec3(0.0f, std::sin(a), std::cos(a));
}

Vec3 sky_colour(const Sky& sky, Vec3 light, Vec3 view, Vec3 lightColor = Vec3(1.0f)) {
  Vec3 colour, opacity;
  sky.RenderSky(light, lightColor, view, colour, opacity);
  return colour;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void expect_rel(Vec3 got, Vec3 want, float tolerance) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], std::fabs(want[i]) * tolerance + 1e-30f) << "channel " << i;
}

}  // namespace

// ---- class-wide maths ---------------------------------------------------------------------------

TEST(AtmosphereModel, ClassWideFunctionsOnKnownInputs) {
  float t = 0.0f, dt = 0.0f;
  const auto sample_t = [&](unsigned s, unsigned n, float exit) {
    Sky::GetSample(s, n, exit, t, dt);
    return t;
  };
  const auto sample_dt = [&](unsigned s, unsigned n, float exit) {
    Sky::GetSample(s, n, exit, t, dt);
    return dt;
  };
  struct Case {
    const char* name;
    float got, want, tolerance;  // absolute
  };
  const Case cases[] = {
      {"Saturate 1.5", Sky::Saturate(1.5f), 1.0f, 0},
      {"Saturate -1", Sky::Saturate(-1.0f), 0.0f, 0},
      {"Saturate NaN", Sky::Saturate(kNaN), 0.0f, 0},
      {"Rcp 4", Sky::Rcp(4.0f), 0.25f, 0},
      {"Rsqrt 4", Sky::Rsqrt(4.0f), 0.5f, 0},
      {"horizon from 2R", Sky::ComputeCosineOfHorizonAngle(2.0f, 1.0f), -0.8660254f, 1e-7f},
      {"horizon on the ground", Sky::ComputeCosineOfHorizonAngle(R, R), 0.0f, 0},
      {"horizon below the ground", Sky::ComputeCosineOfHorizonAngle(0.5f, 1.0f), 0.0f, 0},
      {"horizon NaN reads as 1", Sky::ComputeCosineOfHorizonAngle(0.0f, 0.0f), -1.0f, 0},
      {"Chapman upper (1, 1)", Sky::ChapmanUpperApprox(1.0f, 1.0f), 1.1556652f, 1e-6f},
      {"Chapman upper, air, vertical", Sky::ChapmanUpperApprox(R / 8000.0f, 1.0f), 1.0000470f, 1e-6f},
      {"Chapman horizontal 1", Sky::ChapmanHorizontal(1.0f), 1.879971f, 1e-6f},
      {"Chapman horizontal 4", Sky::ChapmanHorizontal(4.0f), 2.8199565f, 1e-6f},
      {"ozone tent middle", Sky::OzoneDensity(30000.0f, Vec2(1e-4f, -3.0f)), 1.0f, 1e-6f},
      {"ozone tent quarter", Sky::OzoneDensity(25000.0f, Vec2(1e-4f, -3.0f)), 0.5f, 1e-6f},
      {"ozone tent bottom", Sky::OzoneDensity(20000.0f, Vec2(1e-4f, -3.0f)), 0.0f, 1e-6f},
      {"ozone tent beyond", Sky::OzoneDensity(45000.0f, Vec2(1e-4f, -3.0f)), 0.0f, 0},
      {"air phase 0", Sky::AirPhase(0.0f), 0.059683103f, 1e-9f},
      {"Rayleigh phase -1", Sky::RayleighPhaseFunction(-1.0f), 0.119366206f, 1e-9f},
      {"CS constant g 0", Sky::CornetteShanksPhasePartConstant(0.0f), 0.059683103f, 1e-9f},
      {"CS constant g 0.8", Sky::CornetteShanksPhasePartConstant(0.8f), 0.01627721f, 1e-8f},
      {"CS symmetrical 0.5", Sky::CornetteShanksPhasePartSymmetrical(0.5f), 1.25f, 0},
      {"CS asymmetrical g 0", Sky::CornetteShanksPhasePartAsymmetrical(0.0f, 0.3f), 1.0f, 1e-6f},
      {"CS asymmetrical g 0.8 forward", Sky::CornetteShanksPhasePartAsymmetrical(0.8f, 1.0f), 125.0f, 2e-3f},
      {"CS asymmetrical g 1 forward (floored)", Sky::CornetteShanksPhasePartAsymmetrical(1.0f, 1.0f) / 2.4296004e10f,
       1.0f, 1e-5f},
      {"CS varying g 0.8 forward", Sky::CornetteShanksPhasePartVarying(0.8f, 1.0f), 250.0f, 4e-3f},
      {"exp params 0.1: k", Sky::ComputeExponentialInterpolationParams(0.1f).x, 1.0f, 0},
      {"exp params 0.1: y", Sky::ComputeExponentialInterpolationParams(0.1f).y, 0.5819767f, 1e-7f},
      {"exp params 0: k", Sky::ComputeExponentialInterpolationParams(0.0f).x, 1e-5f, 0},
      {"exp params 0: y", Sky::ComputeExponentialInterpolationParams(0.0f).y, 99999.5f, 0.01f},
      {"exp params -0.05: y", Sky::ComputeExponentialInterpolationParams(-0.05f).y, -2.5414941f, 1e-6f},
      {"ExpLerp k 1 at 0.5", Sky::ExpLerp(Vec3(0), Vec3(1), 0.5f, 1.0f, 0.5819767f).x, 0.37754067f, 1e-6f},
      {"ExpLerp k 1e-5 at 0.5 (linear)", Sky::ExpLerp(Vec3(2), Vec3(4), 0.5f, 1e-5f, 99999.5f).x, 2.9999975f, 1e-5f},
      {"ExpLerp at 1", Sky::ExpLerp(Vec3(2), Vec3(4), 1.0f, 1.0f, 0.5819767f).x, 4.0f, 1e-6f},
      {"sample 0 of 4: t", sample_t(0, 4, 16.0f), 0.5f, 0},
      {"sample 0 of 4: dt", sample_dt(0, 4, 16.0f), 1.0f, 0},
      {"sample 1 of 4: t", sample_t(1, 4, 16.0f), 2.5f, 0},
      {"sample 3 of 4: t", sample_t(3, 4, 16.0f), 12.5f, 0},
      {"sample 3 of 4: dt", sample_dt(3, 4, 16.0f), 7.0f, 0},
      {"integrate segment", Sky::IntegrateOverSegment(Vec3(2), Vec3(0.5f), Vec3(0.8f), Vec3(0.1f)).x, 8.0f, 1e-5f},
      {"transmittance od 1", Sky::TransmittanceFromOpticalDepth(Vec3(1, 0, 2)).x, 0.36787944f, 1e-8f},
      {"transmittance od 0", Sky::TransmittanceFromOpticalDepth(Vec3(1, 0, 2)).y, 1.0f, 0},
      {"transmittance od 2", Sky::TransmittanceFromOpticalDepth(Vec3(1, 0, 2)).z, 0.13533528f, 1e-8f},
      {"Avg3", Sky::Avg3(1.0f, 2.0f, 3.0f), 2.0f, 0},
      {"Desaturate fully", Sky::Desaturate(Vec3(1, 2, 3), Vec3(0, 0.5f, 1)).x, 2.0f, 1e-6f},
      {"Desaturate half", Sky::Desaturate(Vec3(1, 2, 3), Vec3(0, 0.5f, 1)).y, 2.0f, 1e-6f},
      {"Desaturate none", Sky::Desaturate(Vec3(1, 2, 3), Vec3(0, 0.5f, 1)).z, 3.0f, 1e-6f},
      {"planetary radius", Sky::PlanetaryRadius(), R, 0},
      {"planetary centre", Sky::PlanetaryRadiusCenter().y, -R, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, c.tolerance) << c.name;

  // Sphere hits: from the centre of a sphere of radius 2 at distance 1; a miss gives the
  // negative discriminant twice.
  EXPECT_EQ(Sky::IntersectSphere(2.0f, 1.0f, 1.0f, 1.0f), Vec2(-3.0f, 1.0f));
  EXPECT_EQ(Sky::IntersectSphere(0.5f, 0.0f, 1.0f, 1.0f), Vec2(-0.75f, -0.75f));
}

// ---- ozone and optical depth --------------------------------------------------------------------

TEST(AtmosphereModel, OzoneQuadratureAlongVerticalRays) {
  // Layer 20 to 40 km (the defaults); vertical rays, so heights along the ray are exact.
  const Sky sky;
  struct Case {
    const char* name;
    float altitude, cosTheta, limit;
    float classWide, instance;
  };
  const Case cases[] = {
      // a1 = 20000, c1 = 40000, h = 10000: segment 1 = [20000, 10000] (length -10000),
      // segment 2 = [10000, 40000]: 0.6 x (-5000 x (0 + 0) + 15000 x (0 + 0.75)).
      {"from the ground up", 0, 1, FLT_MAX, 6750, 6750},
      // From the middle of the layer: [0, 5000] and [5000, 10000], tent 0.875 .. 0.125.
      {"from the layer's middle up", 30000, 1, FLT_MAX, 3000, 3000},
      {"from the layer's middle up, cut at 5 km", 30000, 1, 5000, 3000, 2250},
      // From 50 km straight down: through the layer [10000, 30000], the far side beyond the
      // limit, so the instance variant halves the chord instead.
      {"from 50 km down, cut at 40 km", 50000, -1, 40000, kNaN, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float r = R + c.altitude;
    if (!std::isnan(c.classWide)) {
      EXPECT_NEAR(Sky::ComputeOzoneOpticalDepth(R, r, c.cosTheta, 20000, 20000), c.classWide, 1.0f);  // sphere hits at planet scale carry ~0.5 m of float rounding
    }
    EXPECT_NEAR(sky.ComputeOzoneOpticalDepth(r, c.cosTheta, c.limit), c.instance, 1.0f);
  }
  // A NaN limit leaves the exits as they are.
  EXPECT_NEAR(sky.ComputeOzoneOpticalDepth(R + 30000, 1, kNaN), 3000, 1.0f);
}

TEST(AtmosphereModel, OpticalDepthStraightUpAndBothVariantsAgreeOnEarth) {
  const Sky sky;
  expect_rel(sky.ComputeAtmosphericOpticalDepth(R, 1.0f), kZenithOpticalDepth, 2e-5f);
  expect_rel(Sky::ComputeAtmosphericOpticalDepth(8000, sky.GetAerosolScaleHeight(), sky.GetAirExtinctionCoefficient(),
                                                 sky.GetAerosolExtinctionCoefficient(), 20000, 20000,
                                                 sky.GetOzoneExtinctionCoefficient(), R, R, 1.0f),
             kZenithOpticalDepth, 2e-5f);
  // Longer paths nearer the horizon, and more still below the horizontal.
  const Vec3 up = sky.ComputeAtmosphericOpticalDepth(R, 1.0f);
  const Vec3 low = sky.ComputeAtmosphericOpticalDepth(R, 0.1f);
  const Vec3 below = sky.ComputeAtmosphericOpticalDepth(R + 20000, -0.05f);
  const Vec3 flat = sky.ComputeAtmosphericOpticalDepth(R + 20000, 0.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(low[i], 5.0f * up[i]) << i;
    EXPECT_GT(below[i], flat[i]) << i;
  }
}

// ---- sun attenuation ----------------------------------------------------------------------------

TEST(AtmosphereModel, SunAttenuationOverheadIsTheZenithTransmittance) {
  const Sky sky;
  const Vec3 ground(0, R, 0);
  const Vec3 expected(std::exp(-kZenithOpticalDepth.x), std::exp(-kZenithOpticalDepth.y),
                      std::exp(-kZenithOpticalDepth.z));
  expect_rel(sky.EvaluateSunColorAttenuation(ground, Vec3(0, 1, 0), false), expected, 2e-6f);
  expect_rel(sky.EvaluateSunColorAttenuation(ground, Vec3(0, 1, 0), true), expected, 2e-6f);
}

TEST(AtmosphereModel, SunAttenuationFallsTowardsTheHorizonAndReddens) {
  const Sky sky;
  const Vec3 ground(0, R, 0);
  Vec3 previous(1.0f);
  for (float elevation : {90.0f, 60.0f, 30.0f, 10.0f, 3.0f, 0.5f}) {
    SCOPED_TRACE(elevation);
    const Vec3 a = sky.EvaluateSunColorAttenuation(ground, at_elevation(elevation), false);
    for (int i = 0; i < 3; ++i) {
      EXPECT_LT(a[i], previous[i]);
      EXPECT_GT(a[i], 0.0f);
    }
    EXPECT_GT(a.x, a.y);  // red passes best, blue worst
    EXPECT_GT(a.y, a.z);
    previous = a;
  }
  // Low suns are red: the red-to-blue ratio grows by orders of magnitude.
  const Vec3 high = sky.EvaluateSunColorAttenuation(ground, at_elevation(60), false);
  const Vec3 low = sky.EvaluateSunColorAttenuation(ground, at_elevation(3), false);
  EXPECT_GT(low.x / low.z, 10.0f * (high.x / high.z));
}

TEST(AtmosphereModel, SunAttenuationAtTheLocalHorizonAndThePenumbra) {
  const Sky sky;
  const Vec3 p(0, R + 10000, 0);
  const float cosHor = Sky::ComputeCosineOfHorizonAngle(R + 10000, R);  // the sun may dip below the horizontal
  const auto towards = [](float cosTheta) { return Vec3(std::sqrt(1 - cosTheta * cosTheta), cosTheta, 0); };

  EXPECT_EQ(sky.EvaluateSunColorAttenuation(p, towards(cosHor - 0.01f), false), Vec3(0.0f));
  EXPECT_EQ(sky.EvaluateSunColorAttenuation(p, towards(cosHor - 0.01f), true), Vec3(0.0f));
  const Vec3 justAbove = sky.EvaluateSunColorAttenuation(p, towards(cosHor + 0.0025f), false);
  EXPECT_GT(justAbove.x, 0.0f);
  EXPECT_GT(sky.EvaluateSunColorAttenuation(p, towards(cosHor + 0.00001f), false).x, 0.0f);  // visible without
  // The penumbra fades the sun in over 0.0019 of cosine: 0 at the horizon, full beyond.
  const Vec3 atHorizon = sky.EvaluateSunColorAttenuation(p, towards(cosHor), true);
  EXPECT_LT(atHorizon.x, 1e-3f * justAbove.x);
  EXPECT_EQ(sky.EvaluateSunColorAttenuation(p, towards(cosHor + 0.0025f), true), justAbove);
  const Vec3 half = sky.EvaluateSunColorAttenuation(p, towards(cosHor + 0.00095f), true);
  const Vec3 halfFull = sky.EvaluateSunColorAttenuation(p, towards(cosHor + 0.00095f), false);
  EXPECT_NEAR(half.x / halfFull.x, 0.5f, 0.02f);
}

TEST(AtmosphereModel, SunAttenuationArtisticSettings) {
  const Vec3 ground(0, R, 0);
  Sky clear;
  clear.alphaMultiplier.set_value(0.0f);  // the atmosphere no longer tints the light
  EXPECT_EQ(clear.EvaluateSunColorAttenuation(ground, at_elevation(5), false), Vec3(1.0f));

  Sky grey;
  grey.alphaSaturation.set_value(0.0f);  // the same loss in every channel
  const Vec3 g = grey.EvaluateSunColorAttenuation(ground, at_elevation(20), false);
  EXPECT_FLOAT_EQ(g.x, g.y);
  EXPECT_FLOAT_EQ(g.y, g.z);
}

TEST(AtmosphereModel, SettingsRadiusSunAttenuationUsesThePlanetOfTheEnvironment) {
  const Sky sky;
  VisualEnvironment earth;  // 6378.1 km: the same planet as the fixed radius
  for (float elevation : {80.0f, 20.0f, 2.0f}) {
    SCOPED_TRACE(elevation);
    expect_rel(Sky::EvaluateSunColorAttenuation(sky, earth, Vec3(0, R, 0), at_elevation(elevation), false),
               sky.EvaluateSunColorAttenuation(Vec3(0, R, 0), at_elevation(elevation), false), 1e-6f);
  }
  // 10 km above a 3000 km planet the horizon lies 4.7 degrees below the horizontal: a sun 4
  // degrees below is still up there, while the fixed radius puts that point on the ground.
  VisualEnvironment small;
  small.planetRadius.set_value(3000.0f);
  const Vec3 p(0, 3010000.0f, 0);
  EXPECT_GT(Sky::EvaluateSunColorAttenuation(sky, small, p, at_elevation(-4), false).x, 0.0f);
  EXPECT_EQ(sky.EvaluateSunColorAttenuation(p, at_elevation(-4), false), Vec3(0.0f));
}

// ---- sky colour ---------------------------------------------------------------------------------

TEST(AtmosphereModel, NoonSkyIsBluerAtTheZenithThanAtTheHorizon) {
  const Sky sky;
  const Vec3 sun = at_elevation(60);
  const Vec3 zenith = sky_colour(sky, sun, Vec3(0, 1, 0));
  const Vec3 horizon = sky_colour(sky, sun, Vec3(0, 0, -1));  // away from the sun
  EXPECT_GT(zenith.z, zenith.y);
  EXPECT_GT(zenith.y, zenith.x);
  EXPECT_GT(zenith.z / zenith.x, 1.5f * (horizon.z / horizon.x));
  // Looking towards the sun the aerosols scatter forward: brighter than away from it.
  const Vec3 towards = sky_colour(sky, sun, at_elevation(30));
  const Vec3 away = sky_colour(sky, sun, Vec3(0, 0.5f, -0.8660254f));
  EXPECT_GT(towards.x, away.x);
}

TEST(AtmosphereModel, SunsetReddensTheHorizonAndANightSkyIsBlack) {
  const Sky sky;
  const Vec3 noon = sky_colour(sky, at_elevation(60), Vec3(0, 0, 1));
  const Vec3 sunset = sky_colour(sky, at_elevation(3), Vec3(0, 0, 1));
  EXPECT_GT(sunset.x, sunset.y);
  EXPECT_GT(sunset.y, sunset.z);
  EXPECT_GT(sunset.x / sunset.z, 20.0f * (noon.x / noon.z));

  // A sun 20 degrees down lights no sample point of any ray, nor the ground.
  for (Vec3 view : {Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(0, 0, -1), at_elevation(10), Vec3(0, -1, 0), at_elevation(-30)})
    EXPECT_EQ(sky_colour(sky, at_elevation(-20), view), Vec3(0.0f)) << view.x << " " << view.y << " " << view.z;
}

TEST(AtmosphereModel, StraightUpCrossesTheWholeAtmosphereWithTheZenithTint) {
  const Vec3 light = at_elevation(45);
  const Vec3 lightColor(2.0f, 1.5f, 1.0f);
  Sky sky;
  Vec3 colour, opacity;
  sky.RenderSky(light, lightColor, Vec3(0, 1, 0), colour, opacity);
  expect_rel(opacity, Vec3(1.0f) - Vec3(std::exp(-kZenithOpticalDepth.x), std::exp(-kZenithOpticalDepth.y),
                                       std::exp(-kZenithOpticalDepth.z)),
             1e-5f);
  // tExit is the maximum altitude: the same as marching that far by hand.
  Vec3 marched, transmittance;
  sky.EvaluateAtmosphericColor(light, lightColor, Vec3(0, R, 0), Vec3(0, 1, 0), sky.GetMaximumAltitude(), marched,
                               transmittance);
  expect_rel(colour, marched * sky.GetIntensityFromSettings(), 1e-4f);
  for (int i = 0; i < 3; ++i) EXPECT_LT(transmittance[i], 1.0f);

  sky.horizonTint.set_value(engine::Color(5, 5, 5, 1));  // no weight at the zenith
  sky.zenithTint.set_value(engine::Color(2, 3, 4, 1));
  expect_rel(sky_colour(sky, light, Vec3(0, 1, 0), lightColor), colour * Vec3(2, 3, 4), 1e-4f);
}

TEST(AtmosphereModel, OnTheHorizonOnlyTheHorizonTintCounts) {
  const Vec3 light = at_elevation(20);
  const Vec3 view(0.6f, 0.0f, 0.8f);
  const Sky plain;
  Sky tinted;
  tinted.horizonTint.set_value(engine::Color(0.5f, 1, 2, 1));
  tinted.zenithTint.set_value(engine::Color(9, 9, 9, 1));
  const Vec3 base = sky_colour(plain, light, view);
  EXPECT_GT(base.x, 0.0f);
  expect_rel(sky_colour(tinted, light, view), base * Vec3(0.5f, 1, 2), 1e-5f);

  // Shift 0 blends the tints practically linearly: half way up (60 degrees from the zenith is a
  // third of the way), zenith tint 4, horizon tint 1 gives 1 + 3 x (1/3) = 2.
  Sky blend;
  blend.zenithTint.set_value(engine::Color(4, 4, 4, 1));
  const Vec3 thirdUp = at_elevation(30);
  expect_rel(sky_colour(blend, light, thirdUp), sky_colour(plain, light, thirdUp) * 2.0f, 1e-4f);
}

TEST(AtmosphereModel, GroundIsTheLitGroundTint) {
  Sky sky;
  const Vec3 light(0.0f, 0.5f, 0.8660254f);
  Vec3 colour, opacity;
  sky.RenderSky(light, Vec3(2.0f), Vec3(0, -0.5f, 0.8660254f), colour, opacity);
  // 2 x groundTint x 1/pi x 0.5, at exposure 0 (intensity 1/1.2).
  expect_rel(colour, Vec3(0.031830987f, 0.026525823f, 0.023873240f), 1e-6f);
  EXPECT_EQ(opacity, Vec3(1.0f));  // the ray ends in the ground
  // No override below the horizon: tints and saturation leave the ground alone.
  sky.horizonTint.set_value(engine::Color(0, 0, 0, 1));
  sky.colorSaturation.set_value(0.0f);
  Vec3 again;
  sky.RenderSky(light, Vec3(2.0f), Vec3(0, -0.5f, 0.8660254f), again, opacity);
  EXPECT_EQ(again, colour);
}

TEST(AtmosphereModel, ArtisticSettingsAndIntensity) {
  const Vec3 light = at_elevation(30);
  const Vec3 view = at_elevation(45);
  const Sky plain;
  Vec3 base, baseOpacity;
  plain.RenderSky(light, Vec3(1.0f), view, base, baseOpacity);

  Sky grey;
  grey.colorSaturation.set_value(0.0f);
  const Vec3 g = sky_colour(grey, light, view);
  EXPECT_FLOAT_EQ(g.x, g.z);
  EXPECT_NEAR(g.x, Sky::Avg3(base.x, base.y, base.z), 1e-6f * g.x);

  Sky faint;
  faint.alphaMultiplier.set_value(0.5f);
  Vec3 c, opacity;
  faint.RenderSky(light, Vec3(1.0f), view, c, opacity);
  expect_rel(opacity, baseOpacity * 0.5f, 1e-6f);

  Sky brighter;
  brighter.exposure.set_value(1.0f);
  expect_rel(sky_colour(brighter, light, view), base * 2.0f, 1e-6f);
  // The light colour scales the sky linearly.
  expect_rel(sky_colour(plain, light, view, Vec3(3.0f)), base * 3.0f, 1e-5f);
}

TEST(AtmosphereModel, DeterministicAcrossCallsAndCopies) {
  Sky sky;
  sky.aerosolAnisotropy.set_value(0.6f);
  sky.type.set_value(Sky::PhysicallyBasedSkyModel::Custom);
  const Sky copy = sky;
  for (int i = 0; i < 64; ++i) {
    // The pre-pass's sample directions: a Fibonacci sphere.
    const float y = 1.0f - (2.0f * float(i) + 1.0f) / 64.0f;
    const float ring = std::sqrt(1.0f - y * y);
    const float phi = 2.3999632f * float(i);
    const Vec3 d(ring * std::cos(phi), y, ring * std::sin(phi));
    Vec3 a, ao, b, bo, c, co;
    sky.RenderSky(at_elevation(25), Vec3(1.0f), d, a, ao);
    sky.RenderSky(at_elevation(25), Vec3(1.0f), d, b, bo);
    copy.RenderSky(at_elevation(25), Vec3(1.0f), d, c, co);
    ASSERT_TRUE(finite(a) && finite(ao)) << i;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(ao, co);
  }
}

// ---- degenerate inputs --------------------------------------------------------------------------

TEST(AtmosphereModel, DegenerateSettingsAndInputsStayFinite) {
  engine::log::reset_once();
  engine::log::Capture log;
  struct Case {
    const char* name;
    std::function<void(Sky&)> set;
  };
  const Case cases[] = {
      {"zero layer depths and ozone width",
       [](Sky& s) {
         s.type.set_value(Sky::PhysicallyBasedSkyModel::Custom);
         s.airMaximumAltitude.set_value(0);
         s.aerosolMaximumAltitude.set_value(0);
         s.ozoneLayerWidth.set_value(0);
       }},
      {"advanced model, zero aerosol depth",
       [](Sky& s) { s.aerosolMaximumAltitude.set_value(0); }},
      {"no extinction at all",
       [](Sky& s) {
         s.type.set_value(Sky::PhysicallyBasedSkyModel::Custom);
         s.airDensityR.set_value(0);
         s.airDensityG.set_value(0);
         s.airDensityB.set_value(0);
         s.aerosolDensity.set_value(0);
         s.ozoneDensityDimmer.set_value(0);
       }},
      {"opaque layers",
       [](Sky& s) {
         s.type.set_value(Sky::PhysicallyBasedSkyModel::Custom);
         s.airDensityR.set_value(1);
         s.aerosolDensity.set_value(1);
         s.aerosolAnisotropy.set_value(1);
       }},
  };
  const Vec3 views[] = {Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(0, -1, 0), at_elevation(5), at_elevation(-5), Vec3(0)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sky sky;
    c.set(sky);
    for (float elevation : {90.0f, 10.0f, 0.0f, -5.0f}) {
      const Vec3 light = at_elevation(elevation);
      for (const Vec3& view : views) {
        Vec3 colour, opacity;
        sky.RenderSky(light, Vec3(1.0f), view, colour, opacity);
        EXPECT_TRUE(finite(colour) && finite(opacity)) << elevation << " " << view.y;
      }
      EXPECT_TRUE(finite(sky.EvaluateSunColorAttenuation(Vec3(0, R, 0), light, true))) << elevation;
    }
  }
  // A zero-length position has no local up: the light passes unattenuated, logged once.
  const Sky sky;
  VisualEnvironment noPlanet;
  noPlanet.planetRadius.set_value(0.0f);
  EXPECT_EQ(sky.EvaluateSunColorAttenuation(Vec3(0), Vec3(0, 1, 0), true), Vec3(1.0f));
  EXPECT_EQ(Sky::EvaluateSunColorAttenuation(sky, noPlanet, Vec3(0), Vec3(0, 1, 0), true), Vec3(1.0f));
  EXPECT_TRUE(finite(Sky::EvaluateSunColorAttenuation(sky, noPlanet, Vec3(0, 0.5f, 0), Vec3(0, 1, 0), true)));
  EXPECT_TRUE(log.contains("planet centre"));
  // Public helpers with inputs no caller of the model passes.
  float t = 1.0f, dt = 1.0f;
  Sky::GetSample(0, 0, 100.0f, t, dt);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(dt, 0.0f);
  EXPECT_EQ(Sky::IntegrateOverSegment(Vec3(1), Vec3(1), Vec3(1), Vec3(0)), Vec3(0.0f));
  Vec3 scattered(1.0f), transmittance(0.0f);
  sky.EvaluateAtmosphericColor(Vec3(0, 1, 0), Vec3(1), Vec3(0, R, 0), Vec3(0, 1, 0), -0.5f, scattered, transmittance);
  EXPECT_EQ(scattered, Vec3(0.0f));  // a ray of negative length scatters nothing
  EXPECT_EQ(transmittance, Vec3(1.0f));
  EXPECT_EQ(Sky::ComputeOzoneOpticalDepth(R, 0.0f, 1.0f, 20000, 20000), 0.0f);
  Vec3 colour(1.0f), opacity(1.0f);
  Sky tinted;
  tinted.zenithTint.set_value(engine::Color(3, 3, 3, 1));
  tinted.AtmosphereArtisticOverride(1.0f, 1.0f, colour, opacity, false);  // the horizon at the zenith
  EXPECT_TRUE(finite(colour));
  EXPECT_NEAR(colour.x, 3.0f, 1e-4f);
}
