/*
 * Checks that the scene exists before touching the screen, then activates the optional loading
 * panel and hands the name to the runtime; the handlers work through engine-wide objects and keep
 * no state between calls.
 */
#include "game/utility/MainMenu.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace Quenlar {

void MainMenu::LoadLevel(const std::string& name) {
  engine::Runtime& rt = engine::runtime();
  if (!rt.has_scene(name)) {
    engine::log::error("MainMenu.LoadLevel on \"" + object().path() + "\": no scene named \"" + name + "\"");
    return;
  }
  if (engine::Object* screen = Loading.get()) screen->set_active(true);
  rt.load_scene(name);
}

void MainMenu::Exit() { engine::app().quit(); }

void MainMenu::reflect(engine::TypeBuilder<MainMenu>& t) {
  t.field("Loading", &MainMenu::Loading);
  t.operation("LoadLevel", &MainMenu::LoadLevel);
  t.operation("Exit", &MainMenu::Exit);
}

}  // namespace Quenlar
