#pragma once
// The main menu's buttons: load a scene behind the loading screen, or quit.
//
//   LoadLevel(name)  shows `Loading`, then loads scene `name` synchronously (the switch happens
//                    at the end of this frame). An unknown scene is logged and nothing is shown,
//                    so the loading screen cannot cover a menu that stays.
//   Exit()           quits the application.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace Quenlar {

class MainMenu : public engine::Component {
 public:
  engine::Ref<engine::Object> Loading;  // loading screen; optional

  void LoadLevel(const std::string& name);
  void Exit();

  static void reflect(engine::TypeBuilder<MainMenu>& t);
};

}  // namespace Quenlar
