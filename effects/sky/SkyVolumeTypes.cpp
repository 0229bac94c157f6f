/*
 * Hands the three sky components to the volume registry, pairing each class with the type name
 * documents use and its menu path. Changing a type name would stop existing documents from finding
 * their component.
 */
#include "effects/sky/SkyVolumeTypes.h"

#include "effects/sky/Fog.h"
#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/VisualEnvironment.h"
#include "engine/render/volume/VolumeComponentRegistry.h"

namespace effects {

void register_sky_volume_types() {
  engine::register_volume_component<VisualEnvironment>("VisualEnvironment", "Sky/Visual Environment (Qorv)");
  engine::register_volume_component<Fog>("Fog", "Sky/Fog (Qorv)");
  engine::register_volume_component<PhysicallyBasedSky>("PhysicallyBasedSky", "Sky/Physically Based Sky (Qorv)");
}

}  // namespace effects
