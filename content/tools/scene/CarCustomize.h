#pragma once
// A car template's customisation: the loaders that apply the player's stored choices (paint,
// neon, rims, roof, spoiler, items, ride height, colour) with the car's id, and the garage
// settings that park the car when it is shown in the garage.
//
// The car's id comes from its description (content/cars/<name>.json "carID"), which the car
// builder copies into the layout; the player cars' order in the garage and in the race manager is
// the order of their ids (player_cars_in_order), so garage car k and the race's player car k
// always read the same keys.

#include "content/tools/scene/SceneBuilder.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace content::scene {

// Adds to `root` (a car template's root object, named `car`). `car_id` is the car's index in the
// player cars' order (racers reuse a player's id to pick up that player's choices).
//   - Body: Car_Color (the paint material's slot, eight-bit colours starting with the car's own
//     paint) and Suspension_Loader.
//   - WheelMeshes/<wheel>: one child per rim set ("Rim 1".. in the order of the layout's rim sets,
//     starting at its default), the wheel's own mesh moved onto them; Ring_Loader on the root.
//   - "Neon": a downward projector of "<car>_Neon" under the car with Neon_Loader.
//   - "Parts/Roofs", "Parts/Spoilers", "Parts/Items": entry 0 empty (the plain car), then one
//     object per part mesh of the layout; Roof_Loader, Spoiler_Loader, Custume_Item_Loader
//     ("Item 0").
//   - ColorLoader on the root tinting "<car>_Accent" (the parts' trim), CarID = the id's text.
//   - Garage_Settings last, after the controller, so its creation step runs after the
//     controller's.
// Throws "<layout file>: <field>: <what>" when the template or layout lacks a piece.
void add_car_customization(nlohmann::json& root, const std::string& car, int car_id, const nlohmann::json& layout,
                           const std::string& layout_file);

// The per-car materials the customisation tints: {"<car>_Neon": ..., "<car>_Accent": ...}.
nlohmann::json customization_materials(const nlohmann::json& layout, const std::string& layout_file);

// The car id a template document carries (its Car_Color's carID), or -1 when it has none.
int template_car_id(const nlohmann::json& template_doc);

// The names of the player templates (root tagged "Player") ordered by their car ids: the order
// of CarSelect.cars and Race_Manager.playerPrefabs. Throws when two players share an id, one has
// none, or the ids are not 0 to n-1.
std::vector<std::string> player_cars_in_order(const Templates& templates);

}  // namespace content::scene
