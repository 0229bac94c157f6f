#include "content/tools/scene/CarFeatures.h"

#include "content/tools/scene/DocParts.h"

#include <string>

namespace content::scene {

using nlohmann::json;
using namespace doc;

namespace {

// Blue-white exhaust flames while nitro burns; the nitro logic switches the emission.
json nitro_flame_particles() {
  return json{{"type", "ParticleSystem"},
              {"looping", true},
              {"play_on_awake", true},
              {"start_lifetime", 0.14},
              {"start_lifetime_max", 0.22},
              {"start_speed", 4.5},
              {"start_speed_max", 6},
              {"start_size", 0.3},
              {"start_size_max", 0.45},
              {"max_particles", 90},
              // Local: the flame stays on the pipe at speed instead of trailing metres behind.
              {"simulation_space", "Local"},
              {"shape", "Cone"},
              {"shape_angle", 6},
              {"shape_radius", 0.03},
              {"color_over_lifetime_enabled", true},
              {"color_start", {0.45, 0.7, 1.0, 1.0}},
              {"color_end", {0.35, 0.2, 1.0, 0}},
              {"emission", {{"enabled", false}, {"rate_over_time", 220}}},
              {"materials", {"Car_Nitro_Flame"}}};
}

// Drops falling around the car, in world space so they keep falling straight while the car
// drives through them; the emitter box rides above the car and reaches ahead of it.
json rain_particles() {
  return json{{"type", "ParticleSystem"},
              {"looping", true},
              {"play_on_awake", true},
              {"start_lifetime", 0.65},
              {"start_speed", 14},
              {"start_speed_max", 17},
              {"start_size", 0.05},
              {"start_size_max", 0.09},
              {"max_particles", 1000},
              {"simulation_space", "World"},
              {"shape", "Box"},
              // Local z is the fall direction (pointed down): x across, y along the car.
              {"shape_box", {26, 34, 0.5}},
              {"gravity_modifier", 0.6},
              {"color_over_lifetime_enabled", true},
              {"color_start", {0.78, 0.84, 0.92, 0.75}},
              {"color_end", {0.78, 0.84, 0.92, 0.35}},
              {"emission", {{"enabled", true}, {"rate_over_time", 1400}}},
              {"materials", {"Rain_Drop"}}};
}

// The spray a wet tyre throws up behind it.
json spray_particles() {
  return json{{"type", "ParticleSystem"},
              {"looping", true},
              {"play_on_awake", true},
              {"start_lifetime", 0.5},
              {"start_lifetime_max", 0.8},
              {"start_speed", 1.5},
              {"start_speed_max", 3},
              {"start_size", 0.4},
              {"start_size_max", 0.9},
              {"max_particles", 60},
              {"simulation_space", "World"},
              {"shape", "Cone"},
              {"shape_angle", 30},
              {"shape_radius", 0.15},
              {"gravity_modifier", 0.3},
              {"color_over_lifetime_enabled", true},
              {"color_start", {0.82, 0.86, 0.9, 0.22}},
              {"color_end", {0.82, 0.86, 0.9, 0}},
              {"emission", {{"enabled", true}, {"rate_over_time", 45}}},
              {"materials", {"Car_Smoke"}}};
}

json* component(json& object, const std::string& type, const std::string& car) {
  json* c = find_component(object, type);
  if (!c) fail(car, type, "missing on the car template's root");
  return c;
}

}  // namespace

void add_car_features(json& root, const std::string& car, const json& layout, const std::string& lf) {
  const std::string p = car + "/";
  const bool player = root.value("tag", std::string()) == "Player";
  json& comps = root["components"];
  json& kids = root["children"];
  const json& exhausts = need(layout, "exhausts", lf);
  if (!exhausts.is_array()) fail(lf, "exhausts", "expected a list of [x, y, z]");
  const json& collider = need(layout, "collider", lf);
  const json centre = vec3(collider, "center", lf, "collider");
  const json size = vec3(collider, "size", lf, "collider");

  // Nitro: flames on every exhaust (pointing backwards like the exhaust flame) and the hiss.
  json flames_group = object("NitroFlames");
  json flames = json::array();
  for (size_t i = 0; i < exhausts.size(); ++i) {
    const std::string where = "exhausts[" + std::to_string(i) + "]";
    if (!exhausts[i].is_array() || exhausts[i].size() != 3) fail(lf, where, "expected [x, y, z]");
    const std::string fname = "Flame_" + std::to_string(i);
    json f = object(fname, exhausts[i], json::array({0, 180, 0}));
    f["components"].push_back(nitro_flame_particles());
    flames_group["children"].push_back(f);
    flames.push_back(p + "NitroFlames/" + fname);
  }
  kids.push_back(flames_group);
  json* audio_group = find_path(root, "Audio");
  if (!audio_group) fail(car, "Audio", "missing: the car template's sound sources");
  json nitro_audio = object("Nitro");
  nitro_audio["components"].push_back(json{{"type", "AudioSource"},
                                           {"clip", "nitro"},
                                           {"loop", true},
                                           {"play_on_awake", false},
                                           {"volume", 0.8},
                                           {"spatial_blend", 1}});
  (*audio_group)["children"].push_back(nitro_audio);
  const json nitro_fields{{"nitroSource", p + "Audio/Nitro"}, {"nitroParticles", flames}};
  json nitro{{"type", player ? "Nitro_Feature" : "Racer_Nitro"}};
  nitro.update(nitro_fields);
  comps.push_back(nitro);

  // Dents: only the body shell deforms (the wheels and the steering wheel keep their shape), so
  // a hit walks one mesh.
  if (!find_path(root, "Body")) fail(car, "Body", "missing: the body the damage deforms");
  comps.push_back(json{{"type", "CarDamage"}, {"MeshList", {p + "Body"}}});

  // Bumpers: thin boxes at the ends of the root's box, proud of it by 2 cm, so front and rear
  // hits land on them and play the car's collision sound and sparks. Their volume is about 1 % of
  // the root box, so the body's inertia barely changes; the centre of mass is the controller's.
  const float cx = centre[0].get<float>(), cy = centre[1].get<float>(), cz = centre[2].get<float>();
  const float sx = size[0].get<float>(), sy = size[1].get<float>(), sz = size[2].get<float>();
  const float bumper_depth = 0.2f, proud = 0.02f, bumper_height = 0.3f;
  const float bumper_y = cy - sy * 0.5f + 0.25f + bumper_height * 0.5f;
  json* body = find_path(root, "Body");
  for (int end = 0; end < 2; ++end) {
    const float z = cz + (end == 0 ? 1.0f : -1.0f) * (sz * 0.5f - bumper_depth * 0.5f + proud);
    json bumper = object(end == 0 ? "FrontBumper" : "RearBumper", json::array({cx, bumper_y, z}));
    bumper["components"].push_back(
        json{{"type", "BoxCollider"}, {"size", {sx * 0.92f, bumper_height, bumper_depth}}});
    bumper["components"].push_back(json{{"type", "CollisionEffects"}});
    (*body)["children"].push_back(bumper);
  }

  // Rain: every car throws spray from its rear wheels in the rain scene (Rain_Effect switches it
  // on there and the wheel smoke off); the player's car also carries the falling drops that the
  // thunder switches on. Both start inactive: in a dry scene nothing of them runs.
  json spray = object("RainSpray");
  spray["active"] = false;
  for (const char* wheel : {"RR", "RL"}) {
    json* smoke = find_path(root, std::string("Smoke/") + wheel);
    if (!smoke) fail(car, std::string("Smoke/") + wheel, "missing: the wheel's smoke position");
    json s = object(wheel, (*smoke)["transform"]["position"], json::array({-30, 180, 0}));
    s["components"].push_back(spray_particles());
    spray["children"].push_back(s);
  }
  kids.push_back(spray);
  comps.push_back(json{{"type", "Rain_Effect"}, {"rainEffect", p + "RainSpray"}, {"enableWheelEffects", false}});
  if (player) {
    json rain = object("Rain", json::array({0, 9, 6}));
    rain["active"] = false;
    rain["components"].push_back(rain_particles());
    // Drops fall along the emitter's forward axis: point it down.
    rain["transform"]["rotation"] = json::array({90, 0, 0});
    kids.push_back(rain);
    (*component(root, "EasyCarController", car))["rainParticle"] = p + "Rain";
  }
}

}  // namespace content::scene
