/*
 * Flattens the visited graphics into one list in traversal order, so later graphics land on top.
 * The scratch mesh is refilled for each graphic, and the returned list is overwritten by the next
 * build.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTraversal.h"

namespace engine {

const UiDrawList& UiRenderer::build(World& world) {
  list_.clear();
  list_.screen_size = ui::screen_size();
  ui::for_each_graphic(world, [&](Graphic& g, const RectLayout& l) {
    mesh_.clear();
    g.populate(mesh_, l);
    if (mesh_.indices.empty()) return;
    const std::uint32_t base_vertex = std::uint32_t(list_.vertices.size());
    const std::uint32_t base_index = std::uint32_t(list_.indices.size());
    for (const UiVertex& v : mesh_.vertices) {
      const Vec4 p = l.to_screen * Vec4(v.position, 0.0f, 1.0f);
      list_.vertices.push_back({Vec2(p.x, p.y), v.uv, v.color});
    }
    // Mesh indices start at 0 for each graphic; with 8 vertices already listed, index 2 becomes
    // 10.
    for (std::uint32_t i : mesh_.indices) list_.indices.push_back(base_vertex + i);
    for (const UiMeshSegment& s : mesh_.segments)
      if (s.index_count > 0) list_.commands.push_back({s.texture, base_index + s.first_index, s.index_count, &g});
  });
  return list_;
}

}  // namespace engine
