#pragma once
// The physical atmosphere: air (Rayleigh), aerosols (Mie), ozone, the ground, artistic tints and
// the sky's intensity, blended per camera by the volume system. Besides its parameters the class
// owns
//   - the derived atmosphere quantities (scale heights, extinction and scattering coefficients,
//     the ozone layer, the maximum altitude, the intensity), which depend on the model `type`;
//   - the hashes that decide when the precomputed scattering tables are rebuilt;
//   - a small CPU copy of the atmosphere physics (PhysicallyBasedSkyAtmosphere.cpp): the sun's
//     attenuation on its way to a point, and the sky colour seen in a direction, which the sky's
//     set-up pass evaluates in 64 directions to rebuild the ambient probe.
//
// Sections: enums and parameter classes | constants | parameters | settings side (derived
// quantities, intensity, hashes) | class-wide maths | atmosphere model.
//
// Units: lengths in metres, coefficients per metre, planet space relative to the planet centre.
// Arithmetic is single precision, as the shaders compute it; the exponentials of the scatter,
// extinction, transmittance and tint-blend operations, the logarithm of the extinction
// conversion and the arc cosines of the tint blend are evaluated in double and rounded to float.
//
// The CPU model uses the fixed Earth radius 6378100 m with the viewer at (0, R, 0), whatever the
// environment's planet radius says; only the settings-radius sun attenuation uses
// `VisualEnvironment::planetRadius`.
//
// Degenerate settings never produce NaN or infinity: scale heights and the ozone width are kept
// at least kMinimumLength (a layer depth or width of 0 is allowed by the limits), a zero-length
// position leaves the light unattenuated, and a zero coefficient contributes nothing even where
// the grazing-incidence function diverges (a ray straight down). Each such case logs once.

#include "effects/sky/VisualEnvironment.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/render/volume/VolumeComponent.h"

#include <array>
#include <cstdint>

namespace effects {

// Outside the class so that their document names can be declared before the parameter classes
// (see VisualEnvironment.h); re-exported under PhysicallyBasedSky.
namespace physically_based_sky {
// Which parameters the model honours: EarthSimple the aerosol density, tint and anisotropy and
// the ground tint; EarthAdvanced also the aerosol layer depth and the ozone dimmer; Custom all.
enum class PhysicallyBasedSkyModel : int { EarthSimple = 0, EarthAdvanced = 1, Custom = 2 };
enum class SkyIntensityMode : int { Exposure = 0, Lux = 1, Multiplier = 2 };
enum class EnvironmentUpdateMode : int { OnChanged = 0, OnDemand = 1, Realtime = 2 };
}  // namespace physically_based_sky

}  // namespace effects

namespace engine {
template <> struct EnumNames<effects::physically_based_sky::PhysicallyBasedSkyModel> {
  static constexpr std::array names{"EarthSimple", "EarthAdvanced", "Custom"};
};
template <> struct EnumNames<effects::physically_based_sky::SkyIntensityMode> {
  static constexpr std::array names{"Exposure", "Lux", "Multiplier"};
};
template <> struct EnumNames<effects::physically_based_sky::EnvironmentUpdateMode> {
  static constexpr std::array names{"OnChanged", "OnDemand", "Realtime"};
};
}  // namespace engine

namespace effects {

class PhysicallyBasedSky : public engine::VolumeComponent {
 public:
  using Vec2 = engine::Vec2;
  using Vec3 = engine::Vec3;
  using Vec4 = engine::Vec4;
  using Texture = engine::render::Texture;

  // ---- enums and parameter classes --------------------------------------------------------------
  using PhysicallyBasedSkyModel = physically_based_sky::PhysicallyBasedSkyModel;
  using SkyIntensityMode = physically_based_sky::SkyIntensityMode;
  using EnvironmentUpdateMode = physically_based_sky::EnvironmentUpdateMode;

  class PhysicallyBasedSkyModelParameter : public engine::EnumParameter<PhysicallyBasedSkyModel> {
   public:
    PhysicallyBasedSkyModelParameter(PhysicallyBasedSkyModel value, bool overrideState)
        : EnumParameter(value, overrideState) {}
  };
  class SkyIntensityParameter : public engine::EnumParameter<SkyIntensityMode> {
   public:
    SkyIntensityParameter(SkyIntensityMode value, bool overrideState) : EnumParameter(value, overrideState) {}
  };
  class EnvUpdateParameter : public engine::EnumParameter<EnvironmentUpdateMode> {
   public:
    EnvUpdateParameter(EnvironmentUpdateMode value, bool overrideState) : EnumParameter(value, overrideState) {}
  };

