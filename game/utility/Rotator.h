#pragma once
// Spins its object about its own axes by dir x speed degrees per game second.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Transform;
}

namespace Quenlar {

class Rotator : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;  // runtime: the rotated object, its own transform
  engine::Vec3 dir{0.0f};                 // editor: rotation axis weights (x, y, z)
  float speed = 100.0f;                   // degrees per second along dir

  void awake() override;
  void update() override;

  static void reflect(engine::TypeBuilder<Rotator>& t);
};

}  // namespace Quenlar
