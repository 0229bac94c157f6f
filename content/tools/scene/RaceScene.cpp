#include "content/tools/scene/SceneBuilder.h"

#include "content/tools/scene/DocParts.h"
#include "content/tools/scene/Environment.h"
#include "content/tools/scene/RaceDressing.h"
#include "content/tools/scene/SceneSettings.h"
#include "content/tools/scene/TrackScene.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

// A race scene, in scene order (lookups and creation callbacks follow it):
//   Sun, Main Utility (first-run settings, as the menu would seed them)
//   Race Manager, with Player Input (the one InputSystem) below it
//   Chase Camera/Main Camera, Chase Camera 2/Camera 2, Camera Switch
//   Track, Skidmarks, Path_1, Checkpoints (trigger boxes), Grid/Spawn i
//   Start Lights (Start_Neons on the start gate's light material), Pause Menu
//   Race UI (canvas): HUD (position and lap labels, pause and camera buttons), Positions (ranking
//     rows), Mobile Controls, Start Finish Panel (startUI == raceFinishUI, with the start button,
//     money label and the hidden Finish Menu), Countdown (Start_Counter with its beep and four
//     hidden counters), Pause Panel (hidden), Loading
// then the hooks of the other builders: environment, scene settings, race dressing.

namespace content::scene {

using nlohmann::json;
using namespace doc;

namespace {

constexpr int kRacers = 3;        // computer-driven cars beside the player
constexpr int kTotalLaps = 3;
const std::string kUi = "Race UI";
const std::string kManager = "Race Manager";
const std::string kInput = "Race Manager/Player Input";
const std::string kPause = "Pause Menu";

// A bound call on a named component type of the target.
json typed_call(const std::string& target, const std::string& type, const std::string& method, const json& arg = nullptr) {
  json c = call(target, method, arg);
  c["type"] = type;
  return c;
}

json label(const std::string& name, const std::string& value, const json& anchor, const json& position, const json& size,
           int font_size, const std::string& alignment = "MiddleCenter", const json& color = json::array({1, 1, 1, 1})) {
  json o = object(name);
  o["components"] = json::array({ui_rect(anchor, position, size), text(value, font_size, color, alignment)});
  o["components"][1]["raycast_target"] = false;
  return o;
}

// A clickable panel with a centred caption.
json ui_button(const std::string& name, const std::string& caption, const json& anchor, const json& position,
               const json& size, const json& calls) {
  json o = object(name);
  json image = panel(0.75f);
  o["components"] = json::array({ui_rect(anchor, position, size), image, json{{"type", "Button"}, {"on_click", calls}}});
  o["children"].push_back(label("Caption", caption, {0.5, 0.5}, {0, 0}, size, 26));
  return o;
}

json hidden(json o) {
  o["active"] = false;
  return o;
}

// A medal: a coloured disc-like square with its caption.
json medal(const std::string& name, const std::string& caption, const json& color) {
  json o = object(name);
  o["active"] = false;
  o["components"] = json::array({ui_rect({0.5, 1}, {0, -120}, {220, 70}), json{{"type", "Image"}, {"color", color}}});
  o["children"].push_back(label("Caption", caption, {0.5, 0.5}, {0, 0}, {220, 70}, 30, "MiddleCenter", {0.05, 0.05, 0.05, 1}));
  return o;
}

// "Race_Track_<n>" is level n - 1 of the level list; any other name is level 0.
int level_of(const std::string& scene_name) {
  const std::string prefix = "Race_Track_";
  if (scene_name.rfind(prefix, 0) != 0) return 0;
  int n = 0;
  const char* b = scene_name.data() + prefix.size();
  const char* e = scene_name.data() + scene_name.size();
  const auto [end, ec] = std::from_chars(b, e, n);
  if (ec != std::errc() || end != e || n < 1) return 0;
  return n - 1;
}

// The garage index a template's customisation loaders carry ("CarID", as text or a number), or
// -1 when it carries none.
int garage_index(const json& root) {
  if (!root.contains("components")) return -1;
  for (const json& c : root["components"]) {
    const auto it = c.find("CarID");
    if (it == c.end()) continue;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string()) {
      const std::string& t = it->get_ref<const std::string&>();
      int v = -1;
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (ec == std::errc() && end == t.data() + t.size()) return v;
    }
  }
  return -1;
}

// The player's cars in garage order, which "CarID" indexes: by the garage index the templates
// carry, those without one after them by name. Racers: every "Racer" template by name.
void split_templates(const Templates& templates, std::vector<std::string>& players, std::vector<std::string>& racers) {
  std::vector<std::pair<int, std::string>> ordered;
  for (const auto& [name, doc] : templates) {
    if (!doc.contains("objects") || doc["objects"].empty()) continue;
    const json& root = doc["objects"][0];
    const std::string tag = root.value("tag", std::string());
    if (tag == "Player") {
      const int index = garage_index(root);
      ordered.emplace_back(index < 0 ? std::numeric_limits<int>::max() : index, name);
    } else if (tag == "Racer") {
      racers.push_back(name);
    }
  }
  std::stable_sort(ordered.begin(), ordered.end());
  for (auto& [index, name] : ordered) players.push_back(name);
}

json hud() {
  json h = object("HUD");
  h["components"].push_back(ui_fill());
  h["children"] = json::array(
      {label("Position Info", "Pos : 1 / 4", {0, 1}, {150, -40}, {280, 50}, 34, "MiddleLeft"),
       label("Lap Info", "Lap : 1 / 3", {0, 1}, {150, -90}, {280, 50}, 30, "MiddleLeft"),
       ui_button("Pause Button", "II", {1, 1}, {-190, -80}, {90, 90},
                 json::array({typed_call(kPause, "Pause_Menu", "Pause")})),
       track::camera_button(kInput)});
  return h;
}

json ranking_rows(int rows) {
  json p = object("Positions");
  p["components"] = json::array({ui_rect({0, 0.5}, {150, 40}, {280, 40.0 * rows + 20}), panel(0.3f)});
  for (int i = 0; i < rows; ++i)
    p["children"].push_back(label("Row " + std::to_string(i + 1), "   " + std::to_string(i + 1) + "   |   ",
                                  {0, 1}, {140, -30.0 - 40.0 * i}, {260, 40}, 22, "MiddleLeft"));
  return p;
}

json start_finish_panel(const std::string& level_name, int rows) {
  const std::string path = kUi + "/Start Finish Panel";
  json p = object("Start Finish Panel");
  p["components"] = json::array({ui_rect({0.5, 0.5}, {0, 0}, {640, 460}), panel(0.55f)});
  json fields{{"type", "Start_Finish_UI"},
              {"finishRaceMenu", path + "/Finish Menu"},
              {"raceUI", kUi + "/HUD"},
              {"startButton", path + "/Start Button"},
              {"totalScores", path + "/Total Scores"},
              {"goldIcon", path + "/Finish Menu/Gold"},
              {"bronzeIcon", path + "/Finish Menu/Bronze"},
              {"silverIcon", path + "/Finish Menu/Silver"},
              {"noAward", path + "/Finish Menu/No Award"}};
  json& kids = p["children"];
  // What only the start shows sits under the start button, which the finish hides.
  json start = object("Start Button");
  start["components"].push_back(ui_fill());
  start["children"] = json::array(
      {label("Title", level_name, {0.5, 1}, {0, -60}, {600, 60}, 40),
       label("Hint", "Press F or Start", {0.5, 1}, {0, -120}, {600, 40}, 24, "MiddleCenter", {0.85, 0.85, 0.85, 1}),
       ui_button("Start", "Start", {0.5, 0}, {0, 110}, {260, 80},
                 json::array({typed_call(kManager, "Race_Manager", "StartRace_Button")}))});
  kids.push_back(start);
  kids.push_back(label("Total Scores", "Total Scores : 0", {0.5, 0}, {0, 30}, {600, 40}, 24));

  json finish = object("Finish Menu");
  finish["active"] = false;
  finish["components"].push_back(ui_fill());
  json& f = finish["children"];
  f.push_back(label("Title", "Race Finished", {0.5, 1}, {0, -45}, {600, 50}, 36));
  f.push_back(medal("Gold", "1st", {1.0, 0.78, 0.2, 1}));
  f.push_back(medal("Bronze", "2nd", {0.8, 0.5, 0.25, 1}));
  f.push_back(medal("Silver", "3rd", {0.78, 0.8, 0.85, 1}));
  f.push_back(medal("No Award", "No award", {0.35, 0.35, 0.38, 1}));
  json places = json::array(), names = json::array();
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i + 1);
    f.push_back(label("Place " + n, n, {0.5, 1}, {-200, -185.0 - 34.0 * i}, {60, 34}, 24));
    f.push_back(label("Driver " + n, "", {0.5, 1}, {40, -185.0 - 34.0 * i}, {380, 34}, 24, "MiddleLeft"));
    places.push_back(path + "/Finish Menu/Place " + n);
    names.push_back(path + "/Finish Menu/Driver " + n);
  }
  f.push_back(ui_button("Restart", "Restart", {0.5, 0}, {-150, 100}, {240, 70},
                        json::array({typed_call(kPause, "Pause_Menu", "Restart")})));
  f.push_back(ui_button("Exit", "Garage", {0.5, 0}, {150, 100}, {240, 70},
                        json::array({typed_call(kPause, "Pause_Menu", "Exit")})));
  kids.push_back(finish);
  fields["positions"] = places;
  fields["driversName"] = names;
  p["components"].push_back(fields);
  return p;
}

