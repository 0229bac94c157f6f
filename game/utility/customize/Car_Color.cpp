/*
 * Restores the stored paint index at start and applies new choices through one shared routine,
 * paint, which makes all its checks before it touches the material and reports whether the colour
 * was applied.
 */
#include "game/utility/customize/Car_Color.h"

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void Car_Color::start() {
  // The field takes the stored value even when paint then refuses it as out of range.
  colorID = settings::read(settings::car_color(carID));
  paint(colorID, "Car_Color.start");
}

void Car_Color::Change_Color(int id) {
  // Saving depends on paint returning true, so a refused index or a missing renderer or material
  // leaves the previously stored choice in place.
  if (paint(id, "Car_Color.Change_Color")) settings::write(settings::car_color(carID), id);
}

bool Car_Color::paint(int index, const char* operation) {
  if (!customize::index_in_range(index, colors.size(), object(), operation, "colors")) return false;
  auto* renderer = get_component<engine::render::MeshRenderer>();
  if (!renderer) {
    customize::warn_once(object(), "Car_Color: no MeshRenderer on this object; nothing painted");
    return false;
  }
  // Checked before material_at so that an index the renderer does not have never reaches it; a
  // slot in range can still be empty.
  if (!customize::index_in_range(materialIndex, static_cast<std::size_t>(renderer->material_count()), object(),
                                 operation, "the renderer's materials (materialIndex)"))
    return false;
  engine::render::Material* material = renderer->material_at(materialIndex);
  if (!material) {
    customize::warn_once(object(), "Car_Color: material " + std::to_string(materialIndex) + " is none; nothing painted");
    return false;
  }
  const engine::Color c = colors[static_cast<std::size_t>(index)].to_color();
  material->set_color(engine::Vec4(c.r, c.g, c.b, c.a));
  return true;
}

void Car_Color::reflect(engine::TypeBuilder<Car_Color>& t) {
  t.field("carID", &Car_Color::carID);
  t.field("materialIndex", &Car_Color::materialIndex);
  t.field("colorID", &Car_Color::colorID);
  t.field("colors", &Car_Color::colors);
  t.operation("Change_Color", &Car_Color::Change_Color);
}

}  // namespace Quenlar
