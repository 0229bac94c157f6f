// The CPU atmosphere model: closed-form optical depths (Chapman grazing-incidence functions for
// air and aerosols, a two-point quadrature per segment for the ozone layer), the sun's
// attenuation, and single scattering marched in four quadratically spaced samples. Cheap enough
// for 64 directions per camera and frame, and no allocation: everything lives on the stack.
//
// Sections: helpers | class-wide maths | optical depth | atmosphere model | sky colour.

#include "effects/sky/PhysicallyBasedSky.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace effects {

using engine::Vec2;
using engine::Vec3;

namespace {

// ---- helpers ------------------------------------------------------------------------------------

constexpr float kEarthRadius = PhysicallyBasedSky::k_DefaultEarthRadius;
constexpr float kRcpEarthRadius = 1.567865e-7f;  // 1 / 6378100, as a constant
constexpr float kSmallestNormal = 1.1754944e-38f;

// e^x evaluated in double and rounded to float.
float exp_d(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }

Vec3 rgb(const engine::Color& c) { return Vec3(c.r, c.g, c.b); }

float clamp01(float x) { return PhysicallyBasedSky::Saturate(x); }

// A length the formulas divide by (a scale height, the ozone width): at least kMinimumLength,
// NaN included. The settings side logs the degenerate settings; here callers' values are kept
// finite without a message.
float at_least_minimum(float length) {
  return length >= PhysicallyBasedSky::kMinimumLength ? length : PhysicallyBasedSky::kMinimumLength;
}

// A coefficient times a scale height times a Chapman factor. A zero coefficient contributes
// nothing, also where the Chapman factor is infinite (a ray straight down, where 0 x inf would
// otherwise give NaN).
float chapman_term(float coefficient, float scaleHeight, float chapman) {
  return coefficient == 0.0f ? 0.0f : coefficient * scaleHeight * chapman;
}

// Steps 1 to 4 of the optical depth for one constituent: the Chapman factor along the ray.
float chapman_factor(float R, float r, float H, float cosTheta, float sinTheta) {
  const float z = r / H;
  const float Z = R / H;
  float c = PhysicallyBasedSky::ChapmanUpperApprox(z, std::fabs(cosTheta)) * std::exp(Z - z);
  if (cosTheta < 0.0f) {
    // Below the local horizontal: the path to the tangent point and back out, minus the half
    // that lies behind the origin.
    c = 2.0f * PhysicallyBasedSky::ChapmanHorizontal(z * sinTheta) * std::exp(Z - z * sinTheta) - c;
  }
  return c;
}

// Air, aerosols and ozone summed per channel (step 6).
Vec3 optical_depth(float airScaleHeight, float aerosolScaleHeight, Vec3 airExtinction, float aerosolExtinction,
                   Vec3 ozoneExtinction, float R, float r, float cosTheta, float ozone) {
  const float sinTheta = std::sqrt(clamp01(1.0f - cosTheta * cosTheta));
  const float cAir = chapman_factor(R, r, airScaleHeight, cosTheta, sinTheta);
  const float cAer = chapman_factor(R, r, aerosolScaleHeight, cosTheta, sinTheta);
  Vec3 od;
  for (int i = 0; i < 3; ++i)
    od[i] = chapman_term(airExtinction[i], airScaleHeight, cAir) +
            chapman_term(aerosolExtinction, aerosolScaleHeight, cAer) + ozoneExtinction[i] * ozone;
  return od;
}

// The ozone quadrature shared by both variants. The class-wide variant (`limited` false) lets a
// segment of negative length weigh negatively and has no distance limit; the instance variant
// cuts each exit at `limit` and drops negative lengths.
float ozone_optical_depth(float R, float r, float cosTheta, float b, float w, bool limited, float limit) {
  w = at_least_minimum(w);
  if (!(r > 0.0f)) return 0.0f;  // the ray starts at the planet centre: no direction to march
  const float rcpR = 1.0f / r;
  const Vec2 inner = PhysicallyBasedSky::IntersectSphere(R + b, cosTheta, r, rcpR);
  const Vec2 outer = PhysicallyBasedSky::IntersectSphere(R + b + w, cosTheta, r, rcpR);
  const float a0 = inner.x, a1 = inner.y, c0 = outer.x, c1 = outer.y;

  float entry[2], exit[2];
  if (a0 < 0.0f && a1 >= 0.0f) {
    // The origin is below the layer. h is half the chord through the layer taken as a distance
    // from the origin, not the chord's midpoint; the first segment then samples below the layer
    // and adds nothing.
    const float h = (c1 - a1) / 2.0f;
    entry[0] = a1, exit[0] = h;
    entry[1] = h, exit[1] = c1;
  } else {
    const float e = std::max(c0, 0.0f);
    const float x = a0 >= 0.0f ? a0 : c1;
    if (a0 >= 0.0f && (!limited || a1 < limit)) {
      entry[0] = e, exit[0] = x;  // in through the top, down to the inner sphere
      entry[1] = a1, exit[1] = c1;  // out of the inner sphere, through the top
    } else {
      const float h = (x - e) / 2.0f;
      entry[0] = e, exit[0] = h;
      entry[1] = h, exit[1] = x;
    }
  }
  if (limited)
    for (float& e : exit) e = std::min(e, limit);  // a NaN limit leaves the exit as it is

  const Vec2 scaleOffset(2.0f / w, -1.0f - 2.0f * b / w);
  float sum = 0.0f;
  for (float u : {0.25f, 0.75f})
    for (int s = 0; s < 2; ++s) {
      const float length = exit[s] - entry[s];
      const float weight = (limited ? std::max(length, 0.0f) : length) / 2.0f;
      const float t = entry[s] + u * length;
      // |O + t V|^2 is never negative; the max keeps rounding from making it so.
      const float height = std::sqrt(std::max(r * r + t * (t + 2.0f * r * cosTheta), 0.0f)) - R;
      sum += weight * PhysicallyBasedSky::OzoneDensity(height, scaleOffset);
    }
  return 0.6f * sum;
}

// Steps 4 and 5 of the sun attenuation, after the optical depth.
Vec3 attenuation_from_depth(Vec3 od, float alphaSaturation, float alphaMultiplier, float cosTheta, float cosHor,
                            bool estimatePenumbra) {
  const Vec3 T(std::exp(-od.x), std::exp(-od.y), std::exp(-od.z));
  Vec3 colour = Vec3(1.0f) - PhysicallyBasedSky::Desaturate(Vec3(1.0f) - T, Vec3(alphaSaturation)) * alphaMultiplier;
  if (estimatePenumbra) {
    float ratio = (cosTheta - cosHor) / 0.0019f;
    ratio = std::isnan(ratio) ? 1.0f : clamp01(ratio);
    colour *= ratio;
  }
  return colour;
}

// The shared start of both sun attenuations; false (with `out` set) when the answer is already
// known: a position too close to the planet centre to have a local up, or a sun below the local
// horizon.
bool sun_geometry(Vec3 positionPS, Vec3 sunDirection, float R, float& r, float& cosTheta, float& cosHor, Vec3& out) {
  const float len = glm::length(positionPS);
  if (!(len >= 1e-5f)) {
    engine::log::once("sky-sun-at-planet-centre", engine::LogLevel::Warning,
                      "PhysicallyBasedSky: sun attenuation asked at the planet centre (no local up); the light "
                      "is left unattenuated");
    out = Vec3(1.0f);
    return false;
  }
  cosTheta = glm::dot(positionPS, sunDirection) / len;
  r = std::max(len, R);
  cosHor = PhysicallyBasedSky::ComputeCosineOfHorizonAngle(r, R);
  if (cosTheta < cosHor) {
    out = Vec3(0.0f);
    return false;
  }
  return true;
}

}  // namespace

