#pragma once
// A plain lap counter volume: every time a car's collider leaves it (the collider's own object
// tagged PlayerTag or RacerTag), that car's Car_Position counts one lap. No arming and no
// finish test; independent of the checkpoints.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace Quenlar {

class Lap_Trigger : public engine::Component {
 public:
  std::string PlayerTag = "Player";
  std::string RacerTag = "Racer";

  void on_trigger_exit(engine::Collider& other) override;

  static void reflect(engine::TypeBuilder<Lap_Trigger>& t);
};

}  // namespace Quenlar
