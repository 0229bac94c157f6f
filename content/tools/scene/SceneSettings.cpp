#include "content/tools/scene/SceneSettings.h"

#include "content/tools/scene/DocParts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

// Sections: the panel's widgets | settings_panel | the frame-rate panel | what the applier acts on
// (music, dust, balloons, projectors) | add_scene_settings.

namespace content::scene {

using nlohmann::json;
using namespace doc;

namespace {

// ---- the panel's widgets --------------------------------------------------------------------------

// The panel is laid out on a 1000 x 620 card in two columns of six rows; positions are the
// centres of the elements from the card's top-left corner, in reference pixels.
constexpr float kCardWidth = 1000.0f;
constexpr float kCardHeight = 620.0f;
constexpr float kFirstRowY = -130.0f;
constexpr float kRowStep = 72.0f;
constexpr float kLeftLabelX = 140.0f;
constexpr float kLeftWidgetX = 370.0f;
constexpr float kRightLabelX = 635.0f;
constexpr float kRightWidgetX = 850.0f;
constexpr float kWidgetWidth = 220.0f;
constexpr float kWidgetHeight = 44.0f;

// Trees near the start line that get a blob shadow; each projector draws what it covers once more.
constexpr size_t kTreeShadows = 8;

const json kTopLeft = json::array({0, 1});
const json kWidgetColor = json::array({0.93, 0.94, 0.95, 1});
const json kDarkText = json::array({0.12, 0.13, 0.15, 1});
const json kAccent = json::array({0.96, 0.58, 0.12, 1});

float row_y(int row) { return kFirstRowY - kRowStep * static_cast<float>(row); }

json bound(const std::string& menu, const std::string& setter) {
  json c = call(menu, setter);
  c["type"] = "SettingsMenu";
  return json::array({c});
}

json image(const json& color) { return json{{"type", "Image"}, {"color", color}}; }

json label(const std::string& name, const std::string& value, float x, float y, float width,
           const std::string& alignment = "MiddleLeft") {
  json o = object(name);
  json t = text(value, 24, {1, 1, 1, 1}, alignment);
  t["raycast_target"] = false;
  o["components"] = json::array({ui_rect(kTopLeft, {x, y}, {width, kWidgetHeight}), t});
  return o;
}

// A dropdown whose caption child shows the selected entry.
json dropdown(const std::string& panel, const std::string& menu, const std::string& name,
              const std::vector<std::string>& entries, const std::string& setter, float x, float y) {
  json options = json::array();
  for (const std::string& e : entries) options.push_back(json{{"text", e}});
  json o = object(name);
  o["components"] = json::array({ui_rect(kTopLeft, {x, y}, {kWidgetWidth, kWidgetHeight}), image(kWidgetColor),
                                 json{{"type", "Dropdown"},
                                      {"options", options},
                                      {"value", 0},
                                      {"caption_text", panel + "/" + name + "/Caption"},
                                      {"item_height", 40},
                                      {"on_value_changed", bound(menu, setter)}}});
  json caption = object("Caption");
  json t = text(entries.front(), 22, kDarkText);
  t["raycast_target"] = false;
  caption["components"] = json::array({ui_fill(), t});
  o["children"].push_back(caption);
  return o;
}

json off_on(const std::string& panel, const std::string& menu, const std::string& name, const std::string& setter,
            int row) {
  return dropdown(panel, menu, name, {"Off", "On"}, setter, kRightWidgetX, row_y(row));
}

// A horizontal slider: the track is the slider's own rectangle, the fill stretches from its left
// edge to the value, the handle stands at the value.
json slider(const std::string& panel, const std::string& menu, const std::string& name, float min, float max,
            float value, const std::string& setter, float x, float y, float width) {
  const std::string path = panel + "/" + name;
  json o = object(name);
  o["components"] = json::array({ui_rect(kTopLeft, {x, y}, {width, 14}), image({0.3, 0.32, 0.35, 1}),
                                 json{{"type", "Slider"},
                                      {"fill_rect", path + "/Fill"},
                                      {"handle_rect", path + "/Handle"},
                                      {"min_value", min},
                                      {"max_value", max},
                                      {"value", value},
                                      {"on_value_changed", bound(menu, setter)}}});
  json fill = object("Fill");
  fill["components"] = json::array({ui_fill(), image(kAccent)});
  json handle = object("Handle");
  handle["components"] = json::array({ui_rect({0, 0}, {0, 0}, {24, 22}), image({1, 1, 1, 1})});
  handle["components"][0]["anchor_max"] = {0, 1};
  o["children"] = json::array({fill, handle});
  return o;
}

// A check box; the check mark is drawn while it is on.
json toggle(const std::string& panel, const std::string& menu, const std::string& name, const std::string& setter,
            float x, float y) {
  json o = object(name);
  o["components"] = json::array({ui_rect(kTopLeft, {x, y}, {40, 40}), image(kWidgetColor),
                                 json{{"type", "Toggle"},
                                      {"is_on", false},
                                      {"graphic", panel + "/" + name + "/Check"},
                                      {"on_value_changed", bound(menu, setter)}}});
  json check = object("Check");
  json mark = image(kAccent);
  mark["raycast_target"] = false;
  check["components"] = json::array({json{{"type", "RectTransform"},
                                          {"anchor_min", {0, 0}},
                                          {"anchor_max", {1, 1}},
                                          {"size_delta", {-14, -14}}},
                                     mark});
  o["children"].push_back(check);
  return o;
}

// A clickable button with a caption.
json text_button(const std::string& name, const std::string& caption, const json& anchor, const json& position,
                 const json& size, const json& on_click) {
  json o = object(name);
  o["components"] = json::array({ui_rect(anchor, position, size), image({0.2, 0.22, 0.26, 0.95}),
                                 json{{"type", "Button"}, {"on_click", on_click}}});
  json c = object("Caption");
  json t = text(caption, 26);
  t["raycast_target"] = false;
  c["components"] = json::array({ui_fill(), t});
  o["children"].push_back(c);
  return o;
}

// ---- what the applier acts on ---------------------------------------------------------------------

json* find_object_with(json& list, const std::string& type, const std::string& prefix, std::string* path) {
  if (!list.is_array()) return nullptr;
  for (json& o : list) {
    if (!o.is_object()) continue;
    const std::string p = prefix.empty() ? o.value("name", std::string()) : prefix + "/" + o.value("name", std::string());
    if (find_component(o, type)) {
      *path = p;
      return &o;
    }
    if (o.contains("children"))
      if (json* found = find_object_with(o["children"], type, p, path)) return found;
  }
  return nullptr;
}

// The path of the first object (depth first, in scene order) carrying a component of `type`;
// empty when none does.
std::string path_of_first(json& scene, const std::string& type) {
  std::string path;
  return find_object_with(scene["objects"], type, "", &path) ? path : std::string();
}

// The start line: checkpoint 0 of the scene ("Checkpoints/Checkpoint 0"), its centre and yaw.
struct StartLine {
  float x = 0, y = 0, z = 0;  // metres, the checkpoint box's centre
  float yaw = 0;              // degrees
  // A point `across` metres to the right of the line's centre and `along` metres ahead, at
  // height `up` above the box's centre.
  json at(float across, float along, float up) const {
    const float r = yaw * 3.14159265f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return json::array({x + across * c + along * s, y + up, z - across * s + along * c});
  }
};

StartLine start_line(json& scene, const std::string& file) {
  json* cp = find_path(scene, "Checkpoints/Checkpoint 0");
  if (!cp) fail(file, "Checkpoints/Checkpoint 0", "missing: the start line places the dust, balloons and shadows");
  const json& t = need(*cp, "transform", file, "Checkpoints/Checkpoint 0");
  const json p = vec3(t, "position", file, "Checkpoints/Checkpoint 0.transform");
  StartLine line;
  line.x = p[0].get<float>();
  line.y = p[1].get<float>();
  line.z = p[2].get<float>();
  if (t.contains("rotation")) {
    const json r = vec3(t, "rotation", file, "Checkpoints/Checkpoint 0.transform");
    line.yaw = r[1].get<float>();
  }
  return line;
}

// Dust drifting low over the start area: shown by the wheel-smoke switch with the cars' smoke.
json dust_cloud(const std::string& name, const json& position, const json& color, float rate) {
  json o = object(name, position);
  o["components"].push_back(json{{"type", "ParticleSystem"},
                                 {"looping", true},
                                 {"play_on_awake", true},
                                 {"start_lifetime", 4.0},
                                 {"start_lifetime_max", 6.0},
                                 {"start_speed", 0.4},
                                 {"start_speed_max", 0.9},
                                 {"start_size", 2.5},
                                 {"start_size_max", 4.5},
                                 {"max_particles", 120},
                                 {"simulation_space", "World"},
                                 {"shape", "Box"},
                                 {"shape_box", {26, 0.5, 18}},
                                 {"gravity_modifier", -0.005},
                                 {"color_over_lifetime_enabled", true},
                                 {"color_start", color},
                                 {"color_end", {color[0], color[1], color[2], 0}},
                                 {"emission", {{"enabled", true}, {"rate_over_time", rate}}},
                                 {"materials", {"Car_Smoke"}}});
  return o;
}

// A soft blob shadow thrown straight down onto what lies up to `reach` metres below `position`
// (the projector darkens every surface in its box, so it starts below what casts the shadow).
json shadow_projector(const std::string& name, const json& position, float size, float reach) {
  json o = object(name, position, {90, 0, 0});
  o["components"] = json::array({json{{"type", "Projector"},
                                      {"material", "Blob_Shadow"},
                                      {"near_clip", 0.1},
                                      {"far_clip", reach},
                                      {"orthographic", true},
                                      {"orthographic_size", size}},
                                 json{{"type", "ShadowProjector_Settings"}}});
  return o;
}

// A bunch of three balloons on strings, tied to the ground.
json balloon_bunch(const std::string& name, const json& position, float yaw) {
  json bunch = object(name, position, {0, yaw, 0});
  struct Balloon {
    const char* name;
    float x, height, z;  // metres: where the knot is, from the bunch's foot
  };
  for (const Balloon& b : {Balloon{"Red", -0.45f, 3.2f, 0.1f}, Balloon{"Yellow", 0.4f, 3.5f, -0.15f},
                           Balloon{"Blue", 0.0f, 4.0f, 0.35f}}) {
    json balloon = object(b.name, {b.x, b.height, b.z});
    balloon["components"] = mesh_components("Balloon", json::array({std::string("Balloon_") + b.name}));
    bunch["children"].push_back(balloon);
    json string = object(std::string(b.name) + " String", {b.x, b.height / 2, b.z});
    string["transform"]["scale"] = {0.015, b.height, 0.015};
    string["components"] = mesh_components("builtin/cube", json::array({"Balloon_String"}));
    bunch["children"].push_back(string);
  }
  // Its blob shadow stays when the quality turns the lights' shadows off.
  bunch["children"].push_back(shadow_projector("Shadow", {0, 2.5, 0.1}, 0.9f, 6.0f));
  return bunch;
}

}  // namespace

// ---- settings_panel -------------------------------------------------------------------------------

json settings_panel(const std::string& name, const std::string& parent_path, const std::string& closer) {
  const std::string path = parent_path.empty() ? name : parent_path + "/" + name;
  json p = object(name);
  p["active"] = false;
  // The card catches every pointer over it, so nothing of the menu below reacts.
  p["components"] = json::array({ui_rect({0.5, 0.5}, {0, 0}, {kCardWidth, kCardHeight}),
                                 image({0.07, 0.08, 0.1, 0.94}),
                                 json{{"type", "SettingsMenu"},
                                      {"qualityLevel", path + "/Quality"},
                                      {"controlType", path + "/Controls"},
                                      {"depthOfField", path + "/Depth Of Field"},
                                      {"motionBlur", path + "/Motion Blur"},
                                      {"wheelSmoke", path + "/Wheel Smoke"},
                                      {"displayFPS", path + "/Display FPS"},
                                      {"dynamicCamera", path + "/Dynamic Camera"},
                                      {"Balloons", path + "/Balloons"},
                                      {"AccelSensibility", path + "/Tilt Sensitivity"},
                                      {"AccelSensibilityInfo", path + "/Tilt Value"},
                                      {"musicVolume", path + "/Music Volume"},
                                      {"musicVolumeInfo", path + "/Music Value"},
                                      {"positionUI", path + "/Position Panel"},
                                      {"localPosition", path + "/Position Markers"}}});
  json& kids = p["children"];
  kids.push_back(label("Title", "Settings", kCardWidth / 2, -55, 400, "MiddleCenter"));
  kids.back()["components"][1]["font_size"] = 36;

  // Left column: quality, controls, the two sliders, the two position toggles.
  const std::vector<std::pair<const char*, const char*>> left{{"Quality Label", "Quality"},
                                                              {"Controls Label", "Controls"},
                                                              {"Tilt Label", "Tilt Sensitivity"},
                                                              {"Music Label", "Music Volume"},
                                                              {"Position Panel Label", "Position Panel"},
                                                              {"Position Markers Label", "Position Markers"}};
  for (size_t i = 0; i < left.size(); ++i)
    kids.push_back(label(left[i].first, left[i].second, kLeftLabelX, row_y(static_cast<int>(i)), 200));
  kids.push_back(dropdown(path, path, "Quality", {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"},
                          "Set_QualityLevel", kLeftWidgetX, row_y(0)));
  kids.push_back(dropdown(path, path, "Controls", {"Arrow Buttons", "Joystick", "Tilt"}, "Set_ControlType",
                          kLeftWidgetX, row_y(1)));
  // The tilt range holds both the first-run gain (100) and the one the input writes for an unset
  // gain (10), so loading either never clamps it.
  const float slider_x = kLeftWidgetX - kWidgetWidth / 2 + 80;
  kids.push_back(slider(path, path, "Tilt Sensitivity", 10, 200, 100, "Accelometer_Sensibility", slider_x, row_y(2),
                        160));
  kids.push_back(label("Tilt Value", "100", kLeftWidgetX + kWidgetWidth / 2 - 20, row_y(2), 60, "MiddleRight"));
  kids.push_back(slider(path, path, "Music Volume", 0, 1, 0.7f, "Music_Volume", slider_x, row_y(3), 160));
  kids.push_back(label("Music Value", "0.7", kLeftWidgetX + kWidgetWidth / 2 - 20, row_y(3), 60, "MiddleRight"));
  const float toggle_x = kLeftWidgetX - kWidgetWidth / 2 + 20;
  kids.push_back(toggle(path, path, "Position Panel", "Toggle_PositionUI", toggle_x, row_y(4)));
  kids.push_back(toggle(path, path, "Position Markers", "Toggle_LocalPosition", toggle_x, row_y(5)));

  // Right column: the Off/On switches.
  const std::vector<std::tuple<const char*, const char*, const char*>> right{
      {"Depth Of Field", "Depth of Field", "Set_DOF"},  {"Motion Blur", "Motion Blur", "Set_MotionBlur"},
      {"Wheel Smoke", "Wheel Smoke", "Set_WheelSmoke"}, {"Display FPS", "Frame Rate", "Set_DisplayFPS"},
      {"Dynamic Camera", "Dynamic Camera", "Set_DynamicCamera"}, {"Balloons", "Balloons", "Set_Balloons"}};
  for (size_t i = 0; i < right.size(); ++i) {
    const auto& [widget, caption, setter] = right[i];
    kids.push_back(label(std::string(widget) + " Label", caption, kRightLabelX, row_y(static_cast<int>(i)), 220));
    kids.push_back(off_on(path, path, widget, setter, static_cast<int>(i)));
  }

  if (!closer.empty())
    kids.push_back(text_button("Back", "Back", {0.5, 0}, {0, 50}, {220, 56},
                               json::array({call(closer, "SetFalse", path)})));
  return p;
}

// ---- the frame-rate panel -------------------------------------------------------------------------

void add_fps_counter(json& scene, const std::string& canvas_path) {
  const std::string file = scene.value("name", std::string("scene"));
  json* canvas = find_path(scene, canvas_path);
  if (!canvas) fail(file, canvas_path, "missing: the frame-rate panel goes under it");
  json panel_object = object("FPS Panel");
  panel_object["active"] = false;
  panel_object["components"] = json::array({ui_rect({1, 1}, {-100, -150}, {150, 40}), panel(0.5f)});
  json label_object = object("FPS Text");
  json t = text("0 fps", 24);
  t["raycast_target"] = false;
  label_object["components"] = json::array({ui_fill(), t});
  panel_object["children"].push_back(label_object);
  // First among the canvas's children, so every panel of the scene is drawn over it.
  json& children = (*canvas)["children"];
  if (!children.is_array()) children = json::array();
  children.insert(children.begin(), panel_object);

  json counter = object("FPS Counter");
  counter["components"].push_back(json{{"type", "FPSCounter"},
                                       {"SmoothSpeed", 1},
                                       {"text", canvas_path + "/FPS Panel/FPS Text"},
                                       {"panel", canvas_path + "/FPS Panel"}});
  scene["objects"].push_back(counter);
}

// ---- add_scene_settings ---------------------------------------------------------------------------

void add_scene_settings(json& scene) {
  const std::string file = scene.value("name", std::string("race scene"));
  // The rain valley is level 1 of the level list; its rain and thunder are dressed in after this.
  const bool rain = file == "Race_Track_2";
  json& objects = scene["objects"];
  const StartLine line = start_line(scene, file);

  // The music: the scene's own source of the music loop when it has one (engine and effect
  // sources do not count), else a looping one for the race.
  std::string music;
  std::function<void(json&, const std::string&)> walk = [&](json& list, const std::string& prefix) {
    for (json& o : list) {
      if (!music.empty() || !o.is_object()) return;
      const std::string p = prefix.empty() ? o.value("name", std::string()) : prefix + "/" + o.value("name", std::string());
      if (json* s = find_component(o, "AudioSource"); s && s->value("clip", std::string()) == "music") music = p;
      if (o.contains("children")) walk(o["children"], p);
    }
  };
  walk(objects, "");
  if (music.empty()) {
    json m = object("Music");
    // Not positional: the music is as loud wherever the camera is. Load_Settings sets the volume
    // before the first frame is heard.
    m["components"].push_back(json{{"type", "AudioSource"},
                                   {"clip", "music"},
                                   {"loop", true},
                                   {"play_on_awake", true},
                                   {"volume", 0.7},
                                   {"spatial_blend", 0}});
    objects.push_back(m);
    music = "Music";
  }

  // The wheel-smoke switch shows the dust over the start area along with the cars' own smoke. The
  // object carries both weathers; Disable_Objects keeps the one that does not fit this track off,
  // also after the switch turns the whole object on again.
  json smoke = object("Start Smoke");
  smoke["children"].push_back(dust_cloud("Dust", line.at(0, -12, -1.2f), {0.78, 0.7, 0.58, 0.22}, 6));
  smoke["children"].push_back(dust_cloud("Spray", line.at(0, -12, -1.4f), {0.8, 0.84, 0.88, 0.16}, 8));
  objects.push_back(smoke);

  // The balloons: a bunch at each end of the start line, each with its blob shadow.
  json balloons = object("Balloons");
  balloons["active"] = false;
  balloons["children"].push_back(balloon_bunch("Left Bunch", line.at(-15.5f, 1.5f, -1.5f), line.yaw));
  balloons["children"].push_back(balloon_bunch("Right Bunch", line.at(15.5f, 1.5f, -1.5f), line.yaw));
  objects.push_back(balloons);

  // Blob shadows under the trees nearest the start, where the camera looks longest: they keep the
  // trees standing on the ground when the quality turns the lights' shadows off.
  json tree_shadows = object("Tree Shadows");
  if (json* trees = find_path(scene, "Track/trees"); trees && trees->contains("children")) {
    struct Near {
      float distance, scale;
      json position;
    };
    std::vector<Near> near;
    for (const json& tree : (*trees)["children"]) {
      if (!tree.contains("transform") || !tree["transform"].contains("position")) continue;
      const json p = vec3(tree["transform"], "position", file, "Track/trees/tree.transform");
      const float dx = p[0].get<float>() - line.x, dz = p[2].get<float>() - line.z;
      float scale = 1.0f;
      if (tree["transform"].contains("scale")) scale = vec3(tree["transform"], "scale", file, "Track/trees/tree.transform")[0];
      near.push_back({std::sqrt(dx * dx + dz * dz), scale, p});
    }
    std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    for (size_t i = 0; i < near.size() && i < kTreeShadows; ++i)
      tree_shadows["children"].push_back(shadow_projector("Shadow " + std::to_string(i),
                                                          sub(near[i].position, 1.5f), 3.4f * near[i].scale, 5.0f));
  }
  objects.push_back(tree_shadows);

  json applier = object("Settings Loader");
  applier["components"].push_back(json{{"type", "Load_Settings"},
                                       {"music", music},
                                       {"smokeEffect", "Start Smoke"},
                                       {"Balloons", "Balloons"},
                                       {"skyBox", rain ? "Sky_Overcast" : "Sky_Day"}});
  objects.push_back(applier);

  json forced = object("Weather Dust");
  forced["components"].push_back(json{{"type", "Disable_Objects"},
                                      {"isActive", false},
                                      {"targets", json::array({rain ? "Start Smoke/Dust" : "Start Smoke/Spray"})}});
  objects.push_back(forced);

  if (!find_path(scene, "Race UI")) fail(file, "Race UI", "missing: the frame-rate and settings panels go under it");
  add_fps_counter(scene, "Race UI");

  json* pause = find_path(scene, "Race UI/Pause Panel");
  if (!pause) fail(file, "Race UI/Pause Panel", "missing: the settings panel goes inside it");
  const std::string pause_menu = path_of_first(scene, "Pause_Menu");
  if (pause_menu.empty()) fail(file, "Pause_Menu", "missing: it opens and closes the settings panel");
  const std::string panel_path = "Race UI/Pause Panel/Settings Panel";
  (*pause)["children"].push_back(text_button("Settings Button", "Settings", {0.5, 0.5}, {0, -250}, {300, 80},
                                             json::array({call(pause_menu, "SetTrue", panel_path)})));
  // Last, so it is drawn over the pause panel's buttons and takes their pointers while shown.
  (*pause)["children"].push_back(settings_panel("Settings Panel", "Race UI/Pause Panel", pause_menu));
}

}  // namespace content::scene
