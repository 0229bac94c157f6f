/*
 * Holds the tank data that the nitro HUD drains and refills, with two free helpers that turn a
 * boost setting into a mass and switch flame emission; the flames start switched off.
 */
#include "game/utility/Nitro_Feature.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"

namespace Quenlar {

// A lighter car gains more speed from the same force. From 1200 kg, X1 gives 600, X2 gives 400 and
// X3 gives 300.
float boosted_mass(float mass, NitroBoostPower boost) {
  switch (boost) {
    case NitroBoostPower::X1: return mass * 0.5f;
    case NitroBoostPower::X2: return mass / 3.0f;
    case NitroBoostPower::X3: return mass * 0.25f;
  }
  return mass;  // a value outside the enumeration boosts nothing
}

void set_flames(const std::vector<engine::Ref<engine::Object>>& particles, bool on) {
  for (const engine::Ref<engine::Object>& ref : particles) {
    engine::Object* object = ref.get();
    if (!object) continue;
    // Only emission is switched and the object stays active; entries without a particle system are
    // passed over.
    if (auto* system = object->get_component<engine::render::ParticleSystem>()) system->emission().enabled = on;
  }
}

void Nitro_Feature::start() { set_flames(nitroParticles, false); }

void Nitro_Feature::reflect(engine::TypeBuilder<Nitro_Feature>& t) {
  t.field("enableNitro", &Nitro_Feature::enableNitro);
  t.field("nitroBoost", &Nitro_Feature::nitroBoost);
  t.field("reduceRate", &Nitro_Feature::reduceRate);
  t.field("increaseRate", &Nitro_Feature::increaseRate);
  t.field("nitroSource", &Nitro_Feature::nitroSource);
  t.field("nitroParticles", &Nitro_Feature::nitroParticles);
  t.field("Amount", &Nitro_Feature::Amount);
  t.field("raceIsStarted", &Nitro_Feature::raceIsStarted);
}

}  // namespace Quenlar
