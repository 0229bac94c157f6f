/*
 * Copies three fields into global shader floats on every update, so a value changed at run time
 * shows from the next update on. Nothing here resets the globals when the component goes away.
 */
#include "game/utility/Pyxo_WindController.h"

#include "engine/render/ShaderGlobals.h"

namespace Quenlar {

void Pyxo_WindController::update() {
  engine::render::ShaderGlobals::set_float("WindSpeed", speed);
  engine::render::ShaderGlobals::set_float("WorldFrequency", worldFrequency);
  engine::render::ShaderGlobals::set_float("BendAmount", bendAmount);
}

void Pyxo_WindController::reflect(engine::TypeBuilder<Pyxo_WindController>& t) {
  t.field("speed", &Pyxo_WindController::speed);
  t.field("worldFrequency", &Pyxo_WindController::worldFrequency);
  t.field("bendAmount", &Pyxo_WindController::bendAmount);
}

}  // namespace Quenlar
