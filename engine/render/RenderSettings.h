#pragma once
// Global render settings (process-wide, like the shader globals): the skybox material, ambient
// light as order-2 spherical harmonics, the default reflection, the designated sun and fog.
// Every reference is weak, so a destroyed material, light or texture reads as none here.

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine::render {

class Material;
class Light;
class Texture;

// Order-2 SH of RGB radiance in a premultiplied basis, so that irradiance / pi at normal n is
//   c0 + c1 y + c2 z + c3 x + c4 xy + c5 yz + c6 (3z^2 - 1) + c7 xz + c8 (x^2 - y^2).
// The lit shaders evaluate exactly that ("_AmbientSH", one rgb vec4 per coefficient).
struct SphericalHarmonicsL2 {
  std::array<std::array<float, 9>, 3> c{};  // [r/g/b][coefficient]

  void clear() { c = {}; }
  float& at(int rgb, int k) { return c[static_cast<std::size_t>(rgb)][static_cast<std::size_t>(k)]; }
  float at(int rgb, int k) const { return c[static_cast<std::size_t>(rgb)][static_cast<std::size_t>(k)]; }
  // Uniform radiance from every direction.
  void add_ambient_light(const Color& color);
  // Radiance from one direction; `direction` points towards the light.
  void add_directional_light(const Vec3& direction, const Color& color, float intensity);
  // The stored function at a unit normal (irradiance / pi).
  Vec3 evaluate(const Vec3& n) const;
  bool operator==(const SphericalHarmonicsL2&) const = default;
};

// The probe packed as seven vectors for shaders that evaluate it with two dot products and one
// multiply per channel (the clouds' "clouds_SH*" uniforms):
//   SHA* = (c3, c1, c2, c0 - c6), SHB* = (c4, c5, 3 c6, c7) per channel, SHC = (c8 r, g, b, 1);
//   v(n) = dot(SHA, (x, y, z, 1)) + dot(SHB, (xy, yz, z^2, xz)) + SHC * (x^2 - y^2)
// which is exactly SphericalHarmonicsL2::evaluate.
struct PackedSH {
  Vec4 sh_ar, sh_ag, sh_ab, sh_br, sh_bg, sh_bb, sh_c;
};
PackedSH pack_for_shader(const SphericalHarmonicsL2& sh);

enum class AmbientMode { Skybox, Trilight, Flat, Custom };
enum class DefaultReflectionMode { Skybox, Custom };

struct RenderSettings {
  Ref<Material> skybox;  // none: cameras clear to their background colour
  Ref<Light> sun;        // the designated sun; none: the brightest directional light
  AmbientMode ambient_mode = AmbientMode::Flat;
  Color ambient_sky_color{0.21f, 0.23f, 0.26f, 1.0f};  // linear
  Color ambient_equator_color{0.11f, 0.12f, 0.13f, 1.0f};
  Color ambient_ground_color{0.05f, 0.04f, 0.04f, 1.0f};
  float ambient_intensity = 1.0f;
  SphericalHarmonicsL2 ambient_probe;  // used as is in Custom mode, rebuilt from colours otherwise
  DefaultReflectionMode default_reflection_mode = DefaultReflectionMode::Skybox;
  Ref<Texture> custom_reflection;  // a cube texture
  float reflection_intensity = 1.0f;
  bool fog = false;
  Color fog_color{0.5f, 0.5f, 0.5f, 1.0f};
  float fog_density = 0.01f;

  // The probe the shaders get: ambient_probe in Custom mode, else one built from the colours.
  SphericalHarmonicsL2 effective_ambient() const;

  static RenderSettings& current();
  static void reset();  // back to the defaults (tests, scene switches that ask for it)
};

}  // namespace engine::render
