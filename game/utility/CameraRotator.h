#pragma once
// Orbits its object around the vertical axis through `target`'s position at `speed` degrees per
// second of game time (menu and garage showcases, trackside fly-bys).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class CameraRotator : public engine::Component {
 public:
  engine::Ref<engine::Object> target;  // editor: the orbit centre
  float speed = 20.0f;                 // degrees per second

  void update() override;

  static void reflect(engine::TypeBuilder<CameraRotator>& t);

 private:
  bool reported_ = false;
};

}  // namespace Quenlar
