/*
 * Builds the JSON documents that describe one car: its template, a single root object with
 * children and components, and its own materials. The layout supplies geometry, mesh names and
 * suspension, and the tuning supplies the driving numbers, which are checked before anything is
 * built. Children are made first and their "<car>/<child>" paths collected, then the components
 * that refer to them by those paths are added to the root. The nitro, damage, rain and
 * customisation steps run last, because they look up finished pieces by name. Renaming a child
 * therefore means changing every path and lookup that uses it.
 */
#include "content/tools/scene/SceneBuilder.h"

#include "content/tools/scene/CarCustomize.h"
#include "content/tools/scene/CarFeatures.h"
#include "content/tools/scene/DocParts.h"
#include "content/tools/scene/TrackScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace content::scene {

using nlohmann::json;
using namespace doc;

namespace {

// Wheel order of the controller, the smoke list and the audio's ground flags.
constexpr std::array<const char*, 4> kWheelNames{"FR", "FL", "RR", "RL"};

// World space leaves the puffs behind the moving car, and the slightly negative gravity makes them
// rise. With a 1.1 second life and a cap of 160 particles, a wheel can sustain about 145 particles
// a second; a higher rate only hits the cap.
json smoke_particles() {
  return json{{"type", "ParticleSystem"},
              {"looping", true},
              {"play_on_awake", true},
              {"start_lifetime", 1.1},
              {"start_speed", 0.8},
              {"start_size", 0.8},
              {"start_size_max", 1.6},
              {"max_particles", 160},
              {"simulation_space", "World"},
              {"shape", "Cone"},
              {"shape_angle", 25},
              {"shape_radius", 0.2},
              {"gravity_modifier", -0.04},
              {"color_over_lifetime_enabled", true},
              {"color_start", {0.86, 0.82, 0.76, 0.3}},
              {"color_end", {0.86, 0.82, 0.76, 0}},
              // The controller sets the rate from the speed while the wheel may smoke.
              {"emission", {{"enabled", true}, {"rate_over_time", 0}}},
              {"materials", {"Car_Smoke"}}};
}

// A single burst, not a steady flame: 0.2 seconds at 120 particles a second is about 24 particles,
// under the cap of 40. The collision spark starts from this same description and overrides only
// some fields, so a change to the colours, lifetime or duration here also changes the sparks.
json flame_particles() {
  return json{{"type", "ParticleSystem"},
              {"looping", false},
              {"play_on_awake", false},
              {"duration", 0.2},
              {"start_lifetime", 0.12},
              {"start_speed", 3},
              {"start_size", 0.25},
              {"start_size_max", 0.4},
              {"max_particles", 40},
              {"simulation_space", "Local"},
              {"shape", "Cone"},
              {"shape_angle", 8},
              {"shape_radius", 0.04},
              {"color_over_lifetime_enabled", true},
              {"color_start", {1.0, 0.7, 0.25, 0.9}},
              {"color_end", {1.0, 0.25, 0.05, 0}},
              {"emission", {{"enabled", true}, {"rate_over_time", 120}}},
              {"materials", {"Car_Flame"}}};
}

// Rank markers a car carries: one per grid slot of the largest race.
constexpr int kRankMarkers = 8;

// The car's computer driver: the race's path and the sensor layers (other cars and barriers),
// with the tuning's "ai" fields laid over the defaults.
json computer_driver(const json& tuning, const std::string& tf, const std::string& ray_position) {
  // These values apply when the tuning is silent. The ray position is a path to a child of the
  // car, so it has to match the object that car_template creates.
  json ai{{"type", "Car_AI"},
          {"rayPosition", ray_position},
          {"pathName", "Path_1"},
          {"raycastLayers", json::array({track::kCarLayer, track::kBarrierLayer})}};
  // The "ai" block is optional; without it the car still gets a complete driver with the defaults.
  if (!tuning.contains("ai")) return ai;
  const json& t = need(tuning, "ai", tf);
  if (!t.is_object()) fail(tf, "ai", "expected an object of Car_AI fields");
  for (const auto& [key, value] : t.items()) {
    // Only these names may be set from the tuning. A misspelt key stops the build instead of being
    // ignored, and "type" and "rayPosition" are left out, so a tuning file cannot replace them.
    static const std::array<const char*, 10> known{"steerSensibility", "canRespawn", "respawnYOffset",
                                                   "remainingDistance", "cornerSensorLength", "cornerSensorAngle",
                                                   "centerSensorLength", "centerSensorAngle", "raycastLayers",
                                                   "pathName"};
    if (std::find(known.begin(), known.end(), key) == known.end()) fail(tf, "ai." + key, "not a tunable Car_AI field");
    // A value replaces the default whole: a tuning that lists one layer in raycastLayers drops the
    // other default layer, so it must name each layer the sensors should see.
    ai[key] = value;
  }
  return ai;
}

// The lamp starts dark. Its name is also the last part of the path that car_template hands to the
// controller, so the two have to be formed alike.
json lamp(const std::string& name, const json& position, const json& color) {
  json o = object(name, position);
  // The controller switches the intensity between 0 and 1.
  o["components"].push_back(
      json{{"type", "Light"}, {"light_type", "Point"}, {"color", color}, {"intensity", 0}, {"range", 4}});
  return o;
}

}  // namespace

