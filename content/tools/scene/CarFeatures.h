#pragma once
// What a car template carries for racing beyond driving: nitro (the player's feature or the
// racer's), body damage, collision effects on the body parts, and the rain's effect on the car.

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene {

// Adds to `root` (a car template's root object, named `car`, tagged "Player" or "Racer").
void add_car_features(nlohmann::json& root, const std::string& car, const nlohmann::json& layout,
                      const std::string& layout_file);

}  // namespace content::scene
