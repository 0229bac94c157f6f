#pragma once
// A track scene's look: the global volumes (the first holds depth of field and motion blur; the
// physically based sky, fog, clouds and reflections follow), the sun the sky follows, and the
// settings for the track's style.

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene {

void add_environment(nlohmann::json& scene, const nlohmann::json& track, const std::string& track_file);

}  // namespace content::scene
