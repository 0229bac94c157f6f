#pragma once
// Camera motion blur, blended per camera and drawn by the post-processing stack. The effect runs
// when the component is active and its intensity is above 0; the settings menu switches it
// through the active flag of the scene's first volume's component (the default intensity 0 then
// turns it off on the stack).

#include "engine/render/volume/VolumeComponent.h"

#include <array>

namespace engine {

// Samples per pixel along the motion vector: Low 4, Medium 8, High 16 (the post stack's choice).
enum class MotionBlurQuality { Low = 0, Medium = 1, High = 2 };
template <> struct EnumNames<MotionBlurQuality> { static constexpr std::array names{"Low", "Medium", "High"}; };

class MotionBlurQualityParameter : public EnumParameter<MotionBlurQuality> {
 public:
  using EnumParameter::EnumParameter;
};

class MotionBlur : public VolumeComponent {
 public:
  MotionBlurQualityParameter quality{MotionBlurQuality::Low};
  // Strength: the fraction of the camera's movement during one frame that is blurred.
  ClampedFloatParameter intensity{0.0f, 0.0f, 1.0f};
  // The longest blur, as a fraction of the screen width.
  ClampedFloatParameter max_length{0.05f, 0.0f, 0.2f};

  MotionBlur();
  bool is_active() const override { return active && intensity.value() > 0.0f; }
};

}  // namespace engine
