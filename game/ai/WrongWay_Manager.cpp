/*
 * Keeps one gate behind the player closed and the others open. start() lists the objects below
 * this one and gives each trigger its index, and a gate the player leaves hands that index back
 * through Select_Trigger. The order of blockers therefore decides which gate is closed, and the
 * list must not be reordered after numbering.
 */
#include "game/ai/WrongWay_Manager.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/ai/WrongWay_Trigger.h"

#include <string>

namespace Quenlar {

void WrongWay_Manager::report(const engine::Object& gate, const char* what) const {
  engine::log::once("WrongWay_Manager." + std::string(what) + ":" + gate.path(), engine::LogLevel::Warning,
                    "WrongWay_Manager on '" + object().path() + "': the object '" + gate.path() +
                        "' below it has no " + what + "; it is skipped as a gate");
}

void WrongWay_Manager::start() {
  blockers.clear();
  const engine::Object* self = &object();
  object().walk(false, [&](const engine::Object& o) {
    if (&o != self) blockers.emplace_back(const_cast<engine::Object*>(&o));
    return true;
  });
  for (size_t i = 0; i < blockers.size(); ++i) {
    engine::Object* gate = blockers[i].get();
    if (!gate) continue;
    // The number is the position in blockers, and an object without a trigger still uses one up,
    // so blockerID stays valid as an index.
    if (auto* trigger = gate->get_component<WrongWay_Trigger>())
      trigger->blockerID = static_cast<int>(i);
    else
      report(*gate, "WrongWay_Trigger");
    if (auto* renderer = gate->get_component<engine::render::MeshRenderer>())
      renderer->set_enabled(false);
    else
      report(*gate, "mesh renderer");
  }
}

void WrongWay_Manager::Select_Trigger(int id) {
  const int count = static_cast<int>(blockers.size());
  // With no gates the count is 0 and every id is refused, so the wrap-around below never computes
  // index -1.
  if (id < 0 || id >= count) {
    engine::log::once("WrongWay_Manager.id:" + object().path(), engine::LogLevel::Warning,
                      "WrongWay_Manager on '" + object().path() + "': gate " + std::to_string(id) +
                          " is not one of its " + std::to_string(count) + " gates; nothing is closed");
    return;
  }
  auto set_gate = [&](engine::Object* gate, bool solid) {
    if (!gate) return;
    if (auto* box = gate->get_component<engine::BoxCollider>())
      box->set_is_trigger(!solid);
    else
      report(*gate, "box collider");
    if (auto* trigger = gate->get_component<WrongWay_Trigger>()) trigger->showRenderer = solid;
  };
  // Opening all gates first means the previously closed one needs no tracking. With 4 gates, id 2
  // closes gate 1 and id 0 closes gate 3.
  for (const engine::Ref<engine::Object>& gate : blockers) set_gate(gate.get(), false);
  set_gate(blockers[id == 0 ? count - 1 : id - 1].get(), true);
  currentBlocker = id;
}

void WrongWay_Manager::reflect(engine::TypeBuilder<WrongWay_Manager>& t) {
  t.field("blockers", &WrongWay_Manager::blockers);
  t.field("currentBlocker", &WrongWay_Manager::currentBlocker);
  t.operation("Select_Trigger", &WrongWay_Manager::Select_Trigger);
}

}  // namespace Quenlar
