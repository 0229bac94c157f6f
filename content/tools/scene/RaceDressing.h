#pragma once
// What makes a race scene come alive beyond racing: the HUD gauges (rev gauge, timer, nitro bars
// and button, mud overlay), speed-limit zones, wrong-way gates, breakable objects, wind, rotating
// and panning objects, and the rain and thunder of a rain track. Added to a finished race scene.

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene {

void add_race_dressing(nlohmann::json& scene, const nlohmann::json& track, const std::string& track_file);

}  // namespace content::scene
