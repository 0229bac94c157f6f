#pragma once
// Garage selector for the roof: a button's Select_Roof(id) forwards id to the Roof_Loader on the
// display car (the object tagged "Player", searched with its active children). Without a display
// car or loader nothing happens.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Car_Roof : public engine::Component {
 public:
  void Select_Roof(int id);

  static void reflect(engine::TypeBuilder<Car_Roof>& t);
};

}  // namespace Quenlar
