#include "engine/render/RenderSettings.h"

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine::render {

namespace {
// Basis constants squared times the cosine-lobe factors A_l / pi (A0 = pi, A1 = 2pi/3, A2 = pi/4).
constexpr float k0 = 0.0795775f;  // Y00^2 * 1
constexpr float k1 = 0.159155f;   // Y1m^2 * 2/3
constexpr float k2 = 0.298415f;   // Y2(-2,-1,1)^2 * 1/4
constexpr float k6 = 0.0248680f;  // Y20^2 * 1/4 (for the 3z^2-1 form)
constexpr float k8 = 0.0746039f;  // Y22^2 * 1/4
}  // namespace

void SphericalHarmonicsL2::add_ambient_light(const Color& color) {
  // Uniform radiance L gives irradiance pi L, so the constant term is L.
  const float rgb[3] = {color.r, color.g, color.b};
  for (int i = 0; i < 3; ++i) at(i, 0) += rgb[i];
}

void SphericalHarmonicsL2::add_directional_light(const Vec3& d, const Color& color, float intensity) {
  const float rgb[3] = {color.r * intensity, color.g * intensity, color.b * intensity};
  const float basis[9] = {k0,
                          k1 * d.y,
                          k1 * d.z,
                          k1 * d.x,
                          k2 * d.x * d.y,
                          k2 * d.y * d.z,
                          k6 * (3.0f * d.z * d.z - 1.0f),
                          k2 * d.x * d.z,
                          k8 * (d.x * d.x - d.y * d.y)};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 9; ++k) at(i, k) += rgb[i] * basis[k];
}

PackedSH pack_for_shader(const SphericalHarmonicsL2& sh) {
  auto a = [&](int i) { return Vec4(sh.at(i, 3), sh.at(i, 1), sh.at(i, 2), sh.at(i, 0) - sh.at(i, 6)); };
  auto b = [&](int i) { return Vec4(sh.at(i, 4), sh.at(i, 5), 3.0f * sh.at(i, 6), sh.at(i, 7)); };
  return {a(0), a(1), a(2), b(0), b(1), b(2), Vec4(sh.at(0, 8), sh.at(1, 8), sh.at(2, 8), 1.0f)};
}

Vec3 SphericalHarmonicsL2::evaluate(const Vec3& n) const {
  const float b[9] = {1.0f, n.y, n.z, n.x, n.x * n.y, n.y * n.z, 3.0f * n.z * n.z - 1.0f, n.x * n.z, n.x * n.x - n.y * n.y};
  Vec3 out(0.0f);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 9; ++k) out[i] += at(i, k) * b[k];
  return out;
}

SphericalHarmonicsL2 RenderSettings::effective_ambient() const {
  if (ambient_mode == AmbientMode::Custom) return ambient_probe;
  SphericalHarmonicsL2 sh;
  if (ambient_mode == AmbientMode::Trilight) {
    // Sky from above, ground from below, equator all round: a cheap, smooth approximation.
    const Color eq = ambient_equator_color * ambient_intensity;
    sh.add_ambient_light(eq);
    const Color up = Color(ambient_sky_color.r - eq.r, ambient_sky_color.g - eq.g, ambient_sky_color.b - eq.b) * ambient_intensity;
    const Color down = Color(ambient_ground_color.r - eq.r, ambient_ground_color.g - eq.g, ambient_ground_color.b - eq.b) * ambient_intensity;
    // A directional term of weight 2 over the hemisphere is about half the radiance difference.
    sh.add_directional_light({0, 1, 0}, up, 2.0f * 3.14159265f * 0.5f);
    sh.add_directional_light({0, -1, 0}, down, 2.0f * 3.14159265f * 0.5f);
    return sh;
  }
  // Flat, and Skybox until a sky probe feeds ambient_probe: the sky colour all round.
  sh.add_ambient_light(ambient_sky_color * ambient_intensity);
  return sh;
}

RenderSettings& RenderSettings::current() {
  static RenderSettings s;
  return s;
}

void RenderSettings::reset() { current() = RenderSettings{}; }

}  // namespace engine::render