// ---- class-wide maths ---------------------------------------------------------------------------

float PhysicallyBasedSky::Saturate(float x) {
  if (std::isnan(x)) return 0.0f;
  x = std::min(x, 1.0f);
  return x < 0.0f ? 0.0f : x;
}

float PhysicallyBasedSky::Rsqrt(float x) { return 1.0f / std::sqrt(x); }

float PhysicallyBasedSky::ComputeCosineOfHorizonAngle(float r, float R) {
  const float sinHor = R / r;
  float x = 1.0f - sinHor * sinHor;
  x = std::isnan(x) ? 1.0f : std::clamp(x, 0.0f, 1.0f);
  return -std::sqrt(x);
}

float PhysicallyBasedSky::ChapmanUpperApprox(float z, float cosTheta) {
  const float c = cosTheta;
  const float n = 0.761643f * (1.0f + 2.0f * z - c * c * z);
  const float d = c * z + std::sqrt(z * (1.47721f + 0.273828f * c * c * z));
  return 0.5f * c + n / d;
}

float PhysicallyBasedSky::ChapmanHorizontal(float z) {
  const float r = 1.0f / std::sqrt(z);
  const float s = std::sqrt(z);
  return 0.626657f * (r + 2.0f * s);
}

float PhysicallyBasedSky::OzoneDensity(float height, Vec2 ozoneScaleOffset) {
  return clamp01(1.0f - std::fabs(ozoneScaleOffset.x * height + ozoneScaleOffset.y));
}

