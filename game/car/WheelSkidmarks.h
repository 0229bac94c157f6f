#pragma once
// The per-wheel skid detector. Minimal for now (filled in by the skid marks work later): only the
// member the car controller writes, with its final name and default.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class WheelSkidmarks : public engine::Component {
 public:
  int wheelID = 0;  // this wheel's index in the car's Wheel_Colliders, written by the controller at start

  static void reflect(engine::TypeBuilder<WheelSkidmarks>& t);
};

}  // namespace Quenlar
