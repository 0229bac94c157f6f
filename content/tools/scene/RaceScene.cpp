#include "content/tools/scene/SceneBuilder.h"

#include "content/tools/scene/DocParts.h"
#include "content/tools/scene/Environment.h"
#include "content/tools/scene/RaceDressing.h"
#include "content/tools/scene/SceneSettings.h"

namespace content::scene {

using nlohmann::json;

json race_scene(const std::string&, const json&, const std::string&, const Templates&) { return nullptr; }

}  // namespace content::scene