Vec2 PhysicallyBasedSky::IntersectSphere(float sphereRadius, float cosChi, float radialDistance,
                                         float rcpRadialDistance) {
  const float q = sphereRadius * rcpRadialDistance;
  const float d = q * q - clamp01(1.0f - cosChi * cosChi);
  if (d < 0.0f) return Vec2(d, d);
  const float s = std::sqrt(d);
  return Vec2(radialDistance * (-cosChi - s), radialDistance * (s - cosChi));
}

float PhysicallyBasedSky::AirPhase(float LdotV) { return RayleighPhaseFunction(LdotV); }

float PhysicallyBasedSky::RayleighPhaseFunction(float cosTheta) {
  return (1.0f + cosTheta * cosTheta) * 0.059683103f;  // 3 / (16 pi)
}

float PhysicallyBasedSky::CornetteShanksPhasePartConstant(float anisotropy) {
  const float g = anisotropy;
  return (1.0f - g * g) * 0.119366206f / (2.0f + g * g);  // 3 / (8 pi)
}

float PhysicallyBasedSky::CornetteShanksPhasePartSymmetrical(float cosTheta) { return 1.0f + cosTheta * cosTheta; }

float PhysicallyBasedSky::CornetteShanksPhasePartAsymmetrical(float anisotropy, float cosTheta) {
  const float g = anisotropy;
  const float x = 1.0f / std::sqrt(std::max(1.0f + g * g - 2.0f * g * cosTheta, 1.1920929e-7f));
  return x * x * x;
}

float PhysicallyBasedSky::CornetteShanksPhasePartVarying(float anisotropy, float cosTheta) {
  return CornetteShanksPhasePartSymmetrical(cosTheta) * CornetteShanksPhasePartAsymmetrical(anisotropy, cosTheta);
}

Vec2 PhysicallyBasedSky::ComputeExponentialInterpolationParams(float k) {
  // k = 0 would make the blend 0 / 0; 1e-5 keeps it practically linear.
  k = k == 0.0f ? 1e-5f : 10.0f * k;
  return Vec2(k, static_cast<float>(1.0 / (std::exp(static_cast<double>(k)) - 1.0)));
}

Vec3 PhysicallyBasedSky::ExpLerp(Vec3 A, Vec3 B, float t, float x, float y) {
  const double yd = y;
  const float f = static_cast<float>(yd * std::exp(static_cast<double>(t * x)) - yd);
  return A + (B - A) * f;
}

