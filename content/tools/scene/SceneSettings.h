#pragma once
// The settings a scene applies and offers: the settings panel (every stored setting with its
// widget, bound to the SettingsMenu), the frame-rate panel, and the scene-start applier with its
// targets (music, smoke, balloons, skybox, shadow projectors).

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene {

// The settings panel as an object named `name`, inactive, to be placed under a canvas whose path
// is `parent_path` (bound calls name objects by their full path).
nlohmann::json settings_panel(const std::string& name, const std::string& parent_path);

// Adds the scene-start applier and what it acts on to a finished race scene.
void add_scene_settings(nlohmann::json& scene);

}  // namespace content::scene
