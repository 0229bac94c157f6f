// Colour-space helpers shared by every shader.

// The exact sRGB encoding curve, for outputs that store display values without encoding them.
vec3 linear_to_srgb(vec3 c) {
  c = max(c, vec3(0.0));
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
