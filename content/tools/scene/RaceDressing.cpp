#include "content/tools/scene/RaceDressing.h"

#include "content/tools/scene/DocParts.h"

namespace content::scene {

void add_race_dressing(nlohmann::json&, const nlohmann::json&, const std::string&) {}

}  // namespace content::scene
