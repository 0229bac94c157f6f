#include "game/ai/Waypoint_System.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <string>

namespace Quenlar {

void Waypoint_System::reflect(engine::TypeBuilder<Waypoint_System>& t) {
  t.field("lineColor", &Waypoint_System::lineColor);
  t.field("waypoints", &Waypoint_System::waypoints);
  t.field("index", &Waypoint_System::index);
}

void Waypoint_System::rebuild_waypoints() {
  waypoints.clear();
  index = 0;
  append_active_descendants(object());
}

// Depth first, a parent before its children. Inactive objects are skipped with their subtrees, so
// a switched-off branch leaves the loop.
void Waypoint_System::append_active_descendants(engine::Object& parent) {
  for (engine::Object* child : parent.children()) {
    if (child->destroyed() || !child->active_in_hierarchy()) continue;
    child->set_name("Way " + std::to_string(index));
    waypoints.emplace_back(&child->transform());
    index += 1;
    append_active_descendants(*child);
  }
}

}  // namespace Quenlar
