#include "content/tools/scene/SceneSettings.h"

#include "content/tools/scene/DocParts.h"

namespace content::scene {

using nlohmann::json;

json settings_panel(const std::string& name, const std::string&) {
  json p = doc::object(name);
  p["active"] = false;
  return p;
}

void add_scene_settings(json&) {}

}  // namespace content::scene
