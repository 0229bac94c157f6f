/*
 * Registers the fog parameters with the volume component base under their member names, in
 * declaration order, and marks the three mip fog parameters as advanced.
 */
#include "effects/sky/Fog.h"

namespace effects {

Fog::Fog() {
  add_parameter("enabled", enabled);
  add_parameter("colorMode", colorMode);
  add_parameter("color", color);
  add_parameter("tint", tint);
  add_parameter("maxFogDistance", maxFogDistance);
  add_parameter("mipFogMaxMip", mipFogMaxMip).advanced();
  add_parameter("mipFogNear", mipFogNear).advanced();
  add_parameter("mipFogFar", mipFogFar).advanced();
  add_parameter("underWater", underWater);
  add_parameter("waterHeight", waterHeight);
  add_parameter("baseHeight", baseHeight);
  add_parameter("maximumHeight", maximumHeight);
  // The label differs from the registered name, which stays meanFreePath.
  add_parameter("meanFreePath", meanFreePath).label("Fog Attenuation Distance");
}

}  // namespace effects