// car_template calls this before it builds anything, which is why it can later copy most driving
// values with tuning.at and no further checks. A new required field that is copied that way needs
// its check here.
void check_tuning(const json& t, const std::string& file) {
  const json& drive = need(t, "driveWheels", file);
  if (!drive.is_string() || (drive != "Front" && drive != "Rear" && drive != "FrontRear" && drive != "AllWheels"))
    fail(file, "driveWheels", "expected \"Front\", \"Rear\", \"FrontRear\" or \"AllWheels\"");
  for (const char* key : {"enginePower", "brakePower", "maxSpeed", "steerSensibility", "brakeFriction",
                          "handBrakeFriction", "nextGearSpeed"})
    if (number(t, key, file) <= 0.0f) fail(file, key, "must be above 0");
  // Both ends of this range and of the mass range below are allowed: 10 and 50 degrees pass, 9.9
  // fails.
  const float steer = number(t, "maxSteer", file);
  if (steer < 10.0f || steer > 50.0f) fail(file, "maxSteer", "must be 10 to 50 degrees");
  const float mass = number(t, "mass", file);
  if (mass < 1100.0f || mass > 1600.0f) fail(file, "mass", "must be 1100 to 1600 kg");
  // Optional: without it the measured centre of mass is used as it stands. Zero is allowed and has
  // the same effect.
  if (t.contains("centerOfMassDrop") && (number(t, "centerOfMassDrop", file) < 0.0f || number(t, "centerOfMassDrop", file) > 1.0f))
    fail(file, "centerOfMassDrop", "must be 0 to 1 metre");
  // The value must be written as an integer, so 5.0 is refused. Requiring at least 1 also keeps
  // the conversion to an unsigned size below from turning a negative count into a huge one.
  const json& gears = need(t, "numberOfGears", file);
  if (!gears.is_number_integer() || gears.get<int>() < 1) fail(file, "numberOfGears", "expected an integer >= 1");
  // The list is one longer than the gear count, so that a gear's number is its index: 5 gears need
  // 6 entries, with gear 1 at entry 1. Entry 0 is a filler but must still be a number.
  const json& ratios = need(t, "gearRatio", file);
  if (!ratios.is_array() || ratios.size() != static_cast<size_t>(gears.get<int>()) + 1)
    fail(file, "gearRatio", "expected numberOfGears + 1 numbers (entry 0 unused)");
  for (size_t i = 0; i < ratios.size(); ++i)
    if (!ratios[i].is_number()) fail(file, "gearRatio[" + std::to_string(i) + "]", "expected a number");
  for (const char* curve : {"forwardFriction", "sidewaysFriction", "rearSidewaysFriction"}) {
    // Leaving this curve out is fine, since the rear wheels then take sidewaysFriction. Once it is
    // present, it must have all five values like the others.
    if (std::string(curve) == "rearSidewaysFriction" && !t.contains(curve)) continue;  // optional
    const json& c = need(t, curve, file);
    for (const char* key : {"extremumSlip", "extremumValue", "asymptoteSlip", "asymptoteValue", "stiffness"})
      if (number(c, key, file, curve) < 0.0f) fail(file, std::string(curve) + "." + key, "must not be negative");
  }
}

