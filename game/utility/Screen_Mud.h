#pragma once
// The full-screen mud overlay: its image fades in while mud is on and out afterwards. Collisions
// of the player car start a run (Apply_Mud), and burning nitro starts one every frame.
//
// Each frame the image's alpha moves toward maxAlpha at rate 15 while mudOn, else toward minAlpha
// at rate 1: alpha += (target - alpha) x clamp01(rate x dt). Only the alpha of the colour taken at
// start changes.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Image;
}

namespace Quenlar {

class Screen_Mud : public engine::Component {
 public:
  engine::Ref<engine::Image> mudImage;  // runtime: the object's own image, taken at start
  engine::Color mudColor;               // runtime: the image's colour at start, with the current alpha
  float minAlpha = 0.0f;                // editor: alpha while mud is off (0..1; scenes must set it)
  float maxAlpha = 0.0f;                // editor: alpha while mud is on (0..1; scenes must set it)
  bool mudOn = false;                   // mud is on (one flag shared by every run)

  // Starts one run of Mud_Duration(delay) on this overlay.
  void Apply_Mud(float delay);
  // Mud on; wait `delay` game seconds and 3 more; mud off. A run that ends clears the flag even
  // while a later run still waits.
  engine::Routine Mud_Duration(float delay);

  void start() override;
  void update() override;

  static void reflect(engine::TypeBuilder<Screen_Mud>& t);

 private:
  void fade(float target, float rate);
};

}  // namespace Quenlar
