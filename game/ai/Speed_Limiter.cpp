/*
 * Holds down the top speed of tagged cars while they touch this trigger. The stay handler writes
 * maxSpeed again on each call, replacing what other code set meanwhile, and the exit handler
 * copies originalMaxSpeed back, a value nothing here changes.
 */
#include "game/ai/Speed_Limiter.h"

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "game/car/EasyCarController.h"
#include "game/utility/Racer_Nitro.h"

namespace Quenlar {

void Speed_Limiter::on_trigger_stay(engine::Collider& other) {
  engine::Object& car = other.object();
  if (car.compare_tag(PlayerTag)) {
    if (auto* controller = car.get_component<EasyCarController>()) controller->maxSpeed = playerSpeed;
  }
  // A player does not return early above, so if both tags hold the same text, racerSpeed is
  // written last and wins.
  if (!car.compare_tag(RacerTag)) return;
  if (auto* controller = car.get_component<EasyCarController>()) controller->maxSpeed = racerSpeed;
  if (auto* nitro = car.get_component<Racer_Nitro>()) nitro->inSpeedLimiter = true;
}

void Speed_Limiter::on_trigger_exit(engine::Collider& other) {
  engine::Object& car = other.object();
  const bool racer = car.compare_tag(RacerTag);
  if (!car.compare_tag(PlayerTag) && !racer) return;
  if (auto* controller = car.get_component<EasyCarController>()) controller->maxSpeed = controller->originalMaxSpeed;
  if (!racer) return;
  if (auto* nitro = car.get_component<Racer_Nitro>()) nitro->inSpeedLimiter = false;
}

void Speed_Limiter::reflect(engine::TypeBuilder<Speed_Limiter>& t) {
  t.field("PlayerTag", &Speed_Limiter::PlayerTag);
  t.field("playerSpeed", &Speed_Limiter::playerSpeed);
  t.field("RacerTag", &Speed_Limiter::RacerTag);
  t.field("racerSpeed", &Speed_Limiter::racerSpeed);
}

}  // namespace Quenlar
