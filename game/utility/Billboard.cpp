/*
 * Points the listed transforms at the main camera's position, looking the camera up anew each
 * frame.
 */
#include "game/utility/Billboard.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace Quenlar {

void Billboard::update() {
  engine::render::Camera* camera = engine::render::Camera::main();
  if (!camera) {
    // The flag is not reset when a camera returns, so each component warns at most once.
    if (!reported_)
      engine::log::warning("Billboard on \"" + object().path() +
                           "\": no enabled camera tagged \"MainCamera\"; the billboards keep their rotation");
    reported_ = true;
    return;
  }
  const engine::Vec3 eye = camera->transform().position();
  // Empty or dead entries are skipped.
  for (const auto& b : billboards)
    if (engine::Transform* t = b.get()) t->look_at(eye);
}

void Billboard::reflect(engine::TypeBuilder<Billboard>& t) {
  t.field("mainCamera", &Billboard::mainCamera);
  t.field("billboards", &Billboard::billboards);
}

}  // namespace Quenlar
