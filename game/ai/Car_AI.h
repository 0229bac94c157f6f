#pragma once
// The computer driver. Minimal for now (filled in by the computer driver work later): only the
// member the car controller reads, with its final name.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Car_AI : public engine::Component {
 public:
  // Origin of the sensor rays and of the controller's ground ray; placed under the chassis so a
  // 3 m ray down reaches the ground without touching the car's own collider.
  engine::Ref<engine::Transform> rayPosition;

  static void reflect(engine::TypeBuilder<Car_AI>& t);
};

}  // namespace Quenlar
