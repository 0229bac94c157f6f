#pragma once
// Parks a car shown in the garage. At creation, only when the scene's name contains "Garage"
// (case-sensitive), on its own object: switches off Car_Position and Car_AI; stops the audio's
// wheel smoke and sparks and switches EasyCarAudio off; switches off Random_Car_Speed when there
// is one; sets the controller's Clutch (revs but no torque) and clears enableWheelEffects. The
// switched-off components therefore never start in the garage. In any other scene it does
// nothing.
//
// The controller also sets enableWheelEffects at its creation (from "Wheel Smoke"). Creation
// callbacks of one object run in component order, so the car template lists Garage_Settings
// after the controller, and the garage's false is the value that stays. A template written the
// other way round would let the controller switch the effects back on; so before the car's first
// frame the component sets Clutch and enableWheelEffects once more, and the parked car never
// smokes in either order.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

#include <string_view>

namespace Quenlar {

class Garage_Settings : public engine::Component {
 public:
  // The text a scene name must contain for the car to be parked.
  static constexpr std::string_view kGarageSceneText = "Garage";

  void awake() override;
  void start() override;

  static void reflect(engine::TypeBuilder<Garage_Settings>& t);

 private:
  bool in_garage() const;
  void hold_controller();
};

}  // namespace Quenlar
