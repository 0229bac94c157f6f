/*
 * Destroys the whole object, not just this component, once destroyTime seconds have passed since
 * start; smoke is registered by reflect and plays no part in the timing.
 */
#include "game/utility/TimedObjectDetroyer.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace Quenlar {

void TimedObjectDetroyer::start() { start_routine(destroy_later()); }

engine::Routine TimedObjectDetroyer::destroy_later() {
  co_await engine::wait_seconds(destroyTime);
  world().destroy(&object());
}

void TimedObjectDetroyer::reflect(engine::TypeBuilder<TimedObjectDetroyer>& t) {
  t.field("destroyTime", &TimedObjectDetroyer::destroyTime);
  t.field("smoke", &TimedObjectDetroyer::smoke);
}

}  // namespace Quenlar
