#pragma once
// The player car's nitro tank with its sound and flames. The race HUD's `Nitro` drains and
// refills the tank and applies the boost; this component holds the state and switches the
// flames off before the first frame.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <array>
#include <vector>

namespace engine {
class AudioSource;
class Object;
}  // namespace engine

namespace Quenlar {

// Mass factor while nitro burns: the car is lightened, its torque is unchanged.
enum class NitroBoostPower : int {
  X1 = 0,  // mass x 0.5
  X2 = 1,  // mass / 3
  X3 = 2,  // mass x 0.25
};

// `mass` (kg) as it is while nitro of `boost` burns.
float boosted_mass(float mass, NitroBoostPower boost);

// Emission on or off for the particle system of every object of `particles`; objects that are
// gone or have no particle system are skipped.
void set_flames(const std::vector<engine::Ref<engine::Object>>& particles, bool on);

class Nitro_Feature : public engine::Component {
 public:
  bool enableNitro = true;                          // editor: nitro in this race (the HUD hides itself when false)
  NitroBoostPower nitroBoost = NitroBoostPower::X2;  // editor: mass factor while burning
  float reduceRate = 50.0f;                         // editor: tank units burnt per second
  float increaseRate = 10.0f;                       // editor: tank units refilled per second
  engine::Ref<engine::AudioSource> nitroSource;     // editor: nitro sound
  std::vector<engine::Ref<engine::Object>> nitroParticles;  // editor: nitro flame particle objects
  float Amount = 100.0f;                            // hidden: tank level, full at 100
  bool raceIsStarted = false;                       // hidden: set by the race manager at the release

  void start() override;

  static void reflect(engine::TypeBuilder<Nitro_Feature>& t);
};

}  // namespace Quenlar

template <>
struct engine::EnumNames<Quenlar::NitroBoostPower> {
  static constexpr std::array names{"X1", "X2", "X3"};
};
