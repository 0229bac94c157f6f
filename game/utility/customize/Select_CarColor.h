#pragma once
// Garage selector for the paint: a button's Select_Color(colorID) repaints through the first
// Car_Color in the scene (so only the display car may carry one in the garage). Without one
// nothing happens.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Select_CarColor : public engine::Component {
 public:
  void Select_Color(int colorID);

  static void reflect(engine::TypeBuilder<Select_CarColor>& t);
};

}  // namespace Quenlar
