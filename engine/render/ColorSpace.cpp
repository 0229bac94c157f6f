/*
 * Converts colours between sRGB and linear space, and turns a colour temperature into a linear
 * tint through the same curve.
 */
#include "engine/render/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

float gamma_to_linear(float c) {
  // The straight segment also takes negative input, which pow could not. The two cutoffs match:
  // 0.04045 / 12.92 is about 0.0031308.
  if (c <= 0.04045f) return c / 12.92f;
  return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linear_to_gamma(float c) {
  if (c <= 0.0031308f) return c * 12.92f;
  return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Color gamma_to_linear(const Color& c) {
  return {gamma_to_linear(c.r), gamma_to_linear(c.g), gamma_to_linear(c.b), c.a};
}

Vec3 color_temperature_to_rgb(float kelvin) {
  const float t = std::clamp(kelvin, 1000.0f, 40000.0f) / 100.0f;
  float r, g, b;
  if (t <= 66.0f) {
    r = 255.0f;
    g = 99.4708025861f * std::log(t) - 161.1195681661f;
    // At 1000 K t is 10 and log(t - 10) would be log(0); at t = 19 the fit gives about -0.7, so
    // switching to 0 leaves no visible step.
    b = t <= 19.0f ? 0.0f : 138.5177312231f * std::log(t - 10.0f) - 305.0447927307f;
  } else {
    r = 329.698727446f * std::pow(t - 60.0f, -0.1332047592f);
    g = 288.1221695283f * std::pow(t - 60.0f, -0.0755148492f);
    b = 255.0f;
  }
  // The fit is in display (gamma) space; the renderer works in linear space.
  Vec3 c(gamma_to_linear(std::clamp(r, 0.0f, 255.0f) / 255.0f), gamma_to_linear(std::clamp(g, 0.0f, 255.0f) / 255.0f),
         gamma_to_linear(std::clamp(b, 0.0f, 255.0f) / 255.0f));
  const float m = std::max({c.x, c.y, c.z});
  return m > 0.0f ? c / m : Vec3(1.0f);
}

}  // namespace engine::render
