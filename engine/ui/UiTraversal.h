#pragma once
// The order the UI draws in, shared by drawing and hit testing: root canvases that are enabled
// on active objects by sort_order (then scene order), each canvas's tree depth first in sibling
// order, inactive subtrees skipped, and every enabled graphic on an object in component order.

#include "engine/ui/UiLayout.h"

#include <functional>

namespace engine {

class Graphic;
class World;

namespace ui {

void for_each_graphic(World& world, const std::function<void(Graphic&, const RectLayout&)>& visit);

}  // namespace ui
}  // namespace engine
