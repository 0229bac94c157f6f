#pragma once
// Turns every transform of `billboards` to face the main camera (the enabled camera tagged
// "MainCamera") each frame: trackside signs and crowd cards that always face the player.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class Billboard : public engine::Component {
 public:
  engine::Ref<engine::Transform> mainCamera;             // editor; nothing reads it
  std::vector<engine::Ref<engine::Transform>> billboards;  // editor: the objects to turn

  void update() override;

  static void reflect(engine::TypeBuilder<Billboard>& t);

 private:
  bool reported_ = false;
};

}  // namespace Quenlar
