#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/ai/Car_AI.h"
#include "game/car/Axle.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/EasyCarController.h"
#include "game/car/WheelSkidmarks.h"
#include "game/utility/MainUtility.h"

namespace game {

void register_game_types() {
  // One line per component type; the registry name is the class name without its namespace.
  engine::register_component<Quenlar::MainUtility>("MainUtility");
  engine::register_component<Quenlar::EasyCarController>("EasyCarController");
  engine::register_component<Quenlar::Axle>("Axle");
  engine::register_component<Quenlar::EasyCarAudio>("EasyCarAudio");
  engine::register_component<Quenlar::Car_AI>("Car_AI");
  engine::register_component<Quenlar::WheelSkidmarks>("WheelSkidmarks");
}

}  // namespace game
