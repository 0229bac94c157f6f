#pragma once
// A light: directional, point or spot. Its colour is in gamma space as authored; the renderer
// converts it to linear and multiplies by intensity (and the colour temperature tint when used).
// The light travels along the transform's forward axis.

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine::render {

class Texture;

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };
// FromQuality takes the tier of the current pipeline asset.
enum class ShadowResolution { FromQuality, Low, Medium, High, VeryHigh };

// Shadow-map edge in texels for a tier (Low 512, Medium 1024, High 2048, VeryHigh 4096).
int shadow_map_size(ShadowResolution tier);

class Light final : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};  // gamma space
  float intensity = 1.0f;
  float range = 10.0f;       // metres, point and spot
  float spot_angle = 30.0f;  // full cone angle, degrees
  float inner_spot_angle = 21.8f;
  LightShadows shadows = LightShadows::None;
  ShadowResolution shadow_resolution = ShadowResolution::FromQuality;
  float shadow_strength = 1.0f;
  float shadow_bias = 0.05f;         // metres along the light, scaled by texel size
  float shadow_normal_bias = 0.4f;   // texels along the surface normal
  Ref<Texture> cookie;
  float cookie_size = 10.0f;         // metres covered by a directional cookie
  bool use_color_temperature = false;
  float color_temperature = 6570.0f;  // kelvin

  bool casts_shadows() const { return shadows != LightShadows::None; }
  // Linear colour x intensity (x temperature tint), as the shaders take it.
  Vec3 final_color() const;

  // Every light of the world in lookup order (enabled or not).
  static std::vector<Light*> all_lights(const World& world);

  static void reflect(TypeBuilder<Light>& t);
};

}  // namespace engine::render

template <> struct engine::EnumNames<engine::render::LightType> {
  static constexpr std::array names{"Directional", "Point", "Spot"};
};
template <> struct engine::EnumNames<engine::render::LightShadows> {
  static constexpr std::array names{"None", "Hard", "Soft"};
};
template <> struct engine::EnumNames<engine::render::ShadowResolution> {
  static constexpr std::array names{"FromQuality", "Low", "Medium", "High", "VeryHigh"};
};
