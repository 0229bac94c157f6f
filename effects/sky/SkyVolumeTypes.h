#pragma once
// Registers the sky's volume components with the volume system, so every camera's stack holds
// them (never null) and documents can name them. Call once at start-up, before the first stack
// update; calling again changes nothing.
//
//   type name             menu path
//   "VisualEnvironment"   "Sky/Visual Environment (Qorv)"
//   "Fog"                 "Sky/Fog (Qorv)"
//   "PhysicallyBasedSky"  "Sky/Physically Based Sky (Qorv)"

namespace effects {

void register_sky_volume_types();

}  // namespace effects
