#pragma once
// Colour adjustments of the final image. Only the exposure shift is used in this engine: the post
// stack multiplies the image by 2^post_exposure, and the clouds take the same factor so that their
// colour matches the adjusted sky.

#include "engine/render/volume/VolumeComponent.h"

namespace engine {

class ColorAdjustments : public VolumeComponent {
 public:
  // Exposure shift in EV (stops): +1 doubles the brightness.
  FloatParameter post_exposure{0.0f};

  ColorAdjustments();
};

}  // namespace engine
