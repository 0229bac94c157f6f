/*
 * Switches a computer car's boost by a timed coin flip; boost changes mass, flames and sound
 * together. start records the unboosted mass before the routine begins, and boost works from that
 * record. raceIsStarted and inSpeedLimiter are sampled only at a flip, so a change between flips
 * shows at the next one.
 */
#include "game/utility/Racer_Nitro.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/RigidBody.h"
#include "game/car/EasyCarController.h"

namespace Quenlar {

void Racer_Nitro::start() {
  carRigidbody = get_component<engine::RigidBody>();
  carController = get_component<EasyCarController>();
  if (engine::RigidBody* body = carRigidbody.get()) {
    mass = body->mass();
  } else {
    engine::log::once("Racer_Nitro.body:" + object().path(), engine::LogLevel::Warning,
                      "Racer_Nitro on '" + object().path() + "' has no rigid body; its flips change no mass");
  }
  set_flames(nitroParticles, false);
  start_routine(randomizer());
}

void Racer_Nitro::boost(bool on) {
  // Scaling the recorded mass, not the body's present one, keeps repeated heads from adding up: at
  // X2 a 1200 kg car burns at 400 kg, and a second heads gives 400 again.
  if (engine::RigidBody* body = carRigidbody.get()) body->set_mass(on ? boosted_mass(mass, nitroBoost) : mass);
  set_flames(nitroParticles, on);
  if (engine::AudioSource* source = nitroSource.get()) {
    if (!on)
      source->stop();
    else if (!source->is_playing())
      source->play();
  }
}

engine::Routine Racer_Nitro::randomizer() {
  co_await engine::wait_seconds(10.0f);
  if (!isEnabled) co_return;
  for (;;) {
    if (raceIsStarted) {
      randomNitro = engine::random().range(0, 2);
      // Holds the flip itself, so it can be true in a limited zone while the boost is off.
      nitroState = randomNitro == 1;
      // A limited zone keeps the car at its normal mass even on "heads".
      boost(nitroState && !inSpeedLimiter);
    }
    // The rhythm counts from the car's start, not the release: with a delay of 5 the checks fall
    // near 10, 15 and 20 s, so a release at 12 s gets its first flip near 15 s.
    co_await engine::wait_seconds(randomizerDelay);
  }
}

void Racer_Nitro::reflect(engine::TypeBuilder<Racer_Nitro>& t) {
  t.field("isEnabled", &Racer_Nitro::isEnabled);
  t.field("randomizerDelay", &Racer_Nitro::randomizerDelay);
  t.field("nitroBoost", &Racer_Nitro::nitroBoost);
  t.field("nitroSource", &Racer_Nitro::nitroSource);
  t.field("nitroParticles", &Racer_Nitro::nitroParticles);
  t.field("carRigidbody", &Racer_Nitro::carRigidbody);
  t.field("carController", &Racer_Nitro::carController);
  t.field("nitroState", &Racer_Nitro::nitroState);
  t.field("randomNitro", &Racer_Nitro::randomNitro);
  t.field("mass", &Racer_Nitro::mass);
  t.field("raceIsStarted", &Racer_Nitro::raceIsStarted);
  t.field("inSpeedLimiter", &Racer_Nitro::inSpeedLimiter);
}

}  // namespace Quenlar
