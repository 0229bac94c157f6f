#include "content/tools/scene/RaceDressing.h"

#include "content/tools/scene/DocParts.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <string>
#include <vector>

namespace content::scene {

using nlohmann::json;
using namespace doc;

namespace {

constexpr float kDeg = 57.29578f;

// A point of the road's centre line with its driving direction.
struct RoadPoint {
  float x = 0, y = 0, z = 0;  // metres, y on the road surface
  float width = 10;           // metres
  float yaw = 0;              // degrees, the driving direction (positive toward +x)
  // Metres to the right of the driving direction (negative: left), `up` metres above the road.
  json at(float side, float up = 0.0f) const {
    const float r = yaw / kDeg;
    return json::array({x + std::cos(r) * side, y + up, z - std::sin(r) * side});
  }
};

// The centre line of the track's race data: [x, y, z, width] samples in driving order, the first
// at the start line.
class Centerline {
 public:
  Centerline(const json& track, const std::string& file) {
    const json& c = need(track, "centerline", file);
    if (!c.is_array() || c.size() < 8) fail(file, "centerline", "expected at least 8 [x, y, z, width] samples");
    for (size_t i = 0; i < c.size(); ++i) {
      const json& p = c[i];
      if (!p.is_array() || p.size() != 4 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number() ||
          !p[3].is_number() || !std::isfinite(p[0].get<float>()) || !std::isfinite(p[2].get<float>()))
        fail(file, "centerline[" + std::to_string(i) + "]", "expected [x, y, z, width]");
      points_.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>(), p[3].get<float>()});
    }
  }
  // The sample at `fraction` (0..1) of the lap, heading toward the next sample.
  RoadPoint at(float fraction) const {
    const size_t n = points_.size();
    const size_t i = static_cast<size_t>(std::fmod(std::fabs(fraction), 1.0f) * static_cast<float>(n)) % n;
    const Sample& a = points_[i];
    const Sample& b = points_[(i + 1) % n];
    RoadPoint p;
    p.x = a.x;
    p.y = a.y;
    p.z = a.z;
    p.width = a.width;
    p.yaw = std::atan2(b.x - a.x, b.z - a.z) * kDeg;
    return p;
  }

 private:
  struct Sample {
    float x, y, z, width;
  };
  std::vector<Sample> points_;
};

json position_of(const RoadPoint& p, float side, float up = 0.0f) { return p.at(side, up); }

json with_scale(json o, const json& scale) {
  o["transform"]["scale"] = scale;
  return o;
}

json cube(const std::string& name, const json& position, const json& scale, const std::string& material,
          const json& rotation = json::array({0, 0, 0})) {
  json o = with_scale(object(name, position, rotation), scale);
  o["components"] = mesh_components("builtin/cube", json::array({material}));
  return o;
}

json image(const json& color) { return json{{"type", "Image"}, {"color", color}, {"raycast_target", false}}; }

json filled(const json& color, const std::string& method, int origin, float amount) {
  json i = image(color);
  i["image_type"] = "Filled";
  i["fill_method"] = method;
  i["fill_origin"] = origin;
  i["fill_amount"] = amount;
  return i;
}

json ui_object(const std::string& name, const json& rect, const json& graphic = nullptr) {
  json o = object(name);
  o["components"].push_back(rect);
  if (!graphic.is_null()) o["components"].push_back(graphic);
  return o;
}

