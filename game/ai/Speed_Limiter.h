#pragma once
// A trigger volume that lowers the top speed (mph) of every car inside it: the player's to
// playerSpeed, a racer's to racerSpeed, and tells a racer's nitro that it is in a limited zone.
// Leaving restores the controller's originalMaxSpeed. Cars are recognised by the tag of the
// collider's own object; the limit acts through the controller's drag above maxSpeed.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace Quenlar {

class Speed_Limiter : public engine::Component {
 public:
  std::string PlayerTag = "Player";  // tag of the player's car
  float playerSpeed = 40.0f;         // mph, the player's top speed inside
  std::string RacerTag = "Racer";    // tag of the racers
  float racerSpeed = 40.0f;          // mph, a racer's top speed inside

  void on_trigger_stay(engine::Collider& other) override;
  void on_trigger_exit(engine::Collider& other) override;

  static void reflect(engine::TypeBuilder<Speed_Limiter>& t);
};

}  // namespace Quenlar
