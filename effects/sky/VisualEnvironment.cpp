/*
 * Registers the sky parameters under their document names and works out the planet's position and
 * size in metres from them.
 */
#include "effects/sky/VisualEnvironment.h"

namespace effects {

VisualEnvironment::VisualEnvironment() {
  add_parameter("skyType", skyType).header("Sky");
  add_parameter("skyAmbientMode", skyAmbientMode);
  add_parameter("planetRadius", planetRadius).header("Planet");
  add_parameter("renderingSpace", renderingSpace);
  add_parameter("centerMode", centerMode).advanced();
  add_parameter("planetCenter", planetCenter).advanced();
  add_parameter("customSkyMaterial", customSkyMaterial).label("Sky Material");
}

// With the default radius of 6378.1 km and a camera at height 100 m, Camera space puts the centre
// at y = -6378000, while World with Automatic gives -6378100 wherever the camera is. Camera space
// ignores centerMode.
engine::Vec4 VisualEnvironment::GetPlanetCenterRadius(const engine::Vec3& cameraPositionWS) const {
  const float radius = GetPlanetRadius();
  engine::Vec3 center;
  if (renderingSpace.value() == RenderingSpace::Camera)
    center = engine::Vec3(cameraPositionWS.x, cameraPositionWS.y - radius, cameraPositionWS.z);
  else if (centerMode.value() == PlanetMode::Manual)
    center = planetCenter.value() * 1000.0f;
  else
    center = engine::Vec3(0.0f, -radius, 0.0f);
  return engine::Vec4(center, radius);
}

}  // namespace effects
