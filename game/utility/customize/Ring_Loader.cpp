/*
 * Shows one rim style on four wheels at once and remembers the choice. A restored choice and a new
 * one take the same path: start hands the stored id to Select_Ring, which checks it against
 * rings_1, hides every style, shows the chosen one and saves the id. A gap in the arrays costs
 * only the rim that is missing, not the whole selection.
 */
#include "game/utility/customize/Ring_Loader.h"

#include "engine/core/Object.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/customize/CustomizeParts.h"

#include <array>
#include <string>

namespace Quenlar {

void Ring_Loader::start() { Select_Ring(settings::read(settings::car_ring(carID))); }

void Ring_Loader::Select_Ring(int id) {
  if (!customize::index_in_range(id, rings_1.size(), object(), "Ring_Loader.Select_Ring", "rings_1")) return;
  // Pointers, so that no array is copied; wheel index w stands for rings_(w + 1).
  const std::array<const std::vector<engine::Ref<engine::Object>>*, 4> wheels{&rings_1, &rings_2, &rings_3, &rings_4};
  // The element of one wheel's array, or null (logged once) when the array is short or the entry
  // is empty.
  auto element = [&](std::size_t wheel, std::size_t i) -> engine::Object* {
    const auto& set = *wheels[wheel];
    // Wheel 1 with i = 2 gives "rings_2[2]".
    const std::string field = "rings_" + std::to_string(wheel + 1) + "[" + std::to_string(i) + "]";
    if (i >= set.size()) {
      customize::warn_once(object(), "Ring_Loader: " + field + " missing (the array is shorter than rings_1); skipped");
      return nullptr;
    }
    if (!set[i]) customize::warn_once(object(), "Ring_Loader: " + field + ": none; skipped");
    return set[i].get();
  };
  // All hiding ends before any showing begins, so an object listed under two styles still ends up
  // visible when either is chosen.
  for (std::size_t i = 0; i < rings_1.size(); ++i)
    for (std::size_t w = 0; w < wheels.size(); ++w)
      if (engine::Object* rim = element(w, i)) rim->set_active(false);
  for (std::size_t w = 0; w < wheels.size(); ++w)
    if (engine::Object* rim = element(w, static_cast<std::size_t>(id))) rim->set_active(true);
  settings::write(settings::car_ring(carID), id);
}

void Ring_Loader::reflect(engine::TypeBuilder<Ring_Loader>& t) {
  t.field("carID", &Ring_Loader::carID);
  t.field("rings_1", &Ring_Loader::rings_1);
  t.field("rings_2", &Ring_Loader::rings_2);
  t.field("rings_3", &Ring_Loader::rings_3);
  t.field("rings_4", &Ring_Loader::rings_4);
  t.operation("Select_Ring", &Ring_Loader::Select_Ring);
}

}  // namespace Quenlar