void PhysicallyBasedSky::GetSample(unsigned s, unsigned sampleCount, float tExit, float& t, float& dt) {
  if (sampleCount == 0) {
    engine::log::once("sky-get-sample-zero", engine::LogLevel::Warning,
                      "PhysicallyBasedSky: a ray sampled with 0 samples; the sample is empty");
    t = 0.0f;
    dt = 0.0f;
    return;
  }
  const float n = static_cast<float>(sampleCount);
  const float u0 = static_cast<float>(s) / n;
  const float u1 = static_cast<float>(s + 1) / n;
  const float t0 = u0 * u0 * tExit;
  const float t1 = u1 * u1 * tExit;
  dt = t1 - t0;
  t = t0 + dt / 2.0f;
}

Vec3 PhysicallyBasedSky::IntegrateOverSegment(Vec3 S, Vec3 transmittanceOverSegment, Vec3 transmittance, Vec3 sigmaE) {
  Vec3 out;
  for (int i = 0; i < 3; ++i) {
    // The extinction of the model is never below the smallest normal float; a caller's zero
    // is read the same way instead of dividing by it.
    const float e = std::max(sigmaE[i], kSmallestNormal);
    out[i] = transmittance[i] * (S[i] - S[i] * transmittanceOverSegment[i]) / e;
  }
  return out;
}

Vec3 PhysicallyBasedSky::TransmittanceFromOpticalDepth(Vec3 opticalDepth) {
  return Vec3(exp_d(-opticalDepth.x), exp_d(-opticalDepth.y), exp_d(-opticalDepth.z));
}

float PhysicallyBasedSky::Avg3(float a, float b, float c) { return (a + b + c) * 0.33333334f; }

Vec3 PhysicallyBasedSky::Desaturate(Vec3 value, Vec3 saturation) {
  const float m = Avg3(value.x, value.y, value.z);
  return Vec3(m + saturation.x * (value.x - m), m + saturation.y * (value.y - m), m + saturation.z * (value.z - m));
}

// ---- optical depth ------------------------------------------------------------------------------

float PhysicallyBasedSky::ComputeOzoneOpticalDepth(float R, float r, float cosTheta, float ozoneMinimumAltitude,
                                                   float ozoneLayerWidth) {
  return ozone_optical_depth(R, r, cosTheta, ozoneMinimumAltitude, ozoneLayerWidth, false, 0.0f);
}

Vec3 PhysicallyBasedSky::ComputeAtmosphericOpticalDepth(float airScaleHeight, float aerosolScaleHeight,
                                                        Vec3 airExtinctionCoefficient,
                                                        float aerosolExtinctionCoefficient,
                                                        float ozoneMinimumAltitude, float ozoneLayerWidth,
                                                        Vec3 ozoneExtinctionCoefficient, float R, float r,
                                                        float cosTheta) {
  airScaleHeight = at_least_minimum(airScaleHeight);
  aerosolScaleHeight = at_least_minimum(aerosolScaleHeight);
  const float ozone = ComputeOzoneOpticalDepth(R, r, cosTheta, ozoneMinimumAltitude, ozoneLayerWidth);
  return optical_depth(airScaleHeight, aerosolScaleHeight, airExtinctionCoefficient, aerosolExtinctionCoefficient,
                       ozoneExtinctionCoefficient, R, r, cosTheta, ozone);
}

float PhysicallyBasedSky::ComputeOzoneOpticalDepth(float r, float cosTheta, float distAlongRay) const {
  return ozone_optical_depth(kEarthRadius, r, cosTheta, GetOzoneLayerMinimumAltitude(), GetOzoneLayerWidth(), true,
                             distAlongRay);
}

Vec3 PhysicallyBasedSky::ComputeAtmosphericOpticalDepth(float r, float cosTheta) const {
  return ComputeAtmosphericOpticalDepth(atmosphere(), r, cosTheta);
}

