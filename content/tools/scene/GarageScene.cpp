#include "content/tools/scene/SceneBuilder.h"

#include "content/tools/scene/CustomizeUi.h"
#include "content/tools/scene/DocParts.h"
#include "content/tools/scene/FrontEndParts.h"
#include "content/tools/scene/SceneSettings.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// The garage, in scene order:
//   Main Utility (sound and time restored after a race, frame-rate target, click sound)
//   Main Camera (tagged "MainCamera", facing the stand), Sun, Fill Light, Garage Music
//   Garage (floor, back and side walls, the stand with "Spawn Point" for the display car)
//   Canvas: Background (the level panel's backdrop), Level Panel (LevelSelect: four tracks with
//     their names, looks, prices, locks and medals, the money label, Settings and Menu buttons,
//     the purchase panel), Car Panel (hidden, CarSelect: money, browse arrows, lock, price, Buy,
//     Race, Back, the customisation panel, the purchase and not-enough panels), Settings Panel,
//     FPS Panel, Loading (last: the full-screen blocker while the race loads)
//   FPS Counter
// The display cars are the "Player" car templates in the race manager's playerPrefabs order.

namespace content::scene {

using nlohmann::json;
using namespace doc;
using namespace frontend;

namespace {

const std::string kLevels = "Canvas/Level Panel";
const std::string kCars = "Canvas/Car Panel";
const std::string kCustomize = kCars + "/Customize Panel";

struct Level {
  const char* scene;
  const char* title;
  const char* look;  // the track's style, as the card names it
  json color;        // the card's picture: the style's ground colour
  int price;         // money
};
const Level kLevelList[] = {
    {"Race_Track_1", "Track 1", "Grassland", {0.34, 0.5, 0.22, 1}, 0},
    {"Race_Track_2", "Track 2", "Rain Valley", {0.24, 0.32, 0.38, 1}, 2000},
    {"Race_Track_3", "Track 3", "Desert Dunes", {0.78, 0.62, 0.36, 1}, 3500},
    {"Race_Track_4", "Track 4", "Forest", {0.16, 0.3, 0.16, 1}, 5000},
};
// Car k's price; the first car is owned from the first run, the second is within the starting
// money, the rest take a race or two of prizes.
int car_price(size_t k) {
  static const int prices[] = {0, 1000, 3500, 6000, 8000};
  return prices[std::min(k, std::size(prices) - 1)];
}

const json kCard{0.07, 0.08, 0.1, 0.95};
const json kOrange{0.9, 0.47, 0.08, 0.96};
const json kGold{1, 0.84, 0.3, 1};

// The first carID found on a component of the template (its loaders carry it), else 0.
int template_car_id(const json& doc) {
  int id = 0;
  bool found = false;
  std::function<void(const json&)> walk = [&](const json& o) {
    if (found || !o.is_object()) return;
    if (o.contains("components"))
      for (const json& c : o["components"])
        if (c.is_object() && c.contains("carID") && c["carID"].is_number_integer()) {
          id = c["carID"].get<int>();
          found = true;
          return;
        }
    if (o.contains("children"))
      for (const json& k : o["children"]) walk(k);
  };
  if (doc.contains("objects") && !doc["objects"].empty()) walk(doc["objects"][0]);
  return id;
}

// The player cars in garage order ("CarID" indexes them in the garage and in every race): by the
// carID their loaders carry, then by name, as the race scenes order their playerPrefabs.
std::vector<std::string> player_cars(const Templates& templates) {
  std::vector<std::pair<int, std::string>> ordered;
  for (const auto& [name, doc] : templates) {
    if (!doc.contains("objects") || doc["objects"].empty()) continue;
    if (doc["objects"][0].value("tag", std::string()) == "Player") ordered.emplace_back(template_car_id(doc), name);
  }
  std::stable_sort(ordered.begin(), ordered.end());
  std::vector<std::string> out;
  for (auto& [id, name] : ordered) out.push_back(name);
  return out;
}

// A box of `size` metres centred at `position`, drawn with `material`, solid.
json block(const std::string& name, const json& position, const json& size, const std::string& material) {
  json o = object(name, position);
  o["transform"]["scale"] = size;
  o["components"] = mesh_components("builtin/cube", json::array({material}));
  o["components"].push_back(json{{"type", "BoxCollider"}});
  return o;
}

json garage_room() {
  json room = object("Garage");
  json& kids = room["children"];
  kids.push_back(block("Floor", {0, -0.1, 0}, {60, 0.2, 60}, "Garage_Floor"));
  kids.back()["tag"] = "Ground";
  kids.push_back(block("Back Wall", {0, 5, 14}, {60, 10, 0.4}, "Garage_Wall"));
  kids.push_back(block("Left Wall", {-16, 5, 0}, {0.4, 10, 60}, "Garage_Wall"));
  kids.push_back(block("Right Wall", {16, 5, 0}, {0.4, 10, 60}, "Garage_Wall"));
  json stand = block("Stand", {0, 0.15, 0}, {7, 0.3, 7}, "Garage_Stand");
  stand["tag"] = "Ground";
  room["children"].push_back(stand);
  // The display car's pose: on the stand, a hand's breadth up so it settles onto its wheels,
  // turned to show its front and flank to the camera. Not under the scaled stand, so the car is
  // not scaled with it.
  json spawn = object("Spawn Point", {0, 0.4, 0}, {0, 215, 0});
  kids.push_back(spawn);
  return room;
}

json level_card(size_t i, const Level& level) {
  const float x = -465.0f + 310.0f * float(i);
  json card = button("Level " + std::to_string(i), "", {0.5, 0.5}, {x, -10}, {280, 340},
                     with_click(json::array({typed_call(kLevels, "LevelSelect", "SelectLevel", int(i))})), kCard);
  json& k = card["children"];
  k.push_back(image("Picture", {0.5, 1}, {0, -95}, {250, 150}, level.color));
  k.push_back(image("Road", {0.5, 1}, {0, -120}, {250, 26}, {0.3, 0.26, 0.22, 1}));
  k.push_back(label("Name", level.title, {0.5, 1}, {0, -200}, {260, 44}, 34));
  k.push_back(label("Look", level.look, {0.5, 1}, {0, -238}, {260, 32}, 24, "MiddleCenter", {0.8, 0.82, 0.86, 1}));
  k.push_back(image("Medal", {0.5, 0}, {-80, 48}, {64, 64}, {1, 1, 1, 1}, "Medal_None"));
  json lock = image("Lock", {0.5, 0.5}, {0, 0}, {280, 340}, {0, 0, 0, 0.55});
  lock["children"].push_back(image("Icon", {0.5, 1}, {0, -95}, {84, 84}, {1, 1, 1, 1}, "Lock"));
  k.push_back(lock);
  // Over the lock's shade, so the price of a locked track reads clearly.
  k.push_back(label("Price", "", {0.5, 0}, {40, 48}, {170, 40}, 26, "MiddleCenter", kGold));
  return card;
}

json level_panel(const std::vector<std::string>& scenes) {
  json p = object("Level Panel");
  json prices = json::array(), price_text = json::array(), locks = json::array(), icons = json::array(),
       names = json::array();
  for (size_t i = 0; i < std::size(kLevelList); ++i) {
    const std::string c = kLevels + "/Level " + std::to_string(i);
    prices.push_back(kLevelList[i].price);
    price_text.push_back(c + "/Price");
    locks.push_back(c + "/Lock");
    icons.push_back(c + "/Medal");
    names.push_back(scenes[i]);
  }
  p["components"] = json::array({ui_fill(), json{{"type", "LevelSelect"},
                                                 {"backgroundUI", "Canvas/Background"},
                                                 {"carSelectUI", kCars},
                                                 {"purchaseUI", kLevels + "/Purchase Panel"},
                                                 {"TotalScores", kLevels + "/Money"},
                                                 {"purchaseInfo", kLevels + "/Purchase Panel/Card/Info"},
                                                 {"levelPrices", prices},
                                                 {"levelPriceText", price_text},
                                                 {"levelLocks", locks},
                                                 {"goldAward", "Medal_Gold"},
                                                 {"bronzeAward", "Medal_Bronze"},
                                                 {"silverAward", "Medal_Silver"},
                                                 {"noneAward", "Medal_None"},
                                                 {"awardIcons", icons},
                                                 {"levelNames", names}}});
  json& k = p["children"];
  k.push_back(label("Title", "Choose a track", {0.5, 1}, {0, -70}, {800, 70}, 52));
  k.push_back(label("Money", "Total Scores : 0", {1, 1}, {-230, -45}, {420, 50}, 30, "MiddleRight", kGold));
  for (size_t i = 0; i < std::size(kLevelList); ++i) k.push_back(level_card(i, kLevelList[i]));
  k.push_back(button("Menu", "Menu", {0, 0}, {110, 55}, {180, 64},
                     with_click(json::array({typed_call(kUtility, "MainUtility", "LoadLevel", "Menu")}))));
  k.push_back(button("Settings", "Settings", {1, 0}, {-110, 55}, {180, 64},
                     with_click(json::array({show("Canvas/Settings Panel")}))));

  const std::string panel = kLevels + "/Purchase Panel";
  json purchase = hidden(fullscreen("Purchase Panel", {0, 0, 0, 0.6}, true));
  json card = image("Card", {0.5, 0.5}, {0, 0}, {600, 300}, kCard, "", true);
  card["children"].push_back(label("Question", "Unlock this track?", {0.5, 1}, {0, -60}, {560, 60}, 40));
  card["children"].push_back(label("Info", "", {0.5, 0.5}, {0, 5}, {560, 44}, 28, "MiddleCenter", kGold));
  card["children"].push_back(button("Buy", "Buy", {0.5, 0}, {-130, 65}, {220, 70},
                                    with_click(json::array({typed_call(kLevels, "LevelSelect", "BuyLevel")})),
                                    kOrange));
  card["children"].push_back(
      button("Close", "Close", {0.5, 0}, {130, 65}, {220, 70}, with_click(json::array({hide(panel)}))));
  purchase["children"].push_back(card);
  k.push_back(purchase);
  return p;
}

json car_panel(const std::vector<std::string>& cars) {
  json p = hidden(object("Car Panel"));
  json list = json::array(), prices = json::array();
  for (size_t k = 0; k < cars.size(); ++k) {
    list.push_back(json{{"template", cars[k]}});
    prices.push_back(car_price(k));
  }
  p["components"] = json::array({ui_fill(), json{{"type", "CarSelect"},
                                                 {"spawnPoint", "Garage/Spawn Point"},
                                                 {"cars", list},
                                                 {"carPrices", prices},
                                                 {"lockIcon", kCars + "/Lock"},
                                                 {"buyButton", kCars + "/Buy"},
                                                 {"Price", kCars + "/Price"},
                                                 {"noEnoughScores", kCars + "/Not Enough"},
                                                 {"purchaseUI", kCars + "/Purchase Panel"},
                                                 {"TotalScores", kCars + "/Money"},
                                                 {"carPriceText", kCars + "/Price/Text"},
                                                 {"levelSelect", kLevels},
                                                 {"Loading", "Canvas/Loading"}}});
  json& k = p["children"];
  // The customisation panel takes the left half of the screen; the car stands in the right half
  // (the camera looks past it), with the shop's controls around it.
  k.push_back(label("Title", "Choose your car", {0.5, 1}, {240, -110}, {400, 56}, 38));
  k.push_back(label("Money", "Total Scores : 0", {1, 1}, {-230, -45}, {420, 50}, 30, "MiddleRight", kGold));
  k.push_back(button("Back", "Tracks", {1, 1}, {-110, -110}, {180, 60},
                     with_click(json::array({show(kLevels), show("Canvas/Background"), hide(kCars)}))));
  k.push_back(button("Prev", "<", {0.5, 0.5}, {-10, 20}, {80, 120},
                     with_click(json::array({typed_call(kCars, "CarSelect", "PrevCar"), update_slider_call(kCustomize)})),
                     kCard, 64));
  k.push_back(button("Next", ">", {1, 0.5}, {-55, 20}, {80, 120},
                     with_click(json::array({typed_call(kCars, "CarSelect", "NextCar"), update_slider_call(kCustomize)})),
                     kCard, 64));
  json lock = image("Lock", {0.5, 0.5}, {330, 180}, {76, 76}, {1, 1, 1, 1}, "Lock");
  lock["children"].push_back(label("Text", "Locked", {0.5, 0}, {0, -18}, {200, 34}, 26));
  k.push_back(lock);
  json price = image("Price", {0.5, 0}, {190, 150}, {220, 56}, {0, 0, 0, 0.55});
  price["children"].push_back(label("Text", "0 $", {0.5, 0.5}, {0, 0}, {220, 56}, 32, "MiddleCenter", kGold));
  k.push_back(price);
  k.push_back(button("Buy", "Buy", {0.5, 0}, {190, 75}, {220, 80},
                     with_click(json::array({typed_call(kCars, "CarSelect", "Buy_CurrentCar")})), kOrange, 36));
  k.push_back(button("Select", "RACE!", {1, 0}, {-170, 75}, {260, 90},
                     with_click(json::array({typed_call(kCars, "CarSelect", "SelectCar")})), {0.12, 0.55, 0.2, 0.96},
                     44));

  // The selectors of the display car, under the panel's modal cards. The browse buttons above
  // refresh its ride-height slider for the new car.
  k.push_back(customize_panel("Customize Panel", kCars));

  json purchase = hidden(fullscreen("Purchase Panel", {0, 0, 0, 0.6}, true));
  json card = image("Card", {0.5, 0.5}, {0, 0}, {600, 260}, kCard, "", true);
  card["children"].push_back(label("Question", "Buy this car?", {0.5, 1}, {0, -70}, {560, 60}, 40));
  card["children"].push_back(button("Confirm", "Buy", {0.5, 0}, {-130, 65}, {220, 70},
                                    with_click(json::array({typed_call(kCars, "CarSelect", "BuyCar")})), kOrange));
  card["children"].push_back(button("Cancel", "Cancel", {0.5, 0}, {130, 65}, {220, 70},
                                    with_click(json::array({hide(kCars + "/Purchase Panel")}))));
  purchase["children"].push_back(card);
  k.push_back(purchase);

  json poor = hidden(fullscreen("Not Enough", {0, 0, 0, 0.6}, true));
  json note = image("Card", {0.5, 0.5}, {0, 0}, {600, 240}, kCard, "", true);
  note["children"].push_back(label("Text", "Not enough money for this car", {0.5, 1}, {0, -70}, {560, 60}, 34));
  note["children"].push_back(button("OK", "OK", {0.5, 0}, {0, 60}, {220, 70},
                                    with_click(json::array({hide(kCars + "/Not Enough"),
                                                            hide(kCars + "/Purchase Panel")}))));
  poor["children"].push_back(note);
  k.push_back(poor);
  return p;
}

}  // namespace

json garage_scene(const std::string& scene_name, const Templates& templates) {
  const std::vector<std::string> cars = player_cars(templates);
  // Without a player's car there is nothing to show on the stand yet.
  if (cars.empty()) return nullptr;
  std::vector<std::string> scenes;
  for (const Level& l : kLevelList) scenes.push_back(l.scene);

  json objects = json::array();
  json utility = object(kUtility);
  utility["components"] = json::array({json{{"type", "AudioSource"}, {"clip", "click"}, {"spatial_blend", 0}},
                                       json{{"type", "MainUtility"},
                                            {"clickSound", kUtility},
                                            {"Loading", "Canvas/Loading"}}});
  objects.push_back(utility);

  // Left of the stand, so the display car stands in the right half of the screen beside the
  // customisation panel.
  json camera = object("Main Camera", {-3.0, 2.0, -7.6}, {9, 2, 0});
  camera["tag"] = "MainCamera";
  camera["components"] = json::array({json{{"type", "Camera"},
                                           {"field_of_view", 55},
                                           {"near_clip", 0.1},
                                           {"far_clip", 200},
                                           {"clear_flags", "SolidColor"},
                                           {"background_color", {0.1, 0.11, 0.13, 1}}},
                                      json{{"type", "AudioListener"}}});
  objects.push_back(camera);
  json sun = object("Sun", {0, 0, 0}, {48, -35, 0});
  sun["components"].push_back(
      json{{"type", "Light"}, {"color", {1, 0.96, 0.9, 1}}, {"intensity", 1.0}, {"shadows", "Soft"}, {"shadow_strength", 0.7}});
  objects.push_back(sun);
  json fill = object("Fill Light", {0, 0, 0}, {25, 150, 0});
  fill["components"].push_back(json{{"type", "Light"}, {"color", {0.7, 0.78, 0.9, 1}}, {"intensity", 0.45}});
  objects.push_back(fill);
  json music = object("Garage Music");
  music["components"].push_back(json{{"type", "AudioSource"},
                                     {"clip", "music"},
                                     {"loop", true},
                                     {"play_on_awake", true},
                                     {"volume", 0.5},
                                     {"spatial_blend", 0}});
  objects.push_back(music);
  objects.push_back(garage_room());

  json ui = canvas();
  json& kids = ui["children"];
  kids.push_back(fullscreen("Background", {0.05, 0.06, 0.08, 0.82}, false));
  kids.push_back(level_panel(scenes));
  kids.push_back(car_panel(cars));
  objects.push_back(std::move(ui));
  return front_end_scene(scene_name, std::move(objects));
}

}  // namespace content::scene