// The rev gauge at the right, above the pedal pads of the touch controls and the keyboard's nitro
// bar, clear of the chase camera's view of the car: a dark dial, the rev bar as a radial fill from
// the bottom, clockwise, the needle on the bar's edge, the speed and the gear. The bar's own fill turns the needle (RPM reads the bar as its radial image).
json rev_gauge(const std::string& ui) {
  const std::string g = ui + "/RPM Gauge/";
  json gauge = ui_object("RPM Gauge", ui_rect({1, 0}, {-125, 290}, {200, 200}));
  gauge["children"].push_back(ui_object("Dial", ui_fill(), panel(0.55f)));
  gauge["children"].push_back(ui_object("Rev Bar", ui_rect({0.5, 0.5}, {0, 0}, {176, 176}),
                                        filled({1.0, 0.45, 0.08, 0.85}, "Radial360", 0, 0.07f)));
  gauge["children"].push_back(ui_object("Hub", ui_rect({0.5, 0.5}, {0, 0}, {136, 136}), panel(0.9f)));
  // Pivot at the top end, hanging down: at angle 0 it points where the fill starts.
  json needle_rect = ui_rect({0.5, 0.5}, {0, 0}, {6, 88});
  needle_rect["pivot"] = {0.5, 1};
  gauge["children"].push_back(ui_object("Needle", needle_rect, image({1, 0.95, 0.9, 1})));
  gauge["children"].push_back(ui_object("Speed", ui_rect({0.5, 0.5}, {0, 14}, {150, 50}), text("0 km", 34)));
  gauge["children"].push_back(
      ui_object("Gear", ui_rect({0.5, 0.5}, {0, -30}, {80, 40}), text("1", 26, {1, 0.7, 0.3, 1})));
  gauge["components"].push_back(json{{"type", "RPM"},
                                     {"rpmSlider", g + "Rev Bar"},
                                     {"radialImage", g + "Rev Bar"},
                                     {"targetObject", g + "Needle"},
                                     {"speed", g + "Speed"},
                                     {"gear", g + "Gear"}});
  return gauge;
}

json timer(const std::string& ui) {
  json t = ui_object("Timer", ui_rect({0.5, 1}, {0, -36}, {260, 48}), panel(0.35f));
  t["children"].push_back(ui_object("Label", ui_fill(), text("00 : 00 : 00", 30)));
  t["components"].push_back(json{{"type", "Timer"}, {"timerLabel", ui + "/Timer/Label"}});
  return t;
}

json nitro_bar(const std::string& name, const json& rect) {
  json bar = ui_object(name, rect, panel(0.5f));
  json fill_rect = ui_fill();
  fill_rect["size_delta"] = {-8, -8};
  bar["children"].push_back(ui_object("Fill", fill_rect, filled({0.25, 0.6, 1.0, 0.95}, "Horizontal", 0, 1.0f)));
  return bar;
}

// Both nitro panels under one Nitro: the keyboard's bar (bottom right, with the key's name) and
// the touch panel (a bar over the nitro button, above the hand-brake pad, beside the gauge). Nitro shows the panel of
// the control type.
json nitro_hud(const std::string& ui) {
  const std::string n = ui + "/Nitro";
  json nitro = ui_object("Nitro", ui_fill());
  json pc = ui_object("PC", ui_rect({1, 0}, {-170, 44}, {280, 44}));
  pc["children"].push_back(nitro_bar("Bar", ui_fill()));
  pc["children"].push_back(ui_object("Label", ui_rect({0.5, 1}, {0, 16}, {280, 26}), text("NITRO  [SHIFT]", 18)));
  json mobile = ui_object("Mobile", ui_rect({1, 0}, {-330, 265}, {130, 170}));
  mobile["children"].push_back(nitro_bar("Bar", ui_rect({0.5, 1}, {0, -14}, {120, 24})));
  json pad = button("Button", {0.5, 0}, {0, 60}, call(n, "Apply_Nitro"), call(n, "Release_Nitro"));
  pad["children"].push_back(ui_object("Label", ui_fill(), text("NITRO", 22, {0.6, 0.8, 1, 1})));
  mobile["children"].push_back(pad);
  nitro["children"].push_back(pc);
  nitro["children"].push_back(mobile);
  nitro["components"].push_back(json{{"type", "Nitro"},
                                     {"nitroSliderPC", n + "/PC/Bar/Fill"},
                                     {"nitroSliderMobile", n + "/Mobile/Bar/Fill"},
                                     {"PcUI", n + "/PC"},
                                     {"mobileUI", n + "/Mobile"}});
  return nitro;
}