json countdown() {
  const std::string path = kUi + "/Countdown";
  json c = object("Countdown");
  c["components"] = json::array(
      {ui_rect({0.5, 0.5}, {0, 120}, {300, 200}),
       json{{"type", "AudioSource"}, {"clip", "beep"}, {"play_on_awake", false}, {"spatial_blend", 0}},
       json{{"type", "Start_Counter"},
            // Start lights: dim red at the grid, then red, red, amber and green, bright enough
            // (above 1) to bloom.
            {"color_0", {0.25, 0.03, 0.03, 1}},
            {"color_1", {2.0, 0.1, 0.05, 1}},
            {"color_2", {2.0, 0.1, 0.05, 1}},
            {"color_3", {2.0, 1.0, 0.05, 1}},
            {"color_4", {0.1, 2.2, 0.2, 1}},
            {"counter_0", path + "/Counter 3"},
            {"counter_1", path + "/Counter 2"},
            {"counter_2", path + "/Counter 1"},
            {"counter_3", path + "/Counter Go"}}});
  const std::vector<std::pair<std::string, std::string>> steps{{"Counter 3", "3"}, {"Counter 2", "2"}, {"Counter 1", "1"},
                                                               {"Counter Go", "GO!"}};
  for (const auto& [name, value] : steps)
    c["children"].push_back(hidden(label(name, value, {0.5, 0.5}, {0, 0}, {300, 200}, 140, "MiddleCenter",
                                         value == "GO!" ? json{0.3, 1, 0.35, 1} : json{1, 0.85, 0.2, 1})));
  return c;
}

