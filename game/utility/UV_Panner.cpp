/*
 * Derives the texture offset from the game clock on each physics step and keeps no offset of its
 * own.
 */
#include "game/utility/UV_Panner.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Quenlar {

void UV_Panner::DoActivateTrigger() { scroll = !scroll; }

void UV_Panner::fixed_update() {
  if (!scroll) return;
  auto* renderer = get_component<engine::render::MeshRenderer>();
  engine::render::Material* material = renderer ? renderer->shared_material() : nullptr;
  if (!material) {
    // The object's path is part of the log key, so a missing material is reported once per path
    // and not on every step.
    engine::log::once("UV_Panner:" + object().path(), engine::LogLevel::Warning,
                      "UV_Panner on '" + object().path() + "' has no mesh renderer with a material; nothing scrolls");
    return;
  }
  // Absolute time is used, so switching scroll back on jumps to the offset for the current time:
  // at 10 s and speed 0.25 it is 2.5.
  const float t = engine::time().time();
  material->set_main_texture_offset(glm::vec2(t * horizontalScrollSpeed, t * verticalScrollSpeed));
}

void UV_Panner::reflect(engine::TypeBuilder<UV_Panner>& t) {
  t.field("horizontalScrollSpeed", &UV_Panner::horizontalScrollSpeed);
  t.field("verticalScrollSpeed", &UV_Panner::verticalScrollSpeed);
  t.field("scroll", &UV_Panner::scroll);
  t.operation("DoActivateTrigger", &UV_Panner::DoActivateTrigger);
}

}  // namespace Quenlar
