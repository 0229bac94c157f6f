/*
 * Turns a light's authored settings into the values rendering uses, and registers its fields by
 * name for reflection. Everything is computed on demand from the public fields, so an edit shows
 * up in the next call and nothing needs refreshing.
 */
#include "engine/render/Light.h"

#include "engine/core/World.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Texture.h"

namespace engine::render {

int shadow_map_size(ShadowResolution tier) {
  switch (tier) {
    case ShadowResolution::Low: return 512;
    case ShadowResolution::Medium: return 1024;
    case ShadowResolution::High: return 2048;
    case ShadowResolution::VeryHigh: return 4096;
    // The pipeline asset is not visible from here, so an unresolved tier gets the same size as
    // Medium.
    case ShadowResolution::FromQuality: return 1024;
  }
  return 1024;
}

// Linearises before scaling, because tint and intensity are factors on linear light. Alpha is
// dropped and nothing is clamped: white at intensity 2 without a temperature gives (2, 2, 2).
Vec3 Light::final_color() const {
  const Color lin = gamma_to_linear(color);
  Vec3 c(lin.r, lin.g, lin.b);
  if (use_color_temperature) c *= color_temperature_to_rgb(color_temperature);
  return c * intensity;
}

std::vector<Light*> Light::all_lights(const World& world) { return world.find_all<Light>(); }

// Each string is separate from the C++ member name, so a member can be renamed while its string
// stays.
void Light::reflect(TypeBuilder<Light>& t) {
  t.field("light_type", &Light::type);  // "type" names the component in documents
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
  t.field("range", &Light::range);
  t.field("spot_angle", &Light::spot_angle);
  t.field("inner_spot_angle", &Light::inner_spot_angle);
  t.field("shadows", &Light::shadows);
  t.field("shadow_resolution", &Light::shadow_resolution);
  t.field("shadow_strength", &Light::shadow_strength);
  t.field("shadow_bias", &Light::shadow_bias);
  t.field("shadow_normal_bias", &Light::shadow_normal_bias);
  t.field("cookie", &Light::cookie);
  t.field("cookie_size", &Light::cookie_size);
  t.field("use_color_temperature", &Light::use_color_temperature);
  t.field("color_temperature", &Light::color_temperature);
}

}  // namespace engine::render
