#pragma once
// Per-car camera distances. When its car starts, it pushes them into the scene's first chase
// cameras: SmoothFollow takes distance, height and a look-point offset of (0, heightOffset, 0);
// SmoothFollow2 takes distance, height and heightOffset as its pitch offset in degrees. With
// several cars carrying one, the last to start wins.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class CustomCameraView : public engine::Component {
 public:
  float distance = 0.0f;      // m, back distance of both chase cameras
  float height = 0.0f;        // m, height of both chase cameras
  float heightOffset = 0.0f;  // m of look-point lift (first camera), degrees of pitch (second)

  void start() override;

  static void reflect(engine::TypeBuilder<CustomCameraView>& t);
};

}  // namespace Quenlar