Vec3 PhysicallyBasedSky::ComputeAtmosphericOpticalDepth(const Atmosphere& a, float r, float cosTheta) {
  const float ozone =
      ozone_optical_depth(kEarthRadius, r, cosTheta, a.ozoneMinimumAltitude, a.ozoneLayerWidth, true, FLT_MAX);
  return optical_depth(a.airScaleHeight, a.aerosolScaleHeight, a.airExtinction, a.aerosolExtinction,
                       a.ozoneExtinction, kEarthRadius, r, cosTheta, ozone);
}

// ---- atmosphere model ---------------------------------------------------------------------------

PhysicallyBasedSky::Atmosphere PhysicallyBasedSky::atmosphere() const {
  Atmosphere a;
  a.airScaleHeight = GetAirScaleHeight();
  a.aerosolScaleHeight = GetAerosolScaleHeight();
  a.airExtinction = GetAirExtinctionCoefficient();
  a.airAlbedo = GetAirAlbedo();
  a.aerosolExtinction = GetAerosolExtinctionCoefficient();
  a.aerosolScattering = GetAerosolScatteringCoefficient();
  a.ozoneExtinction = GetOzoneExtinctionCoefficient();
  a.ozoneMinimumAltitude = GetOzoneLayerMinimumAltitude();
  a.ozoneLayerWidth = GetOzoneLayerWidth();
  a.maximumAltitude = GetMaximumAltitude();
  a.anisotropy = aerosolAnisotropy.value();
  a.alphaSaturation = alphaSaturation.value();
  a.alphaMultiplier = alphaMultiplier.value();
  return a;
}

Vec3 PhysicallyBasedSky::AirScatter(float height) const { return AirScatter(atmosphere(), height); }
Vec3 PhysicallyBasedSky::AerosolScatter(float height) const { return AerosolScatter(atmosphere(), height); }
float PhysicallyBasedSky::AerosolPhase(float LdotV) const { return AerosolPhase(atmosphere(), LdotV); }
Vec3 PhysicallyBasedSky::AtmosphereExtinction(float height) const { return AtmosphereExtinction(atmosphere(), height); }

float PhysicallyBasedSky::OzoneDensity(float height) const {
  const float b = GetOzoneLayerMinimumAltitude();
  const float w = GetOzoneLayerWidth();
  return OzoneDensity(height, Vec2(2.0f / w, -1.0f - 2.0f * b / w));
}

Vec3 PhysicallyBasedSky::AirScatter(const Atmosphere& a, float height) {
  return a.airExtinction * a.airAlbedo * exp_d(-height / a.airScaleHeight);
}

Vec3 PhysicallyBasedSky::AerosolScatter(const Atmosphere& a, float height) {
  return a.aerosolScattering * exp_d(-height / a.aerosolScaleHeight);
}

float PhysicallyBasedSky::AerosolPhase(const Atmosphere& a, float LdotV) {
  return CornetteShanksPhasePartConstant(a.anisotropy) * CornetteShanksPhasePartVarying(a.anisotropy, -LdotV);
}

Vec3 PhysicallyBasedSky::AtmosphereExtinction(const Atmosphere& a, float height) {
  const float air = exp_d(-height / a.airScaleHeight);
  const float aerosol = exp_d(-height / a.aerosolScaleHeight);
  const float w = a.ozoneLayerWidth;
  const float ozone = OzoneDensity(height, Vec2(2.0f / w, -1.0f - 2.0f * a.ozoneMinimumAltitude / w));
  Vec3 e;
  for (int i = 0; i < 3; ++i)
    e[i] = std::max(a.airExtinction[i] * air + a.aerosolExtinction * aerosol + a.ozoneExtinction[i] * ozone,
                    kSmallestNormal);
  return e;
}

