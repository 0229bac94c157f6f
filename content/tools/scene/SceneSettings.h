#pragma once
// The settings a scene applies and offers: the settings panel (every stored setting with its
// widget, bound to the SettingsMenu), the frame-rate panel and its counter, and the scene-start
// applier with what it acts on (music, wheel-smoke dust, balloons, skybox, shadow projectors).

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene {

// The settings panel as an object named `name`, inactive, to be placed under the UI object at
// `parent_path` (bound calls and widget references name objects by their full path, so the panel
// must end up exactly there). The panel's root carries the SettingsMenu; each widget's
// on_value_changed calls its setter:
//   dropdowns Quality (6 entries), Controls (3), and Off/On for Depth Of Field, Motion Blur,
//   Wheel Smoke, Display FPS, Dynamic Camera, Balloons; sliders Tilt Sensitivity (10..200) and
//   Music Volume (0..1) with their value labels; toggles Position Panel and Position Markers.
// `closer` is the path of an object whose component offers SetFalse(Object) (the pause menu, the
// front end's utility): the panel's Back button hides the panel through it. Empty: no Back button.
nlohmann::json settings_panel(const std::string& name, const std::string& parent_path,
                              const std::string& closer = "");

// Adds the frame-rate panel (inactive, "FPS Panel" with its "FPS Text") as the first child of the
// canvas at `canvas_path` (every other panel draws over it), and a root object "FPS Counter" that
// drives it. The counter stays off the panel:
// hiding the panel must not stop the counter, or nothing could show the panel again.
void add_fps_counter(nlohmann::json& scene, const std::string& canvas_path);

// Adds to a finished race scene: the scene-start applier "Settings Loader" (Load_Settings with the
// scene's music source, the wheel-smoke dust, the balloons and the skybox material), the
// Disable_Objects that keeps the other weather's dust off, blob-shadow projectors with
// ShadowProjector_Settings (under the trees nearest the start and under the balloons), the
// frame-rate panel, and the settings panel inside
// "Race UI/Pause Panel" with a "Settings" button there that opens it. Throws naming the scene and
// the object when a fixed race object it needs is missing.
void add_scene_settings(nlohmann::json& scene);

}  // namespace content::scene
