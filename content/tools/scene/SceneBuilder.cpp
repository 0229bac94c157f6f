#include "content/tools/scene/SceneBuilder.h"

#include "content/tools/scene/DocParts.h"
#include "content/tools/scene/Environment.h"
#include "content/tools/scene/TrackScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace content::scene {

using nlohmann::json;
using namespace doc;

namespace track {

json sun() {
  json s = object("Sun", {0, 0, 0}, {50, -30, 0});
  s["components"].push_back(
      json{{"type", "Light"}, {"color", {1, 0.96, 0.88, 1}}, {"intensity", 1.3}, {"shadows", "Soft"}, {"shadow_strength", 0.8}});
  return s;
}

json track_root(const json& track, const std::string& tf) {
  const json& meshes = need(track, "meshes", tf);
  auto mesh = [&](const char* key) { return need(meshes, key, tf, "meshes").get<std::string>(); };
  json root = object("Track");
  json& parts = root["children"];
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
  parts.back()["layer"] = kBarrierLayer;

  // Scenery instances (the grass cards stay out: thousands of draws for little).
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
  return root;
}

json skidmarks() {
  json skid = object("Skidmarks");
  skid["components"] = mesh_components("builtin/quad", json::array({"Skidmarks"}));
  skid["components"].push_back(json{{"type", "Skidmarks_Manager"}});
  return skid;
}

json path(const json& track, const std::string& tf) {
  json p = object("Path_1");
  json ways = json::array();
  size_t wi = 0;
  for (const json& wp : need(track, "waypoints", tf)) {
    if (!wp.is_array() || wp.size() != 3 || !wp[0].is_number() || !wp[1].is_number() || !wp[2].is_number())
      fail(tf, "waypoints[" + std::to_string(wi) + "]", "expected [x, y, z]");
    const std::string wname = "Way " + std::to_string(wi++);
    p["children"].push_back(object(wname, wp));
    ways.push_back("Path_1/" + wname);
  }
  if (ways.empty()) fail(tf, "waypoints", "no waypoint");
  p["components"].push_back(json{{"type", "Waypoint_System"}, {"waypoints", ways}});
  return p;
}

// A stranded computer driver is put back 1 m above the waypoint before the one it steers for,
// and it steers for the next one from 22 m before a waypoint on: that waypoint can lie past a
// checkpoint the car has not reached yet. A teleport does not pass through the slab between, so
// the car would miss that checkpoint (and, for the half-way one, the lap). Each checkpoint's box
// therefore reaches forward, from its own entry face, over the first waypoint past it, so that a
// car set down there lands inside and enters it.
json checkpoint_box(const json& cp, const json& waypoints, const std::string& tf, const std::string& where) {
  constexpr float kCarHalfLength = 2.5f;  // metres, and some margin beyond the bumper
  constexpr float kRespawnHeight = 1.0f;  // metres above the waypoint
  constexpr float kCarHeight = 2.5f;      // metres
  constexpr float kReach = 40.0f;         // metres: waypoints further ahead belong to the road beyond
  const json size = vec3(cp, "size", tf, where);
  const json c = vec3(cp, "center", tf, where);
  const float yaw = number(cp, "yaw", tf, where) / 57.29578f;
  const float sx = size[0].get<float>(), sy = size[1].get<float>(), sz = size[2].get<float>();
  float best = -1.0f, best_up = 0.0f;
  for (const json& w : waypoints) {
    if (!w.is_array() || w.size() != 3 || !w[0].is_number() || !w[1].is_number() || !w[2].is_number()) continue;
    const float dx = w[0].get<float>() - c[0].get<float>(), dz = w[2].get<float>() - c[2].get<float>();
    const float ahead = dx * std::sin(yaw) + dz * std::cos(yaw);
    const float side = dx * std::cos(yaw) - dz * std::sin(yaw);
    if (ahead <= 0.0f || ahead > kReach || std::fabs(side) > 0.5f * sx - 1.0f) continue;
    if (best < 0.0f || ahead < best) {
      best = ahead;
      best_up = w[1].get<float>() - c[1].get<float>();
    }
  }
  json box{{"type", "BoxCollider"}, {"is_trigger", true}, {"size", size}};
  if (best < 0.0f) return box;
  const float z0 = -0.5f * sz, z1 = std::max(0.5f * sz, best + kCarHalfLength);
  const float y0 = std::min(-0.5f * sy, best_up), y1 = std::max(0.5f * sy, best_up + kRespawnHeight + kCarHeight);
  box["size"] = {sx, y1 - y0, z1 - z0};
  box["center"] = {0.0f, 0.5f * (y0 + y1), 0.5f * (z0 + z1)};
  return box;
}

json checkpoints(const json& track, const std::string& tf, bool triggers) {
  json root = object("Checkpoints");
  json list = json::array();
  size_t ci = 0;
  const json waypoints = track.value("waypoints", json::array());
  for (const json& cp : need(track, "checkpoints", tf)) {
    const std::string where = "checkpoints[" + std::to_string(ci) + "]";
    const std::string cname = "Checkpoint " + std::to_string(ci);
    json o = object(cname, vec3(cp, "center", tf, where), {0, number(cp, "yaw", tf, where), 0});
    if (triggers) {
      // Off every ray mask: a slab ahead would blind the drivers' sensors, one behind would pull
      // the chase camera in.
      o["layer"] = "Ignore Raycast";
      o["components"] = json::array({checkpoint_box(cp, waypoints, tf, where),
                                     json{{"type", "Checkpoint_Trigger"}, {"currentCheckpoint", ci}}});
    }
    root["children"].push_back(o);
    list.push_back("Checkpoints/" + cname);
    ++ci;
  }
  if (list.empty()) fail(tf, "checkpoints", "no checkpoint");
  root["components"].push_back(json{{"type", "Checkpoint_Manager"}, {"checkpoints", list}});
  return root;
}

json camera_rig(const json& target, bool race) {
  const json camera{{"type", "Camera"},        {"field_of_view", 55},
                    {"near_clip", 0.3},        {"far_clip", 1500},
                    {"clear_flags", "SolidColor"}, {"background_color", {0.55, 0.7, 0.9, 1}}};
  json rigs = json::array();
  // Chase camera 1: the rig follows the car; the camera below it is shaken, so the follow (pose)
  // and the shake (local rotation) do not overwrite each other.
  json rig1 = object("Chase Camera");
  rig1["components"].push_back(json{{"type", "SmoothFollow"}, {"target", target}});
  json main_camera = object("Main Camera");
  main_camera["tag"] = "MainCamera";
  main_camera["components"] = json::array({camera, json{{"type", "AudioListener"}}, json{{"type", "Shake_Utility"}}});
  rig1["children"].push_back(main_camera);
  rigs.push_back(rig1);

  json rig2 = object("Chase Camera 2");
  json follow2{{"type", "SmoothFollow2"}, {"target", target}};
  // The line of sight stops at the ground and the barriers, never at a car or a trigger.
  if (race) follow2["lineOfSightMask"] = json::array({"Default", kBarrierLayer});
  rig2["components"].push_back(follow2);
  json camera2 = object("Camera 2");
  json c2 = camera, l2{{"type", "AudioListener"}};
  if (race) {
    c2["enabled"] = false;
    l2["enabled"] = false;
  } else {
    camera2["active"] = false;
  }
  camera2["components"] = json::array({c2, l2});
  rig2["children"].push_back(camera2);
  rigs.push_back(rig2);

  json switcher = object("Camera Switch");
  switcher["components"].push_back(
      json{{"type", "CameraSwitch"}, {"cameras", {"Chase Camera/Main Camera", "Chase Camera 2/Camera 2"}}});
  rigs.push_back(switcher);
  return rigs;
}

json control_pads(const std::string& parent, const std::string& input) {
  json stick = object("Joystick");
  stick["components"] = json::array({ui_rect({0, 0}, {190, 190}, {240, 240}), panel(0.25f),
                                     json{{"type", "Joystick"},
                                          {"background", parent + "/Joystick"},
                                          {"handle", parent + "/Joystick/Handle"}}});
  json handle = object("Handle");
  handle["components"] = json::array({ui_rect({0.5, 0.5}, {0, 0}, {90, 90}), panel(0.6f)});
  stick["children"].push_back(handle);

  json arrows = object("Arrows");
  arrows["components"].push_back(ui_fill());
  const json left_corner{0, 0}, right_corner{1, 0};
  arrows["children"] = json::array(
      {button("Left", left_corner, {100, 100}, call(input, "Steer", false), call(input, "SteerRelease"), true),
       button("Right", left_corner, {240, 100}, call(input, "Steer", true), call(input, "SteerRelease"), true),
       button("HandBrake", right_corner, {-380, 100}, call(input, "Hand_Brake", true), call(input, "Hand_Brake", false)),
       button("Brake", right_corner, {-240, 100}, call(input, "Brake", true), call(input, "Brake", false)),
       button("Throttle", right_corner, {-100, 100}, call(input, "Throttle"), call(input, "ThrottleRelease"))});
  return json::array({stick, arrows});
}

json camera_button(const std::string& input) {
  json b = object("Camera Button");
  b["components"] = json::array(
      {ui_rect({1, 1}, {-80, -80}, {90, 90}), panel(),
       json{{"type", "EventTrigger"},
            {"entries", json::array({json{{"event_id", "PointerDown"},
                                          {"callback", json::array({call(input, "Switch_Camera")})}}})}}});
  json caption = object("Caption");
  caption["components"] = json::array({ui_fill(), text("CAM", 24)});
  caption["components"][1]["raycast_target"] = false;
  b["children"].push_back(caption);
  return b;
}

}  // namespace track

