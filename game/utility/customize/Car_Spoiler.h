#pragma once
// Garage selector for the spoiler: a button's Select_Spoiler(id) forwards id to the Spoiler_Loader on the
// display car (the object tagged "Player", searched with its active children). Without a display
// car or loader nothing happens.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Car_Spoiler : public engine::Component {
 public:
  void Select_Spoiler(int id);

  static void reflect(engine::TypeBuilder<Car_Spoiler>& t);
};

}  // namespace Quenlar