// A slow-down zone 40 m long across the road with a sign at its entry on each side.
json speed_zone(const RoadPoint& p) {
  json zone = object("Speed Zone", position_of(p, 0, 2.5f), json::array({0, p.yaw, 0}));
  zone["layer"] = "Ignore Raycast";
  zone["components"].push_back(json{{"type", "BoxCollider"}, {"is_trigger", true}, {"size", {p.width + 8, 5, 40}}});
  zone["components"].push_back(json{{"type", "Speed_Limiter"}});
  for (int side = -1; side <= 1; side += 2) {
    const float x = static_cast<float>(side) * (p.width * 0.5f + 1.5f);
    const std::string s = side < 0 ? "L" : "R";
    zone["children"].push_back(cube("Post " + s, {x, -1.2, -20}, {0.12, 2.6, 0.12}, "Track_Barrier"));
    zone["children"].push_back(cube("Sign " + s, {x, 0.4, -20.1}, {1.1, 0.8, 0.06}, "Zone_Sign"));
  }
  return zone;
}

// Gates across the road at evenly spread stations, numbered in driving order, clear of the grid.
json wrong_way_gates(const Centerline& line) {
  json gates = object("WrongWay Gates");
  gates["components"].push_back(json{{"type", "WrongWay_Manager"}});
  constexpr int kGates = 6;
  for (int i = 0; i < kGates; ++i) {
    const RoadPoint p = line.at(0.12f + 0.15f * static_cast<float>(i));
    json gate = cube("Gate " + std::to_string(i), position_of(p, 0, 2.0f), {p.width + 6, 4, 0.4}, "Wrong_Way_Gate",
                     {0, p.yaw, 0});
    gate["layer"] = "Ignore Raycast";
    // A trigger until the player passes the next gate; the manager makes the one behind solid.
    gate["components"].push_back(json{{"type", "BoxCollider"}, {"is_trigger", true}});
    gate["components"].push_back(json{{"type", "WrongWay_Trigger"}});
    gates["children"].push_back(gate);
  }
  return gates;
}

// A stack of crates at the right edge of the road: a car that touches the trigger around it
// knocks the crates loose; the stack is removed a few seconds later.
json crates(const RoadPoint& p) {
  const float side = p.width * 0.5f - 1.6f;
  json stack = object("Breakable Crates", position_of(p, side, 0.0f), json::array({0, p.yaw, 0}));
  stack["layer"] = "Ignore Raycast";
  // Wider than the stack, so the crates are loose before a car at race speed reaches them.
  stack["components"].push_back(
      json{{"type", "BoxCollider"}, {"is_trigger", true}, {"center", {0, 1.5, 0}}, {"size", {6, 3, 6}}});
  stack["components"].push_back(json{{"type", "AudioSource"}, {"clip", "crash_hard"}, {"play_on_awake", false},
                                     {"spatial_blend", 1}, {"min_distance", 5}});
  json pieces = json::array();
  const float s = 0.85f;
  int k = 0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3 - row; ++col) {
      const std::string name = "Crate " + std::to_string(k++);
      const float x = (static_cast<float>(col) - static_cast<float>(2 - row) * 0.5f) * (s + 0.02f);
      json c = cube(name, {x, s * 0.5f + static_cast<float>(row) * s, 0}, {s, s, s}, "Crate_Wood",
                    {0, static_cast<float>(k * 7 % 13), 0});
      c["components"].push_back(json{{"type", "BoxCollider"}});
      stack["children"].push_back(c);
      pieces.push_back("Breakable Crates/" + name);
    }
  stack["components"].push_back(json{{"type", "Crack_Trigger"}, {"crackRigids", pieces}});
  return stack;
}

json wind(bool stormy) {
  json o = object("Wind");
  const float speed = stormy ? 4.2f : 2.41f, bend = stormy ? 0.09f : 0.047f;
  // Both controllers, as the vegetation and the kit each bring one; the kit's runs last and wins.
  o["components"].push_back(json{{"type", "Pyxo_WindController"}, {"speed", speed}, {"bendAmount", bend}});
  o["components"].push_back(json{{"type", "Quenlar.Pyxo_WindController"}, {"speed", speed}, {"bendAmount", bend}});
  return o;
}

