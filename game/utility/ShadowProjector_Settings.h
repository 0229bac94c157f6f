#pragma once
// Sits on a shadow projector's object and hides that object before its first frame when
// "Reflection" holds 2. Nothing in the game writes that key, so the projectors stay visible unless
// a store is edited by hand.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class ShadowProjector_Settings : public engine::Component {
 public:
  void start() override;

  static void reflect(engine::TypeBuilder<ShadowProjector_Settings>&) {}
};

}  // namespace Quenlar
