/*
 * Applies a stored colour index to the material once at start, and writes nothing back to the
 * store.
 */
#include "game/utility/customize/ColorLoader.h"

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/customize/CustomizeParts.h"

namespace Quenlar {

namespace {
constexpr int kStoredColours = 8;  // the picker's table: stored values 0..7 are restored
}

void ColorLoader::start() {
  const int value = settings::read(settings::truck_color(CarID));
  if (value < 0 || value >= kStoredColours) return;
  // A second check is needed because Colors may be shorter than the table: with five entries a
  // stored 6 is logged and skipped here, while 8 has already returned silently above.
  if (!customize::index_in_range(value, Colors.size(), object(), "ColorLoader.start", "Colors")) return;
  engine::render::Material* m = mat.get();
  if (!m) {
    customize::warn_once(object(), "ColorLoader.mat: none; nothing tinted");
    return;
  }
  const engine::Color& c = Colors[static_cast<std::size_t>(value)];
  m->set_color(engine::Vec4(c.r, c.g, c.b, c.a));
}

void ColorLoader::reflect(engine::TypeBuilder<ColorLoader>& t) {
  t.field("Colors", &ColorLoader::Colors);
  t.field("mat", &ColorLoader::mat);
  t.field("CarID", &ColorLoader::CarID);
}

}  // namespace Quenlar
