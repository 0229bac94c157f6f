#pragma once
// UI geometry on the CPU. A graphic fills a UiMesh in its own units (relative to its pivot); the
// UiRenderer moves it to screen pixels and appends it to the frame's UiDrawList, which the GPU
// side draws in order (one command per textured run) and tests read directly.

#include "engine/core/Math.h"
#include "engine/ui/UiTexture.h"

#include <cstdint>
#include <vector>

namespace engine {

class Graphic;

struct UiVertex {
  Vec2 position{0};  // graphic units while building; screen pixels (origin bottom-left) in a draw list
  Vec2 uv{0};
  Color color{1, 1, 1, 1};
};

// A run of triangles sharing one texture; a null texture is plain white (colour only).
struct UiMeshSegment {
  const UiTextureData* texture = nullptr;
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
};

class UiMesh {
 public:
  // Later triangles sample this texture (a new segment when it differs from the current one).
  void set_texture(const UiTextureData* texture);
  // Corners counter-clockwise from bottom-left: bl, br, tr, tl.
  void add_quad(const UiVertex& bl, const UiVertex& br, const UiVertex& tr, const UiVertex& tl);
  // An axis-aligned quad with a uv rectangle.
  void add_rect(Vec2 min, Vec2 max, Vec2 uv_min, Vec2 uv_max, const Color& c);
  void add_triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);
  void clear();

  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiMeshSegment> segments;

 private:
  void ensure_segment();
  const UiTextureData* texture_ = nullptr;
};

struct UiDrawCommand {
  const UiTextureData* texture = nullptr;  // null: white
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  const Graphic* graphic = nullptr;  // who made it (tests, debugging)
};

// Everything the UI draws this frame, back to front.
struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiDrawCommand> commands;
  Vec2 screen_size{0};
  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
};

}  // namespace engine