Vec3 PhysicallyBasedSky::EvaluateSunColorAttenuation(Vec3 positionPS, Vec3 sunDirection, bool estimatePenumbra) const {
  return EvaluateSunColorAttenuation(atmosphere(), positionPS, sunDirection, estimatePenumbra);
}

Vec3 PhysicallyBasedSky::EvaluateSunColorAttenuation(const Atmosphere& a, Vec3 positionPS, Vec3 sunDirection,
                                                     bool estimatePenumbra) {
  float r = 0.0f, cosTheta = 0.0f, cosHor = 0.0f;
  Vec3 known;
  if (!sun_geometry(positionPS, sunDirection, kEarthRadius, r, cosTheta, cosHor, known)) return known;
  const Vec3 od = ComputeAtmosphericOpticalDepth(a, r, cosTheta);
  return attenuation_from_depth(od, a.alphaSaturation, a.alphaMultiplier, cosTheta, cosHor, estimatePenumbra);
}

Vec3 PhysicallyBasedSky::EvaluateSunColorAttenuation(const PhysicallyBasedSky& pbrSky,
                                                     const VisualEnvironment& visualEnvironment, Vec3 positionPS,
                                                     Vec3 sunDirection, bool estimatePenumbra) {
  const float R = visualEnvironment.planetRadius.value() * 1000.0f;
  float r = 0.0f, cosTheta = 0.0f, cosHor = 0.0f;
  Vec3 known;
  if (!sun_geometry(positionPS, sunDirection, R, r, cosTheta, cosHor, known)) return known;
  const Atmosphere a = pbrSky.atmosphere();
  const Vec3 od = ComputeAtmosphericOpticalDepth(a.airScaleHeight, a.aerosolScaleHeight, a.airExtinction,
                                                 a.aerosolExtinction, a.ozoneMinimumAltitude, a.ozoneLayerWidth,
                                                 a.ozoneExtinction, R, r, cosTheta);
  return attenuation_from_depth(od, a.alphaSaturation, a.alphaMultiplier, cosTheta, cosHor, estimatePenumbra);
}

// ---- sky colour ---------------------------------------------------------------------------------

void PhysicallyBasedSky::EvaluateAtmosphericColor(Vec3 L, Vec3 lightColor, Vec3 O, Vec3 V, float tExit,
                                                  Vec3& skyColor, Vec3& skyTransmittance) const {
  EvaluateAtmosphericColor(atmosphere(), L, lightColor, O, V, tExit, skyColor, skyTransmittance);
}

void PhysicallyBasedSky::EvaluateAtmosphericColor(const Atmosphere& a, Vec3 L, Vec3 lightColor, Vec3 O, Vec3 V,
                                                  float tExit, Vec3& skyColor, Vec3& skyTransmittance) {
  constexpr unsigned kSampleCount = 4;
  skyColor = Vec3(0.0f);
  Vec3 T(1.0f);
  if (!(tExit > 0.0f)) {
    // A ray of no length (an atmosphere thinner than the float rounding of the viewer's radius,
    // or a miss, which the exit distance marks as negative) scatters nothing. Marching it
    // backwards would turn the transmittance into a gain that grows without bound.
    if (tExit < 0.0f)
      engine::log::once("sky-negative-ray", engine::LogLevel::Warning,
                        "PhysicallyBasedSky: a view ray of negative length (maximum altitude " +
                            std::to_string(a.maximumAltitude) + " m); it scatters no light");
    skyTransmittance = T;
    return;
  }
  const float LdotV = glm::dot(L, V);
  const float airPhase = AirPhase(-LdotV);
  const float aerosolPhase = AerosolPhase(a, -LdotV);
  for (unsigned s = 0; s < kSampleCount; ++s) {
    float t = 0.0f, dt = 0.0f;
    GetSample(s, kSampleCount, tExit, t, dt);
    const Vec3 P = O + t * V;
    const float r = std::max(glm::length(P), kEarthRadius);
    const float height = r - kEarthRadius;

    const Vec3 sigmaE = AtmosphereExtinction(a, height);
    const Vec3 Ts = TransmittanceFromOpticalDepth(sigmaE * dt);
    // The light that reaches the sample point through the atmosphere above it.
    const Vec3 sun = EvaluateSunColorAttenuation(a, P, L, false);
    const Vec3 S = lightColor * sun * (AirScatter(a, height) * airPhase + AerosolScatter(a, height) * aerosolPhase);
    skyColor += IntegrateOverSegment(S, Ts, T, sigmaE);
    T *= Ts;
  }
  skyTransmittance = T;
}