json free_drive_scene(const std::string& scene_name, const json& trk, const std::string& tf, const json& car) {
  const json& grid = need(trk, "spawnGrid", tf);
  if (!grid.is_array() || grid.empty()) fail(tf, "spawnGrid", "no spawn point");
  const json spawn = vec3(grid[0], "position", tf, "spawnGrid[0]");
  const float yaw = number(grid[0], "yaw", tf, "spawnGrid[0]");
  if (!car.contains("objects") || car["objects"].size() != 1) fail("car template", "objects", "expected one root");
  json car_root = car["objects"][0];
  const std::string car_name = car_root.at("name").get<std::string>();

  json objects = json::array();
  objects.push_back(track::sun());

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

  for (json& rig : track::camera_rig(car_name, false)) objects.push_back(rig);
  objects.push_back(track::track_root(trk, tf));
  objects.push_back(track::skidmarks());
  // The computer driver's path and the checkpoints, so the car's own driver (switched off for the
  // player, or on under the autopilot) finds what it looks up.
  objects.push_back(track::path(trk, tf));
  objects.push_back(track::checkpoints(trk, tf, false));

  json canvas = object("Canvas");
  canvas["layer"] = "UI";
  canvas["components"].push_back(json{{"type", "Canvas"}, {"reference_resolution", {1280, 720}}});
  for (json& pad : track::control_pads("Canvas", input)) canvas["children"].push_back(pad);
  canvas["children"].push_back(track::camera_button(input));
  objects.push_back(canvas);

  // The player's car from its template, dropped a hand's breadth onto the first grid slot.
  car_root["transform"]["position"] = {spawn[0], spawn[1].get<float>() + 0.1f, spawn[2]};
  car_root["transform"]["rotation"] = {0, yaw, 0};
  // The scene's shake, as the audio would find it; a template cannot name scene objects.
  for (json& c : car_root["components"])
    if (c["type"] == "EasyCarAudio") c["shakeUtility"] = "Chase Camera/Main Camera";
  objects.push_back(car_root);

  json scene{{"name", scene_name}, {"objects", objects}};
  add_environment(scene, trk, tf);
  return scene;
}

}  // namespace content::scene
