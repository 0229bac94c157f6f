#pragma once
// The garage's customisation panel: the selectors (paint, neon, rims, roof, spoiler, items, ride
// height, colour picker) with their buttons and slider, acting on the display car.

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene {

// The panel as an object named `name`, to be placed under the canvas at `parent_path` (bound
// calls name objects by their full path).
nlohmann::json customize_panel(const std::string& name, const std::string& parent_path);

}  // namespace content::scene
