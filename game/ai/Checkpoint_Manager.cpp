/*
 * Registers the checkpoint list and the authoring fields under their member names, in declaration
 * order; the list is used by other classes, not here.
 */
#include "game/ai/Checkpoint_Manager.h"

#include "engine/core/Transform.h"

namespace Quenlar {

void Checkpoint_Manager::reflect(engine::TypeBuilder<Checkpoint_Manager>& t) {
  t.field("checkpoints", &Checkpoint_Manager::checkpoints);
  t.field("index", &Checkpoint_Manager::index);
  t.field("totalCheckpoints", &Checkpoint_Manager::totalCheckpoints);
  t.field("autoAlign", &Checkpoint_Manager::autoAlign);
  t.field("triggerSize", &Checkpoint_Manager::triggerSize);
}

}  // namespace Quenlar