// The "_Paint" and "_Brake" names formed here must match those car_template gives to the body's
// submeshes and to the controller's brakeMaterial. Both functions build them from the layout's
// name, so each car has its own pair and does not share them with other cars.
json car_materials(const json& layout, const std::string& file) {
  const std::string name = need(layout, "name", file).get<std::string>();
  const json paint = vec3(layout, "paint", file);
  json materials{{name + "_Paint",
               {{"shader", "Standard/Lit"},
                {"properties",
                 {{"_Color", {paint[0], paint[1], paint[2], 1}}, {"_Glossiness", 0.75}, {"_Metallic", 0.35}}}}},
              {name + "_Brake",
               {{"shader", "Standard/Lit"},
                {"properties",
                 {{"_Color", {0.55, 0.04, 0.03, 1}},
                  {"_Glossiness", 0.8},
                  {"_Metallic", 0},
                  {"_EmissionColor", {2, 0, 0, 2}}}}}}};
  // On a repeated key, update keeps the later value, so a customisation material with the same
  // name would replace one defined above.
  materials.update(customization_materials(layout, file));  // neon and accent, which the garage tints
  return materials;
}

// Returns a document with the car's name and a list holding the one root object. The layout and
// the tuning are only read, and each comes with its file name so that an error can point to the
// right file and field.
json car_template(const json& layout, const std::string& lf, const json& tuning, const std::string& tf) {
  check_tuning(tuning, tf);
  const std::string name = need(layout, "name", lf).get<std::string>();
  const std::string role = need(layout, "role", lf).get<std::string>();
  if (role != "player" && role != "racer") fail(lf, "role", "expected \"player\" or \"racer\"");
  const json& wheels = need(layout, "wheels", lf);
  if (!wheels.is_array() || wheels.size() != 4) fail(lf, "wheels", "expected four wheels");
  const json& meshes = need(layout, "meshes", lf);
  const json& rims = need(meshes, "rimSets", lf, "meshes");
  // The index counts from 0: with three rim sets, 0 to 2 are accepted. An empty list has no valid
  // index, so it fails too.
  const int rim_index = static_cast<int>(number(layout, "defaultRim", lf));
  if (!rims.is_array() || rim_index < 0 || rim_index >= static_cast<int>(rims.size()))
    fail(lf, "defaultRim", "no such rim set in meshes.rimSets");
  const json& rim = rims[static_cast<size_t>(rim_index)];
  const json& collider = need(layout, "collider", lf);
  const json& susp = need(layout, "suspension", lf);
  const float radius = number(layout, "wheelRadius", lf);
  const std::string p = name + "/";

  // Body materials follow the body mesh's submeshes by name.
  json body_materials = json::array();
  // The result has one material per submesh in the same order, since a mesh pairs them by
  // position. A list of paint, glass and seat gives the car's own paint, Car_Glass and Car_Trim.
  // An unknown name becomes trim without an error, so a misspelt one shows up only as the wrong
  // look.
  for (const json& s : need(layout, "submeshes", lf)) {
    const std::string k = s.get<std::string>();
    if (k == "paint") body_materials.push_back(name + "_Paint");
    else if (k == "lights-brake") body_materials.push_back(name + "_Brake");
    else if (k == "glass") body_materials.push_back("Car_Glass");
    else if (k == "chrome") body_materials.push_back("Car_Chrome");
    else if (k == "lights-reverse") body_materials.push_back("Car_Reverse_Light");
    else if (k == "lights-head") body_materials.push_back("Car_Head_Light");
    else body_materials.push_back("Car_Trim");
  }
  // Every wheel shares this list. Any submesh not called "rim" is treated as tyre.
  json wheel_materials = json::array();
  for (const json& s : need(layout, "wheelSubmeshes", lf))
    wheel_materials.push_back(s.get<std::string>() == "rim" ? "Car_Rim" : "Car_Tyre");

  json root = object(name);
  // add_car_features reads this tag to choose between the player's nitro and the racer's and to
  // decide whether to add falling rain, so it must be set before that call.
  root["tag"] = role == "player" ? "Player" : "Racer";
  // Off the chase camera's line of sight and the ground probes' way; the drivers' sensors see it.
  root["layer"] = track::kCarLayer;
  // These are references into root, and everything below is added through them. Adding other keys
  // to root keeps them valid, but assigning a new value to "components" or "children" would
  // discard what was added. A pointer to a single child does not survive a later push_back.
  json& comps = root["components"];
  json& kids = root["children"];

  // Continuous detection checks the path between physics steps. At 60 m/s and a step of 0.02
  // seconds the car moves 1.2 m at once, enough to jump past a thin barrier otherwise.
  comps.push_back(json{{"type", "RigidBody"},
                       {"mass", number(tuning, "mass", tf)},
                       {"angular_drag", 0.05},
                       {"collision_detection", "Continuous"}});
  comps.push_back(json{{"type", "BoxCollider"},
                       {"center", vec3(collider, "center", lf, "collider")},
                       {"size", vec3(collider, "size", lf, "collider")}});

  // The name matters: the damage step deforms "Body" and the bumpers are attached as its children,
  // and the build fails if it is not found.
  json body = object("Body");
  body["components"] = mesh_components(need(meshes, "body", lf, "meshes").get<std::string>(), body_materials);
  kids.push_back(body);
  // The body's measured centre of mass sits at the cabin's height; cars in this game carry it
  // lower (`centerOfMassDrop` metres, from the tuning), as a stiff, low chassis would, so a hard
  // turn at speed slides the car instead of rolling it.
  json com = vec3(layout, "centerOfMass", lf);
  // Only the height changes, and only in this copy: a measured y of 0.55 with a drop of 0.3 gives
  // 0.25.
  if (tuning.contains("centerOfMassDrop")) com[1] = com[1].get<float>() - number(tuning, "centerOfMassDrop", tf);
  kids.push_back(object("CenterOfMass", com));
  kids.push_back(object("RayPosition", vec3(layout, "rayPosition", lf)));
  const json& sw = need(layout, "steeringWheel", lf);
  json steering = object("SteeringWheel", vec3(sw, "position", lf, "steeringWheel"), vec3(sw, "rotation", lf, "steeringWheel"));
  // The steering wheel takes the body's material list, so its mesh needs its submeshes in the same
  // order as the layout's "submeshes".
  steering["components"] = mesh_components(need(meshes, "steeringWheel", lf, "meshes").get<std::string>(), body_materials);
  kids.push_back(steering);

  json wheel_group = object("Wheels");
  json mesh_group = object("WheelMeshes");
  json smoke_group = object("Smoke");
  // Entry i in each of these three lists belongs to the same wheel, in the order of kWheelNames.
  json colliders = json::array(), transforms = json::array(), smokes = json::array();
  for (size_t i = 0; i < 4; ++i) {
    const json& w = wheels[i];
    const std::string where = "wheels[" + std::to_string(i) + "]";
    const bool left = need(w, "left", lf, where).get<bool>();
    const bool front = need(w, "front", lf, where).get<bool>();
    // Names are given by position, so a list in another order would attach the wrong wheels
    // without any other sign. For i = 2, RR, both left and front must be false: 2 is even and not
    // below 2.
    if (left != (i % 2 == 1) || front != (i < 2)) fail(lf, where, "wheels must be in the order FR, FL, RR, RL");
    const char* wn = kWheelNames[i];
    json wc = object(wn, vec3(w, "position", lf, where));
    wc["components"].push_back(json{
        {"type", "WheelCollider"},
        {"mass", number(layout, "wheelMass", lf)},
        {"radius", radius},
        {"suspension_distance", number(susp, "distance", lf, "suspension")},
        {"suspension_spring",
         {{"spring", number(susp, "spring", lf, "suspension")},
          {"damper", number(susp, "damper", lf, "suspension")},
          {"target_position", number(susp, "targetPosition", lf, "suspension")}}},
        {"forward_friction", tuning.at("forwardFriction")},
        // A rear-driven car may hold its rear wheels with more side grip, so that power out of a
        // bend does not spin it round.
        {"sideways_friction", front ? tuning.at("sidewaysFriction")
                                    : tuning.value("rearSidewaysFriction", tuning.at("sidewaysFriction"))}});
    // Reports the wheel's ground to the audio's flags (which the smoke needs) and lays marks.
    wc["components"].push_back(json{{"type", "WheelSkidmarks"}, {"startSlipValue", 0.4}});
    wheel_group["children"].push_back(wc);
    // The visible wheel sits at its resting centre, while the collider above uses the separate
    // "position" field. The two are different points in the layout and should not be swapped.
    json wm = object(wn, vec3(w, "restCenter", lf, where));
    wm["components"] = mesh_components(need(rim, left ? "left" : "right", lf, "meshes.rimSets").get<std::string>(),
                                       wheel_materials);
    mesh_group["children"].push_back(wm);
    // Turning the emitter -90 degrees about x points its cone upwards. The "RR" and "RL" objects
    // are looked up again by add_car_features, which places the rain spray at their positions.
    json sm = object(wn, sub(vec3(w, "restCenter", lf, where), -radius + 0.1f), json::array({-90, 0, 0}));
    sm["components"].push_back(smoke_particles());
    smoke_group["children"].push_back(sm);
    colliders.push_back(p + "Wheels/" + wn);
    transforms.push_back(p + "WheelMeshes/" + wn);
    smokes.push_back(p + "Smoke/" + wn);
  }
  kids.push_back(wheel_group);
  kids.push_back(mesh_group);
  kids.push_back(smoke_group);

  json brake_lights = json::array(), reverse_lights = json::array();
  json lights = object("Lights");
  const std::array<const char*, 2> sides{"R", "L"};
  for (const char* kind : {"brakeLights", "reverseLights"}) {
    const json& list = need(layout, kind, lf);
    // At most two lamps of each kind are made. The first entry is named R and the second L, so the
    // layout must list the right side first; a shorter list gives fewer lamps and fewer paths.
    for (size_t i = 0; i < list.size() && i < 2; ++i) {
      const bool brake = std::string(kind) == "brakeLights";
      const std::string lname = std::string(brake ? "Brake_" : "Reverse_") + sides[i];
      // A little behind the lens, so the light falls on the ground behind the car.
      json pos = list[i];
      pos[2] = pos[2].get<float>() - 0.3f;
      lights["children"].push_back(lamp(lname, pos, brake ? json{1, 0.05, 0.02, 1} : json{1, 1, 0.95, 1}));
      (brake ? brake_lights : reverse_lights).push_back(p + "Lights/" + lname);
    }
  }
  kids.push_back(lights);

  const json& exhausts = need(layout, "exhausts", lf);
  // Only the first pipe gets this flame; the nitro flames cover all of them. A car without
  // exhausts gets no object here, and the audio's flame list below stays empty to match.
  if (!exhausts.empty()) {
    json flame = object("ExhaustFlame", exhausts[0], json::array({0, 180, 0}));
    flame["components"].push_back(flame_particles());
    kids.push_back(flame);
  }
  // Sound sources on their own children (none plays on awake). The collision source moves to
  // contact points: on the root it would move the car.
  json audio = object("Audio");
  // Only the skid sound loops; the others play once. The names reappear as paths in EasyCarAudio,
  // and the nitro sound is later added to the same "Audio" group.
  for (const char* src : {"Gear", "StartSkid", "Skid", "Flame"}) {
    json o = object(src);
    o["components"].push_back(json{{"type", "AudioSource"}, {"play_on_awake", false}, {"spatial_blend", 1},
                                   {"loop", std::string(src) == "Skid"}});
    audio["children"].push_back(o);
  }
  kids.push_back(audio);
  json collision_audio = object("CollisionAudio");
  collision_audio["components"].push_back(
      json{{"type", "AudioSource"}, {"play_on_awake", false}, {"spatial_blend", 1}});
  kids.push_back(collision_audio);
  json spark = object("CollisionSpark");
  json spark_particles = flame_particles();
  // Turned off so that no sparks fly until the effect is triggered. The overrides below make
  // small, fast, widely spread particles, and world space leaves them at the point of impact while
  // the car moves on.
  spark_particles["emission"]["enabled"] = false;
  spark_particles["start_speed"] = 5;
  spark_particles["start_size"] = 0.08;
  spark_particles["start_size_max"] = 0.15;
  spark_particles["shape_angle"] = 60;
  spark_particles["simulation_space"] = "World";
  spark["components"].push_back(spark_particles);
  kids.push_back(spark);

  // This has to be on the root before add_car_features runs, because for a player's car that
  // function writes the rain path into it and fails if it is missing. The wheel lists must stay in
  // their common order.
  comps.push_back(json{{"type", "EasyCarController"},
                       {"driveWheels", tuning.at("driveWheels")},
                       {"body", p + "Body"},
                       {"Wheel_Colliders", colliders},
                       {"Wheel_Transforms", transforms},
                       {"steeringWheel", p + "SteeringWheel"},
                       {"centerOfMass", p + "CenterOfMass"},
                       {"enginePower", tuning.at("enginePower")},
                       {"brakePower", tuning.at("brakePower")},
                       {"maxSteer", tuning.at("maxSteer")},
                       {"maxSpeed", tuning.at("maxSpeed")},
                       {"originalMaxSpeed", tuning.at("maxSpeed")},
                       {"steerSensibility", tuning.at("steerSensibility")},
                       {"brakeFriction", tuning.at("brakeFriction")},
                       {"handBrakeFriction", tuning.at("handBrakeFriction")},
                       {"numberOfGears", tuning.at("numberOfGears")},
                       {"gearRatio", tuning.at("gearRatio")},
                       {"nextGearSpeed", tuning.at("nextGearSpeed")},
                       {"brakeLights", brake_lights},
                       {"reverseLights", reverse_lights},
                       {"brakeMaterial", name + "_Brake"},
                       {"smoke", smokes}});
  json flames = json::array();
  if (!exhausts.empty()) flames.push_back(p + "ExhaustFlame");
  // The engine source is the car's own name, meaning the root itself, so it relies on the
  // AudioSource added to the root further down. The wheel smokes are the same list the controller
  // received, and checkWheel has one flag per wheel in that order.
  comps.push_back(json{{"type", "EasyCarAudio"},
                       {"engineSource", name},
                       {"gearSource", p + "Audio/Gear"},
                       {"startSkidSource", p + "Audio/StartSkid"},
                       {"skidSource", p + "Audio/Skid"},
                       {"flameSource", p + "Audio/Flame"},
                       {"collisionSource", p + "CollisionAudio"},
                       {"engineSound", "engine_mid"},
                       {"gearShift", "gear_shift"},
                       {"collisionClip", "crash_medium"},
                       {"startSkidClip", "start_skid"},
                       {"skidClip", "skid_loop"},
                       {"flameClip", "flame_pop"},
                       {"wheelSmokes", smokes},
                       {"exhaustFlame", flames},
                       {"collisionSpark", p + "CollisionSpark"},
                       {"checkWheel", {true, true, true, true}}});
  comps.push_back(computer_driver(tuning, tf, p + "RayPosition"));
  // One hidden marker per grid slot a race can fill, above the roof: the rank the race shows.
  const json box_center = vec3(collider, "center", lf, "collider"), box_size = vec3(collider, "size", lf, "collider");
  // The markers sit 0.6 above the top of the collision box: a centre at 0.7 and a height of 1.2
  // give 0.7 + 0.6 + 0.6 = 1.9.
  json markers = object("Rank Markers",
                        json::array({0, box_center[1].get<float>() + 0.5f * box_size[1].get<float>() + 0.6f, 0}));
  json marker_paths = json::array();
  for (int k = 0; k < kRankMarkers; ++k) {
    const std::string mname = "Rank " + std::to_string(k + 1);
    json m = object(mname);
    m["active"] = false;
    // Bars get slightly narrower down the ranks: rank 1 is 0.6 wide and rank 8 is 0.5125.
    m["transform"]["scale"] = {0.5f + 0.1f * float(kRankMarkers - k) / float(kRankMarkers), 0.12f, 0.12f};
    m["components"] = mesh_components("builtin/cube", json::array({k == 0 ? "Car_Head_Light" : "Car_Chrome"}));
    markers["children"].push_back(m);
    marker_paths.push_back(p + "Rank Markers/" + mname);
  }
  kids.push_back(markers);
  // A name in the tuning comes first; otherwise a player is called "Player" and a racer takes its
  // car's name. An empty name in the tuning is an error and does not fall back to these.
  const std::string racer_name =
      tuning.contains("racerName") ? need(tuning, "racerName", tf).get<std::string>() : (role == "player" ? "Player" : name);
  if (racer_name.empty()) fail(tf, "racerName", "must not be empty");
  comps.push_back(json{{"type", "Car_Position"}, {"RacerName", racer_name}, {"localPositions", marker_paths}});
  // A racer's top speed changes every few seconds inside the tuning's band.
  if (tuning.contains("randomSpeed")) {
    // The presence of the field decides this, not the role. Equal limits are accepted and give a
    // constant speed, while 60 to 50 is refused. The interval is optional and defaults to 5.
    const json& r = need(tuning, "randomSpeed", tf);
    const float lo = number(r, "speedMin", tf, "randomSpeed"), hi = number(r, "speedMax", tf, "randomSpeed");
    if (lo <= 0.0f || hi < lo) fail(tf, "randomSpeed", "expected 0 < speedMin <= speedMax (mph)");
    comps.push_back(json{{"type", "Random_Car_Speed"},
                         {"delayInterval", r.value("delayInterval", 5.0f)},
                         {"speedMin", lo},
                         {"speedMax", hi}});
  }
  // This is the source that engineSource refers to. It sits on the root, unlike the other sounds,
  // and does not start by itself.
  comps.push_back(json{{"type", "AudioSource"},
                       {"clip", "engine_mid"},
                       {"loop", true},
                       {"play_on_awake", false},
                       {"spatial_blend", 1}});
  // Needs the finished root: it searches for Body, Audio, the rear wheels' smoke and, on a
  // player's car, the controller.
  add_car_features(root, name, layout, lf);
  // Runs last because its garage component must come after the controller, so new root components
  // belong above this call. A layout without a carID counts as car 0 and so uses that car's stored
  // choices.
  add_car_customization(root, name, layout.value("carID", 0), layout, lf);
  return json{{"name", name}, {"objects", json::array({root})}};
}

}  // namespace content::scene
