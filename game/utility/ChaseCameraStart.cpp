/*
 * Finds the player car, puts the calling camera high above it and turns the camera toward the
 * car's ray point. The car is returned for the caller to follow.
 */
#include "game/utility/ChaseCameraStart.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/ai/Car_AI.h"

namespace Quenlar {

namespace {
constexpr float kStartHeight = 300.0f;  // m above the car where the camera first appears
}

engine::Object* place_above_player(engine::Component& camera, const std::string& who) {
  engine::Object* player = camera.world().find_with_tag("Player");
  const std::string self_name = who + " on \"" + camera.object().path() + "\"";
  // Leaves before the transform is touched, so without a player the camera keeps its pose.
  if (!player) {
    engine::log::warning(self_name + ": no object tagged \"Player\" one frame after start; the camera stays idle");
    return nullptr;
  }
  engine::Transform& self = camera.transform();
  // The position must be set before look_at(), which aims from where the camera stands. A car at
  // height 2 puts the camera at 302.
  self.set_position(player->transform().position() + engine::Vec3(0.0f, kStartHeight, 0.0f));
  auto* ai = player->get_component<Car_AI>();
  if (engine::Transform* ray = ai ? ai->rayPosition.get() : nullptr)
    self.look_at(ray->position());
  else
    engine::log::warning(self_name + ": player car \"" + player->path() +
                         "\" has no Car_AI.rayPosition; the camera keeps its rotation for the first frame");
  return player;
}

}  // namespace Quenlar
