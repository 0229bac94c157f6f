#pragma once
// The neon glow under the car: a Projector on this object throws its material onto the ground,
// tinted "_Color" = neons[id]. Before the car's first frame it applies "Car"+carID+"Neon" and
// writes it back (so a car never customised stores 0).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class Neon_Loader : public engine::Component {
 public:
  int carID = 0;                     // the car's index in the keys
  std::vector<engine::Color> neons;  // the glow colours, float RGBA (HDR values allowed)

  // Tints the projector's material with neons[id], then saves id. An index outside `neons` is
  // logged and changes nothing; a missing projector or material is logged and the choice saved.
  void Select_Neon(int id);

  void start() override;

  static void reflect(engine::TypeBuilder<Neon_Loader>& t);
};

}  // namespace Quenlar
