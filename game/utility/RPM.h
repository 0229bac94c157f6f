#pragma once
// The player car's rev gauge: a filled rev bar, a needle turned by a radial fill image, the speed
// label and the gear label. It binds the car (tagged "Player") one frame after its start, when
// the race manager has spawned it, and is idle until then.
//
// Each frame: the needle's local rotation is -a degrees about the screen's z axis, a = the
// radial image's fill x 360 clamped to minAngle..maxAngle; rpm follows the car's Revs by
// clamp01(5 x dt); the bar shows clamp(rpm - 0.1, 0.07, 0.7); the speed label is currentSpeed x
// speedMultiplier rounded to the nearest integer (halves to even) and " km"; the gear label is
// currentGear + 1. A radial image that is not Filled with the Radial360 method stops the step
// with a warning, every frame.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace Quenlar {

class EasyCarController;

class RPM : public engine::Component {
 public:
  engine::Ref<engine::Image> rpmSlider;       // editor: rev bar (fill amount)
  engine::Ref<engine::Text> speed;            // editor: speed label
  engine::Ref<engine::Text> gear;             // editor: gear label
  float speedMultiplier = 1.7f;               // displayed number per mph of the controller
  engine::Ref<engine::Image> radialImage;     // editor: Filled + Radial360; its fill turns the needle
  engine::Ref<engine::RectTransform> targetObject;  // editor: the needle
  float minAngle = 30.0f;                     // degrees, smallest needle angle
  float maxAngle = 300.0f;                    // degrees, largest needle angle
  engine::Ref<EasyCarController> carController;  // runtime: the player car's controller
  float rpm = 0.0f;                           // runtime: smoothed revs

  void start() override;
  void update() override;

  static void reflect(engine::TypeBuilder<RPM>& t);

  // The speed label's text for a speed in mph: nearest integer of mph x multiplier (halves go to
  // the even neighbour) followed by " km".
  static std::string speed_text(float mph, float multiplier);

 private:
  engine::Routine find_player();
};

}  // namespace Quenlar
