/*
 * Registers the exposure parameter so that VolumeComponent's generic operations include it.
 */
#include "engine/render/volume/ColorAdjustments.h"

namespace engine {

ColorAdjustments::ColorAdjustments() { add_parameter("post_exposure", post_exposure).label("Post Exposure (EV)"); }

}  // namespace engine
