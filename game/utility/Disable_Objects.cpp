/*
 * Sets every listed object to one shared active state, once through a routine started in start()
 * and again whenever Update_Objects() is called.
 */
#include "game/utility/Disable_Objects.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <string>

namespace Quenlar {

void Disable_Objects::start() { start_routine(Update_Objects_Later()); }

engine::Routine Disable_Objects::Update_Objects_Later() {
  // Running earlier would let another component's start-up in the same frame undo the result.
  co_await engine::end_of_frame();
  Update_Objects();
}

void Disable_Objects::Update_Objects() {
  for (size_t i = 0; i < targets.size(); ++i) {
    if (engine::Object* target = targets[i].get()) {
      target->set_active(isActive);
      continue;
    }
    // The key includes the index, so each empty slot is logged once, however often the list is
    // applied.
    engine::log::once("Disable_Objects.targets:" + object().path() + ":" + std::to_string(i),
                      engine::LogLevel::Warning,
                      object().path() + ": Disable_Objects.targets[" + std::to_string(i) + "]: none; skipped");
  }
}

void Disable_Objects::reflect(engine::TypeBuilder<Disable_Objects>& t) {
  t.field("isActive", &Disable_Objects::isActive);
  t.field("targets", &Disable_Objects::targets);
  t.operation("Update_Objects", &Disable_Objects::Update_Objects);
}

}  // namespace Quenlar
