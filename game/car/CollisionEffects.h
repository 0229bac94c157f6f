#pragma once
// Collision sound and sparks for the other colliders of a car (body parts): it plays them through
// the EasyCarAudio of the car's root, without the player's camera shake or mud splash.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class EasyCarAudio;

class CollisionEffects : public engine::Component {
 public:
  bool sparks = true;                // editor: react to collisions at all
  engine::Ref<EasyCarAudio> carAudio;  // the car root's audio, found before the first frame

  void start() override;
  void on_collision_enter(const engine::Collision& c) override;
  void on_collision_exit(const engine::Collision& c) override;

  static void reflect(engine::TypeBuilder<CollisionEffects>& t);
};

}  // namespace Quenlar
