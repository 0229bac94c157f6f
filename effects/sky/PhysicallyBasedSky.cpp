// The settings side of the physically based sky: parameters, derived quantities per model, the
// intensity and the hashes. The atmosphere model is in PhysicallyBasedSkyAtmosphere.cpp.

#include "effects/sky/PhysicallyBasedSky.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace effects {

namespace {

using engine::Vec3;
using engine::volume_hash::combine;

// A length the model divides by, kept at least kMinimumLength; logs once per quantity.
float guarded_length(float value, const char* key, const char* what) {
  // Written as a positive test so that NaN, for which every comparison is false, also ends up at
  // the minimum.
  if (value >= PhysicallyBasedSky::kMinimumLength) return value;
  // The key is part of the log identifier, so each quantity warns on its own and one does not
  // silence another.
  engine::log::once(std::string("sky-degenerate-") + key, engine::LogLevel::Warning,
                    std::string("PhysicallyBasedSky: ") + what + " is " + std::to_string(value) + " m; " +
                        std::to_string(PhysicallyBasedSky::kMinimumLength) + " m is used so the atmosphere stays finite");
  return PhysicallyBasedSky::kMinimumLength;
}

Vec3 rgb(const engine::Color& c) { return Vec3(c.r, c.g, c.b); }

}  // namespace

// Each name is spelled like its member, and a header is put on the first parameter of a group;
// type and atmosphericScattering stand before the first group. A new parameter belongs next to its
// group, and a physical one also in the list of GetPrecomputationHashCode.
PhysicallyBasedSky::PhysicallyBasedSky() {
  add_parameter("type", type);
  add_parameter("atmosphericScattering", atmosphericScattering);
  add_parameter("airDensityR", airDensityR).header("Air");
  add_parameter("airDensityG", airDensityG);
  add_parameter("airDensityB", airDensityB);
  add_parameter("airTint", airTint);
  add_parameter("airMaximumAltitude", airMaximumAltitude);
  add_parameter("aerosolDensity", aerosolDensity).header("Aerosols");
  add_parameter("aerosolTint", aerosolTint);
  add_parameter("aerosolMaximumAltitude", aerosolMaximumAltitude);
  add_parameter("aerosolAnisotropy", aerosolAnisotropy);
  add_parameter("ozoneDensityDimmer", ozoneDensityDimmer).header("Ozone");
  add_parameter("ozoneMinimumAltitude", ozoneMinimumAltitude);
  add_parameter("ozoneLayerWidth", ozoneLayerWidth);
  add_parameter("groundTint", groundTint).header("Planet");
  add_parameter("groundColorTexture", groundColorTexture);
  add_parameter("groundEmissionTexture", groundEmissionTexture);
  add_parameter("groundEmissionMultiplier", groundEmissionMultiplier);
  add_parameter("planetRotation", planetRotation);
  add_parameter("spaceEmissionTexture", spaceEmissionTexture).header("Space");
  add_parameter("spaceEmissionMultiplier", spaceEmissionMultiplier);
  add_parameter("spaceRotation", spaceRotation);
  add_parameter("colorSaturation", colorSaturation).header("Artistic Overrides");
  add_parameter("alphaSaturation", alphaSaturation);
  add_parameter("alphaMultiplier", alphaMultiplier);
  add_parameter("horizonTint", horizonTint);
  add_parameter("zenithTint", zenithTint);
  add_parameter("horizonZenithShift", horizonZenithShift);
  add_parameter("skyIntensityMode", skyIntensityMode).header("Intensity");
  add_parameter("exposure", exposure);
  add_parameter("multiplier", multiplier);
  add_parameter("upperHemisphereLuxValue", upperHemisphereLuxValue);
  add_parameter("upperHemisphereLuxColor", upperHemisphereLuxColor);
  add_parameter("desiredLuxValue", desiredLuxValue);
  add_parameter("updateMode", updateMode).header("Environment Update");
  add_parameter("updatePeriod", updatePeriod);
  add_parameter("includeSunInBaking", includeSunInBaking);
}

// ---- conversions --------------------------------------------------------------------------------