  // ---- constants --------------------------------------------------------------------------------
  static constexpr float k_DefaultEarthRadius = 6378100.0f;      // m
  static constexpr float k_DefaultAirScatteringR = 5.8e-6f;      // per m
  static constexpr float k_DefaultAirScatteringG = 1.35e-5f;     // per m
  static constexpr float k_DefaultAirScatteringB = 3.3099997e-5f;  // per m (the float below 3.31e-5)
  static constexpr float k_DefaultAirScaleHeight = 8000.0f;      // m
  static constexpr float k_DefaultAerosolScaleHeight = 1200.0f;  // m
  // Class-wide defaults of a new component (the layer depth of the 1200 m scale height, and the
  // ozone layer); constant-initialised, so they hold before any component is made.
  static constexpr float k_DefaultAerosolMaximumAltitude = k_DefaultAerosolScaleHeight / 0.144765f;  // 8289.296 m
  static constexpr float k_DefaultOzoneMinimumAltitude = 20000.0f;  // m
  static constexpr float k_DefaultOzoneLayerWidth = 20000.0f;       // m
  // Ozone absorption per metre at the layer's peak density.
  static constexpr float k_OzoneExtinctionR = 6.5e-7f;
  static constexpr float k_OzoneExtinctionG = 1.88e-6f;
  static constexpr float k_OzoneExtinctionB = 8e-8f;
  // The smallest scale height and ozone width the model divides by (m).
  static constexpr float kMinimumLength = 1e-3f;

  // ---- parameters, in declaration order ---------------------------------------------------------
  PhysicallyBasedSkyModelParameter type{PhysicallyBasedSkyModel::EarthAdvanced, false};
  engine::BoolParameter atmosphericScattering{true};  // aerial perspective on opaque geometry
  // Zenith opacity of the air per channel (0..1).
  engine::ClampedFloatParameter airDensityR{0.04534f, 0.0f, 1.0f};
  engine::ClampedFloatParameter airDensityG{0.10237241f, 0.0f, 1.0f};
  engine::ClampedFloatParameter airDensityB{0.23264056f, 0.0f, 1.0f};
  engine::ColorParameter airTint{engine::Color(1.0f, 1.0f, 1.0f, 1.0f)};  // single-scattering albedo of air
  engine::MinFloatParameter airMaximumAltitude{55261.973f, 0.0f};        // m; depth of the air layer
  engine::ClampedFloatParameter aerosolDensity{0.01192826f, 0.0f, 1.0f};  // zenith opacity of aerosols
  engine::ColorParameter aerosolTint{engine::Color(0.9f, 0.9f, 0.9f, 1.0f)};  // albedo of aerosols
  engine::MinFloatParameter aerosolMaximumAltitude{k_DefaultAerosolMaximumAltitude, 0.0f};  // m
  // Phase anisotropy: positive scatters forward, negative backward, 0 is isotropic.
  engine::ClampedFloatParameter aerosolAnisotropy{0.8f, -1.0f, 1.0f};
  engine::ClampedFloatParameter ozoneDensityDimmer{1.0f, 0.0f, 1.0f};
  engine::MinFloatParameter ozoneMinimumAltitude{k_DefaultOzoneMinimumAltitude, 0.0f};  // m
  engine::MinFloatParameter ozoneLayerWidth{k_DefaultOzoneLayerWidth, 0.0f};            // m
  engine::ColorParameter groundTint{engine::Color(0.12f, 0.1f, 0.09f, 1.0f)};          // ground albedo
  engine::CubemapParameter<Texture> groundColorTexture;     // planet surface colour
  engine::CubemapParameter<Texture> groundEmissionTexture;  // planet surface emission
  engine::MinFloatParameter groundEmissionMultiplier{1.0f, 0.0f};
  engine::Vector3Parameter planetRotation{Vec3(0.0f)};  // orientation of the planet (Euler degrees)
  engine::CubemapParameter<Texture> spaceEmissionTexture;  // emission of space (stars)
  engine::MinFloatParameter spaceEmissionMultiplier{1.0f, 0.0f};
  engine::Vector3Parameter spaceRotation{Vec3(0.0f)};  // orientation of space (Euler degrees)
  engine::ClampedFloatParameter colorSaturation{1.0f, 0.0f, 1.0f};
  engine::ClampedFloatParameter alphaSaturation{1.0f, 0.0f, 1.0f};
  engine::ClampedFloatParameter alphaMultiplier{1.0f, 0.0f, 1.0f};
  engine::ColorParameter horizonTint{engine::Color(1.0f, 1.0f, 1.0f, 1.0f)};
  engine::ColorParameter zenithTint{engine::Color(1.0f, 1.0f, 1.0f, 1.0f)};
  engine::ClampedFloatParameter horizonZenithShift{0.0f, -1.0f, 1.0f};  // bias of the tint blend
  SkyIntensityParameter skyIntensityMode{SkyIntensityMode::Exposure, false};
  engine::FloatParameter exposure{0.0f};                            // EV (mode Exposure)
  engine::MinFloatParameter multiplier{1.0f, 0.0f};                 // mode Multiplier
  engine::MinFloatParameter upperHemisphereLuxValue{1.0f, 0.0f};    // lux; reference (mode Lux)
  engine::Vector3Parameter upperHemisphereLuxColor{Vec3(0.0f)};     // read only by the hash
  engine::FloatParameter desiredLuxValue{20000.0f};                 // lux; wanted (mode Lux)
  EnvUpdateParameter updateMode{EnvironmentUpdateMode::OnChanged, false};  // read only by the hash
  engine::MinFloatParameter updatePeriod{0.0f, 0.0f};               // s; read only by the hash
  engine::BoolParameter includeSunInBaking{false};                  // read only by the hash

