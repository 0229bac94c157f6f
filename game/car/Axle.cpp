/*
 * Levels an axle mesh with its wheel by rewriting only its world height in update(); while
 * targetWheel is empty the axle keeps its last position and a single error is logged.
 */
#include "game/car/Axle.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Quenlar {

void Axle::reflect(engine::TypeBuilder<Axle>& t) { t.field("targetWheel", &Axle::targetWheel); }

void Axle::update() {
  engine::Transform* wheel = targetWheel.get();
  if (!wheel) {
    if (!reported_missing_) {
      reported_missing_ = true;
      engine::log::error("Axle on \"" + object().path() + "\": targetWheel: not set; the axle stays where it is");
    }
    return;
  }
  const engine::Vec3 own = transform().position();
  transform().set_position({own.x, wheel->position().y, own.z});
}

}  // namespace Quenlar