float PhysicallyBasedSky::ExtinctionFromZenithOpacityAndScaleHeight(float alpha, float H) {
  H = guarded_length(H, "extinction-scale-height", "a scale height given to the extinction conversion");
  // An opacity of 1 would need infinite extinction; 0.999999 is the densest layer.
  const float opacity = std::min(alpha, 0.999999f);
  // Solves opacity = 1 - exp(-ext * H) for ext. With alpha = 0.5 and H = 8000 this is 0.693147 /
  // 8000, about 8.66e-5 per metre, and an alpha of 0 gives no extinction. Double precision is used
  // for the logarithms; the division by the second one, which is almost exactly 1, fixes the base
  // at e.
  const double ln = std::log(static_cast<double>(1.0f - opacity)) / std::log(static_cast<double>(2.7182817f));
  return static_cast<float>(-ln / static_cast<double>(H));
}

// The inverse of the conversion above: 8.66e-5 with H = 8000 leads back to about 0.5. An opacity
// above 0.999999 does not survive the round trip, because the other direction caps it.
float PhysicallyBasedSky::ZenithOpacityFromExtinctionAndScaleHeight(float ext, float H) {
  return 1.0f - std::exp(-ext * H);
}

// ---- derived quantities -------------------------------------------------------------------------

float PhysicallyBasedSky::GetAirScaleHeight() const {
  // The air altitude setting counts only in the Custom model. There a depth of 10000 m gives a
  // scale height of about 1448 m.
  if (type.value() != PhysicallyBasedSkyModel::Custom) return k_DefaultAirScaleHeight;
  return guarded_length(ScaleHeightFromLayerDepth(airMaximumAltitude.value()), "air-scale-height",
                        "the air scale height (airMaximumAltitude x 0.144765)");
}

float PhysicallyBasedSky::GetAerosolScaleHeight() const {
  // Differs from the air: EarthAdvanced already reads the aerosol altitude from the settings, and
  // only EarthSimple keeps the default.
  if (type.value() == PhysicallyBasedSkyModel::EarthSimple) return k_DefaultAerosolScaleHeight;
  return guarded_length(ScaleHeightFromLayerDepth(aerosolMaximumAltitude.value()), "aerosol-scale-height",
                        "the aerosol scale height (aerosolMaximumAltitude x 0.144765)");
}

// The top of the atmosphere is the higher of the air and aerosol layers, each taken from the
// setting or the default that its scale height uses. In EarthAdvanced an aerosol altitude of 80000
// m wins over the air's 55262 m, while 20000 m leaves the air's depth in force. The Custom result
// is not held to a minimum, so callers that divide by it need their own guard.
float PhysicallyBasedSky::GetMaximumAltitude() const {
  constexpr float airDepth = LayerDepthFromScaleHeight(k_DefaultAirScaleHeight);  // 55261.973 m
  switch (type.value()) {
    case PhysicallyBasedSkyModel::EarthSimple:
      return std::max(k_DefaultAerosolMaximumAltitude, airDepth);
    case PhysicallyBasedSkyModel::EarthAdvanced:
      return std::max(aerosolMaximumAltitude.value(), airDepth);
    default:
      return std::max(airMaximumAltitude.value(), aerosolMaximumAltitude.value());
  }
}

engine::Vec3 PhysicallyBasedSky::GetAirExtinctionCoefficient() const {
  // The default coefficients bypass the opacity conversion, so the three density settings have no
  // effect outside the Custom model.
  if (type.value() != PhysicallyBasedSkyModel::Custom)
    return Vec3(k_DefaultAirScatteringR, k_DefaultAirScatteringG, k_DefaultAirScatteringB);
  const float H = GetAirScaleHeight();
  return Vec3(ExtinctionFromZenithOpacityAndScaleHeight(airDensityR.value(), H),
              ExtinctionFromZenithOpacityAndScaleHeight(airDensityG.value(), H),
              ExtinctionFromZenithOpacityAndScaleHeight(airDensityB.value(), H));
}

engine::Vec3 PhysicallyBasedSky::GetAirAlbedo() const {
  // White means that all extinction is scattering and nothing is absorbed; only a Custom tint can
  // lower that.
  return type.value() == PhysicallyBasedSkyModel::Custom ? rgb(airTint.value()) : Vec3(1.0f);
}

engine::Vec3 PhysicallyBasedSky::GetAirScatteringCoefficient() const {
  return GetAirExtinctionCoefficient() * GetAirAlbedo();
}

float PhysicallyBasedSky::GetAerosolExtinctionCoefficient() const {
  // Density and tint of the aerosols come from the settings in every model, even in EarthSimple,
  // where just the scale height is fixed.
  return ExtinctionFromZenithOpacityAndScaleHeight(aerosolDensity.value(), GetAerosolScaleHeight());
}

