#include "content/tools/scene/CarCustomize.h"

#include "content/tools/scene/DocParts.h"

namespace content::scene {

void add_car_customization(nlohmann::json&, const std::string&, int, const nlohmann::json&, const std::string&) {}

}  // namespace content::scene
