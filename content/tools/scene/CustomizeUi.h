#pragma once
// The garage's customisation panel: the selectors (paint, neon, rims, roof, spoiler, items, ride
// height, colour picker) with their buttons and slider, acting on the display car.

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene {

// The panel as an object named `name`, to be placed under the canvas at `parent_path` (bound
// calls name objects by their full path).
//   <name>/Selectors    Select_CarColor, Car_Neon, Car_Ring, Car_Roof, Car_Spoiler, Custume_Item and
//                       ColorPicker (its eight Colors tint each car's accent material)
//   <name>/<row>/<row> i one button per choice, calling the row's selector with i: Paint (8),
//                       Neon (5), Rims (4), Roof (3: none first), Spoiler (4), Items (3), Accent (8)
//   <name>/Ride Height  the slider (-0.06 to 0.1 m) calling Car_Suspension.Set_Suspension
nlohmann::json customize_panel(const std::string& name, const std::string& parent_path);

// The call the car panel's browse buttons (NextCar, PrevCar) add after their own, so the ride
// height slider shows the new car's stored offset: the slider refreshes itself only once, at the
// end of its first frame.
nlohmann::json update_slider_call(const std::string& panel_path);

}  // namespace content::scene