engine::Vec3 PhysicallyBasedSky::GetAerosolScatteringCoefficient() const {
  return GetAerosolExtinctionCoefficient() * rgb(aerosolTint.value());
}

engine::Vec3 PhysicallyBasedSky::GetOzoneExtinctionCoefficient() const {
  const Vec3 full(k_OzoneExtinctionR, k_OzoneExtinctionG, k_OzoneExtinctionB);
  // EarthSimple ignores the dimmer. The other two models scale the full coefficients, so a dimmer
  // of 0 removes the ozone and 0.5 halves its extinction.
  if (type.value() == PhysicallyBasedSkyModel::EarthSimple) return full;
  return ozoneDensityDimmer.value() * full;
}

float PhysicallyBasedSky::GetOzoneLayerMinimumAltitude() const {
  return type.value() == PhysicallyBasedSkyModel::Custom ? ozoneMinimumAltitude.value() : k_DefaultOzoneMinimumAltitude;
}

float PhysicallyBasedSky::GetOzoneLayerWidth() const {
  // The pre-pass divides by this width, so a Custom layer of zero width has to be raised to the
  // minimum here.
  if (type.value() != PhysicallyBasedSkyModel::Custom) return k_DefaultOzoneLayerWidth;
  return guarded_length(ozoneLayerWidth.value(), "ozone-width", "the ozone layer width");
}

float PhysicallyBasedSky::GetIntensityFromSettings() const {
  switch (skyIntensityMode.value()) {
    case SkyIntensityMode::Exposure:
      // The pipeline's EV100-to-exposure conversion of -exposure: 1 / (78 / (100 x 0.65) x 2^EV100).
      return 1.0f / (1.2f * std::exp2(-exposure.value()));
    case SkyIntensityMode::Lux:
      // The ratio brings a sky of the measured illuminance to the wanted one: 20000 desired over
      // 10000 measured gives 2. The lower bound prevents a division by zero while the measured
      // value is still 0.
      return desiredLuxValue.value() / std::max(upperHemisphereLuxValue.value(), 1e-5f);
    case SkyIntensityMode::Multiplier:
      return multiplier.value();
  }
  // Reached only when the mode holds a value outside the three cases; the sky then keeps its own
  // brightness.
  return 1.0f;
}

// ---- hashes -------------------------------------------------------------------------------------

int PhysicallyBasedSky::GetPrecomputationHashCode() const {
  uint32_t h = VolumeComponent::hash();  // every parameter once, in declaration order
  const engine::VolumeParameterBase* physical[] = {
      &type,           &atmosphericScattering,  &groundTint,        &airMaximumAltitude, &airDensityR,
      &airDensityG,    &airDensityB,            &airTint,           &aerosolMaximumAltitude,
      &aerosolDensity, &aerosolTint,            &aerosolAnisotropy, &ozoneDensityDimmer,
      &ozoneMinimumAltitude, &ozoneLayerWidth};
  // These parameters are already in the base hash and are folded in a second time here.
  for (const engine::VolumeParameterBase* p : physical) h = combine(h, p->hash());
  // The bits are kept and only read as signed, so a negative hash is normal, and GetHashCode can
  // cast it back without loss.
  return static_cast<int>(h);
}

int PhysicallyBasedSky::GetHashCode() const {
  // Built on the precomputation hash, so whatever enters that one enters this one too.
  uint32_t h = combine(static_cast<uint32_t>(GetPrecomputationHashCode()), planetRotation.hash());
  // A texture counts only when one is set, so clearing it returns to the hash without it.
  if (groundColorTexture.get()) h = combine(h, engine::volume_hash::of(groundColorTexture.value()));
  if (groundEmissionTexture.get()) h = combine(h, engine::volume_hash::of(groundEmissionTexture.value()));
  h = combine(h, groundEmissionMultiplier.hash());
  h = combine(h, spaceRotation.hash());
  if (spaceEmissionTexture.get()) h = combine(h, engine::volume_hash::of(spaceEmissionTexture.value()));
  // The artistic settings are folded in last, together with the space emission multiplier. Both
  // hashes depend on parameter values only, not on the camera or the light.
  const engine::VolumeParameterBase* artistic[] = {&spaceEmissionMultiplier, &colorSaturation, &alphaSaturation,
                                                   &alphaMultiplier,         &horizonTint,     &zenithTint,
                                                   &horizonZenithShift};
  for (const engine::VolumeParameterBase* p : artistic) h = combine(h, p->hash());
  return static_cast<int>(h);
}

}  // namespace effects
