#pragma once
// The spoilers the garage swaps: one of `spoilers` is shown, the others hidden. Before the car's
// first frame it applies "Car"+carID+"Spoiler" and writes it back (so a car never customised stores 0).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class Spoiler_Loader : public engine::Component {
 public:
  int carID = 0;                                    // the car's index in the keys
  std::vector<engine::Ref<engine::Object>> spoilers;  // the spoiler objects, one per choice

  // Hides every spoiler, shows spoilers[id], saves id. An id outside `spoilers` is logged and
  // changes nothing.
  void Select_Spoiler(int id);

  void start() override;

  static void reflect(engine::TypeBuilder<Spoiler_Loader>& t);
};

}  // namespace Quenlar
