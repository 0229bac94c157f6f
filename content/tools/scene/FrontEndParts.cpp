/*
 * Builds the pieces of front-end scenes on top of the doc helpers and assembles them into a
 * finished scene. Widgets come back as plain JSON objects, and their clicks hold lists of typed
 * calls that with_click, show and hide help to write. front_end_scene comes last: it takes the
 * finished objects, finds their canvas and adds the shared panels to it.
 */
#include "content/tools/scene/FrontEndParts.h"

#include "content/tools/scene/DocParts.h"
#include "content/tools/scene/SceneSettings.h"

namespace content::scene::frontend {

using namespace doc;

json typed_call(const std::string& target, const std::string& type, const std::string& method, const json& arg) {
  json c = call(target, method, arg);
  c["type"] = type;
  return c;
}

// calls must be an array, even for one call: looping over a single call object would add its field
// values as separate entries. The sound comes first and the calls keep their order.
json with_click(json calls) {
  json out = json::array({typed_call(kUtility, "MainUtility", "Click_Sound")});
  for (json& c : calls) out.push_back(c);
  return out;
}

// The path travels as the argument; the call's target is the utility object, not the object being
// shown.
json show(const std::string& path) { return typed_call(kUtility, "MainUtility", "SetTrue", path); }
json hide(const std::string& path) { return typed_call(kUtility, "MainUtility", "SetFalse", path); }

json canvas() {
  json c = object("Canvas");
  c["layer"] = "UI";
  c["components"].push_back(json{{"type", "Canvas"},
                                 {"reference_resolution", {kCanvasWidth, kCanvasHeight}},
                                 {"match_width_or_height", 0.5}});
  return c;
}

json label(const std::string& name, const std::string& value, const json& anchor, const json& position,
           const json& size, int font_size, const std::string& alignment, const json& color) {
  json o = object(name);
  json t = text(value, font_size, color, alignment);
  // The text takes no pointer hits, so a caption covering a button leaves them to the button's own
  // image.
  t["raycast_target"] = false;
  o["components"] = json::array({ui_rect(anchor, position, size), t});
  return o;
}

json image(const std::string& name, const json& anchor, const json& position, const json& size, const json& color,
           const std::string& sprite, bool raycast) {
  json o = object(name);
  json img{{"type", "Image"}, {"color", color}, {"raycast_target", raycast}};
  if (!sprite.empty()) img["sprite"] = sprite;
  o["components"] = json::array({ui_rect(anchor, position, size), img});
  return o;
}

json button(const std::string& name, const std::string& caption, const json& anchor, const json& position,
            const json& size, const json& calls, const json& color, int font_size) {
  json o = object(name);
  o["components"] = json::array({ui_rect(anchor, position, size), json{{"type", "Image"}, {"color", color}},
                                 json{{"type", "Button"}, {"on_click", calls}}});
  if (!caption.empty()) o["children"].push_back(label("Caption", caption, {0.5, 0.5}, {0, 0}, size, font_size));
  return o;
}

json fullscreen(const std::string& name, const json& color, bool raycast) {
  json o = object(name);
  o["components"] = json::array({ui_fill(), json{{"type", "Image"}, {"color", color}, {"raycast_target", raycast}}});
  return o;
}

json loading_screen(const std::string& name) {
  // Starts inactive, so something must activate it, for instance the call made by show() with its
  // path.
  json o = hidden(fullscreen(name, {0.03, 0.035, 0.045, 0.92}, true));
  o["children"].push_back(label("Text", "Loading...", {0.5, 0.5}, {0, 0}, {600, 90}, 54));
  return o;
}

json hidden(json o) {
  o["active"] = false;
  return o;
}

// The canvas must be a top-level object named "Canvas", otherwise this throws with the scene's
// name in place of a file.
json front_end_scene(const std::string& name, json objects) {
  json scene{{"name", name}, {"objects", std::move(objects)}};
  json* canvas = find_path(scene, "Canvas");
  if (!canvas) fail(name, "Canvas", "a front-end scene needs its canvas");
  (*canvas)["children"].push_back(content::scene::settings_panel("Settings Panel", "Canvas", kUtility));
  add_fps_counter(scene, "Canvas");
  // Looked up again instead of reusing the pointer, which would dangle if the array holding the
  // canvas had grown in between. The loading screen is added after the settings panel and so
  // follows it among the canvas's children.
  find_path(scene, "Canvas")->at("children").push_back(loading_screen());
  return scene;
}

}  // namespace content::scene::frontend
