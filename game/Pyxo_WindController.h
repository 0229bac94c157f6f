#pragma once
// The vegetation pack's own wind controller, in the global namespace: writes the global shader
// floats "WindSpeed", "WorldFrequency" and "BendAmount" every frame. Its default frequency is
// 0.03 where the kit's controller (Quenlar::Pyxo_WindController) has 0.047.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class Pyxo_WindController : public engine::Component {
 public:
  float speed = 2.41f;           // "WindSpeed"
  float worldFrequency = 0.03f;  // "WorldFrequency"
  float bendAmount = 0.047f;     // "BendAmount"

  void update() override;

  static void reflect(engine::TypeBuilder<Pyxo_WindController>& t);
};
