#pragma once
// One wrong-way gate (with a box collider and a mesh renderer). One frame after its start it
// lets every racer through (collisions between the racers' colliders and the gate are ignored);
// from a second later, once per game second, it shows its renderer only while it is the solid
// gate and the player is within 70 m. The player leaving it tells the manager above it.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class WrongWay_Trigger : public engine::Component {
 public:
  int blockerID = 0;          // runtime: index in the manager's blockers
  bool showRenderer = false;  // runtime: this gate is the solid one and may be shown

  void start() override;
  void on_trigger_exit(engine::Collider& other) override;

  static void reflect(engine::TypeBuilder<WrongWay_Trigger>& t);

 private:
  engine::Routine gate_sequence();
};

}  // namespace Quenlar
