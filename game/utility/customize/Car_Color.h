#pragma once
// The car's paint. Before the car's first frame it reads "CarColor"+carID into `colorID` and
// paints; Change_Color paints another colour and saves it. Painting writes the shared material
// at `materialIndex` of the mesh renderer on this object, so every renderer that uses that
// material (the body, painted parts, any other car of the same template) shows the new colour.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class Car_Color : public engine::Component {
 public:
  int carID = 0;                        // the car's index in the keys
  int materialIndex = 0;                // which of the renderer's shared materials is painted
  int colorID = 0;                      // the colour index read at start (Change_Color keeps it)
  std::vector<engine::Color32> colors;  // the paint choices, 8 bits per channel

  // Paints colors[colorID] and saves it under "CarColor"+carID. An index outside `colors` or a
  // missing material is logged and changes nothing.
  void Change_Color(int colorID);

  void start() override;

  static void reflect(engine::TypeBuilder<Car_Color>& t);

 private:
  bool paint(int index, const char* operation);
};

}  // namespace Quenlar
