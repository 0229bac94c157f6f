#pragma once
// Garage selector for the rims: a button's Select_Ring(id) forwards id to the Ring_Loader on the
// display car (the object tagged "Player", searched with its active children). Without a display
// car or loader nothing happens.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Car_Ring : public engine::Component {
 public:
  void Select_Ring(int id);

  static void reflect(engine::TypeBuilder<Car_Ring>& t);
};

}  // namespace Quenlar
