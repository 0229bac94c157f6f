#include "game/car/WheelSkidmarks.h"

namespace Quenlar {

void WheelSkidmarks::reflect(engine::TypeBuilder<WheelSkidmarks>& t) { t.field("wheelID", &WheelSkidmarks::wheelID); }

}  // namespace Quenlar
