#pragma once
// Garage picker of the simpler colour scheme: SetColor(id) stores id under "TruckColor"+TruckID
// ("TruckID" is never written, so the key is "TruckColor0") and tints the `mat` of the
// ColorLoader on the display car with Colors[id] at once.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class ColorPicker : public engine::Component {
 public:
  std::vector<engine::Color> Colors;  // the choices, float RGBA; the scene gives eight

  // The key is written for any id; an id outside Colors tints nothing and is logged.
  void SetColor(int id);

  static void reflect(engine::TypeBuilder<ColorPicker>& t);
};

}  // namespace Quenlar
