/*
 * Runs the storm as one endless routine: a set-up spread over two frames, then double flashes with
 * random pauses between them. flash switches light and glow in the same step. It writes to the
 * renderer's shared material, so other renderers using that material glow as well.
 */
#include "game/utility/RainLights.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/car/EasyCarController.h"

namespace Quenlar {

void RainLights::start() { start_routine(thunder()); }

void RainLights::flash(bool on) {
  // Comes before the material check, so the light still flashes when there is nothing to glow.
  if (engine::render::Light* light = rLight.get()) light->intensity = on ? maxLightIntensity : 0.0f;
  engine::render::MeshRenderer* renderer = ThunderMat.get();
  engine::render::Material* material = renderer ? renderer->shared_material() : nullptr;
  if (!material) {
    engine::log::once("RainLights.material:" + object().path(), engine::LogLevel::Warning,
                      "RainLights on '" + object().path() + "': ThunderMat has no material; the lightning does not glow");
    return;
  }
  const float t = on ? maxThunderIntensity : 0.0f;
  material->set_color("_EmissionColor", glm::vec4(t, t, t, t));
}

engine::Routine RainLights::thunder() {
  engine::Time& clock = engine::time();
  engine::Random& random = engine::random();

  // The race manager spawns the player car, so the lookup waits a frame instead of running in
  // start.
  co_await engine::next_frame();
  engine::Object* player = world().find_with_tag("Player");
  EasyCarController* car = player ? player->get_component<EasyCarController>() : nullptr;
  if (car) {
    if (engine::Object* rain = car->rainParticle.get()) rain->set_active(true);
  } else {
    engine::log::once("RainLights.player:" + object().path(), engine::LogLevel::Warning,
                      "RainLights on '" + object().path() + "': no EasyCarController on an object tagged 'Player'; no car rain");
  }
  co_await engine::next_frame();
  // For cars that have started by now this overrides the value their Rain_Effect wrote at start.
  for (EasyCarController* controller : world().find_all<EasyCarController>()) controller->enableWheelEffects = false;

  // The first flash comes only after a whole pause, up to maxTime; until then the material would
  // show whatever emission it already held. The light is not reset here and keeps its scene
  // intensity until that flash.
  if (engine::render::MeshRenderer* renderer = ThunderMat.get())
    if (engine::render::Material* material = renderer->shared_material())
      material->set_color("_EmissionColor", glm::vec4(0.0f));
  delayTime = random.range(minTime, maxTime);
  co_await engine::wait_seconds(delayTime);
  for (;;) {
    flash(true);
    // wait_seconds counts game time, so multiplying by the time scale keeps the flash at 0.1 to
    // 0.5 real seconds: at scale 2 it waits 0.2 to 1.0 game seconds, which pass twice as fast. The
    // scale is read anew for each wait.
    co_await engine::wait_seconds(random.range(0.1f * clock.time_scale(), 0.5f * clock.time_scale()));
    flash(false);
    co_await engine::wait_seconds(0.1f * clock.time_scale());
    flash(true);
    co_await engine::wait_seconds(0.1f * clock.time_scale());
    flash(false);
    delayTime = random.range(minTime, maxTime);
    // This pause is not multiplied by the scale, so a faster game brings the flashes closer
    // together in real time.
    co_await engine::wait_seconds(delayTime);
  }
}

void RainLights::reflect(engine::TypeBuilder<RainLights>& t) {
  t.field("minTime", &RainLights::minTime);
  t.field("maxTime", &RainLights::maxTime);
  t.field("delayTime", &RainLights::delayTime);
  t.field("rLight", &RainLights::rLight);
  t.field("ThunderMat", &RainLights::ThunderMat);
  t.field("maxLightIntensity", &RainLights::maxLightIntensity);
  t.field("maxThunderIntensity", &RainLights::maxThunderIntensity);
}

}  // namespace Quenlar
