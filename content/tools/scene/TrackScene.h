#pragma once
// The pieces a scene laid on a track's race data is made of, shared by the free-drive and the race
// scenes so that both drive on the same world: the sun, the track (meshes, colliders, scenery),
// the skid-mark surface, the computer drivers' path, the checkpoints, the chase-camera rig and the
// on-screen driving controls. Each throws "<track file>: <field>: <what>" on bad track data.

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene::track {

// Layers the race relies on. Cars sit on their own layer so that the chase camera's line of sight
// and the ground probes never stop at a car, while the computer drivers' sensors see other cars;
// the barriers have theirs so the sensors can see them without seeing the road ahead on a rise.
inline constexpr int kCarLayer = 8;
inline constexpr int kBarrierLayer = 9;

// "Sun": the directional light.
nlohmann::json sun();

// "Track": terrain, road (tagged "Ground"), verge, barriers, the start gate, the undrawn collision
// meshes and the scenery instances (trees, rocks, bushes; the grass cards are left out).
nlohmann::json track_root(const nlohmann::json& track, const std::string& track_file);

// "Skidmarks": every car's skid marks, in world space at the origin.
nlohmann::json skidmarks();

// "Path_1": a Waypoint_System over the track's waypoints, children "Way i".
nlohmann::json path(const nlohmann::json& track, const std::string& track_file);

// "Checkpoints": a Checkpoint_Manager over children "Checkpoint i" at the track's checkpoints.
// With `triggers` each child is a trigger box of the track's size on "Ignore Raycast" carrying its
// Checkpoint_Trigger (a race); without, they are bare transforms (what a driver measures to).
nlohmann::json checkpoints(const nlohmann::json& track, const std::string& track_file, bool triggers);

// The chase-camera rig: "Chase Camera" (SmoothFollow) with "Main Camera" (tagged "MainCamera":
// camera, listener, shake), "Chase Camera 2" (SmoothFollow2) with "Camera 2", and "Camera Switch"
// over both. `target` is the car's object path, or null where the followers find the car tagged
// "Player" themselves (a race spawns it). With `race` every camera object stays active and only
// the main camera's components are enabled, since lookups skip inactive objects.
nlohmann::json camera_rig(const nlohmann::json& target, bool race);

// The on-screen driving controls bound to the InputSystem at `input` (an object path): the
// objects "Joystick" (with "Handle") and "Arrows" (Left, Right, HandBrake, Brake, Throttle), to be
// placed as children of the object at path `parent` (the joystick names its own parts by path).
nlohmann::json control_pads(const std::string& parent, const std::string& input);

// A camera-switch button (top right) calling the input's Switch_Camera.
nlohmann::json camera_button(const std::string& input);

}  // namespace content::scene::track
