/*
 * Forwards a body part's collisions to the sound and spark code on the car's root. start() must
 * find that EasyCarAudio first, because both callbacks do nothing without it.
 */
#include "game/car/CollisionEffects.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/car/EasyCarAudio.h"

namespace Quenlar {

void CollisionEffects::reflect(engine::TypeBuilder<CollisionEffects>& t) {
  t.field("sparks", &CollisionEffects::sparks);
  t.field("carAudio", &CollisionEffects::carAudio);
}

void CollisionEffects::start() {
  // Replaces whatever the field held before, so an assigned value does not survive start().
  carAudio = object().root()->get_component<EasyCarAudio>();
  if (!carAudio) {
    const std::string key = "CollisionEffects on \"" + object().path() + "\": carAudio";
    engine::log::once(key, engine::LogLevel::Error, key + ": no EasyCarAudio on the car's root; collisions are skipped");
  }
}

void CollisionEffects::on_collision_enter(const engine::Collision& c) {
  EasyCarAudio* audio = carAudio.get();
  if (!sparks || !audio) return;
  const float v = engine::math::magnitude(c.relative_velocity);
  // The threshold is read from the root's audio, so body parts and the root react from the same
  // speed.
  if (v > audio->collisionVelocity) audio->collision_sound_and_sparks(c, v);
}

void CollisionEffects::on_collision_exit(const engine::Collision&) {
  if (EasyCarAudio* audio = carAudio.get()) audio->sparks_off();
}

}  // namespace Quenlar
