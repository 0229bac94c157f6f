#pragma once
// The rims: one array of rim objects per wheel, element i of every array being rim style i.
// Select_Ring shows style id on all four wheels and hides every other style. Before the car's
// first frame it applies "Car"+carID+"Ring" and writes it back.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class Ring_Loader : public engine::Component {
 public:
  int carID = 0;                                 // the car's index in the keys
  std::vector<engine::Ref<engine::Object>> rings_1;  // the rim styles of one wheel; its length is the style count
  std::vector<engine::Ref<engine::Object>> rings_2;  // the same styles, in the same order, on the next wheel
  std::vector<engine::Ref<engine::Object>> rings_3;
  std::vector<engine::Ref<engine::Object>> rings_4;

  // For every style below the length of rings_1, hides that element of all four arrays; shows
  // element id of all four; saves id. An id outside rings_1 is logged and changes nothing; an
  // array shorter than rings_1 has its missing elements skipped with a warning.
  void Select_Ring(int id);

  void start() override;

  static void reflect(engine::TypeBuilder<Ring_Loader>& t);
};

}  // namespace Quenlar
