#pragma once
// Ride height: sits on the car's body object and raises it by the stored offset
// "Car"+carID+"Suspension" (metres, float). Acts at creation, before any start, so the body is at
// its height from the car's first frame; the offset always counts from the modelled position, so
// a new value replaces the old one instead of adding to it.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Suspension_Loader : public engine::Component {
 public:
  int carID = 0;                     // the car's index in the keys
  engine::Vec3 originalPosition{0};  // the object's local position at creation, metres (runtime)

  // Saves `value`, then local position := originalPosition + (0, value, 0). A value that is not
  // finite is logged and changes nothing.
  void Select_Suspension(float value);

  void awake() override;

  static void reflect(engine::TypeBuilder<Suspension_Loader>& t);
};

}  // namespace Quenlar
