#pragma once
// The roofs the garage swaps: one of `roofs` is shown, the others hidden. Before the car's
// first frame it applies "Car"+carID+"Roof" and writes it back (so a car never customised stores 0).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class Roof_Loader : public engine::Component {
 public:
  int carID = 0;                                    // the car's index in the keys
  std::vector<engine::Ref<engine::Object>> roofs;  // the roof objects, one per choice

  // Hides every roof, shows roofs[id], saves id. An id outside `roofs` is logged and
  // changes nothing.
  void Select_Roof(int id);

  void start() override;

  static void reflect(engine::TypeBuilder<Roof_Loader>& t);
};

}  // namespace Quenlar
