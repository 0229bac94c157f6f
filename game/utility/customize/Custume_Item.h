#pragma once
// Garage selector for the item set: a button's Select_Item(id) forwards id to the Custume_Item_Loader on the
// display car (the object tagged "Player", searched with its active children). Without a display
// car or loader nothing happens.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Custume_Item : public engine::Component {
 public:
  void Select_Item(int id);

  static void reflect(engine::TypeBuilder<Custume_Item>& t);
};

}  // namespace Quenlar
