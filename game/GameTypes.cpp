#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/utility/MainUtility.h"

namespace game {

void register_game_types() {
  // One line per component type; the registry name is the class name without its namespace.
  engine::register_component<Quenlar::MainUtility>("MainUtility");
}

}  // namespace game
