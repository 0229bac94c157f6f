/*
 * Registers the motion-blur parameters, whose order here sets their indices in VolumeComponent.
 */
#include "engine/render/volume/MotionBlur.h"

namespace engine {

MotionBlur::MotionBlur() {
  add_parameter("quality", quality);
  add_parameter("intensity", intensity);
  add_parameter("max_length", max_length).label("Clamp").advanced();
}

}  // namespace engine
