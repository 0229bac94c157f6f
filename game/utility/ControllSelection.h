#pragma once
// The control-choice screen's buttons: store the control type, close a panel, go on to a scene.
//
//   SelectControl(id)     "ControlType" := id (0 on-screen arrows, 1 joystick, 2 tilt); the race's
//                         input reads it, and any other value leaves its mode as it is.
//   SetFalse(target)      hides `target` (nothing without one).
//   LoadLevel(levelName)  loads that scene synchronously, without a loading screen; an unknown
//                         scene is logged and the screen stays.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace Quenlar {

class ControllSelection : public engine::Component {
 public:
  void SelectControl(int id);
  void SetFalse(engine::Object* target);
  void LoadLevel(const std::string& levelName);

  static void reflect(engine::TypeBuilder<ControllSelection>& t);
};

}  // namespace Quenlar
