#pragma once
// Destroys its object destroyTime game seconds after its start.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine::render {
class ParticleSystem;
}

namespace Quenlar {

class TimedObjectDetroyer : public engine::Component {
 public:
  float destroyTime = 3.0f;                           // game seconds until the object is destroyed
  engine::Ref<engine::render::ParticleSystem> smoke;  // editor: kept for content; nothing reads it

  void start() override;

  static void reflect(engine::TypeBuilder<TimedObjectDetroyer>& t);

 private:
  engine::Routine destroy_later();
};

}  // namespace Quenlar
