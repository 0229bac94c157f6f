#pragma once
// An axle mesh that follows its wheel's height: each frame its world position takes the world y
// of `targetWheel` and keeps its own x and z.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Axle : public engine::Component {
 public:
  engine::Ref<engine::Transform> targetWheel;  // editor: the wheel mesh to follow

  void update() override;

  static void reflect(engine::TypeBuilder<Axle>& t);

 private:
  bool reported_missing_ = false;  // the missing wheel is logged once
};

}  // namespace Quenlar
