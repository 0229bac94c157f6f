/*
 * Finds a group's members by searching the world on each call, so no member list has to be kept up
 * to date.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/core/World.h"
#include "engine/ui/Toggle.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : world().find_all<Toggle>())
    if (t->group.get() == this) out.push_back(t);
  return out;
}

bool ToggleGroup::any_toggles_on() const {
  for (Toggle* t : toggles())
    if (t->is_on()) return true;
  return false;
}

void ToggleGroup::set_all_toggles_off() {
  const bool keep = allow_switch_off;
  // Toggle::set refuses to switch off the last member while this is false, so it is raised during
  // the loop.
  allow_switch_off = true;
  for (Toggle* t : toggles()) t->set_is_on(false);
  allow_switch_off = keep;
}

void ToggleGroup::reflect(TypeBuilder<ToggleGroup>& t) { t.field("allow_switch_off", &ToggleGroup::allow_switch_off); }

}  // namespace engine
