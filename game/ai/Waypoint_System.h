#pragma once
// The path a computer driver follows: a closed loop of waypoint transforms in driving order (the
// last waypoint leads back to the first). The list is authored: the track tools call
// rebuild_waypoints() after placing the points and the scene document stores the result; during
// a race the component does nothing and the drivers read the stored list.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class Waypoint_System : public engine::Component {
 public:
  engine::Color lineColor{1.0f, 0.0f, 0.0f, 1.0f};        // colour of the path's guide lines in authoring views
  std::vector<engine::Ref<engine::Transform>> waypoints;  // in driving order; a loop
  int index = 0;                                          // counter of the last rebuild (= number of waypoints found)

  // Rebuilds `waypoints` from the hierarchy: every active transform below this object, depth
  // first with a parent before its children (this object itself excluded), renamed "Way " + its
  // position in the list. A tool operation: renaming scene objects during a race would break
  // name lookups, so nothing in the frame loop calls it.
  void rebuild_waypoints();

  static void reflect(engine::TypeBuilder<Waypoint_System>& t);

 private:
  void append_active_descendants(engine::Object& parent);
};

}  // namespace Quenlar
