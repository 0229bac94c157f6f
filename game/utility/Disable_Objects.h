#pragma once
// Forces a list of scene objects into one active state: one frame after the scene starts (at the
// end of its first frame, so whatever the other start-ups switched on or off is overruled), and
// again each time the settings panel changes wheel smoke or balloons, whose objects may sit in the
// list.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class Disable_Objects : public engine::Component {
 public:
  bool isActive = false;                            // the state every target is given
  std::vector<engine::Ref<engine::Object>> targets;  // the objects forced; empty entries are skipped

  // Every target gets the active state `isActive`.
  void Update_Objects();

  void start() override;

  static void reflect(engine::TypeBuilder<Disable_Objects>& t);

 private:
  engine::Routine Update_Objects_Later();
};

}  // namespace Quenlar
