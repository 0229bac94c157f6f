/*
 * Runs one endless routine per cloud, which finds the player once and then turns the sprite at
 * intervals while it is out of view. The visibility callbacks set the flag that the loop tests.
 */
#include "game/utility/Cloud_Billboard.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Quenlar {

void Cloud_Billboard::start() { start_routine(face_player()); }

void Cloud_Billboard::turn() {
  if (engine::Transform* player = target.get()) transform().look_at(*player);
}

engine::Routine Cloud_Billboard::face_player() {
  // The wait gives other components' start-up a chance to create the player car.
  co_await engine::next_frame();
  if (engine::Object* player = world().find_with_tag("Player")) {
    target = &player->transform();
  } else {
    engine::log::once("Cloud_Billboard.player:" + object().path(), engine::LogLevel::Warning,
                      "Cloud_Billboard on '" + object().path() + "': no object tagged 'Player'; the cloud does not turn");
  }
  // This first turn ignores visibility, so the cloud starts out facing the car even when it is in
  // view.
  turn();
  for (;;) {
    if (!isVisible) turn();
    co_await engine::wait_seconds(updateInterval);
  }
}

void Cloud_Billboard::reflect(engine::TypeBuilder<Cloud_Billboard>& t) {
  t.field("updateInterval", &Cloud_Billboard::updateInterval);
  t.field("target", &Cloud_Billboard::target);
  t.field("isVisible", &Cloud_Billboard::isVisible);
}

}  // namespace Quenlar
