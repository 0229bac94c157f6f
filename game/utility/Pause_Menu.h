#pragma once
// Pause, resume, restart and exit of a race scene (one per race scene). The operations are bound
// to the pause key and to buttons; SetTrue, SetFalse and ToggleObject serve the panels' buttons.
//
//   Pause    only once the race runs (raceIsStarted): listener volume 0, game time scale 0, the
//            pause panel shown. Physics and every game-time wait stand still.
//   Resume   listener volume 1, game time scale := the race manager's timeScale, panel hidden
//            (also without a pause before it).
//   Restart  listener volume 0, time scale := timeScale, "Loading..." on `Loading`, the active
//            scene loaded again (at the end of this frame).
//   Exit     the same, loading `GarageScene`.
//
// The listener volume stays 0 after restart and exit until the next scene's start sets it to 1;
// the global listener volume outlives scenes.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <string_view>

namespace engine {
class Text;
}

namespace Quenlar {

class Pause_Menu : public engine::Component {
 public:
  engine::Ref<engine::Object> pauseMenu;  // the pause panel; required
  engine::Ref<engine::Text> Loading;      // shows "Loading..." before a scene load; required
  std::string GarageScene = "Garage";     // the scene Exit loads
  bool raceIsStarted = false;             // runtime: pausing allowed; set at the release

  void Pause();
  void Resume();
  void Restart();
  void Exit();
  // Show, hide or flip `target`; a missing target does nothing.
  void SetTrue(engine::Object* target);
  void SetFalse(engine::Object* target);
  void ToggleObject(engine::Object* target);

  static void reflect(engine::TypeBuilder<Pause_Menu>& t);

 private:
  // The scene's race manager's timeScale; 1 (logged once) in a scene without one.
  float race_time_scale();
  void leave_to(const std::string& scene);
  void report(std::string_view what, std::string_view line);
};

}  // namespace Quenlar
