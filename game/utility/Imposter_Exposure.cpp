/*
 * Sends one float to the shaders as global state, so a changed exposure has no effect until start,
 * the apply flag or the bound operation sends it.
 */
#include "game/utility/Imposter_Exposure.h"

#include "engine/render/ShaderGlobals.h"

namespace Quenlar {

void Imposter_Exposure::Apply_Imposter_Exposure(float exposureValue) {
  engine::render::ShaderGlobals::set_float("ImposterExposure", exposureValue);
}

void Imposter_Exposure::start() { Apply_Imposter_Exposure(exposure); }

void Imposter_Exposure::update() {
  if (!apply) return;
  Apply_Imposter_Exposure(exposure);
  // Cleared so that one request causes one write instead of one every frame.
  apply = false;
}

void Imposter_Exposure::reflect(engine::TypeBuilder<Imposter_Exposure>& t) {
  t.field("exposure", &Imposter_Exposure::exposure);
  t.field("apply", &Imposter_Exposure::apply);
  t.operation("Apply_Imposter_Exposure", &Imposter_Exposure::Apply_Imposter_Exposure);
}

}  // namespace Quenlar
