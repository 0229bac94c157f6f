#pragma once
// Varies a computer car's top speed: from the car's start, and then every `delayInterval` game
// seconds for as long as the car lives, the controller's maxSpeed and originalMaxSpeed both take a
// new uniformly random value in [speedMin, speedMax] (mph). Because originalMaxSpeed changes too,
// a speed-limiter zone restores the latest random value when the car leaves it. Optional on a car
// template; the first change happens before the race is released.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Random_Car_Speed : public engine::Component {
 public:
  float delayInterval = 5.0f;  // game seconds between changes
  float speedMin = 40.0f;      // mph, lowest top speed (included)
  float speedMax = 110.0f;     // mph, highest top speed (included)

  void start() override;

  static void reflect(engine::TypeBuilder<Random_Car_Speed>& t);

 private:
  // The endless change loop. A car without an EasyCarController gets no change but the loop keeps
  // running, so a controller that appears later is picked up at the next change.
  engine::Routine RandomSpeed();
};

}  // namespace Quenlar
