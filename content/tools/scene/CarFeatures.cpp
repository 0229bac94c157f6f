#include "content/tools/scene/CarFeatures.h"

#include "content/tools/scene/DocParts.h"

namespace content::scene {

void add_car_features(nlohmann::json&, const std::string&, const nlohmann::json&, const std::string&) {}

}  // namespace content::scene
