#pragma once
// A computer car's nitro: from 10 game seconds after its start, a coin flip every
// randomizerDelay seconds switches the boost on (the car's mass scaled by nitroBoost, flames and
// sound on) or off (the set-up mass, flames and sound off). Flips count only after the race has
// started, and inside a speed-limiter zone a "heads" keeps the normal mass. The throttle is the
// computer driver's business: nitro_Mode is left alone.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "game/utility/Nitro_Feature.h"

#include <vector>

namespace engine {
class AudioSource;
class Object;
class RigidBody;
}  // namespace engine

namespace Quenlar {

class EasyCarController;

class Racer_Nitro : public engine::Component {
 public:
  bool isEnabled = true;                            // editor: random nitro for this car (read once, 10 s after start)
  float randomizerDelay = 5.0f;                     // editor: game seconds between coin flips
  NitroBoostPower nitroBoost = NitroBoostPower::X2;  // editor: mass factor while burning
  engine::Ref<engine::AudioSource> nitroSource;     // editor: nitro sound
  std::vector<engine::Ref<engine::Object>> nitroParticles;  // editor: flame particle objects
  engine::Ref<engine::RigidBody> carRigidbody;      // own rigid body, taken at start
  engine::Ref<EasyCarController> carController;     // own controller, taken at start (not otherwise used)
  bool nitroState = false;                          // nitro on
  int randomNitro = 0;                              // last coin flip, 0 or 1
  float mass = 0.0f;                                // kg, own mass at start
  bool raceIsStarted = false;                       // hidden: set by the race manager at the release
  bool inSpeedLimiter = false;                      // hidden: set while inside a speed-limiter zone

  void start() override;

  static void reflect(engine::TypeBuilder<Racer_Nitro>& t);

 private:
  engine::Routine randomizer();
  void boost(bool on);
};

}  // namespace Quenlar
