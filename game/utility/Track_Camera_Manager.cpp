/*
 * Builds a fresh list of editor markers from the camera transforms on each call and changes no
 * state, in two passes so that the spheres come before the lines.
 */
#include "game/utility/Track_Camera_Manager.h"

#include "engine/core/Object.h"

namespace Quenlar {

namespace {
constexpr float kPointRadius = 1.0f;  // m
const engine::Color kPointColor{0.0f, 1.0f, 0.0f, 1.0f};
const engine::Color kPathColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
}  // namespace

std::vector<TrackCameraGizmo> Track_Camera_Manager::OnDrawGizmos() const {
  std::vector<TrackCameraGizmo> out;
  if (cameraList.empty()) return out;
  using Shape = TrackCameraGizmo::Shape;
  for (size_t i = 1; i < cameraList.size(); ++i)
    if (const engine::Transform* t = cameraList[i].get())
      out.push_back({Shape::Sphere, t->position(), t->position(), kPointRadius, kPointColor});
  for (size_t i = 1; i + 1 < cameraList.size(); ++i) {
    const engine::Transform* a = cameraList[i].get();
    const engine::Transform* b = cameraList[i + 1].get();
    if (a && b) out.push_back({Shape::Line, a->position(), b->position(), 0.0f, kPathColor});
  }
  return out;
}

void Track_Camera_Manager::reflect(engine::TypeBuilder<Track_Camera_Manager>& t) {
  t.field("cameraList", &Track_Camera_Manager::cameraList);
}

}  // namespace Quenlar
