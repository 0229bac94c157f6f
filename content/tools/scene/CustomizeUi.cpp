#include "content/tools/scene/CustomizeUi.h"

#include "content/tools/scene/DocParts.h"

namespace content::scene {

nlohmann::json customize_panel(const std::string& name, const std::string&) { return doc::object(name); }

}  // namespace content::scene
