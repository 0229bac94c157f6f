/*
 * Builds the menu scene as a JSON document: objects with components, and a canvas whose buttons
 * carry lists of bound calls. Nothing is wired by pointer; a button or component names its target
 * by its path from a root, so renaming an object means changing each string that spells its path.
 * The two modal panels are built by helpers, start hidden and are shown by buttons that menu_scene
 * places. The shared front-end step runs last, because it adds its panels to the finished canvas.
 */
#include "content/tools/scene/SceneBuilder.h"

#include "content/tools/scene/DocParts.h"
#include "content/tools/scene/FrontEndParts.h"
#include "content/tools/scene/SceneSettings.h"

// The menu, the game's first scene, in scene order:
//   Main Camera (tagged "MainCamera": the backdrop colour and the listener), Menu Music
//   Main Utility (first run, sound and time restored, frame-rate target; Escape shows the exit
//     panel; its click sound), Main Menu, Control Selection
//   Canvas: Background, Title, Subtitle, the buttons Play (to "Garage" behind the loading screen),
//     Controls, Settings and Exit; Control Panel (hidden: arrows, joystick, tilt), Exit Panel
//     (hidden: quit or stay), Settings Panel (hidden), FPS Panel, Loading (last, on top)
//   FPS Counter

namespace content::scene {

using nlohmann::json;
using namespace doc;
using namespace frontend;

namespace {

// Serves both as the object's name and as the target of the calls in control_panel, so the two
// cannot drift apart.
const std::string kControls = "Control Selection";

// The returned root must become a direct child of "Canvas" under this exact name, since `path` is
// what its own buttons use to close it.
json control_panel() {
  const std::string path = "Canvas/Control Panel";
  // The dimmed backdrop catches pointers, so the menu buttons under it do not react while the
  // panel is open.
  json p = hidden(fullscreen("Control Panel", {0, 0, 0, 0.6}, true));
  json card = image("Card", {0.5, 0.5}, {0, 0}, {760, 420}, {0.07, 0.08, 0.1, 0.95}, "", true);
  card["children"].push_back(label("Title", "Choose your controls", {0.5, 1}, {0, -55}, {700, 60}, 40));
  const char* names[] = {"Arrow Buttons", "Joystick", "Tilt"};
  // The index is also the argument of SelectControl: 0 for arrows, 1 for joystick, 2 for tilt, so
  // reordering `names` changes what each button selects. Centres fall at -240, 0 and 240; at 210
  // wide that leaves gaps of 30 inside the 760 card.
  for (int i = 0; i < 3; ++i)
    card["children"].push_back(button(
        names[i], names[i], {0.5, 0.5}, {-240 + 240 * i, 10}, {210, 110},
        with_click(json::array({typed_call(kControls, "ControllSelection", "SelectControl", i),
                                typed_call(kControls, "ControllSelection", "SetFalse", path)})),
        {0.85, 0.45, 0.08, 0.95}));
  card["children"].push_back(label("Hint", "Arrows and joystick are on screen; tilt steers with the phone.",
                                   {0.5, 0}, {0, 125}, {700, 40}, 22, "MiddleCenter", {0.8, 0.82, 0.85, 1}));
  // Only hides the panel, without calling SelectControl.
  card["children"].push_back(
      button("Close", "Back", {0.5, 0}, {0, 55}, {200, 60}, with_click(json::array({hide(path)}))));
  // push_back copies the card here, so its children have to be complete before this step.
  p["children"].push_back(card);
  return p;
}

json exit_panel() {
  const std::string path = "Canvas/Exit Panel";
  json p = hidden(fullscreen("Exit Panel", {0, 0, 0, 0.6}, true));
  json card = image("Card", {0.5, 0.5}, {0, 0}, {560, 260}, {0.07, 0.08, 0.1, 0.95}, "", true);
  card["children"].push_back(label("Question", "Leave the game?", {0.5, 1}, {0, -70}, {500, 60}, 40));
  card["children"].push_back(button("Yes", "Quit", {0.5, 0}, {-120, 65}, {200, 70},
                                    with_click(json::array({typed_call(kUtility, "MainUtility", "Exit")})),
                                    {0.6, 0.12, 0.1, 0.95}));
  card["children"].push_back(
      button("No", "Stay", {0.5, 0}, {120, 65}, {200, 70}, with_click(json::array({hide(path)}))));
  p["children"].push_back(card);
  return p;
}

}  // namespace

// The templates are not read: the menu is made from constants alone.
json menu_scene(const std::string& scene_name, const Templates&) {
  json objects = json::array();

  json camera = object("Main Camera", {0, 1, -10});
  camera["tag"] = "MainCamera";
  camera["components"] = json::array({json{{"type", "Camera"},
                                           {"field_of_view", 55},
                                           {"clear_flags", "SolidColor"},
                                           {"background_color", {0.05, 0.06, 0.08, 1}}},
                                      json{{"type", "AudioListener"}}});
  objects.push_back(camera);

  json music = object("Menu Music");
  music["components"].push_back(json{{"type", "AudioSource"},
                                     {"clip", "music"},
                                     {"loop", true},
                                     {"play_on_awake", true},
                                     {"volume", 0.6},
                                     {"spatial_blend", 0}});
  objects.push_back(music);

  json utility = object(kUtility);
  // The loading and exit paths refer to canvas children that are added further down. A starting
  // score of 1400 covers the garage's second car at 1000 and leaves 400, short of the cheapest
  // locked track at 2000.
  utility["components"] = json::array({json{{"type", "AudioSource"}, {"clip", "click"}, {"spatial_blend", 0}},
                                       json{{"type", "MainUtility"},
                                            {"targetFPS", 60},
                                            {"defaultQualityLevel", "Medium"},
                                            {"clickSound", kUtility},
                                            {"Loading", "Canvas/Loading"},
                                            {"exitMenu", "Canvas/Exit Panel"},
                                            {"startingScore", 1400}}});
  objects.push_back(utility);
  json main_menu = object("Main Menu");
  main_menu["components"].push_back(json{{"type", "MainMenu"}, {"Loading", "Canvas/Loading"}});
  objects.push_back(main_menu);
  json controls = object(kControls);
  controls["components"].push_back(json{{"type", "ControllSelection"}});
  objects.push_back(controls);

  json ui = canvas();
  // A reference into `ui`, so all canvas children have to be added before `ui` is moved into
  // `objects`.
  json& kids = ui["children"];
  // A warm dusk over dark ground, in two bands, with a road stripe: no art, but not a blank page.
  kids.push_back(fullscreen("Background", {0.09, 0.1, 0.13, 1}, false));
  // The offset of -170 is half the height of 340, which puts the band's upper edge on the top of
  // the canvas.
  json sky = image("Sky Band", {0.5, 1}, {0, -170}, {kCanvasWidth, 340}, {0.55, 0.3, 0.14, 1});
  kids.push_back(sky);
  kids.push_back(image("Horizon", {0.5, 0.5}, {0, 10}, {kCanvasWidth, 6}, {0.96, 0.62, 0.2, 1}));
  kids.push_back(image("Road", {0.5, 0}, {0, 120}, {300, 240}, {0.2, 0.18, 0.16, 1}));
  kids.push_back(label("Title", "OFF-ROAD RALLY", {0.5, 1}, {0, -120}, {1100, 120}, 96, "MiddleCenter",
                       {1, 0.93, 0.8, 1}));
  kids.push_back(label("Subtitle", "Dirt, mud and four tracks to master", {0.5, 1}, {0, -205}, {900, 50}, 30,
                       "MiddleCenter", {0.95, 0.85, 0.7, 1}));

  const json orange{0.9, 0.47, 0.08, 0.96};
  kids.push_back(button("Play", "PLAY", {0.5, 0.5}, {0, -40}, {360, 90},
                        with_click(json::array({typed_call(kUtility, "MainUtility", "LoadLevel", "Garage")})),
                        orange, 44));
  // The lower row is centred on -190, 0 and 190; buttons 170 wide leave gaps of 20.
  kids.push_back(button("Controls", "Controls", {0.5, 0.5}, {-190, -150}, {170, 70},
                        with_click(json::array({show("Canvas/Control Panel")}))));
  // This path is not built here; front_end_scene adds the settings panel.
  kids.push_back(button("Settings", "Settings", {0.5, 0.5}, {0, -150}, {170, 70},
                        with_click(json::array({show("Canvas/Settings Panel")}))));
  kids.push_back(button("Exit", "Exit", {0.5, 0.5}, {190, -150}, {170, 70},
                        with_click(json::array({show("Canvas/Exit Panel")}))));
  // Later siblings draw on top, so the modal panels follow the buttons they must cover.
  kids.push_back(control_panel());
  kids.push_back(exit_panel());
  objects.push_back(std::move(ui));
  return front_end_scene(scene_name, std::move(objects));
}

}  // namespace content::scene
