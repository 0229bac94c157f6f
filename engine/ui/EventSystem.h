#pragma once
// Turns the frame's pointer events (engine::Input: the mouse, id -1, and every touch) into UI
// pointer events, at the start of each frame before any start or update callback:
//
//   down   hit-test the topmost raycast target under the pointer; the nearest object from it up
//          its parents with a down handler gets on_pointer_down and becomes the pressed object;
//          the nearest click handler and drag handler are remembered too
//   move   while pressed: on_begin_drag (first move) and on_drag to the remembered drag object
//   up     on_pointer_up to the pressed object; on_pointer_click when the pointer is released
//          over the click handler it went down on; on_end_drag after a drag
//   held   on_pointer_held to the pressed object once every later frame while the pointer is down
//          (at most once per object per frame)
//
// Every pointer has its own press, so several fingers hold several controls at once. Handlers
// only run on enabled components of active objects: deactivating an element takes it out of
// input. The press state belongs to the world, so a scene switch drops it.

#include "engine/core/Runtime.h"
#include "engine/ui/PointerEvents.h"

#include <vector>

namespace engine {

class Graphic;

class EventSystem final : public Subsystem {
 public:
  void begin_frame(World& world) override;

  // Raycast targets under a screen point (pixels, origin bottom-left), topmost first.
  static std::vector<Graphic*> raycast_all(World& world, Vec2 screen);
  // The topmost one, or null.
  static Graphic* raycast(World& world, Vec2 screen);

  // The object a pointer holds pressed now, or null.
  static Object* pressed_object(World& world, int pointer_id);
  // Pointers holding a press now.
  static std::vector<int> pressed_pointers(World& world);
};

}  // namespace engine
