#pragma once
// Trackside camera points, a list of transforms shown as markers while editing a track: green
// spheres of radius 1 at elements 1 .. n-1 joined by yellow lines in list order. Element 0 is
// never drawn. Nothing happens at run time; the markers are handed to whatever draws editor aids.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

// One editor marker: a sphere at `from` (radius in m) or a line from `from` to `to`.
struct TrackCameraGizmo {
  enum class Shape { Sphere, Line };
  Shape shape = Shape::Sphere;
  engine::Vec3 from{0.0f};
  engine::Vec3 to{0.0f};
  float radius = 0.0f;
  engine::Color color;
};

class Track_Camera_Manager : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> cameraList;  // editor: camera points; element 0 unused

  // The markers in drawing order: every sphere, then every line. Entries that are not set are
  // left out, with the lines that touch them.
  std::vector<TrackCameraGizmo> OnDrawGizmos() const;

  static void reflect(engine::TypeBuilder<Track_Camera_Manager>& t);
};

}  // namespace Quenlar
