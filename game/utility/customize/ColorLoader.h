#pragma once
// The simpler colour scheme: before the first frame it reads "TruckColor"+CarID (its text field
// appended unchanged) and, for a value 0 to 7 that names one of `Colors`, sets the main colour of
// `mat`. Other values leave the material as it is. The picker writes "TruckColor"+"TruckID",
// which is never written and so reads 0: the two keys agree only when CarID is "0".

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <vector>

namespace engine::render {
class Material;
}

namespace Quenlar {

class ColorLoader : public engine::Component {
 public:
  std::vector<engine::Color> Colors;            // the eight choices, float RGBA
  engine::Ref<engine::render::Material> mat;    // the material tinted (shared: every user changes)
  std::string CarID;                            // appended to the key as written

  void start() override;

  static void reflect(engine::TypeBuilder<ColorLoader>& t);
};

}  // namespace Quenlar
