/*
 * Appends entries and runs those whose kind matches an incoming pointer event, in list order.
 */
#include "engine/ui/EventTrigger.h"

namespace engine {

EventTriggerEntry& EventTrigger::add(EventTriggerType type, std::function<void(PointerEventData&)> listener,
                                     bool repeat_while_held) {
  // The returned reference points into the vector, so it holds until entries next grows.
  EventTriggerEntry& e = entries.emplace_back();
  e.event_id = type;
  e.repeat_while_held = repeat_while_held;
  if (listener) e.callback.add_listener(std::move(listener));
  return e;
}

void EventTrigger::run(EventTriggerType type, PointerEventData& e, bool repeating_only) {
  // By index: a callback may add entries, which can move the vector.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].event_id != type) continue;
    // Held calls arrive as PointerDown with repeating_only set, so plain PointerDown entries are
    // left out of them.
    if (repeating_only && !entries[i].repeat_while_held) continue;
    entries[i].callback.invoke(e);
  }
}

void EventTrigger::reflect(TypeBuilder<EventTrigger>& t) { t.field("entries", &EventTrigger::entries); }

}  // namespace engine
