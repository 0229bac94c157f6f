/*
 * Copies three per-car values into the first chase camera of each type when the car starts; a type
 * absent from the scene is skipped without a message.
 */
#include "game/utility/CustomCameraView.h"

#include "engine/core/World.h"
#include "game/utility/SmoothFollow.h"
#include "game/utility/SmoothFollow2.h"

namespace Quenlar {

void CustomCameraView::start() {
  if (auto* first = world().find_first<SmoothFollow>()) {
    first->distance = distance;
    first->height = height;
    // The whole offset is replaced, so any sideways or forward part set on the camera is lost.
    first->offset = engine::Vec3(0.0f, heightOffset, 0.0f);
  }
  if (auto* second = world().find_first<SmoothFollow2>()) {
    second->distance = distance;
    second->height = height;
    second->Angle = heightOffset;
  }
}

void CustomCameraView::reflect(engine::TypeBuilder<CustomCameraView>& t) {
  t.field("distance", &CustomCameraView::distance);
  t.field("height", &CustomCameraView::height);
  t.field("heightOffset", &CustomCameraView::heightOffset);
}

}  // namespace Quenlar
