/*
 * Switches off a car's driving components when the scene is a garage, in two stages: awake
 * disables them and holds the controller, and start applies the hold again. A missing component is
 * logged and the remaining steps still run.
 */
#include "game/utility/customize/Garage_Settings.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/ai/Car_AI.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Random_Car_Speed.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/EasyCarController.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

// A substring match: "Garage_2" parks the car, "garage" does not.
bool Garage_Settings::in_garage() const { return world().name().find(kGarageSceneText) != std::string::npos; }

void Garage_Settings::awake() {
  if (!in_garage()) return;
  if (auto* position = get_component<Car_Position>()) position->set_enabled(false);
  else customize::warn_once(object(), "Garage_Settings: no Car_Position on the car; step skipped");
  if (auto* ai = get_component<Car_AI>()) ai->set_enabled(false);
  else customize::warn_once(object(), "Garage_Settings: no Car_AI on the car; step skipped");
  if (auto* audio = get_component<EasyCarAudio>()) {
    // Effects are stopped while the component is still enabled, before it is switched off.
    audio->Stop_Effects();
    audio->set_enabled(false);
  } else {
    customize::warn_once(object(), "Garage_Settings: no EasyCarAudio on the car; step skipped");
  }
  // This component is optional, so its absence gives no warning.
  if (auto* random_speed = get_component<Random_Car_Speed>()) random_speed->set_enabled(false);
  hold_controller();
}

void Garage_Settings::start() {
  // The scene is tested again because this callback also runs in race scenes, where the clutch
  // must stay free.
  if (in_garage()) hold_controller();
}

void Garage_Settings::hold_controller() {
  if (auto* controller = get_component<EasyCarController>()) {
    controller->Clutch = true;
    controller->enableWheelEffects = false;
  } else {
    customize::warn_once(object(), "Garage_Settings: no EasyCarController on the car; step skipped");
  }
}

void Garage_Settings::reflect(engine::TypeBuilder<Garage_Settings>&) {}

}  // namespace Quenlar
