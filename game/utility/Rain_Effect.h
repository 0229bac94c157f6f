#pragma once
// A car's rain: when the car starts in the scene named rainScene its rain effect is switched on
// and its wheel effects are set to this component's enableWheelEffects; in any other scene the
// rain effect is switched off and the wheel effects are left alone.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace engine {
class Object;
}

namespace Quenlar {

class Rain_Effect : public engine::Component {
 public:
  std::string rainScene = "Race_Track_2";  // the scene in which the car shows rain
  engine::Ref<engine::Object> rainEffect;  // editor: the car's rain effect
  bool enableWheelEffects = false;         // the car's wheel effects in the rain scene

  void start() override;

  static void reflect(engine::TypeBuilder<Rain_Effect>& t);
};

}  // namespace Quenlar
