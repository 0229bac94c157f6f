#pragma once
// Pointer events as UI components receive them. The EventSystem turns the mouse and every touch
// into down, drag, up and click events and delivers them to the components of the object under
// the pointer that implement the matching handler interface:
//
//   class Joystick : public engine::Component, public engine::PointerDownHandler,
//                    public engine::DragHandler, public engine::PointerUpHandler { ... };
//
// A press goes to the nearest object (the one hit, then its ancestors) with a down handler; drag
// and up go to the objects chosen at the press, wherever the pointer is by then; click goes to the
// click handler chosen at the press when the pointer is released over it. Every enabled component
// of that object implementing the interface receives the event, in component order.

#include "engine/core/Math.h"

namespace engine {

class Component;
class Object;

struct PointerEventData {
  int pointer_id = 0;            // -1 for the mouse, 0.. for touches
  Vec2 position{0};              // pixels, origin bottom-left
  Vec2 delta{0};                 // pixels moved since the previous event of this pointer
  Vec2 press_position{0};        // where the pointer went down
  // The camera of the canvas that was hit at the press; null for screen-space overlay canvases,
  // the only kind this toolkit draws. Pass it on to screen_point_to_local_point_in_rectangle.
  const Component* press_event_camera = nullptr;
  Object* pointer_press = nullptr;       // object that took the press (down or click handler)
  Object* pointer_drag = nullptr;        // object that receives drag events
  Object* pointer_current_raycast = nullptr;  // topmost raycast target under the pointer now
  Object* pointer_press_raycast = nullptr;    // topmost raycast target under the pointer at the press
  bool dragging = false;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void on_pointer_down(PointerEventData& e) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void on_pointer_up(PointerEventData& e) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void on_pointer_click(PointerEventData& e) = 0;
};

class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void on_begin_drag(PointerEventData& e) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void on_drag(PointerEventData& e) = 0;
};

class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void on_end_drag(PointerEventData& e) = 0;
};

// Called once per frame on the pressed object for every frame after the press frame while the
// pointer stays down (wherever it is): buttons and trigger entries that repeat while held.
class PointerHeldHandler {
 public:
  virtual ~PointerHeldHandler() = default;
  virtual void on_pointer_held(PointerEventData& e) = 0;
};

}  // namespace engine
