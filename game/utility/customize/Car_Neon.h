#pragma once
// Garage selector for the neon colour: a button's Select_Neon(id) forwards id to the Neon_Loader on the
// display car (the object tagged "Player", searched with its active children). Without a display
// car or loader nothing happens.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Car_Neon : public engine::Component {
 public:
  void Select_Neon(int id);

  static void reflect(engine::TypeBuilder<Car_Neon>& t);
};

}  // namespace Quenlar
