#pragma once
// Builds the frame's UI draw list on the CPU: every graphic of every root canvas in drawing
// order, moved to screen pixels (origin bottom-left), one command per run of triangles that share
// a texture. The GPU side (UiGpuRenderer) draws the list as it stands; tests read it.

#include "engine/ui/UiMesh.h"

namespace engine {

class World;

class UiRenderer {
 public:
  // Rebuilds the list for the world at the current screen size (ui::screen_size()).
  const UiDrawList& build(World& world);
  const UiDrawList& draw_list() const { return list_; }

 private:
  UiDrawList list_;
  UiMesh mesh_;
};

}  // namespace engine
