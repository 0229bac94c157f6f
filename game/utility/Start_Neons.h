#pragma once
// The start lights of a race scene: the countdown sets the colour of every neon material, with
// an emission of the same colour scaled by `emissionIntensity`. Materials are shared assets, so
// every renderer that uses one changes with it.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace engine::render {
class Material;
}

namespace Quenlar {

class Start_Neons : public engine::Component {
 public:
  std::vector<engine::Ref<engine::render::Material>> neonMaterials;  // the lights' materials
  float emissionIntensity = 1.27f;  // factor of the emission colour over the main colour

  // For each material: main colour := color; "_EmissionColor" := color x emissionIntensity (all
  // four channels). A material that is gone is skipped.
  void Update_Neon(const engine::Color& color);

  static void reflect(engine::TypeBuilder<Start_Neons>& t);
};

}  // namespace Quenlar
