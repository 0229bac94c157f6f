/*
 * Turns the component's own transform a little each frame, scaled by the frame's game time so that
 * the speed does not depend on the frame rate.
 */
#include "game/utility/Rotator.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace Quenlar {

void Rotator::awake() { target = &transform(); }

void Rotator::update() {
  // dir is not normalised, so its length multiplies speed: (0, 2, 0) at 100 turns 200 degrees per
  // second about y.
  if (engine::Transform* t = target.get()) t->rotate(dir * (speed * engine::time().delta_time()), engine::Space::Self);
}

void Rotator::reflect(engine::TypeBuilder<Rotator>& t) {
  t.field("target", &Rotator::target);
  t.field("dir", &Rotator::dir);
  t.field("speed", &Rotator::speed);
}

}  // namespace Quenlar
