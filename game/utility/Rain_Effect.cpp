/*
 * Decides once, at the car's start, whether it shows rain, by comparing the world's name with
 * rainScene. The match is exact, including case, so renaming the scene means changing rainScene
 * too.
 */
#include "game/utility/Rain_Effect.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/car/EasyCarController.h"

namespace Quenlar {

void Rain_Effect::start() {
  engine::Object* rain = rainEffect.get();
  if (!rain)
    engine::log::once("Rain_Effect.rainEffect:" + object().path(), engine::LogLevel::Warning,
                      "Rain_Effect on '" + object().path() + "': rainEffect is not set; the car shows no rain");
  if (world().name() != rainScene) {
    if (rain) rain->set_active(false);
    return;
  }
  if (rain) rain->set_active(true);
  // Reached even when rainEffect is not set, so the wheel effects follow the scene regardless of
  // the rain object.
  if (auto* controller = get_component<EasyCarController>()) controller->enableWheelEffects = enableWheelEffects;
}

void Rain_Effect::reflect(engine::TypeBuilder<Rain_Effect>& t) {
  t.field("rainScene", &Rain_Effect::rainScene);
  t.field("rainEffect", &Rain_Effect::rainEffect);
  t.field("enableWheelEffects", &Rain_Effect::enableWheelEffects);
}

}  // namespace Quenlar
