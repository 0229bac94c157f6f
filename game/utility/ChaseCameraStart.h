#pragma once
// How both chase cameras (SmoothFollow, SmoothFollow2) take up the player car one frame after
// start: the first object tagged "Player" becomes the target and the camera jumps 300 m above it,
// looking down at the car's ray point, so that its first smoothed frames sweep down onto the car.

#include "engine/core/Component.h"

#include <string>

namespace Quenlar {

// The object tagged "Player" with `camera`'s transform placed above it; null when there is none.
// Warnings name `who` (the camera's type) and the camera's path: no player, no Car_AI.rayPosition
// (the camera then keeps its rotation for the first frame).
engine::Object* place_above_player(engine::Component& camera, const std::string& who);

}  // namespace Quenlar
