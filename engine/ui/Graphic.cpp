/*
 * Looks up the RectTransform on the graphic's own object at each call.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rect_transform() const { return object().get_component<RectTransform>(); }

}  // namespace engine
