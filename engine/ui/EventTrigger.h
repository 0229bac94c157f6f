#pragma once
// Routes the pointer events of its object to entries: each entry names an event kind and holds a
// UiEvent (persistent calls from the scene, listeners from code). Entries can be authored or added
// from code:
//
//   auto* t = obj->add_component<EventTrigger>();
//   t->add(EventTriggerType::PointerDown, [this](PointerEventData& e) { PressEvent(e); });
//
// A PointerDown entry with repeat_while_held also runs once every later frame while the pointer
// that pressed stays down: on-screen arrows bound to an operation that takes one step per call.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiTypes.h"

#include <functional>
#include <vector>

namespace engine {

struct EventTriggerEntry {
  EventTriggerType event_id = EventTriggerType::PointerClick;
  UiEvent<PointerEventData&> callback;
  bool repeat_while_held = false;  // PointerDown entries only

  static void reflect(RecordBuilder<EventTriggerEntry>& r) {
    r.field("event_id", &EventTriggerEntry::event_id);
    r.field("callback", &EventTriggerEntry::callback);
    r.field("repeat_while_held", &EventTriggerEntry::repeat_while_held);
  }
};

class EventTrigger final : public Component,
                           public PointerDownHandler,
                           public PointerUpHandler,
                           public PointerClickHandler,
                           public BeginDragHandler,
                           public DragHandler,
                           public EndDragHandler,
                           public PointerHeldHandler {
 public:
  std::vector<EventTriggerEntry> entries;

  // Appends an entry with one code listener and returns it.
  EventTriggerEntry& add(EventTriggerType type, std::function<void(PointerEventData&)> listener,
                         bool repeat_while_held = false);

  void on_pointer_down(PointerEventData& e) override { run(EventTriggerType::PointerDown, e, false); }
  void on_pointer_up(PointerEventData& e) override { run(EventTriggerType::PointerUp, e, false); }
  void on_pointer_click(PointerEventData& e) override { run(EventTriggerType::PointerClick, e, false); }
  void on_begin_drag(PointerEventData& e) override { run(EventTriggerType::BeginDrag, e, false); }
  void on_drag(PointerEventData& e) override { run(EventTriggerType::Drag, e, false); }
  void on_end_drag(PointerEventData& e) override { run(EventTriggerType::EndDrag, e, false); }
  void on_pointer_held(PointerEventData& e) override { run(EventTriggerType::PointerDown, e, true); }

  static void reflect(TypeBuilder<EventTrigger>& t);

 private:
  void run(EventTriggerType type, PointerEventData& e, bool repeating_only);
};

}  // namespace engine
