#include "game/ai/Car_AI.h"

#include "engine/core/Transform.h"

namespace Quenlar {

void Car_AI::reflect(engine::TypeBuilder<Car_AI>& t) { t.field("rayPosition", &Car_AI::rayPosition); }

}  // namespace Quenlar
