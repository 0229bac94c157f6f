#include "content/tools/scene/SceneBuilder.h"

#include "content/tools/scene/DocParts.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace content::scene {

using nlohmann::json;
using namespace doc;

namespace {

json mobile_controls(const std::string& input) {
  json canvas = object("Canvas");
  canvas["layer"] = "UI";
  canvas["components"].push_back(json{{"type", "Canvas"}, {"reference_resolution", {1280, 720}}});
  json stick = object("Joystick");
  stick["components"] = json::array({ui_rect({0, 0}, {190, 190}, {240, 240}), panel(0.25f),
                                     json{{"type", "Joystick"},
                                          {"background", "Canvas/Joystick"},
                                          {"handle", "Canvas/Joystick/Handle"}}});
  json handle = object("Handle");
  handle["components"] = json::array({ui_rect({0.5, 0.5}, {0, 0}, {90, 90}), panel(0.6f)});
  stick["children"].push_back(handle);
  canvas["children"].push_back(stick);

  json arrows = object("Arrows");
  arrows["components"].push_back(
      json{{"type", "RectTransform"}, {"anchor_min", {0, 0}}, {"anchor_max", {1, 1}}, {"size_delta", {0, 0}}});
  const json left_corner{0, 0}, right_corner{1, 0};
  arrows["children"] = json::array(
      {button("Left", left_corner, {100, 100}, call(input, "Steer", false), call(input, "SteerRelease"), true),
       button("Right", left_corner, {240, 100}, call(input, "Steer", true), call(input, "SteerRelease"), true),
       button("HandBrake", right_corner, {-380, 100}, call(input, "Hand_Brake", true), call(input, "Hand_Brake", false)),
       button("Brake", right_corner, {-240, 100}, call(input, "Brake", true), call(input, "Brake", false)),
       button("Throttle", right_corner, {-100, 100}, call(input, "Throttle"), call(input, "ThrottleRelease"))});
  canvas["children"].push_back(arrows);

  json camera_button = object("Camera Button");
  camera_button["components"] = json::array(
      {ui_rect({1, 1}, {-80, -80}, {90, 90}), panel(),
       json{{"type", "EventTrigger"},
            {"entries", json::array({json{{"event_id", "PointerDown"},
                                          {"callback", json::array({call(input, "Switch_Camera")})}}})}}});
  canvas["children"].push_back(camera_button);
  return canvas;
}

}  // namespace

