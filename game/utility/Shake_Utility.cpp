/*
 * Each update turns the public flags into either a roll or the rotation captured by start().
 * Shake_Now only raises flags through a routine and lowers them after the wait; the movement
 * itself comes from update(). All sources share shakeIntensity, so the last writer sets the
 * strength for whichever source is active.
 */
#include "game/utility/Shake_Utility.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include <cmath>

namespace Quenlar {

namespace {
constexpr float kShakeFrequency = 30.0f;   // rad/s of the roll's sine
constexpr float kFlagDivisor = 10.0f;      // collision and timed shakes: intensity / 10 degrees
constexpr float kRoughGroundDivisor = 1523.0f;  // rough ground: intensity x mph / 1523 degrees
}  // namespace

void Shake_Utility::start() { originalRotation = transform().local_rotation(); }

void Shake_Utility::update() {
  // At intensity 5 a collision peaks at 5 / 10 = 0.5 degrees, and rough ground at 100 mph at 5 x
  // 100 / 1523, about 0.33.
  const float wave = std::sin(engine::time().time() * kShakeFrequency);
  float roll;
  if (collisionShaking)
    roll = wave * shakeIntensity / kFlagDivisor;
  else if (offRoadShaking)
    roll = wave * shakeIntensity * currentSpeed / kRoughGroundDivisor;
  else if (delayShaking)
    roll = wave * shakeIntensity / kFlagDivisor;
  else {
    transform().set_local_rotation(originalRotation);
    return;
  }
  // The roll replaces the rest rotation rather than adding to it.
  transform().set_local_rotation(engine::math::euler(0.0f, 0.0f, roll));
}

void Shake_Utility::Shake_Now(float duration, float Intensity) {
  // A call during a timed shake neither extends it nor changes its strength.
  if (isShaking) return;
  start_routine(ShakeFor(duration, Intensity));
}

engine::Routine Shake_Utility::ShakeFor(float duration, float Intensity) {
  isShaking = true;
  delayShaking = true;
  shakeIntensity = Intensity;
  co_await engine::wait_seconds(duration);
  isShaking = false;
  delayShaking = false;
}

void Shake_Utility::reflect(engine::TypeBuilder<Shake_Utility>& t) {
  t.field("shakeIntensity", &Shake_Utility::shakeIntensity);
  t.field("collisionShaking", &Shake_Utility::collisionShaking);
  t.field("offRoadShaking", &Shake_Utility::offRoadShaking);
  t.field("delayShaking", &Shake_Utility::delayShaking);
  t.field("currentSpeed", &Shake_Utility::currentSpeed);
}

}  // namespace Quenlar