// A three-bladed windmill off the left of the start straight, its rotor turned toward the road.
json windmill(const RoadPoint& p) {
  json mill = object("Windmill", position_of(p, -(p.width * 0.5f + 28.0f), -0.5f), json::array({0, p.yaw - 90, 0}));
  mill["children"].push_back(cube("Tower", {0, 9, 0}, {1.2, 18, 1.2}, "Track_Barrier"));
  json rotor = object("Rotor", {0, 17.5, -0.9});
  rotor["components"].push_back(json{{"type", "Rotator"}, {"dir", {0, 0, 1}}, {"speed", 40}});
  rotor["children"].push_back(cube("Hub", {0, 0, 0}, {0.9, 0.9, 0.9}, "Track_Gate_Frame"));
  for (int b = 0; b < 3; ++b) {
    json arm = object("Blade " + std::to_string(b), {0, 0, 0}, {0, 0, 120 * b});
    arm["children"].push_back(cube("Vane", {0, 3.8, -0.1}, {0.7, 7, 0.08}, "Track_Gate_Banner"));
    rotor["children"].push_back(arm);
  }
  mill["children"].push_back(rotor);
  return mill;
}

// A display board at the right of the start straight whose picture scrolls sideways.
json scrolling_board(const RoadPoint& p) {
  json board = object("Scrolling Board", position_of(p, p.width * 0.5f + 5.0f, 0), json::array({0, p.yaw + 90, 0}));
  for (int side = -1; side <= 1; side += 2)
    board["children"].push_back(
        cube(side < 0 ? "Post L" : "Post R", {static_cast<float>(side) * 3.2f, 1.6, 0}, {0.2, 3.2, 0.2}, "Track_Barrier"));
  json screen = with_scale(object("Screen", {0, 3.2, -0.12}), {6.2, 2.0, 1});
  screen["components"] = mesh_components("builtin/quad", json::array({"Board_Scroll"}));
  screen["components"].push_back(json{{"type", "UV_Panner"}, {"horizontalScrollSpeed", 0.2}, {"verticalScrollSpeed", 0}});
  board["children"].push_back(screen);
  return board;
}

// The storm of the rain track: thunder flashes (a light over the chase camera and a far lightning
// bolt) and the sound of the rain. The cars bring their own drops and spray.
//
// The flash is a point light riding with the chase camera rather than a second directional light:
// the renderer lights with one directional light (the sun) and the few point lights nearest the
// camera, so only a light at the camera itself is never crowded out by the cars' lamps on the grid.
json thunder(json& scene, const RoadPoint& start) {
  json* rig = find_path(scene, "Chase Camera");
  if (!rig) fail(scene.value("name", std::string("race scene")), "Chase Camera", "missing: the rig the flash rides on");
  json light = object("Thunder Flash", {0, 2, 0});
  // Dark until the first flash; RainLights sets the intensity from then on.
  light["components"].push_back(json{{"type", "Light"}, {"light_type", "Point"}, {"color", {0.8, 0.86, 1, 1}},
                                     {"intensity", 0}, {"range", 260}, {"shadows", "None"}});
  (*rig)["children"].push_back(light);

  json storm = object("Thunder");
  // A jagged bolt of segments far down the start straight, reaching from the ground to the
  // clouds; they share one additive material that is black until a flash, so the bolt shows only
  // while it glows.
  RoadPoint far = start;
  const float r = start.yaw / kDeg;
  far.x += std::sin(r) * 520.0f;
  far.z += std::cos(r) * 520.0f;
  json bolt = object("Lightning", position_of(far, -60, 0), {0, start.yaw, 0});
  const float segments[][3] = {{0, 128, 12}, {-6, 100, -18}, {3, 72, 14}, {-4, 44, -10}, {2, 16, 20}};
  for (size_t i = 0; i < std::size(segments); ++i) {
    json seg = cube("Segment " + std::to_string(i), {segments[i][0], segments[i][1], 0}, {2.6, 29, 2.6},
                    "Thunder_Lightning", {0, 0, segments[i][2]});
    seg["components"][1]["cast_shadows"] = false;
    seg["components"][1]["receive_shadows"] = false;
    bolt["children"].push_back(seg);
  }
  storm["children"].push_back(bolt);
  storm["components"].push_back(json{{"type", "RainLights"},
                                     {"minTime", 4},
                                     {"maxTime", 11},
                                     {"rLight", "Chase Camera/Thunder Flash"},
                                     {"ThunderMat", "Thunder/Lightning/Segment 0"},
                                     {"maxLightIntensity", 1.8},
                                     {"maxThunderIntensity", 6}});
  json rain_sound = object("Rain Sound");
  rain_sound["components"].push_back(json{{"type", "AudioSource"}, {"clip", "rain"}, {"loop", true},
                                          {"play_on_awake", true}, {"volume", 0.55}, {"spatial_blend", 0}});
  storm["children"].push_back(rain_sound);
  return storm;
}

