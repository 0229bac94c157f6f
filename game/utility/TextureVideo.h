#pragma once
// A flip-book: the main texture of its object's own material instance steps through `frames`
// at framesPerSecond of game time, looping.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace engine::render {
class MeshRenderer;
class Texture;
}  // namespace engine::render

namespace Quenlar {

class TextureVideo : public engine::Component {
 public:
  std::vector<engine::Ref<engine::render::Texture>> frames;  // editor: at least one
  float framesPerSecond = 10.0f;                             // editor: frames shown per game second
  engine::Ref<engine::render::MeshRenderer> meshRenderer;    // runtime: the object's renderer, taken at start

  void start() override;
  void update() override;

  static void reflect(engine::TypeBuilder<TextureVideo>& t);
};

}  // namespace Quenlar
