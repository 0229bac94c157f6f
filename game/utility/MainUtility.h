#pragma once
// The start-up component of the front-end scenes (menu and garage).
//
// At creation, every time its scene loads: the global listener volume and the game-time scale go
// back to 1 (the race's pause menu leaves them at 0 and at the race's scale), "Target FPS" and the
// application's frame-rate target take `targetFPS`, and, unless "FirstRun" already holds 3, the
// first-run values of settings::kFirstRunValues are written in their order, "FirstRun" last.
//
// Each frame: Escape shows or hides `exitMenu`. In developer mode only, H wipes the whole settings
// store (the next creation seeds it again) and E adds 14000 to "Coins"; outside developer mode a
// single key press must not cost a player's progress.
//
// The operations are bound to the scenes' buttons; no code calls them.

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

#include <array>
#include <memory>
#include <string>

namespace Quenlar {

// Quality levels a first run can seed; the settings panel offers one more (5) beyond these.
enum class Quality_Level : int { VeryLow = 0, Low = 1, Medium = 2, High = 3, Ultra = 4 };

class MainUtility : public engine::Component {
 public:
  int targetFPS = 60;                                   // frame-rate target, frames per second
  Quality_Level defaultQualityLevel = Quality_Level::Medium;  // first-run "QualityLevel"
  engine::Ref<engine::AudioSource> clickSound;          // plays its clip on Click_Sound; optional
  engine::Ref<engine::Object> Loading;                  // loading screen shown by LoadLevel; optional
  engine::Ref<engine::Object> exitMenu;                 // exit panel toggled by Escape; optional
  int startingScore = 1400;                             // first-run money, "TotalScores"

  // Quits the application.
  void Exit();
  // Activate, deactivate or flip `target`; a missing target does nothing.
  void SetTrue(engine::Object* target);
  void SetFalse(engine::Object* target);
  void ToggleObject(engine::Object* target);
  // Shows `Loading` (when set) and starts loading scene `name` asynchronously. An unknown scene is
  // logged and nothing is shown, and a load that fails takes the loading screen down again, so it
  // never covers a menu that will not go away.
  void LoadLevel(const std::string& name);
  // Asks the platform to open the link (http and https only).
  void OpenURL(const std::string& val);
  // Plays the clip of `clickSound` once over whatever it plays; nothing when it is unset.
  void Click_Sound();

  void awake() override;
  void update() override;

  static void reflect(engine::TypeBuilder<MainUtility>& t);

 private:
  // Writes the first-run values, "FirstRun" last.
  void seed_first_run();
  // Waits for the pending load; when it fails, logs it and hides `Loading`.
  engine::Routine watch_load();

  std::shared_ptr<engine::SceneLoad> pending_load_;
};

}  // namespace Quenlar

template <>
struct engine::EnumNames<Quenlar::Quality_Level> {
  static constexpr std::array names{"VeryLow", "Low", "Medium", "High", "Ultra"};
};
