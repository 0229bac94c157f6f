#pragma once
// Scene documents made from the other tools' outputs: car templates from a car layout (the car
// builder's cars/<name>.json) and a tuning description, and the free-drive scene from a track's
// race data (the track builder's tracks/<name>.json) with one car template placed on its grid.
//
// Everything returned is a document in the engine's scene format (engine/data/README.md). The
// functions throw std::runtime_error naming the file and the field when an input lacks something.

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace content::scene {

// A car's tuning: what the layout does not say about how it drives.
//   driveWheels "Front" | "Rear" | "FrontRear" | "AllWheels"; enginePower, brakePower (N·m);
//   maxSteer (degrees, 10..50); maxSpeed (mph); steerSensibility; brakeFriction;
//   handBrakeFriction; numberOfGears (>= 1); gearRatio (numberOfGears + 1 entries, [0] unused);
//   nextGearSpeed (mph); mass (kg, 1100..1600); forwardFriction, sidewaysFriction
//   (the wheel friction records: extremumSlip, extremumValue, asymptoteSlip, asymptoteValue,
//   stiffness).
// Checks the tuning; throws "<file>: <field>: <what>".
void check_tuning(const nlohmann::json& tuning, const std::string& file);

// The template document of one car: a root named after the car, tagged "Player" (role "player")
// or "Racer", carrying the rigid body, the one box collider, the controller, audio, computer
// driver and race progress; children for the body, wheels (colliders and meshes in wheel order
// FR, FL, RR, RL), smoke, lights, exhaust flame, steering wheel, centre of mass and ground-ray
// origin. Material names are "<car>_Paint" and "<car>_Brake" (written by car_materials) and the
// shared "Car_*" materials.
nlohmann::json car_template(const nlohmann::json& layout, const std::string& layout_file,
                            const nlohmann::json& tuning, const std::string& tuning_file);

// The per-car materials: {"<car>_Paint": {...}, "<car>_Brake": {...}}. The brake material is the
// car's own, so braking lights only the cars of this template.
nlohmann::json car_materials(const nlohmann::json& layout, const std::string& layout_file);

// The free-drive scene: track meshes and colliders, sun, chase cameras, camera switch, shake,
// the player input with its mobile controls, and `car` (a car template document) placed on the
// first spawn point of the track.
nlohmann::json free_drive_scene(const std::string& scene_name, const nlohmann::json& track,
                                const std::string& track_file, const nlohmann::json& car);

// The templates by car name, as the builder made them from the tunings.
using Templates = std::map<std::string, nlohmann::json>;

// A race scene on a track's race data: the track, checkpoints, path, grid, race manager with the
// player cars ("Player" templates) and the racers ("Racer" templates), HUD, panels, countdown,
// pause menu and camera rig. Null when the scene cannot be made yet.
nlohmann::json race_scene(const std::string& scene_name, const nlohmann::json& track,
                          const std::string& track_file, const Templates& templates);

// The front end's scenes: the main menu (level, car and control selection, shop, settings) and
// the garage. Null when the scene cannot be made yet.
nlohmann::json menu_scene(const std::string& scene_name, const Templates& templates);
nlohmann::json garage_scene(const std::string& scene_name, const Templates& templates);

}  // namespace content::scene
