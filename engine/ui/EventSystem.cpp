/*
 * Keeps a per-world list of presses and drives it from the frame's events in begin_frame. A down
 * hit-tests and adds a press holding its target objects, a move updates that press in place, and
 * an up takes it out of the list before release runs the final handlers. After the events, a
 * second pass sends held calls to presses from earlier frames. Targets are found by find_handler
 * and called through execute; the static press queries read the same list.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTraversal.h"

#include <algorithm>
#include <unordered_set>

namespace engine {

namespace {

// One pointer's press. A pointer has at most one entry, because a new down first removes the old
// one. The targets are fixed at the down and resolved again at each use, since handlers may
// destroy them in between.
struct Press {
  int pointer_id = 0;
  Vec2 position{0};
  Vec2 press_position{0};
  Ref<Object> press;          // gets up and held
  Ref<Object> click;          // click handler chosen at the press
  Ref<Object> drag;           // gets begin-drag, drag, end-drag
  Ref<Object> press_raycast;  // what the press hit
  bool dragging = false;
  std::uint64_t press_frame = 0;
};

class PointerPresses final : public WorldService {
 public:
  explicit PointerPresses(World&) {}
  std::vector<Press> presses;
};

template <class H> bool has_handler(const Object& o) {
  for (const auto& c : o.components())
    if (!c->destroyed() && c->is_active_and_enabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// The object itself or its nearest ancestor with an enabled handler of kind H.
template <class H> Object* find_handler(Object* from) {
  for (Object* o = from; o; o = o->parent())
    if (!o->destroyed() && has_handler<H>(*o)) return o;
  return nullptr;
}

// Runs f on every enabled H of the object, over a snapshot (handlers may add or destroy components).
template <class H, class F> void execute(Object* o, F&& f) {
  if (!o || o->destroyed()) return;
  std::vector<Ref<Component>> targets;
  for (const auto& c : o->components())
    if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  // Each target is checked again just before its call, because an earlier handler may have
  // disabled or destroyed it.
  for (const Ref<Component>& r : targets) {
    Component* c = r.get();
    if (c && !c->destroyed() && c->is_active_and_enabled()) f(*dynamic_cast<H*>(c));
  }
}

Object* hit_object(World& w, Vec2 p) {
  Graphic* g = EventSystem::raycast(w, p);
  return g ? &g->object() : nullptr;
}

PointerEventData event_data(const Press& p, Object* current, Vec2 delta) {
  PointerEventData d;
  d.pointer_id = p.pointer_id;
  d.position = p.position;
  d.delta = delta;
  d.press_position = p.press_position;
  d.press_event_camera = nullptr;  // overlay canvases only
  d.pointer_press = p.press.get();
  d.pointer_drag = p.drag.get();
  d.pointer_current_raycast = current;
  d.pointer_press_raycast = p.press_raycast.get();
  d.dragging = p.dragging;
  return d;
}

void move(World& w, Press& p, Vec2 pos) {
  // An unchanged position sends nothing, so a still pointer never starts a drag. There is no
  // distance threshold: pressed at (10, 10) and moved to (13, 10), on_begin_drag and the first
  // on_drag both get delta (3, 0).
  if (pos == p.position) return;
  const Vec2 delta = pos - p.position;
  p.position = pos;
  Object* drag = p.drag.get();
  if (!drag) return;
  PointerEventData d = event_data(p, hit_object(w, pos), delta);
  if (!p.dragging) {
    p.dragging = true;
    d.dragging = true;
    execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.on_begin_drag(d); });
  }
  execute<DragHandler>(drag, [&](DragHandler& h) { h.on_drag(d); });
}

void release(World& w, Press& p, Vec2 pos) {
  // Delivers any last movement first, so drag handlers see the final position before up, click and
  // end-drag.
  move(w, p, pos);
  Object* current = hit_object(w, pos);
  PointerEventData d = event_data(p, current, Vec2(0.0f));
  execute<PointerUpHandler>(p.press.get(), [&](PointerUpHandler& h) { h.on_pointer_up(d); });
  Object* click = p.click.get();
  // Compares the nearest click handler under the pointer now with the remembered one, so sliding
  // from a button's label to its edge still clicks. A drag in between does not cancel the click.
  if (click && find_handler<PointerClickHandler>(current) == click)
    execute<PointerClickHandler>(click, [&](PointerClickHandler& h) { h.on_pointer_click(d); });
  if (p.dragging) {
    d.dragging = false;
    execute<EndDragHandler>(p.drag.get(), [&](EndDragHandler& h) { h.on_end_drag(d); });
  }
}

Press* find_press(std::vector<Press>& presses, int id) {
  for (Press& p : presses)
    if (p.pointer_id == id) return &p;
  return nullptr;
}

}  // namespace

std::vector<Graphic*> EventSystem::raycast_all(World& world, Vec2 screen) {
  std::vector<Graphic*> hits;
  ui::for_each_graphic(world, [&](Graphic& g, const RectLayout& l) {
    if (!g.raycast_target || !g.is_active_and_enabled()) return;
    Vec2 local;
    if (ui::screen_to_local(l, screen, local) && g.hit(local, l)) hits.push_back(&g);
  });
  std::reverse(hits.begin(), hits.end());
  return hits;
}

Graphic* EventSystem::raycast(World& world, Vec2 screen) {
  // Drawn last is on top: the last hit in drawing order wins.
  Graphic* top = nullptr;
  ui::for_each_graphic(world, [&](Graphic& g, const RectLayout& l) {
    if (!g.raycast_target || !g.is_active_and_enabled()) return;
    Vec2 local;
    if (ui::screen_to_local(l, screen, local) && g.hit(local, l)) top = &g;
  });
  return top;
}

Object* EventSystem::pressed_object(World& world, int pointer_id) {
  auto* st = world.find_service<PointerPresses>();
  // No press list in this world yet means nothing is pressed.
  if (!st) return nullptr;
  Press* p = find_press(st->presses, pointer_id);
  return p ? p->press.get() : nullptr;
}

std::vector<int> EventSystem::pressed_pointers(World& world) {
  std::vector<int> ids;
  // A pointer that went down over nothing is listed too, as its press is stored with empty
  // targets.
  if (auto* st = world.find_service<PointerPresses>())
    for (const Press& p : st->presses) ids.push_back(p.pointer_id);
  return ids;
}

void EventSystem::begin_frame(World& w) {
  auto& presses = w.service<PointerPresses>().presses;
  const std::uint64_t frame = w.runtime().time().frame_count();
  const std::vector<PointerEvent> events = w.runtime().input().pointer_events();
  for (const PointerEvent& e : events) {
    Press* existing = find_press(presses, e.id);
    switch (e.phase) {
      case PointerPhase::Down: {
        if (existing) {
          // A second down without an up (a lost release): end the first press properly.
          Press old = *existing;
          // The erase shifts the vector that existing points into, so release works on the copy.
          std::erase_if(presses, [&](const Press& p) { return p.pointer_id == e.id; });
          release(w, old, old.position);
        }
        Press p;
        p.pointer_id = e.id;
        p.position = p.press_position = e.position;
        p.press_frame = frame;
        Object* hit = hit_object(w, e.position);
        p.press_raycast = Ref<Object>(hit);
        Object* down = find_handler<PointerDownHandler>(hit);
        Object* click = find_handler<PointerClickHandler>(hit);
        // Without a down handler the click handler becomes the pressed object: it gets no
        // on_pointer_down, but can still get up and held calls.
        p.press = Ref<Object>(down ? down : click);
        p.click = Ref<Object>(click);
        p.drag = Ref<Object>(find_handler<DragHandler>(hit));
        PointerEventData d = event_data(p, hit, Vec2(0.0f));
        // Stored before the handlers run, so pressed_object already reports this press inside
        // on_pointer_down.
        presses.push_back(p);
        execute<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.on_pointer_down(d); });
        break;
      }
      case PointerPhase::Move:
        if (existing) move(w, *existing, e.position);
        break;
      case PointerPhase::Up:
        if (existing) {
          Press p = *existing;
          std::erase_if(presses, [&](const Press& q) { return q.pointer_id == e.id; });
          release(w, p, e.position);
        }
        break;
    }
  }
  std::unordered_set<const Object*> held;
  for (size_t i = 0; i < presses.size(); ++i) {
    const Press p = presses[i];
    Object* o = p.press.get();
    // The order of the tests matters: a press made this frame is skipped before it can claim the
    // object in held, so an older press on the same object still gets its call.
    if (p.press_frame == frame || !o || !held.insert(o).second) continue;
    PointerEventData d = event_data(p, nullptr, Vec2(0.0f));
    execute<PointerHeldHandler>(o, [&](PointerHeldHandler& h) { h.on_pointer_held(d); });
  }
}

}  // namespace engine
