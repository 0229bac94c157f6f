#pragma once
// A cloud sprite that turns toward the player car: once a frame after its start, then every
// updateInterval seconds while no camera sees it, so a visible cloud never turns in view.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Transform;
}

namespace Quenlar {

class Cloud_Billboard : public engine::Component {
 public:
  float updateInterval = 1.0f;            // game seconds between re-orientations
  engine::Ref<engine::Transform> target;  // runtime: the player car
  bool isVisible = false;                 // runtime: a camera sees the object

  void start() override;
  void on_became_visible() override { isVisible = true; }
  void on_became_invisible() override { isVisible = false; }

  static void reflect(engine::TypeBuilder<Cloud_Billboard>& t);

 private:
  engine::Routine face_player();
  void turn();
};

}  // namespace Quenlar