  PhysicallyBasedSky();

  // ---- settings side ----------------------------------------------------------------------------
  bool IsActive() const { return active; }
  bool is_active() const override { return IsActive(); }

  // Layer depth <-> exponential scale height: the layer ends where the density has fallen to a
  // thousandth (0.144765 = 1 / ln 1000).
  static constexpr float ScaleHeightFromLayerDepth(float d) { return d * 0.144765f; }
  static constexpr float LayerDepthFromScaleHeight(float H) { return H / 0.144765f; }
  // -ln(1 - min(alpha, 0.999999)) / H: the extinction whose column of scale height H has zenith
  // opacity alpha. The logarithm is taken in double to the base 2.7182817 (the float value of e).
  static float ExtinctionFromZenithOpacityAndScaleHeight(float alpha, float H);
  // 1 - exp(-ext x H).
  static float ZenithOpacityFromExtinctionAndScaleHeight(float ext, float H);
  static constexpr float GetPlanetaryRadius() { return k_DefaultEarthRadius; }
  static Vec3 GetPlanetaryCenter() { return Vec3(0.0f, -k_DefaultEarthRadius, 0.0f); }

  // Derived quantities of the current model (metres, per metre).
  float GetAirScaleHeight() const;
  float GetAerosolScaleHeight() const;
  float GetMaximumAltitude() const;
  Vec3 GetAirExtinctionCoefficient() const;
  Vec3 GetAirAlbedo() const;
  Vec3 GetAirScatteringCoefficient() const;  // extinction x albedo
  float GetAerosolExtinctionCoefficient() const;
  Vec3 GetAerosolScatteringCoefficient() const;  // extinction x `aerosolTint`
  Vec3 GetOzoneExtinctionCoefficient() const;
  float GetOzoneLayerMinimumAltitude() const;
  float GetOzoneLayerWidth() const;
  // Exposure: 1 / (1.2 x 2^-exposure); Lux: desired / max(upper, 1e-5); Multiplier: multiplier.
  float GetIntensityFromSettings() const;

  // Decides when the scattering tables are rebuilt: the whole component's hash, then the 15
  // physical parameters again; so any parameter change (even `exposure`) changes it. 32-bit
  // wrapping arithmetic, h = h x 23 + next.
  int GetPrecomputationHashCode() const;
  // The precomputation hash, then the planet and space orientation, the textures that are set,
  // the emission multipliers, the saturations and the tints.
  int GetHashCode() const;
  uint32_t hash() const override { return static_cast<uint32_t>(GetHashCode()); }