json free_drive_scene(const std::string& scene_name, const json& track, const std::string& tf, const json& car) {
  const json& meshes = need(track, "meshes", tf);
  auto mesh = [&](const char* key) { return need(meshes, key, tf, "meshes").get<std::string>(); };
  const json& grid = need(track, "spawnGrid", tf);
  if (!grid.is_array() || grid.empty()) fail(tf, "spawnGrid", "no spawn point");
  const json spawn = vec3(grid[0], "position", tf, "spawnGrid[0]");
  const float yaw = number(grid[0], "yaw", tf, "spawnGrid[0]");
  if (!car.contains("objects") || car["objects"].size() != 1) fail("car template", "objects", "expected one root");
  json car_root = car["objects"][0];
  const std::string car_name = car_root.at("name").get<std::string>();

  json objects = json::array();
  json sun = object("Sun", {0, 0, 0}, {50, -30, 0});
  sun["components"].push_back(
      json{{"type", "Light"}, {"color", {1, 0.96, 0.88, 1}}, {"intensity", 1.3}, {"shadows", "Soft"}, {"shadow_strength", 0.8}});
  objects.push_back(sun);

  // Started straight from the command line, the scene seeds the stored settings of a first run
  // (wheel smoke, dynamic camera, control type, ...) as the menu would.
  json utility = object("Main Utility");
  utility["components"].push_back(json{{"type", "MainUtility"}});
  objects.push_back(utility);

  // The input comes before the car, so the car drives on the same frame's input.
  const std::string input = "Player Input";
  json input_object = object(input);
  input_object["components"].push_back(json{{"type", "InputSystem"},
                                            {"canControl", true},  // no race start to wait for
                                            {"autoSwitchPlatform", false},
                                            {"joystick", "Canvas/Joystick"},
                                            {"arrowKeys", "Canvas/Arrows"}});
  objects.push_back(input_object);

  // Chase camera 1: the rig follows the car; the camera below it is shaken.
  json rig1 = object("Chase Camera");
  rig1["components"].push_back(json{{"type", "SmoothFollow"}, {"target", car_name}});
  json main_camera = object("Main Camera");
  main_camera["tag"] = "MainCamera";
  main_camera["components"] = json::array(
      {json{{"type", "Camera"}, {"field_of_view", 55}, {"near_clip", 0.3}, {"far_clip", 1500},
            {"clear_flags", "SolidColor"}, {"background_color", {0.55, 0.7, 0.9, 1}}},
       json{{"type", "AudioListener"}}, json{{"type", "Shake_Utility"}}});
  rig1["children"].push_back(main_camera);
  objects.push_back(rig1);
  json rig2 = object("Chase Camera 2");
  rig2["components"].push_back(json{{"type", "SmoothFollow2"}, {"target", car_name}});
  json camera2 = object("Camera 2");
  camera2["active"] = false;
  camera2["components"] = json::array(
      {json{{"type", "Camera"}, {"field_of_view", 55}, {"near_clip", 0.3}, {"far_clip", 1500},
            {"clear_flags", "SolidColor"}, {"background_color", {0.55, 0.7, 0.9, 1}}},
       json{{"type", "AudioListener"}}});
  rig2["children"].push_back(camera2);
  objects.push_back(rig2);
  json switcher = object("Camera Switch");
  switcher["components"].push_back(
      json{{"type", "CameraSwitch"}, {"cameras", {"Chase Camera/Main Camera", "Chase Camera 2/Camera 2"}}});
  objects.push_back(switcher);

  json trackroot = object("Track");
  json& parts = trackroot["children"];
  parts.push_back(track_piece("Terrain", mesh("terrain"), "Track_Grass"));
  parts.push_back(track_piece("Road", mesh("road"), "Track_Road"));
  parts.back()["tag"] = "Ground";
  parts.push_back(track_piece("Verge", mesh("verge"), "Track_Gravel"));
  parts.push_back(track_piece("Barriers", mesh("barriers"), "Track_Barrier"));
  {
    json gate = object("Start Gate");
    gate["components"] = mesh_components(mesh("startGate"),
                                         json::array({"Track_Gate_Frame", "Track_Gate_Banner", "Track_Gate_Lights"}));
    parts.push_back(gate);
  }
  parts.push_back(collision_piece("Road Collision", mesh("roadCollision"), "Ground"));
  parts.push_back(collision_piece("Terrain Collision", mesh("terrainCollision"), ""));
  parts.push_back(collision_piece("Barrier Collision", mesh("barrierCollision"), ""));

  // Scenery instances (the grass cards stay out of free drive: thousands of draws for little).
  const json& inst = need(track, "instances", tf);
  const json& inst_meshes = need(track, "instanceMeshes", tf);
  const std::array<std::pair<const char*, json>, 3> kinds{
      std::pair<const char*, json>{"tree", json::array({"Track_Bark", "Track_Leaves"})},
      std::pair<const char*, json>{"rock", json::array({"Track_Rock"})},
      std::pair<const char*, json>{"bush", json::array({"Track_Leaves"})}};
  for (const auto& [kind, materials] : kinds) {
    if (!inst.contains(kind) || !inst_meshes.contains(kind)) continue;
    json group = object(std::string(kind) + "s");
    const std::string m = inst_meshes.at(kind).get<std::string>();
    size_t i = 0;
    for (const json& e : inst.at(kind)) {
      const std::string where = std::string("instances.") + kind + "[" + std::to_string(i++) + "]";
      json o = object(kind, vec3(e, "position", tf, where), {0, number(e, "yaw", tf, where), 0});
      const float s = number(e, "scale", tf, where);
      o["transform"]["scale"] = {s, s, s};
      o["components"] = mesh_components(m, materials);
      group["children"].push_back(o);
    }
    parts.push_back(group);
  }
  objects.push_back(trackroot);

  // Every car's skid marks, in world space: at the origin, unrotated, unscaled.
  json skid = object("Skidmarks");
  skid["components"] = mesh_components("builtin/quad", json::array({"Skidmarks"}));
  skid["components"].push_back(json{{"type", "Skidmarks_Manager"}});
  objects.push_back(skid);

  // The computer driver's path and the checkpoints, so the car's own driver (switched off for the
  // player, or on under the autopilot) finds what it looks up.
  json path = object("Path_1");
  json ways = json::array();
  size_t wi = 0;
  for (const json& wp : need(track, "waypoints", tf)) {
    if (!wp.is_array() || wp.size() != 3) fail(tf, "waypoints[" + std::to_string(wi) + "]", "expected [x, y, z]");
    const std::string wname = "Way " + std::to_string(wi++);
    path["children"].push_back(object(wname, wp));
    ways.push_back("Path_1/" + wname);
  }
  path["components"].push_back(json{{"type", "Waypoint_System"}, {"waypoints", ways}});
  objects.push_back(path);
  json checkpoints = object("Checkpoints");
  json list = json::array();
  size_t ci = 0;
  for (const json& cp : need(track, "checkpoints", tf)) {
    const std::string where = "checkpoints[" + std::to_string(ci) + "]";
    const std::string cname = "Checkpoint " + std::to_string(ci++);
    checkpoints["children"].push_back(object(cname, vec3(cp, "center", tf, where), {0, number(cp, "yaw", tf, where), 0}));
    list.push_back("Checkpoints/" + cname);
  }
  checkpoints["components"].push_back(json{{"type", "Checkpoint_Manager"}, {"checkpoints", list}});
  objects.push_back(checkpoints);

  objects.push_back(mobile_controls(input));

  // The player's car from its template, dropped a hand's breadth onto the first grid slot.
  car_root["transform"]["position"] = {spawn[0], spawn[1].get<float>() + 0.1f, spawn[2]};
  car_root["transform"]["rotation"] = {0, yaw, 0};
  // The scene's shake, as the audio would find it; a template cannot name scene objects.
  for (json& c : car_root["components"])
    if (c["type"] == "EasyCarAudio") c["shakeUtility"] = "Chase Camera/Main Camera";
  objects.push_back(car_root);

  return json{{"name", scene_name}, {"objects", objects}};
}

}  // namespace content::scene
