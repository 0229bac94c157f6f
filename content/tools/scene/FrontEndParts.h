#pragma once
// The widgets the front end's scenes (menu and garage) are drawn with: labels, captioned buttons,
// plain images, full-screen panels and the loading screen, on a 1280 x 720 reference canvas.

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene::frontend {

using nlohmann::json;

// Reference resolution of the front end's canvases, in canvas units.
inline constexpr int kCanvasWidth = 1280;
inline constexpr int kCanvasHeight = 720;

// A bound call on a named component type of the target object (the path from a root).
json typed_call(const std::string& target, const std::string& type, const std::string& method,
                const json& arg = nullptr);

// The object whose MainUtility every front-end button calls: the click sound, showing and hiding
// panels, loading scenes.
inline const std::string kUtility = "Main Utility";
// The click sound followed by `calls`: every button clicks first, then acts.
json with_click(json calls);
// A call on the utility that makes the object at `path` active (show) or inactive (hide).
json show(const std::string& path);
json hide(const std::string& path);

// The canvas root "Canvas" on the UI layer, scaled with the screen from the reference size.
json canvas();

// A text label that lets pointers through.
json label(const std::string& name, const std::string& value, const json& anchor, const json& position,
           const json& size, int font_size, const std::string& alignment = "MiddleCenter",
           const json& color = json::array({1, 1, 1, 1}));

// An image of `color` (with `sprite` when given); `raycast` decides whether it catches pointers.
json image(const std::string& name, const json& anchor, const json& position, const json& size, const json& color,
           const std::string& sprite = "", bool raycast = false);

// A clickable panel with a centred caption; `calls` is the on_click list.
json button(const std::string& name, const std::string& caption, const json& anchor, const json& position,
            const json& size, const json& calls, const json& color = json::array({0.16, 0.18, 0.22, 0.92}),
            int font_size = 28);

// A full-screen image: a catcher of every pointer when `raycast` (modal panels, the loading screen).
json fullscreen(const std::string& name, const json& color, bool raycast);

// The loading screen: hidden, full screen, opaque enough to read as a change of scene, catching
// every pointer so nothing below reacts while a scene loads; "Loading..." in the middle. It must be
// the last child of its canvas so it is on top.
json loading_screen(const std::string& name = "Loading");

// The object made inactive.
json hidden(json o);

// A front-end scene of `objects`, whose "Canvas" (among them) gets the settings panel, the
// frame-rate panel and, last so that it lies over everything, the loading screen.
json front_end_scene(const std::string& name, json objects);

}  // namespace content::scene::frontend
