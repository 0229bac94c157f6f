/*
 * Runs one gate's side of the wrong-way check. The exit callback passes blockerID up to the
 * manager, which answers by setting showRenderer on its gates; the routine begun in start() polls
 * that flag and the player's distance to switch the mesh. The two halves meet only in
 * showRenderer, so a change becomes visible at the next poll, up to one game second later.
 */
#include "game/ai/WrongWay_Trigger.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/ai/WrongWay_Manager.h"

#include <glm/geometric.hpp>

namespace Quenlar {

void WrongWay_Trigger::start() { start_routine(gate_sequence()); }

engine::Routine WrongWay_Trigger::gate_sequence() {
  co_await engine::next_frame();
  auto* gate = get_component<engine::BoxCollider>();
  if (!gate) {
    engine::log::once("WrongWay_Trigger.box:" + object().path(), engine::LogLevel::Warning,
                      "WrongWay_Trigger on '" + object().path() + "' has no box collider; racers are not let through");
  } else {
    // Racers are gathered once, here; an object that gets the tag later is not included.
    for (engine::Object* racer : world().find_all_with_tag("Racer"))
      for (engine::Collider* part : racer->get_components_in_children<engine::Collider>(true))
        engine::physics::ignore_collision(*part, *gate);
  }
  co_await engine::wait_seconds(1.0f);
  for (;;) {
    if (auto* renderer = get_component<engine::render::MeshRenderer>()) {
      bool near = false;
      // The player is looked up only for a solid gate. If none is found, near stays false and the
      // mesh stays hidden.
      if (showRenderer) {
        if (engine::Object* player = world().find_with_tag("Player"))
          near = glm::distance(transform().position(), player->transform().position()) < 70.0f;
      }
      renderer->set_enabled(showRenderer && near);
    }
    co_await engine::wait_seconds(1.0f);
  }
}

void WrongWay_Trigger::on_trigger_exit(engine::Collider& other) {
  if (!other.object().compare_tag("Player")) return;
  if (auto* manager = get_component_in_parent<WrongWay_Manager>()) {
    manager->Select_Trigger(blockerID);
  } else {
    engine::log::once("WrongWay_Trigger.manager:" + object().path(), engine::LogLevel::Warning,
                      "WrongWay_Trigger on '" + object().path() + "' has no WrongWay_Manager above it");
  }
}

void WrongWay_Trigger::reflect(engine::TypeBuilder<WrongWay_Trigger>& t) {
  t.field("blockerID", &WrongWay_Trigger::blockerID);
  t.field("showRenderer", &WrongWay_Trigger::showRenderer);
}

}  // namespace Quenlar
