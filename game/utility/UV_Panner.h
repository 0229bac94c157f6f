#pragma once
// Scrolls the main texture of its mesh renderer's shared material: each physics step while
// scroll is on, offset = game time x the scroll speeds. Every object using that material
// scrolls with it; the texture's repeat wrap takes the growing offset.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class UV_Panner : public engine::Component {
 public:
  float horizontalScrollSpeed = 0.25f;  // texture offset per second along u
  float verticalScrollSpeed = 0.25f;    // texture offset per second along v
  bool scroll = true;                   // runtime: scrolling on

  // Toggles scroll (bindable; nothing in the game calls it).
  void DoActivateTrigger();

  void fixed_update() override;

  static void reflect(engine::TypeBuilder<UV_Panner>& t);
};

}  // namespace Quenlar
