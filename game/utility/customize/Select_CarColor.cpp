/*
 * Passes a colour id on to the first Car_Color in the world, looked up again on each call so that
 * no pointer to a car is kept.
 */
#include "game/utility/customize/Select_CarColor.h"

#include "engine/core/World.h"
#include "game/utility/customize/Car_Color.h"

namespace Quenlar {

void Select_CarColor::Select_Color(int colorID) {
  if (Car_Color* paint = world().find_first<Car_Color>()) paint->Change_Color(colorID);
}

void Select_CarColor::reflect(engine::TypeBuilder<Select_CarColor>& t) {
  t.operation("Select_Color", &Select_CarColor::Select_Color);
}

}  // namespace Quenlar
