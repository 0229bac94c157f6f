/*
 * Freezes and frees a race through two global switches, the listener volume and the game time
 * scale, and leaves it through one shared path. Restart and Exit differ only in the scene name
 * they hand to leave_to. A missing panel, label or race manager is logged and passed over, so the
 * volume and time scale are still changed without them.
 */
#include "game/utility/Pause_Menu.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "game/ai/Race_Manager.h"

namespace Quenlar {

namespace {
constexpr const char* kLoadingText = "Loading...";
}

// The once key joins `what` and the object's path, so each menu object warns for itself, while
// Pause and Resume share the "pauseMenu" key and only the first of their two messages appears.
void Pause_Menu::report(std::string_view what, std::string_view line) {
  engine::log::once("Pause_Menu." + std::string(what) + ":" + object().path(), engine::LogLevel::Warning,
                    object().path() + ": Pause_Menu." + std::string(what) + ": " + std::string(line));
}

// Looked up at every call and not cached, so a timeScale changed during the race takes effect at
// the next Resume or scene change.
float Pause_Menu::race_time_scale() {
  if (Race_Manager* race = world().find_first<Race_Manager>()) return race->timeScale;
  // Without a race manager this is no race scene; running at normal speed beats staying frozen.
  report("timeScale", "no Race_Manager in the scene; time scale 1");
  return 1.0f;
}

void Pause_Menu::Pause() {
  if (!raceIsStarted) return;
  engine::AudioListener::set_volume(0.0f);
  engine::time().set_time_scale(0.0f);
  if (engine::Object* panel = pauseMenu.get())
    panel->set_active(true);
  else
    report("pauseMenu", "not set; no pause panel shown");
}

void Pause_Menu::Resume() {
  engine::AudioListener::set_volume(1.0f);
  engine::time().set_time_scale(race_time_scale());
  if (engine::Object* panel = pauseMenu.get())
    panel->set_active(false);
  else
    report("pauseMenu", "not set; no pause panel hidden");
}

void Pause_Menu::Restart() { leave_to(engine::runtime().active_scene_name()); }

void Pause_Menu::Exit() { leave_to(GarageScene); }

void Pause_Menu::leave_to(const std::string& scene) {
  // An unknown scene would leave the race silent behind a loading label for good.
  if (!engine::runtime().has_scene(scene)) {
    report("scene", "no scene named \"" + scene + "\"; nothing loaded");
    // Nothing has been touched yet: a paused race stays paused with its panel up, and Resume still
    // works.
    return;
  }
  engine::AudioListener::set_volume(0.0f);
  // After Pause the scale is still 0 here. The value comes from this scene's race manager, so it
  // is read before the load is requested.
  engine::time().set_time_scale(race_time_scale());
  if (engine::Text* label = Loading.get())
    label->text = kLoadingText;
  else
    report("Loading", "not set; no loading label");
  engine::runtime().load_scene(scene);
}

void Pause_Menu::SetTrue(engine::Object* target) {
  if (target) target->set_active(true);
}

void Pause_Menu::SetFalse(engine::Object* target) {
  if (target) target->set_active(false);
}

void Pause_Menu::ToggleObject(engine::Object* target) {
  if (target) target->set_active(!target->active_self());
}

void Pause_Menu::reflect(engine::TypeBuilder<Pause_Menu>& t) {
  t.field("pauseMenu", &Pause_Menu::pauseMenu);
  t.field("Loading", &Pause_Menu::Loading);
  t.field("GarageScene", &Pause_Menu::GarageScene);
  t.field("raceIsStarted", &Pause_Menu::raceIsStarted);
  t.operation("Pause", &Pause_Menu::Pause);
  t.operation("Resume", &Pause_Menu::Resume);
  t.operation("Restart", &Pause_Menu::Restart);
  t.operation("Exit", &Pause_Menu::Exit);
  t.operation("SetTrue", &Pause_Menu::SetTrue);
  t.operation("SetFalse", &Pause_Menu::SetFalse);
  t.operation("ToggleObject", &Pause_Menu::ToggleObject);
}

}  // namespace Quenlar
