#pragma once
// Depth of field, blended per camera and drawn by the post-processing stack. Two models:
// Gaussian (a blur that ramps in between a start and an end distance, cheap) and Bokeh (a
// physical lens: focus distance, f-number and focal length give the circle of confusion). The
// effect runs when the component is active and its mode is not Off; the settings menu switches
// it through the active flag of the scene's first volume's component, so the stack falls back to
// the default mode (Off) when that component is switched off.

#include "engine/render/volume/VolumeComponent.h"

#include <array>

namespace engine {

enum class DepthOfFieldMode { Off = 0, Gaussian = 1, Bokeh = 2 };
template <> struct EnumNames<DepthOfFieldMode> { static constexpr std::array names{"Off", "Gaussian", "Bokeh"}; };

class DepthOfFieldModeParameter : public EnumParameter<DepthOfFieldMode> {
 public:
  using EnumParameter::EnumParameter;
};

class DepthOfField : public VolumeComponent {
 public:
  DepthOfFieldModeParameter mode{DepthOfFieldMode::Off};
  // Gaussian: distances from the camera in metres where the far blur starts and is full.
  MinFloatParameter gaussian_start{10.0f, 0.0f};
  MinFloatParameter gaussian_end{30.0f, 0.0f};
  // Gaussian: the largest blur radius, in units of the blur kernel (1 = the full kernel).
  ClampedFloatParameter gaussian_max_radius{1.0f, 0.5f, 1.5f};
  // Bokeh: distance to the plane in focus (metres), aperture as an f-number, focal length (mm).
  MinFloatParameter focus_distance{10.0f, 0.1f};
  ClampedFloatParameter aperture{5.6f, 1.0f, 32.0f};
  ClampedFloatParameter focal_length{50.0f, 1.0f, 300.0f};

  DepthOfField();
  bool is_active() const override { return active && mode.value() != DepthOfFieldMode::Off; }
};

}  // namespace engine
