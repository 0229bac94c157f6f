#pragma once
// A set of extra items (bull bar, spare wheel, ...): one of `items` is shown, the others hidden.
// Before the car's first frame it applies "Car"+carID+itemName and writes it back.
//
// `itemName` goes into the key unchanged, so it must be unique among a car's item loaders, must
// not begin with a digit and must not be "Neon", "Ring", "Roof", "Spoiler" or "Suspension";
// otherwise the key collides with another car's or another choice's key.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <vector>

namespace Quenlar {

class Custume_Item_Loader : public engine::Component {
 public:
  int carID = 0;                                 // the car's index in the keys
  std::string itemName = "Item 0";               // names the item set in its key
  std::vector<engine::Ref<engine::Object>> items;  // the item objects, one per choice

  // Hides every item, shows items[id], saves id. An id outside `items` is logged and changes
  // nothing.
  void Select_Item(int id);

  void start() override;

  static void reflect(engine::TypeBuilder<Custume_Item_Loader>& t);
};

}  // namespace Quenlar
