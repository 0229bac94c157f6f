#pragma once
// A breakable object on the track: at the first contact of a car (tagged playerTag or racerTag)
// its pieces become loose physics bodies, its sound plays, and destroyDelay game seconds later
// the object is removed with everything below it. Later contacts add no second removal.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace Quenlar {

class Crack_Trigger : public engine::Component {
 public:
  std::string playerTag = "Player";                     // tag of the player's car
  std::string racerTag = "Racer";                       // tag of the racers
  float destroyDelay = 5.0f;                            // game seconds from the first contact to the removal
  bool startDestroy = false;                            // runtime: the removal is under way
  std::vector<engine::Ref<engine::Object>> crackRigids;  // editor: the pieces that become physics bodies

  void on_trigger_enter(engine::Collider& other) override;
  // The removal: startDestroy set, the sound on this object played, destroyDelay game seconds
  // waited, then this object destroyed.
  engine::Routine Destroy_Delay();

  static void reflect(engine::TypeBuilder<Crack_Trigger>& t);
};

}  // namespace Quenlar
