/*
 * Collects the root canvases, sorts them, and walks each tree recursively, passing every layout
 * down so that it is computed once per object. Parents are visited before their children, which
 * puts children on top.
 */
#include "engine/ui/UiTraversal.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine::ui {

namespace {
void walk(const Object& o, const RectLayout& layout, const std::function<void(Graphic&, const RectLayout&)>& visit) {
  for (const auto& c : o.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !g->destroyed() && g->enabled()) visit(*g, layout);
  // A visitor may add children (a dropdown opening its list): walk over a copy of the list.
  const std::vector<Object*> children = o.children();
  for (Object* child : children)
    if (!child->destroyed() && child->active_self()) walk(*child, child_layout(layout, *child), visit);
}
}  // namespace

void for_each_graphic(World& world, const std::function<void(Graphic&, const RectLayout&)>& visit) {
  std::vector<Canvas*> canvases;
  // Nested canvases are left out because the walk from their root reaches them; listing them too
  // would visit their graphics twice.
  for (Canvas* c : world.find_all<Canvas>())
    if (c->enabled() && c->is_root()) canvases.push_back(c);
  // A stable sort keeps canvases with equal sort_order in the order find_all gave them.
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  const Vec2 screen = screen_size();
  for (Canvas* c : canvases) walk(c->object(), canvas_layout(*c, screen), visit);
}

}  // namespace engine::ui
