#pragma once
// Colour conversions shared by the renderer and the render features, fixed once and pinned in tests.

#include "engine/core/Math.h"

namespace engine::render {

// The exact sRGB transfer curves (0.5 -> 0.21404114).
float gamma_to_linear(float c);
float linear_to_gamma(float c);
// RGB of each channel through gamma_to_linear; alpha unchanged.
Color gamma_to_linear(const Color& c);

// Correlated colour temperature (kelvin, 1000..40000) to a linear RGB tint with its maximum
// channel at 1, from a published fit of the black-body locus (Tanner Helland's curve fit).
Vec3 color_temperature_to_rgb(float kelvin);

}  // namespace engine::render
