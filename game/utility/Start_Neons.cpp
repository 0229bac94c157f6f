/*
 * Pushes one colour into a list of materials, both as main colour and as emission.
 */
#include "game/utility/Start_Neons.h"

#include "engine/render/Material.h"

namespace Quenlar {

void Start_Neons::Update_Neon(const engine::Color& color) {
  // A channel of 2 becomes 2.54 at the default factor, so the emission can go above 1.
  const engine::Color emission = color * emissionIntensity;
  for (const engine::Ref<engine::render::Material>& ref : neonMaterials) {
    engine::render::Material* material = ref.get();
    if (!material) continue;
    material->set_color(color.vec4());
    material->set_color("_EmissionColor", emission.vec4());
  }
}

void Start_Neons::reflect(engine::TypeBuilder<Start_Neons>& t) {
  t.field("neonMaterials", &Start_Neons::neonMaterials);
  t.field("emissionIntensity", &Start_Neons::emissionIntensity);
}

}  // namespace Quenlar
