/*
 * Turns the object a little further around its target each frame, and warns once while there is no
 * target.
 */
#include "game/utility/CameraRotator.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace Quenlar {

void CameraRotator::update() {
  engine::Object* centre = target.get();
  if (!centre) {
    if (!reported_)
      engine::log::warning("CameraRotator on \"" + object().path() + "\": target is not set; the orbit is skipped");
    reported_ = true;
    return;
  }
  // Scaling by the frame time keeps the orbit independent of frame rate: 20 degrees per second
  // over a 0.02 s frame is a 0.4 degree step.
  transform().rotate_around(centre->transform().position(), engine::Vec3(0.0f, 1.0f, 0.0f),
                            speed * engine::time().delta_time());
}

void CameraRotator::reflect(engine::TypeBuilder<CameraRotator>& t) {
  t.field("target", &CameraRotator::target);
  t.field("speed", &CameraRotator::speed);
}

}  // namespace Quenlar
