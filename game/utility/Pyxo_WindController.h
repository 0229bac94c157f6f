#pragma once
// The kit's wind for the vegetation shaders: writes the global shader floats "WindSpeed",
// "WorldFrequency" and "BendAmount" every frame. It differs from the global-namespace wind
// controller only in the default frequency; with both in a scene the one updated last wins.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Pyxo_WindController : public engine::Component {
 public:
  float speed = 2.41f;            // "WindSpeed"
  float worldFrequency = 0.047f;  // "WorldFrequency"
  float bendAmount = 0.047f;      // "BendAmount"

  void update() override;

  static void reflect(engine::TypeBuilder<Pyxo_WindController>& t);
};

}  // namespace Quenlar
