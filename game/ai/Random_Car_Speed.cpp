#include "game/ai/Random_Car_Speed.h"

#include "engine/core/Runtime.h"
#include "game/car/EasyCarController.h"

namespace Quenlar {

void Random_Car_Speed::reflect(engine::TypeBuilder<Random_Car_Speed>& t) {
  t.field("delayInterval", &Random_Car_Speed::delayInterval);
  t.field("speedMin", &Random_Car_Speed::speedMin);
  t.field("speedMax", &Random_Car_Speed::speedMax);
}

void Random_Car_Speed::start() { start_routine(RandomSpeed()); }

engine::Routine Random_Car_Speed::RandomSpeed() {
  for (;;) {
    // Looked up at every change: the controller may be added or destroyed while the car lives.
    if (EasyCarController* controller = get_component<EasyCarController>()) {
      const float r = world().runtime().random().range(speedMin, speedMax);
      controller->maxSpeed = r;
      controller->originalMaxSpeed = r;
    }
    // A zero or negative interval resumes at the next frame, so the loop never spins inside one.
    co_await engine::wait_seconds(delayInterval);
  }
}

}  // namespace Quenlar
