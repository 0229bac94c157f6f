#pragma once
// The ordered checkpoints of a race scene (one per scene). The checkpoint volumes
// (Checkpoint_Trigger) sit below it in the hierarchy and find it there; index 0 is the start and
// finish line, and the volume at index n / 2 arms lap counting. During a race only `checkpoints`
// is read; the other fields are level-authoring settings with no run-time effect.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class Checkpoint_Manager : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> checkpoints;  // in driving order; 0 = start and finish
  int index = 0;                                    // authoring only
  int totalCheckpoints = 0;                         // authoring only
  bool autoAlign = true;                            // authoring only
  engine::Vec3 triggerSize = engine::Vec3(50, 20, 2);  // authoring only: volume size, metres

  static void reflect(engine::TypeBuilder<Checkpoint_Manager>& t);
};

}  // namespace Quenlar