json pause_panel() {
  json p = object("Pause Panel");
  p["active"] = false;
  p["components"] = json::array({ui_fill(), panel(0.6f)});
  p["children"] = json::array(
      {label("Title", "Paused", {0.5, 0.5}, {0, 160}, {600, 80}, 56),
       ui_button("Resume", "Resume", {0.5, 0.5}, {0, 50}, {300, 80}, json::array({typed_call(kPause, "Pause_Menu", "Resume")})),
       ui_button("Restart", "Restart", {0.5, 0.5}, {0, -50}, {300, 80},
                 json::array({typed_call(kPause, "Pause_Menu", "Restart")})),
       ui_button("Exit", "Garage", {0.5, 0.5}, {0, -150}, {300, 80}, json::array({typed_call(kPause, "Pause_Menu", "Exit")}))});
  return p;
}

}  // namespace

json race_scene(const std::string& scene_name, const json& trk, const std::string& tf, const Templates& templates) {
  std::vector<std::string> players, racers;
  split_templates(templates, players, racers);
  // Without a player's car and racers there is no race to build yet.
  if (players.empty() || racers.empty()) return nullptr;
  const json& grid = need(trk, "spawnGrid", tf);
  if (!grid.is_array() || grid.empty()) fail(tf, "spawnGrid", "no spawn point");
  const size_t cars = std::min<size_t>(size_t(kRacers) + 1, std::min(racers.size() + 1, grid.size()));

  json objects = json::array();
  objects.push_back(track::sun());
  // Started straight from the command line, the scene seeds the stored settings of a first run
  // (the award keys among them) as the menu would.
  json utility = object("Main Utility");
  utility["components"].push_back(json{{"type", "MainUtility"}});
  objects.push_back(utility);

  // The race manager, with the player's input below it (the manager looks for exactly one there).
  json manager = object(kManager);
  json prefabs = json::array(), racer_prefabs = json::array({json{{"template", players[0]}}}), spawns = json::array();
  for (const std::string& p : players) prefabs.push_back(json{{"template", p}});
  for (size_t i = 1; i < cars; ++i) racer_prefabs.push_back(json{{"template", racers[(i - 1) % racers.size()]}});
  json racer_rows = json::array();
  for (size_t i = 0; i < cars; ++i) racer_rows.push_back(kUi + "/Positions/Row " + std::to_string(i + 1));
  for (size_t i = 0; i < grid.size(); ++i) spawns.push_back("Grid/Spawn " + std::to_string(i));
  manager["components"].push_back(json{{"type", "Race_Manager"},
                                       {"levelID", level_of(scene_name)},
                                       {"timeScale", 1},
                                       {"totalLaps", kTotalLaps},
                                       {"startUI", kUi + "/Start Finish Panel"},
                                       {"raceUI", kUi + "/HUD"},
                                       {"raceFinishUI", kUi + "/Start Finish Panel"},
                                       {"positionUI", kUi + "/Positions"},
                                       {"mobileControls", kUi + "/Mobile Controls"},
                                       {"startKey", "f"},
                                       {"playerInfo", kUi + "/HUD/Position Info"},
                                       {"lapInfo", kUi + "/HUD/Lap Info"},
                                       {"racerInfo", racer_rows},
                                       {"playerPrefabs", prefabs},
                                       {"racerPrefabs", racer_prefabs},
                                       {"spawnPositions", spawns}});
  json input = object("Player Input");
  input["components"].push_back(json{{"type", "InputSystem"},
                                     {"autoSwitchPlatform", false},
                                     {"joystick", kUi + "/Mobile Controls/Joystick"},
                                     {"arrowKeys", kUi + "/Mobile Controls/Arrows"}});
  manager["children"].push_back(input);
  objects.push_back(manager);

  for (json& rig : track::camera_rig(nullptr, true)) objects.push_back(rig);
  objects.push_back(track::track_root(trk, tf));
  objects.push_back(track::skidmarks());
  objects.push_back(track::path(trk, tf));
  objects.push_back(track::checkpoints(trk, tf, true));

  // The grid, a hand's breadth above the road so the cars settle onto their wheels.
  json grid_root = object("Grid");
  for (size_t i = 0; i < grid.size(); ++i) {
    const std::string where = "spawnGrid[" + std::to_string(i) + "]";
    grid_root["children"].push_back(object("Spawn " + std::to_string(i), sub(vec3(grid[i], "position", tf, where), 0.1f),
                                           {0, number(grid[i], "yaw", tf, where), 0}));
  }
  objects.push_back(grid_root);

  json lights = object("Start Lights");
  lights["components"].push_back(json{{"type", "Start_Neons"}, {"neonMaterials", {"Track_Gate_Lights"}}});
  objects.push_back(lights);
  json pause = object(kPause);
  pause["components"].push_back(json{{"type", "Pause_Menu"},
                                     {"pauseMenu", kUi + "/Pause Panel"},
                                     {"Loading", kUi + "/Loading"},
                                     {"GarageScene", "Garage"}});
  objects.push_back(pause);

  json ui = object(kUi);
  ui["layer"] = "UI";
  ui["components"].push_back(json{{"type", "Canvas"}, {"reference_resolution", {1280, 720}}});
  json& ui_kids = ui["children"];
  ui_kids.push_back(hud());
  ui_kids.push_back(ranking_rows(int(cars)));
  json controls = object("Mobile Controls");
  controls["components"].push_back(ui_fill());
  for (json& pad : track::control_pads(kUi + "/Mobile Controls", kInput)) controls["children"].push_back(pad);
  ui_kids.push_back(controls);
  ui_kids.push_back(start_finish_panel(scene_name, int(cars)));
  ui_kids.push_back(countdown());
  ui_kids.push_back(pause_panel());
  ui_kids.push_back(label("Loading", "", {0.5, 0}, {0, 60}, {600, 60}, 36));
  objects.push_back(ui);

  json scene{{"name", scene_name}, {"objects", objects}};
  add_environment(scene, trk, tf);
  add_scene_settings(scene);
  add_race_dressing(scene, trk, tf);
  return scene;
}

}  // namespace content::scene
