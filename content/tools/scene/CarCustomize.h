#pragma once
// A car template's customisation: the loaders that apply the player's stored choices (paint,
// neon, rims, roof, spoiler, items, ride height, colour) with the car's id, and the garage
// settings that park the car when it is shown in the garage.

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene {

// Adds to `root` (a car template's root object, named `car`). `car_id` is the car's index in the
// player cars' order (racers reuse a player's id to pick up that player's choices).
void add_car_customization(nlohmann::json& root, const std::string& car, int car_id, const nlohmann::json& layout,
                           const std::string& layout_file);

}  // namespace content::scene
