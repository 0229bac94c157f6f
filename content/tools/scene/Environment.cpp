#include "content/tools/scene/Environment.h"

#include "content/tools/scene/DocParts.h"

namespace content::scene {

void add_environment(nlohmann::json&, const nlohmann::json&, const std::string&) {}

}  // namespace content::scene
