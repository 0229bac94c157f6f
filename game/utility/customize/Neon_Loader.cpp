/*
 * Tints the material of the Projector on the same object with the chosen neon colour and stores
 * the index; start sends the stored index through the same method.
 */
#include "game/utility/customize/Neon_Loader.h"

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Projector.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void Neon_Loader::start() { Select_Neon(settings::read(settings::car_neon(carID))); }

void Neon_Loader::Select_Neon(int id) {
  // Returning here skips the save as well, so an invalid id leaves the stored one alone.
  if (!customize::index_in_range(id, neons.size(), object(), "Neon_Loader.Select_Neon", "neons")) return;
  auto* projector = get_component<engine::render::Projector>();
  engine::render::Material* material = projector ? projector->material.get() : nullptr;
  if (material) {
    const engine::Color& c = neons[static_cast<std::size_t>(id)];
    material->set_color("_Color", engine::Vec4(c.r, c.g, c.b, c.a));
  } else {
    customize::warn_once(object(), projector ? "Neon_Loader: the Projector has no material; nothing tinted"
                                             : "Neon_Loader: no Projector on this object; nothing tinted");
  }
  // Reached even when the projector or its material is missing: a valid id is saved although
  // nothing was tinted, unlike in Car_Color, where a failed paint is not saved.
  settings::write(settings::car_neon(carID), id);
}

void Neon_Loader::reflect(engine::TypeBuilder<Neon_Loader>& t) {
  t.field("carID", &Neon_Loader::carID);
  t.field("neons", &Neon_Loader::neons);
  t.operation("Select_Neon", &Neon_Loader::Select_Neon);
}

}  // namespace Quenlar
