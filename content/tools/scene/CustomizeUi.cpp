/*
 * Builds the JSON for a panel of choice buttons with one slider, and the call that refreshes that
 * slider. A table of rows drives the buttons: customize_panel turns each row into a label and a
 * line of choice() objects, whose clicks call the row's method on one shared Selectors object. The
 * slider is built separately and calls a component on its own object. Calls find their targets by
 * full path, so object names and the paths built from them must stay in step.
 */
#include "content/tools/scene/CustomizeUi.h"

#include "content/tools/scene/DocParts.h"

#include <array>
#include <string>
#include <vector>

namespace content::scene {

using nlohmann::json;
using namespace doc;

namespace {

constexpr float kRowHeight = 56.0f;  // reference pixels
constexpr float kButton = 44.0f;
constexpr float kGap = 5.0f;        // between buttons
constexpr float kLabelWidth = 96.0f;
// Sized for the longest rows, which have eight buttons: 96 + 8 * 49 + 12 = 500. The eighth button
// is centred at 96 + 22 + 7 * 49 = 461 and ends at 483. A ninth would be centred at 510, past the
// panel's edge, so a longer table needs a larger factor here.
constexpr float kPanelWidth = kLabelWidth + 8 * (kButton + kGap) + 12.0f;
constexpr float kTitleHeight = 54.0f;
constexpr float kSliderWidth = 300.0f;
constexpr const char* kSelectors = "Selectors";
constexpr const char* kRideHeight = "Ride Height";

// What one row of buttons offers: a label per choice (empty: a colour swatch).
struct Row {
  const char* name;
  const char* method;
  // A row fills either labels or swatches. If swatches has entries it decides the button count,
  // and a choice's position in its list is the index passed to the method.
  std::vector<std::string> labels;
  std::vector<std::array<float, 3>> swatches;
};

// The garage's paint swatches follow the car's colour table: entry 0 is each car's own paint,
// shown neutral here because the cars differ.
const std::vector<std::array<float, 3>> kPaintSwatches{{0.55f, 0.55f, 0.55f}, {0.93f, 0.93f, 0.91f}, {0.09f, 0.09f, 0.1f},
                                                       {0.08f, 0.27f, 0.7f},  {0.96f, 0.75f, 0.08f}, {0.16f, 0.43f, 0.2f},
                                                       {0.92f, 0.43f, 0.08f}, {0.63f, 0.65f, 0.67f}};
const std::vector<std::array<float, 3>> kNeonSwatches{{0.1f, 0.4f, 1.0f}, {1.0f, 0.1f, 0.12f}, {0.15f, 1.0f, 0.3f},
                                                      {0.75f, 0.15f, 1.0f}, {1.0f, 1.0f, 1.0f}};
// The colour picker's table (its eight Colors), which tints each car's accent material.
const std::vector<std::array<float, 3>> kAccentColors{{0.05f, 0.05f, 0.06f}, {0.8f, 0.8f, 0.82f}, {0.7f, 0.08f, 0.05f},
                                                      {0.05f, 0.2f, 0.6f},   {0.85f, 0.6f, 0.05f}, {0.1f, 0.4f, 0.12f},
                                                      {0.9f, 0.35f, 0.05f},  {0.35f, 0.1f, 0.45f}};

json rgba(const std::array<float, 3>& c, float a = 1.0f) { return json::array({c[0], c[1], c[2], a}); }

// Anchored to the parent's top left corner, so x grows to the right and y is negative going down.
json label(const std::string& name, const std::string& value, const json& position, const json& size, int font_size,
           const std::string& alignment = "MiddleLeft") {
  json o = object(name);
  o["components"] = json::array({ui_rect({0, 1}, position, size), text(value, font_size, {1, 1, 1, 1}, alignment)});
  return o;
}

// A clickable choice: a swatch or a dark tile with a caption, calling `method`(index) on the
// selectors.
json choice(const std::string& name, const json& position, const json& on_click, const json* swatch,
            const std::string& caption) {
  json o = object(name);
  // A null swatch selects the dark tile. The colour is copied into the image, so the pointer only
  // has to stay valid during this call.
  json image = swatch ? json{{"type", "Image"}, {"color", *swatch}} : panel(0.75f);
  o["components"] = json::array({ui_rect({0, 1}, position, {kButton, kButton}), image,
                                 json{{"type", "Button"}, {"on_click", on_click}}});
  if (!caption.empty()) {
    json t = object("Caption");
    t["components"] = json::array({ui_fill(), text(caption, 12, {1, 1, 1, 1}, "MiddleCenter")});
    o["children"].push_back(t);
  }
  return o;
}

}  // namespace

// The path ends in the same constant that names the slider's object in customize_panel: for a
// panel at "Canvas/P" the target is "Canvas/P/Ride Height".
json update_slider_call(const std::string& panel_path) {
  return call(panel_path + "/" + kRideHeight, "Update_Slider");
}

json customize_panel(const std::string& name, const std::string& parent_path) {
  const std::string path = parent_path + "/" + name;
  const std::string selectors = path + "/" + kSelectors;
  const std::vector<Row> rows{
      {"Paint", "Select_Color", {}, kPaintSwatches},
      {"Neon", "Select_Neon", {}, kNeonSwatches},
      {"Rims", "Select_Ring", {"Five", "Dish", "Ten", "Bead"}, {}},
      {"Roof", "Select_Roof", {"None", "Rack", "Lights"}, {}},
      {"Spoiler", "Select_Spoiler", {"None", "Wing", "Lip", "Rally"}, {}},
      {"Items", "Select_Item", {"None", "Bull bar", "Spare"}, {}},
      {"Accent", "SetColor", {}, kAccentColors},
  };
  // The extra row is the ride height slider, which is not in the table: 54 + 56 * (7 + 1) + 8 =
  // 510.
  const float height = kTitleHeight + kRowHeight * static_cast<float>(rows.size() + 1) + 8.0f;

  json root = object(name);
  root["components"] = json::array({ui_rect({0, 0.5}, {20 + 0.5f * kPanelWidth, 0}, {kPanelWidth, height}), panel(0.55f)});
  // Left-anchored: the display car stays in view on the right.
  root["components"][0]["pivot"] = {0.5, 0.5};
  // A reference into root. push_back stores copies of the named objects below, so each one must be
  // complete before it is added.
  json& kids = root["children"];
  kids.push_back(label("Title", "Customise", {0.5f * kPanelWidth, -0.5f * kTitleHeight}, {kPanelWidth - 40, 40}, 26, "MiddleCenter"));

  // The selectors forward every choice to the car on display.
  json sel = object(kSelectors);
  json colors = json::array();
  // Taken from the same table as the Accent row's swatches, so index i means the same colour on
  // the button and in the picker.
  for (const auto& c : kAccentColors) colors.push_back(rgba(c));
  sel["components"] = json::array({json{{"type", "Select_CarColor"}}, json{{"type", "Car_Neon"}},
                                   json{{"type", "Car_Ring"}}, json{{"type", "Car_Roof"}}, json{{"type", "Car_Spoiler"}},
                                   json{{"type", "Custume_Item"}}, json{{"type", "ColorPicker"}, {"Colors", colors}}});
  kids.push_back(sel);

  // Centre of the first row, measured down from the panel's top: -54 - 28 = -82. Each row then
  // moves it down by 56.
  float y = -kTitleHeight - 0.5f * kRowHeight;
  for (const Row& row : rows) {
    json r = object(row.name);
    r["components"] = json::array({ui_rect({0, 1}, {0.5f * kPanelWidth, y}, {kPanelWidth, kRowHeight})});
    r["children"].push_back(label("Label", row.name, {8 + 0.5f * kLabelWidth, -0.5f * kRowHeight}, {kLabelWidth, 36}, 19));
    const size_t n = row.swatches.empty() ? row.labels.size() : row.swatches.size();
    for (size_t i = 0; i < n; ++i) {
      const json pos = {kLabelWidth + 0.5f * kButton + static_cast<float>(i) * (kButton + kGap), -0.5f * kRowHeight};
      // Index 0 still reaches the method as an argument, because call() leaves out only a null
      // one.
      const json on_click = json::array({call(selectors, row.method, static_cast<int>(i))});
      const json swatch = row.swatches.empty() ? json() : rgba(row.swatches[i]);
      r["children"].push_back(choice(std::string(row.name) + " " + std::to_string(i), pos, on_click,
                                     row.swatches.empty() ? nullptr : &swatch,
                                     row.swatches.empty() ? row.labels[i] : std::string()));
    }
    kids.push_back(r);
    y -= kRowHeight;
  }

  // Ride height: the slider drives the first Suspension_Loader (the display car's body).
  json ride = object(kRideHeight);
  // The slider object's own path: its fill and handle, its value callback and the Car_Suspension
  // entry all refer to it, so renaming or nesting the object means changing this too.
  const std::string ride_path = path + "/" + kRideHeight;
  json track = object("Track");
  track["components"] = json::array({ui_fill(), json{{"type", "Image"}, {"color", {0.25, 0.27, 0.3, 1}}}});
  json fill = object("Fill");
  fill["components"] = json::array({ui_fill(), json{{"type", "Image"}, {"color", {0.95, 0.55, 0.1, 1}}}});
  json handle = object("Handle");
  handle["components"] = json::array({ui_rect({0, 0.5}, {0, 0}, {22, 34}), json{{"type", "Image"}, {"color", {1, 1, 1, 1}}}});
  track["children"] = json::array({fill, handle});
  // After seven rows y is -82 - 7 * 56 = -474. The slider is centred at x = 96 + 150 = 246 and
  // spans 96 to 396, beginning where the label column ends.
  ride["components"] = json::array(
      {ui_rect({0, 1}, {kLabelWidth + 0.5f * kSliderWidth, y}, {kSliderWidth, 20}),
       json{{"type", "Slider"},
            {"fill_rect", ride_path + "/Track/Fill"},
            {"handle_rect", ride_path + "/Track/Handle"},
            {"min_value", -0.06},
            {"max_value", 0.1},
            {"value", 0},
            {"on_value_changed", json::array({call(ride_path, "Set_Suspension")})}},
       json{{"type", "Car_Suspension"}, {"suspensionDistance", ride_path}}});
  ride["children"] = json::array({track});
  json ride_row = object("Ride Height Row");
  ride_row["components"] = json::array({ui_rect({0, 1}, {0.5f * kPanelWidth, y}, {kPanelWidth, kRowHeight})});
  ride_row["children"].push_back(label("Label", "Height", {8 + 0.5f * kLabelWidth, -0.5f * kRowHeight}, {kLabelWidth, 36}, 19));
  kids.push_back(ride_row);
  // The slider is a sibling of its row, not a child, because the paths above expect it directly
  // under the panel. Both use the same y, so they still line up.
  kids.push_back(ride);
  return root;
}

}  // namespace content::scene