void PhysicallyBasedSky::AtmosphereArtisticOverride(float cosHor, float cosChi, Vec3& skyColor, Vec3& skyOpacity,
                                                    bool precomputedColorDesaturate) const {
  if (!precomputedColorDesaturate) skyColor = Desaturate(skyColor, Vec3(colorSaturation.value()));
  skyOpacity = Desaturate(skyOpacity, Vec3(alphaSaturation.value())) * alphaMultiplier.value();

  const Vec2 ky = ComputeExponentialInterpolationParams(horizonZenithShift.value());
  // Rounding can leave a unit vector's component just outside [-1, 1], where acos is NaN.
  const auto acos_f = [](float c) { return static_cast<float>(std::acos(static_cast<double>(std::clamp(c, -1.0f, 1.0f)))); };
  const float horizon = acos_f(cosHor);
  float t;
  if (horizon == 0.0f) {
    // A horizon at the zenith leaves no sky between the two: treat every direction as zenith.
    engine::log::once("sky-override-horizon-at-zenith", engine::LogLevel::Warning,
                      "PhysicallyBasedSky: tint blend with the horizon at the zenith; the zenith tint is used");
    t = 1.0f;
  } else {
    t = (acos_f(cosChi) - horizon) / (0.0f - horizon);  // 0 at the horizon, 1 at the zenith
  }
  skyColor = skyColor * ExpLerp(rgb(horizonTint.value()), rgb(zenithTint.value()), t, ky.x, ky.y);
}

void PhysicallyBasedSky::RenderSky(Vec3 lightDirection, Vec3 lightColor, Vec3 viewDirection, Vec3& skyColor,
                                   Vec3& skyOpacity) const {
  const Atmosphere a = atmosphere();
  const float R = kEarthRadius;
  const Vec3 O(0.0f, R, 0.0f);
  const float cosHor = ComputeCosineOfHorizonAngle(R, R);  // 0: the viewer stands on the ground
  const float y = viewDirection.y;

  const Vec3 od = ComputeAtmosphericOpticalDepth(a.airScaleHeight, a.aerosolScaleHeight, a.airExtinction,
                                                 a.aerosolExtinction, a.ozoneMinimumAltitude, a.ozoneLayerWidth,
                                                 a.ozoneExtinction, R, R, y);
  skyOpacity = Vec3(1.0f - std::exp(-od.x), 1.0f - std::exp(-od.y), 1.0f - std::exp(-od.z));

  if (y >= cosHor) {
    // The far hit of the top of the atmosphere, in units of the Earth radius, then metres.
    const float top = (R + a.maximumAltitude) * kRcpEarthRadius;
    const float d = top * top - clamp01(1.0f - y * y);
    const float tExit = d < 0.0f ? d : (std::sqrt(d) - y) * R;
    Vec3 transmittance;
    EvaluateAtmosphericColor(a, lightDirection, lightColor, O, viewDirection, tExit, skyColor, transmittance);
    AtmosphereArtisticOverride(cosHor, y, skyColor, skyOpacity, false);
  } else {
    // The ground: a Lambertian surface of albedo `groundTint` lit by the light.
    skyColor = lightColor * rgb(groundTint.value()) * 0.31830987f * clamp01(lightDirection.y);
  }
  skyColor = skyColor * GetIntensityFromSettings();
}

}  // namespace effects
