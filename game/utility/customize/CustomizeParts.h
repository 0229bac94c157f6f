#pragma once
// Pieces shared by the garage loaders and selectors: finding a component on the display car,
// range checks that log and refuse, and the "show one entry of a set" step of the part loaders.

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace Quenlar::customize {

// The tag of the car shown in the garage (the car panel creates it).
inline constexpr std::string_view kDisplayCarTag = "Player";

// The first T on the display car (the first active object tagged "Player") or on its active
// children, depth first; null when there is no display car or it has no T. A car destroyed in
// this frame is already gone from the lookup, so a swap in the same frame finds the new car.
template <class T> T* find_on_display_car(const engine::World& world) {
  const engine::Object* car = world.find_with_tag(kDisplayCarTag);
  return car ? car->get_component_in_children<T>(false) : nullptr;
}

// True when 0 <= index < size; otherwise logs "<owner>: <operation>: index <index> outside
// <field> (<size> entries); skipped" as a warning and returns false.
bool index_in_range(int index, std::size_t size, const engine::Object& owner, std::string_view operation,
                    std::string_view field);

// Deactivates every entry of `set` and activates set[index]. Refuses (logs, changes nothing) an
// index outside the set; empty entries are skipped with a warning. Returns whether the index was
// valid, so the caller saves only a choice that could be shown.
bool show_only(const std::vector<engine::Ref<engine::Object>>& set, int index, const engine::Object& owner,
               std::string_view operation, std::string_view field);

// Logs "<owner>: <what>" as a warning once per owner and text.
void warn_once(const engine::Object& owner, std::string_view what);

}  // namespace Quenlar::customize
