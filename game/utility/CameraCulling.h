#pragma once
// Far clip and per-layer cull distances of the camera on the same object, set once at start:
// every layer culls at defaultDistance, then up to four layers get their own distance (the pairs
// apply in order, so a later pair on the same layer wins).

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

#include <array>

namespace Quenlar {

class CameraCulling : public engine::Component {
 public:
  float defaultDistance = 1000.0f;  // m, far clip and the cull distance of every other layer
  int LayerID1 = 0;                 // layer 0..31
  float LayerDistance1 = 300.0f;    // m
  int LayerID2 = 0;
  float LayerDistance2 = 300.0f;
  int LayerID3 = 0;
  float LayerDistance3 = 300.0f;
  int LayerID4 = 0;
  float LayerDistance4 = 300.0f;

  void start() override;

  // The distances handed to the camera, per layer (m).
  const std::array<float, 32>& layer_distances() const { return LayerIndex; }

  static void reflect(engine::TypeBuilder<CameraCulling>& t);

 private:
  std::array<float, 32> LayerIndex{};  // m, one cull distance per layer
};

}  // namespace Quenlar