  // ---- class-wide maths -------------------------------------------------------------------------
  // min(x, 1), then 0 below 0; NaN gives 0.
  static float Saturate(float x);
  static float Rcp(float x) { return 1.0f / x; }
  static float Rsqrt(float x);
  // Cosine of the angle between the local up and the horizon seen from radius r on a sphere of
  // radius R: -sqrt(clamp(1 - (R / r)^2, 0, 1)), a NaN inside the clamp reading as 1.
  static float ComputeCosineOfHorizonAngle(float r, float R);
  // Chapman grazing-incidence function for z = r / H, valid above the horizontal (cosTheta >= 0).
  static float ChapmanUpperApprox(float z, float cosTheta);
  // Chapman function at the horizontal.
  static float ChapmanHorizontal(float z);
  // The ozone tent: clamp01(1 - |scale x height + offset|).
  static float OzoneDensity(float height, Vec2 ozoneScaleOffset);
  // Near and far distances along a ray from radius `radialDistance` (cosine cosChi to the local
  // up) to a sphere of radius `sphereRadius`; both are the (negative) discriminant on a miss.
  static Vec2 IntersectSphere(float sphereRadius, float cosChi, float radialDistance, float rcpRadialDistance);
  // Rayleigh phase, (1 + x^2) x 3 / (16 pi).
  static float AirPhase(float LdotV);
  static float RayleighPhaseFunction(float cosTheta);
  // Cornette-Shanks phase in three factors: constant(g) x symmetrical(cos) x asymmetrical(g, cos).
  static float CornetteShanksPhasePartConstant(float anisotropy);
  static float CornetteShanksPhasePartSymmetrical(float cosTheta);
  static float CornetteShanksPhasePartAsymmetrical(float anisotropy, float cosTheta);
  static float CornetteShanksPhasePartVarying(float anisotropy, float cosTheta);
  // (k', 1 / (e^k' - 1)) with k' = 10 k, or 1e-5 when k is exactly 0: the exponential tint blend.
  static Vec2 ComputeExponentialInterpolationParams(float k);
  // A + (B - A) x (y e^(t x) - y): 0 at t = 0, 1 at t = 1 with the parameters above.
  static Vec3 ExpLerp(Vec3 A, Vec3 B, float t, float x, float y);
  // Sample s of n along [0, tExit], spaced quadratically so samples crowd towards the origin: the
  // segment [(s/n)^2, ((s+1)/n)^2] x tExit, its midpoint t and its length dt. n = 0 gives 0, 0.
  static void GetSample(unsigned s, unsigned sampleCount, float tExit, float& t, float& dt);
  // transmittance x (S - S x transmittanceOverSegment) / sigmaE per channel: the light scattered
  // towards the viewer over a segment of constant extinction sigmaE.
  static Vec3 IntegrateOverSegment(Vec3 S, Vec3 transmittanceOverSegment, Vec3 transmittance, Vec3 sigmaE);
  static Vec3 TransmittanceFromOpticalDepth(Vec3 opticalDepth);
  static float Avg3(float a, float b, float c);
  // m + saturation x (value - m) per channel, m the mean of value.
  static Vec3 Desaturate(Vec3 value, Vec3 saturation);
  static constexpr float PlanetaryRadius() { return k_DefaultEarthRadius; }
  static Vec3 PlanetaryRadiusCenter() { return Vec3(0.0f, -k_DefaultEarthRadius, 0.0f); }
  // Ozone optical depth (metres at peak density) along a ray from radius r: two segments through
  // the layer [R + b, R + b + w], two quadrature points each. Class-wide: any planet radius R.
  // In both optical depths a scale height or width below kMinimumLength reads as kMinimumLength,
  // and a ray from the planet centre (r = 0) has no ozone.
  static float ComputeOzoneOpticalDepth(float R, float r, float cosTheta, float ozoneMinimumAltitude,
                                        float ozoneLayerWidth);
  // Optical depth (RGB) from radius r to space along a ray at cosine cosTheta to the local up,
  // on a planet of radius R: Chapman functions for air and aerosols, plus the ozone layer.
  static Vec3 ComputeAtmosphericOpticalDepth(float airScaleHeight, float aerosolScaleHeight,
                                             Vec3 airExtinctionCoefficient, float aerosolExtinctionCoefficient,
                                             float ozoneMinimumAltitude, float ozoneLayerWidth,
                                             Vec3 ozoneExtinctionCoefficient, float R, float r, float cosTheta);

