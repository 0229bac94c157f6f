/*
 * Builds a table of 32 cull distances in start() and hands it to the Camera on the same object.
 * The table is filled with the default before the four editor pairs are written over it, so those
 * two steps cannot be swapped. Nothing here runs after start(), so later field changes do not
 * reach the camera.
 */
#include "game/utility/CameraCulling.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

#include <string>
#include <utility>

namespace Quenlar {

void CameraCulling::start() {
  LayerIndex.fill(defaultDistance);
  const std::array<std::pair<int, float>, 4> pairs{{
      {LayerID1, LayerDistance1}, {LayerID2, LayerDistance2}, {LayerID3, LayerDistance3}, {LayerID4, LayerDistance4}}};
  for (size_t i = 0; i < pairs.size(); ++i) {
    const auto [layer, distance] = pairs[i];
    // The test is made while the value is still signed, since -1 cast to size_t would become a
    // huge index. A bad pair drops only itself.
    if (layer < 0 || layer >= int(LayerIndex.size())) {
      engine::log::warning("CameraCulling on \"" + object().path() + "\": LayerID" + std::to_string(i + 1) + " " +
                           std::to_string(layer) + " is not a layer (0..31); that pair is skipped");
      continue;
    }
    LayerIndex[size_t(layer)] = distance;
  }
  auto* camera = get_component<engine::render::Camera>();
  if (!camera) {
    engine::log::warning("CameraCulling on \"" + object().path() + "\": no Camera on the object; nothing to cull");
    return;
  }
  camera->far_clip = defaultDistance;
  camera->layerCullDistances = LayerIndex;
}

void CameraCulling::reflect(engine::TypeBuilder<CameraCulling>& t) {
  t.field("defaultDistance", &CameraCulling::defaultDistance);
  t.field("LayerID1", &CameraCulling::LayerID1);
  t.field("LayerDistance1", &CameraCulling::LayerDistance1);
  t.field("LayerID2", &CameraCulling::LayerID2);
  t.field("LayerDistance2", &CameraCulling::LayerDistance2);
  t.field("LayerID3", &CameraCulling::LayerID3);
  t.field("LayerDistance3", &CameraCulling::LayerDistance3);
  t.field("LayerID4", &CameraCulling::LayerID4);
  t.field("LayerDistance4", &CameraCulling::LayerDistance4);
}

}  // namespace Quenlar
