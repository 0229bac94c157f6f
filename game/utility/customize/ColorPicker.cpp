/*
 * Stores the chosen index first and then tints the display car's material, so the choice is kept
 * even when no loader is found.
 */
#include "game/utility/customize/ColorPicker.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/customize/ColorLoader.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

void ColorPicker::SetColor(int id) {
  const int truck = settings::read(settings::TruckID());
  settings::write(settings::truck_color(truck), id);
  ColorLoader* loader = customize::find_on_display_car<ColorLoader>(world());
  if (!loader) return;
  if (!customize::index_in_range(id, Colors.size(), object(), "ColorPicker.SetColor", "Colors")) return;
  engine::render::Material* m = loader->mat.get();
  if (!m) {
    customize::warn_once(loader->object(), "ColorLoader.mat: none; nothing tinted");
    return;
  }
  // The colour comes from this picker's own list, not the loader's; the two lists must agree entry
  // by entry, or the car shows a different colour when ColorLoader restores the index.
  const engine::Color& c = Colors[static_cast<std::size_t>(id)];
  m->set_color(engine::Vec4(c.r, c.g, c.b, c.a));
}

void ColorPicker::reflect(engine::TypeBuilder<ColorPicker>& t) {
  t.field("Colors", &ColorPicker::Colors);
  t.operation("SetColor", &ColorPicker::SetColor);
}

}  // namespace Quenlar
