#pragma once
// Garage selector for the ride height, bound to a slider. Set_Suspension sends the slider's value
// to the first Suspension_Loader in the scene (so only the display car may carry one in the
// garage). Update_Slider shows that loader's stored offset on the slider; it runs by itself once,
// at the end of the frame of this component's start (a display car made later is not seen, so
// the car panel's browse buttons call it too). Both do nothing without a slider or a loader.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Slider;
}

namespace Quenlar {

class Car_Suspension : public engine::Component {
 public:
  engine::Ref<engine::Slider> suspensionDistance;  // the ride-height slider, metres of offset

  void Set_Suspension();
  // The slider's value := the stored offset of the first Suspension_Loader, without notifying
  // the slider's listeners (showing a value is not choosing it; a notify would write the store).
  void Update_Slider();

  void start() override;

  static void reflect(engine::TypeBuilder<Car_Suspension>& t);

 private:
  engine::Routine Update_Slider_Later();
};

}  // namespace Quenlar