bool has_component(const json& objects, const std::string& type) {
  for (const json& o : objects) {
    for (const json& c : o.value("components", json::array()))
      if (c.value("type", std::string()) == type) return true;
    if (o.contains("children") && has_component(o["children"], type)) return true;
  }
  return false;
}

}  // namespace

void add_race_dressing(json& scene, const json& track, const std::string& tf) {
  const std::string scene_name = scene.value("name", std::string("race scene"));
  if (!scene.contains("objects") || !scene["objects"].is_array()) fail(scene_name, "objects", "missing");
  json* ui = find_path(scene, "Race UI");
  if (!ui) fail(scene_name, "Race UI", "missing: the HUD canvas the gauges go under");
  const Centerline line(track, tf);
  const bool rain = track.value("style", std::string()) == "rain valley";

  // The mud first, so the gauges draw over it.
  json mud = ui_object("Screen Mud", ui_fill(), image({0.32, 0.22, 0.1, 0}));
  mud["components"].push_back(json{{"type", "Screen_Mud"}, {"minAlpha", 0}, {"maxAlpha", 0.42}});
  json& hud = (*ui)["children"];
  hud.insert(hud.begin(), mud);
  // The gauges go in before the start and finish panel, the countdown, the pause panel and the
  // loading text, so that those, drawn later, cover them while they show.
  size_t at = hud.size();
  for (const char* overlay : {"Start Finish Panel", "Countdown", "Pause Panel", "Loading"}) {
    for (size_t i = 0; i < hud.size(); ++i)
      if (hud[i].value("name", std::string()) == overlay && i < at) at = i;
  }
  for (json gauge : {rev_gauge("Race UI"), timer("Race UI"), nitro_hud("Race UI")})
    hud.insert(hud.begin() + static_cast<std::ptrdiff_t>(at++), std::move(gauge));

  json& objects = scene["objects"];
  // Every car's skid marks, in world space; the race scene may already carry the manager.
  if (!has_component(objects, "Skidmarks_Manager")) {
    json skid = object("Skidmarks");
    skid["components"] = mesh_components("builtin/quad", json::array({"Skidmarks"}));
    skid["components"].push_back(json{{"type", "Skidmarks_Manager"}});
    objects.push_back(skid);
  }
  objects.push_back(speed_zone(line.at(0.5f)));
  objects.push_back(wrong_way_gates(line));
  objects.push_back(crates(line.at(0.34f)));
  objects.push_back(wind(rain));
  objects.push_back(windmill(line.at(0.02f)));
  objects.push_back(scrolling_board(line.at(0.015f)));
  if (rain) {
    json storm = thunder(scene, line.at(0.0f));
    scene["objects"].push_back(storm);
  }
}

}  // namespace content::scene
