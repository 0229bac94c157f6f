/*
 * Gives the control screen's buttons three independent actions, none of which keeps any state in
 * the component.
 */
#include "game/utility/ControllSelection.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/utility/SettingsKeys.h"

namespace Quenlar {

// The id is stored without a range check.
void ControllSelection::SelectControl(int id) { settings::write(settings::ControlType(), id); }

// Takes a plain pointer and accepts null, so a button with no target set does nothing.
void ControllSelection::SetFalse(engine::Object* target) {
  if (target) target->set_active(false);
}

// Runtime::load_scene logs an unknown name and keeps the running scene.
void ControllSelection::LoadLevel(const std::string& levelName) { engine::runtime().load_scene(levelName); }

void ControllSelection::reflect(engine::TypeBuilder<ControllSelection>& t) {
  t.operation("SelectControl", &ControllSelection::SelectControl);
  t.operation("SetFalse", &ControllSelection::SetFalse);
  t.operation("LoadLevel", &ControllSelection::LoadLevel);
}

}  // namespace Quenlar