  // ---- atmosphere model (Earth radius) -----------------------------------------------------------
  // Scattering coefficients (per metre, RGB) at `height` metres above the ground.
  Vec3 AirScatter(float height) const;
  Vec3 AerosolScatter(float height) const;
  // Cornette-Shanks with this component's anisotropy; peaks at LdotV = -1 for g > 0 (callers pass
  // -LdotV, so the sky is brightest looking at the light).
  float AerosolPhase(float LdotV) const;
  // The ozone tent of this component's layer: 1 at its middle, 0 at and beyond its bounds.
  float OzoneDensity(float height) const;
  // Total extinction per metre (RGB), never below the smallest normal float.
  Vec3 AtmosphereExtinction(float height) const;
  // Ozone optical depth with R = 6378100 and this component's layer, the segments cut at
  // `distAlongRay` metres.
  float ComputeOzoneOpticalDepth(float r, float cosTheta, float distAlongRay) const;
  // Optical depth to space (RGB) with R = 6378100 and this component's quantities.
  Vec3 ComputeAtmosphericOpticalDepth(float r, float cosTheta) const;
  // The fraction (RGB) of sunlight reaching `positionPS` (planet space, metres) from the unit
  // direction `sunDirection` (towards the sun); 0 when the sun is below the local horizon. With
  // `estimatePenumbra` the sun fades in over the first 0.0019 of cosine above the horizon.
  Vec3 EvaluateSunColorAttenuation(Vec3 positionPS, Vec3 sunDirection, bool estimatePenumbra) const;
  // The same on the planet of `visualEnvironment` (radius `planetRadius` x 1000) with the
  // quantities of `pbrSky`: the light's colour at the camera for the sky's set-up pass.
  static Vec3 EvaluateSunColorAttenuation(const PhysicallyBasedSky& pbrSky, const VisualEnvironment& visualEnvironment,
                                          Vec3 positionPS, Vec3 sunDirection, bool estimatePenumbra);
  // Single scattering along the ray O + t V, t in [0, tExit], lit from the unit direction L with
  // `lightColor`; four samples. skyTransmittance is the transmittance of the whole ray. A ray of
  // no or negative length scatters nothing (colour 0, transmittance 1).
  void EvaluateAtmosphericColor(Vec3 L, Vec3 lightColor, Vec3 O, Vec3 V, float tExit, Vec3& skyColor,
                                Vec3& skyTransmittance) const;
  // Saturation, opacity scaling and the horizon-to-zenith tint blend (cosHor, cosChi: cosines of
  // the horizon and of the view direction to the local up).
  void AtmosphereArtisticOverride(float cosHor, float cosChi, Vec3& skyColor, Vec3& skyOpacity,
                                  bool precomputedColorDesaturate) const;
  // Sky colour and opacity seen from the ground at (0, R, 0) along the unit `viewDirection`, lit
  // from the unit `lightDirection` (towards the light) with `lightColor`; below the horizon the
  // lit ground. Scaled by GetIntensityFromSettings().
  void RenderSky(Vec3 lightDirection, Vec3 lightColor, Vec3 viewDirection, Vec3& skyColor, Vec3& skyOpacity) const;

 private:
  // The derived quantities the model reads, taken once per evaluation rather than once per sample.
  struct Atmosphere {
    float airScaleHeight, aerosolScaleHeight;  // m, at least kMinimumLength
    Vec3 airExtinction, airAlbedo;
    float aerosolExtinction;
    Vec3 aerosolScattering;
    Vec3 ozoneExtinction;
    float ozoneMinimumAltitude, ozoneLayerWidth;  // m; the width at least kMinimumLength
    float maximumAltitude;
    float anisotropy;
    float alphaSaturation, alphaMultiplier;
  };
  Atmosphere atmosphere() const;

  static Vec3 AirScatter(const Atmosphere& a, float height);
  static Vec3 AerosolScatter(const Atmosphere& a, float height);
  static float AerosolPhase(const Atmosphere& a, float LdotV);
  static Vec3 AtmosphereExtinction(const Atmosphere& a, float height);
  static Vec3 ComputeAtmosphericOpticalDepth(const Atmosphere& a, float r, float cosTheta);
  static Vec3 EvaluateSunColorAttenuation(const Atmosphere& a, Vec3 positionPS, Vec3 sunDirection,
                                          bool estimatePenumbra);
  static void EvaluateAtmosphericColor(const Atmosphere& a, Vec3 L, Vec3 lightColor, Vec3 O, Vec3 V, float tExit,
                                       Vec3& skyColor, Vec3& skyTransmittance);
};

}  // namespace effects
