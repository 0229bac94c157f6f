/*
 * Collects triangles in flat vertex and index arrays, while segments record which run of indices
 * uses which texture. The last segment is the open one: added shapes extend its count, and a
 * texture change starts another.
 */
#include "engine/ui/UiMesh.h"

namespace engine {

void UiMesh::set_texture(const UiTextureData* texture) {
  if (!segments.empty() && texture == texture_) return;
  texture_ = texture;
  // A segment that has no triangles yet is retargeted, so repeated texture changes leave no empty
  // runs behind.
  if (!segments.empty() && segments.back().index_count == 0)
    segments.back().texture = texture;
  else
    segments.push_back({texture, std::uint32_t(indices.size()), 0});
}

void UiMesh::ensure_segment() {
  if (segments.empty()) segments.push_back({texture_, std::uint32_t(indices.size()), 0});
}

void UiMesh::add_quad(const UiVertex& bl, const UiVertex& br, const UiVertex& tr, const UiVertex& tl) {
  ensure_segment();
  const std::uint32_t base = std::uint32_t(vertices.size());
  vertices.insert(vertices.end(), {bl, br, tr, tl});
  // Two triangles share the bl-tr diagonal; with base 4 the indices are 4, 5, 6 and 4, 6, 7.
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  segments.back().index_count += 6;
}

void UiMesh::add_rect(Vec2 min, Vec2 max, Vec2 uv_min, Vec2 uv_max, const Color& c) {
  add_quad({{min.x, min.y}, {uv_min.x, uv_min.y}, c}, {{max.x, min.y}, {uv_max.x, uv_min.y}, c},
           {{max.x, max.y}, {uv_max.x, uv_max.y}, c}, {{min.x, max.y}, {uv_min.x, uv_max.y}, c});
}

void UiMesh::add_triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  ensure_segment();
  const std::uint32_t base = std::uint32_t(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
  segments.back().index_count += 3;
}

void UiMesh::clear() {
  vertices.clear();
  indices.clear();
  segments.clear();
  texture_ = nullptr;
}

}  // namespace engine
