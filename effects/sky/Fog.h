#pragma once
// Height fog: constant below `baseHeight`, falling off exponentially up to `maximumHeight`,
// coloured by a constant or by the sky. Blended per camera; the scattering and fog pass reads
// every parameter of the stack's copy. Heights and distances in metres.

#include "engine/core/Math.h"
#include "engine/render/volume/VolumeComponent.h"

#include <array>

namespace effects {

// Outside the class so its document names exist before the parameter class (see
// VisualEnvironment.h); re-exported as Fog::FogColorMode.
namespace fog {
enum class FogColorMode : int { ConstantColor = 0, SkyColor = 1 };
}  // namespace fog

}  // namespace effects

namespace engine {
template <> struct EnumNames<effects::fog::FogColorMode> {
  static constexpr std::array names{"ConstantColor", "SkyColor"};
};
}  // namespace engine

namespace effects {

class Fog : public engine::VolumeComponent {
 public:
  using FogColorMode = fog::FogColorMode;

  class FogColorParameter : public engine::EnumParameter<FogColorMode> {
   public:
    FogColorParameter(FogColorMode value, bool overrideState) : EnumParameter(value, overrideState) {}
  };

  // Parameters in declaration order.
  engine::BoolParameter enabled{false};  // switches the fog on (an on/off drop-down in the editor)
  FogColorParameter colorMode{FogColorMode::SkyColor, false};
  engine::ColorParameter color{engine::Color(0.5f, 0.5f, 0.5f, 1.0f), true};  // ConstantColor
  engine::ColorParameter tint{engine::Color(1.0f, 1.0f, 1.0f, 1.0f), true};   // times the sky colour
  engine::MinFloatParameter maxFogDistance{5000.0f, 0.0f};  // m; fog distance of the skybox and far plane
  // The blurred sky's mip used as fog colour: 0 the lowest mip, 1 the highest.
  engine::ClampedFloatParameter mipFogMaxMip{0.5f, 0.0f, 1.0f};
  engine::MinFloatParameter mipFogNear{0.0f, 0.0f};    // m; distance of the lowest mip
  engine::MinFloatParameter mipFogFar{1000.0f, 0.0f};  // m; distance of the highest mip
  engine::BoolParameter underWater{false};             // fog while the camera is under water
  engine::FloatParameter waterHeight{1.0f};            // m; the water surface
  engine::FloatParameter baseHeight{0.0f};             // m; constant fog below, exponential above
  engine::FloatParameter maximumHeight{50.0f};         // m; top of the layer, sets the falloff
  // m; over this distance fog takes 63 % of the background light at the base height.
  engine::MinFloatParameter meanFreePath{400.0f, 1.0f};

  Fog();

  // Only when the active switch is on and the fog is enabled.
  bool IsActive() const { return active && enabled.value(); }
  bool is_active() const override { return IsActive(); }
};

}  // namespace effects
