#include "content/tools/scene/Environment.h"

#include "content/tools/scene/DocParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace content::scene {

using nlohmann::json;
using namespace doc;

namespace {

// Names the settings applier, the clouds and the reflections rely on.
constexpr const char* kPostVolume = "Global Volume";
constexpr const char* kSkyVolume = "Sky and Fog";
constexpr const char* kSun = "Sun";

// The look of one track style. The sky's own scattering reddens and dims a low sun (the sky's
// set-up pass writes the attenuated colour into the main light every frame), so the sun's colour
// here stays near white and the time of day is its elevation.
struct Look {
  const char* style;     // the track file's "style"
  double sun_elevation;   // degrees above the horizon
  double sun_yaw;         // degrees; the direction the light travels, 0 = towards +z
  std::array<double, 3> sun_color;
  double sun_intensity;
  double shadow_strength;
  double post_exposure;   // EV before tone mapping (HDR only), so the sun need not be pushed up
                          // for it: a stronger sun would also overexpose the lowest qualities
  // PhysicallyBasedSky
  double exposure;        // EV added to the sky
  double aerosol_density; // 0..1, haze
  std::array<double, 3> aerosol_tint;
  std::array<double, 3> horizon_tint;
  std::array<double, 3> zenith_tint;
  double color_saturation;  // 0..1
  std::array<double, 3> ground_tint;
  // Fog (heights relative to the lowest point of the road)
  double fog_mean_free_path;  // m: how far one sees through the fog at its base
  double fog_depth;           // m above the base where the fog has thinned out
  double fog_max_distance;    // m: the distance the sky and far plane are fogged as
  std::array<double, 3> fog_tint;
  bool overcast;             // clouds and reflections: a closed grey sky, wet ground
};

constexpr std::array<Look, 4> kLooks = {{
    // A clear noon over green hills: a high sun, blue sky, thin haze in the distance.
    {"grassland", 62.0, -30.0, {1.0, 0.98, 0.95}, 1.5, 0.8, 0.55,
     1.0, 0.012, {0.9, 0.9, 0.9}, {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}, 1.0, {0.14, 0.16, 0.09},
     2200.0, 90.0, 5000.0, {1.0, 1.0, 1.0}, false},
    // Overcast rain: a sun behind thick haze, a grey desaturated sky, fog low in the valley.
    {"rain valley", 38.0, -60.0, {0.92, 0.95, 1.0}, 0.9, 0.35, 0.6,
     1.2, 0.35, {0.85, 0.86, 0.88}, {0.82, 0.84, 0.86}, {0.7, 0.73, 0.78}, 0.35, {0.1, 0.11, 0.1},
     320.0, 70.0, 1400.0, {0.85, 0.88, 0.92}, true},
    // Evening over the dunes: a sun low in the west, warm long shadows, dust on the horizon.
    {"desert dunes", 9.0, 120.0, {1.0, 0.95, 0.88}, 1.7, 0.85, 0.7,
     1.3, 0.03, {0.95, 0.88, 0.78}, {1.0, 0.93, 0.85}, {1.0, 1.0, 1.0}, 1.0, {0.3, 0.24, 0.16},
     1500.0, 60.0, 4000.0, {1.0, 0.95, 0.88}, false},
    // Morning in the forest: a sun still low in the east, mist between the trees.
    {"forest", 20.0, -110.0, {1.0, 0.97, 0.92}, 1.5, 0.75, 0.6,
     1.2, 0.05, {0.92, 0.92, 0.9}, {1.0, 0.97, 0.94}, {1.0, 1.0, 1.0}, 0.9, {0.08, 0.11, 0.06},
     600.0, 45.0, 2500.0, {0.95, 0.97, 1.0}, false},
}};

json rgba(const std::array<double, 3>& c) { return json::array({c[0], c[1], c[2], 1.0}); }

const Look& look_of(const json& track, const std::string& tf) {
  const json& style = need(track, "style", tf);
  if (!style.is_string()) fail(tf, "style", "expected a string");
  std::string known;
  for (const Look& l : kLooks) {
    if (style.get<std::string>() == l.style) return l;
    known += std::string(known.empty() ? "" : ", ") + "\"" + l.style + "\"";
  }
  fail(tf, "style", "no look for \"" + style.get<std::string>() + "\" (styles: " + known + ")");
}

// The lowest road height (m), where the fog layer starts.
double road_base_height(const json& track, const std::string& tf) {
  const json& line = need(track, "centerline", tf);
  double lowest = std::numeric_limits<double>::infinity();
  size_t i = 0;
  for (const json& p : line) {
    if (!p.is_array() || p.size() < 3 || !p[1].is_number())
      fail(tf, "centerline[" + std::to_string(i) + "]", "expected [x, y, z, width]");
    const double y = p[1].get<double>();
    if (!std::isfinite(y)) fail(tf, "centerline[" + std::to_string(i) + "]", "height is not finite");
    lowest = std::min(lowest, y);
    ++i;
  }
  if (i == 0) fail(tf, "centerline", "no point");
  return lowest;
}

// The first volume: the effects the settings menu switches ("DOF", "MotionBlur"), both inactive
// as a first run stores them, with the values they show when switched on; and the exposure.
json post_volume(const Look& look) {
  json o = object(kPostVolume);
  json profile = json::array({
      json{{"type", "DepthOfField"}, {"active", false},
           {"mode", "Gaussian"}, {"gaussian_start", 40.0}, {"gaussian_end", 220.0}, {"gaussian_max_radius", 1.0}},
      json{{"type", "MotionBlur"}, {"active", false}, {"quality", "Low"}, {"intensity", 0.35}, {"max_length", 0.04}},
      json{{"type", "ColorAdjustments"}, {"post_exposure", look.post_exposure}},
  });
  o["components"].push_back(json{{"type", "Volume"}, {"is_global", true}, {"priority", 0}, {"profile", profile}});
  return o;
}

// Screen-space reflections of what the camera sees: car paint (smoothness 0.75) on every
// track, and on an overcast track the wet road (Track_Road_Wet, 0.88), more strongly. Dry dirt
// stays below minSmoothness and reflects nothing. Below full intensity, because a full weight
// replaces the surface's own colour by what it reflects (a perfect mirror). `state` must be
// set: the component's constructed Disabled is an override.
json reflections(const Look& look) {
  return json{{"type", "ScreenSpaceReflection"}, {"state", "Enabled"}, {"algorithm", "Approximation"},
              {"Intensity", look.overcast ? 0.7 : 0.4}, {"minSmoothness", 0.55},
              {"fadeSmoothness", look.overcast ? 0.8 : 0.9}, {"edgeFade", 0.1}, {"thickness", 0.4}};
}

// An overcast track's road is wet: darker, and glossy enough to reflect the cars and the gates.
void wet_road(json& scene) {
  json* road = find_path(scene, "Track/Road");
  if (!road) return;  // a scene without the track's road has nothing to wet
  if (json* renderer = find_component(*road, "MeshRenderer")) (*renderer)["materials"] = json::array({"Track_Road_Wet"});
}

// The sky, its fog and, later, its clouds and the reflections: one global profile.
json sky_profile(const Look& look, double base_height) {
  json profile = json::array();
  profile.push_back(json{{"type", "VisualEnvironment"}, {"skyType", 4}, {"skyAmbientMode", "Dynamic"}});
  profile.push_back(json{{"type", "PhysicallyBasedSky"},
                         {"parameters", {{"type", "EarthAdvanced"}}},
                         {"exposure", look.exposure},
                         {"aerosolDensity", look.aerosol_density},
                         {"aerosolTint", rgba(look.aerosol_tint)},
                         {"horizonTint", rgba(look.horizon_tint)},
                         {"zenithTint", rgba(look.zenith_tint)},
                         {"colorSaturation", look.color_saturation},
                         {"groundTint", rgba(look.ground_tint)}});
  profile.push_back(json{{"type", "Fog"},
                         {"enabled", true},
                         {"colorMode", "SkyColor"},
                         {"tint", rgba(look.fog_tint)},
                         {"baseHeight", base_height},
                         {"maximumHeight", base_height + look.fog_depth},
                         {"meanFreePath", look.fog_mean_free_path},
                         {"maxFogDistance", look.fog_max_distance}});
  // Volumetric clouds casting their shadows and drifting with the wind: a closed grey layer over
  // the rain, broken cover over the hills at noon, a few clouds in the morning and the evening.
  // The shadows keep part of the sun: the sky's ambient alone would leave a shaded track black.
  const char* clouds = look.overcast ? "Overcast" : std::string(look.style) == "grassland" ? "Cloudy" : "Sparse";
  profile.push_back(json{{"type", "VolumetricClouds"}, {"state", true}, {"m_CloudPreset", clouds}, {"shadows", true},
                         {"shadowOpacity", look.overcast ? 0.5 : 0.65}, {"globalSpeed", look.overcast ? 40.0 : 20.0},
                         {"globalOrientation", 30.0}});
  profile.push_back(reflections(look));
  return profile;
}

json sky_volume(const Look& look, double base_height) {
  json o = object(kSkyVolume);
  o["components"].push_back(
      json{{"type", "Volume"}, {"is_global", true}, {"priority", 1}, {"profile", sky_profile(look, base_height)}});
  // The sky follows this light whether or not it casts shadows (the lowest qualities switch them off).
  o["components"].push_back(json{{"type", "SceneRenderSettings"}, {"sun", kSun}});
  return o;
}

// The scene's sun at the look's time of day.
void set_sun(json& scene, const Look& look) {
  json* sun = find_path(scene, kSun);
  if (!sun) fail(scene.value("name", std::string("scene")), kSun, "the scene has no \"Sun\" object for the sky to follow");
  (*sun)["transform"]["rotation"] = {look.sun_elevation, look.sun_yaw, 0.0};
  json* light = find_component(*sun, "Light");
  if (!light) fail(scene.value("name", std::string("scene")), std::string(kSun) + ".Light", "the sun has no Light");
  (*light)["color"] = rgba(look.sun_color);
  (*light)["intensity"] = look.sun_intensity;
  (*light)["shadow_strength"] = look.shadow_strength;
}

// Cameras that clear to a solid colour show the sky instead; the colour stays as what they show
// while no sky material is set (the lowest qualities switch the sky's volume off).
void show_sky_on_cameras(json& objects) {
  if (!objects.is_array()) return;
  for (json& o : objects) {
    if (o.contains("components") && o["components"].is_array())
      for (json& c : o["components"])
        if (c.value("type", std::string()) == "Camera" && c.value("clear_flags", std::string()) == "SolidColor")
          c["clear_flags"] = "Skybox";
    if (o.contains("children")) show_sky_on_cameras(o["children"]);
  }
}

}  // namespace

void add_environment(json& scene, const json& track, const std::string& track_file) {
  const Look& look = look_of(track, track_file);
  const double base = road_base_height(track, track_file);
  set_sun(scene, look);
  json& objects = scene["objects"];
  if (!objects.is_array()) fail(scene.value("name", std::string("scene")), "objects", "expected an array");
  // First in the scene, so the settings applier's "first volume" is the one holding its effects.
  objects.insert(objects.begin(), sky_volume(look, base));
  objects.insert(objects.begin(), post_volume(look));
  show_sky_on_cameras(objects);
  if (look.overcast) wet_road(scene);
}

}  // namespace content::scene
