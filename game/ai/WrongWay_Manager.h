#pragma once
// The parent of a track's wrong-way gates, numbered in driving order. When the player leaves gate
// id, the gate before it (the last one for id 0) becomes a solid wall and may be shown; every
// other gate is a trigger the cars pass through. Every active object below the manager is a gate
// with a WrongWay_Trigger, a box collider and a mesh renderer; objects without them are reported
// once and skipped.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace engine {
class Object;
}

namespace Quenlar {

class WrongWay_Manager : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> blockers;  // runtime: the gates below the manager, depth first
  int currentBlocker = 0;                             // runtime: the blockerID passed last

  // Start: numbers the gates (blockerID := index in blockers) and hides them.
  void start() override;
  // Every gate a trigger with showRenderer clear; then blockers[id - 1] (the last for id 0)
  // solid with showRenderer set; currentBlocker := id.
  void Select_Trigger(int id);

  static void reflect(engine::TypeBuilder<WrongWay_Manager>& t);

 private:
  void report(const engine::Object& gate, const char* what) const;
};

}  // namespace Quenlar
