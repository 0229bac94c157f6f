#pragma once
// UI events: what a button click, a slider change or a trigger entry calls. An event holds
//   - persistent calls, which are scene data: a target component, the name of an operation its
//     type registered with TypeBuilder::operation, and one argument (none, a static bool, int,
//     float, string or object, or the event's own value), invoked in order through the registry;
//   - listeners added from code (std::function), invoked after the persistent calls.
//
// In a scene document an event is a list of calls:
//   "on_click": [{"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "StartRace"},
//                {"target": "Canvas/Pause", "type": "Pause_Menu", "method": "SetTrue", "arg": "Canvas/Menu"}]
//   "on_value_changed": [{"target": "Settings", "type": "SettingsMenu", "method": "Update_MusicVolume",
//                         "dynamic": true}]
// "type" picks which component of the target object is meant (registered type name); without it
// the first component whose type has the operation is taken. "arg" is read as the operation's
// argument kind; "dynamic": true passes the event's value instead (the operation must take that
// kind). Copying an event (instantiate) copies its persistent calls, never code listeners, which
// usually capture the original component.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

struct PersistentCall {
  Ref<Component> target;  // the component whose operation is called
  std::string method;     // operation name in the target type's registry entry
  BoundArg arg;           // static argument; monostate for none
  bool dynamic = false;   // pass the event's value instead of `arg`
  bool operator==(const PersistentCall& o) const;
};

class UiEventBase {
 public:
  // Adds a persistent call from code. Returns false (and logs) when the target is null or its
  // type has no operation of that name.
  bool add_persistent_call(Component* target, std::string method, BoundArg arg = {}, bool dynamic = false);
  const std::vector<PersistentCall>& persistent_calls() const { return calls_; }
  void clear_persistent_calls() { calls_.clear(); }

 protected:
  // Runs every persistent call in order; `value` is the event's value for dynamic calls. A call
  // whose target is gone or whose operation is unknown is skipped with one log line.
  void invoke_persistent(const BoundArg& value) const;

 private:
  friend struct UiEventCodec;
  std::vector<PersistentCall> calls_;
};

namespace detail {
// The registry argument kind of an event value type, or None when it cannot be bound.
template <class T> constexpr ArgKind ui_value_kind() {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<V, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<V, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<V, std::string>) return ArgKind::String;
  else if constexpr (std::is_same_v<V, Object*>) return ArgKind::Object;
  else return ArgKind::None;
}
template <class T> BoundArg ui_bound_value(const T& v) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float> ||
                std::is_same_v<V, std::string>)
    return BoundArg(v);
  else if constexpr (std::is_same_v<V, Object*>)
    return BoundArg(Ref<Object>(v));
  else
    return BoundArg();
}
}  // namespace detail

// An event with zero or one value: UiEvent<> (click), UiEvent<float>, UiEvent<bool>, UiEvent<int>,
// UiEvent<PointerEventData&> (trigger entries; that value cannot be bound, only passed to code).
template <class... A> class UiEvent : public UiEventBase {
  static_assert(sizeof...(A) <= 1, "a UI event carries at most one value");

 public:
  using Listener = std::function<void(A...)>;
  // The argument kind a dynamic call receives (None for events without a bindable value).
  static constexpr ArgKind value_kind() {
    if constexpr (sizeof...(A) == 0)
      return ArgKind::None;
    else
      return (detail::ui_value_kind<A>(), ...);
  }

  UiEvent() = default;
  // A copy is a new event with the same persistent calls; a move (a vector growing) keeps all.
  UiEvent(const UiEvent& o) : UiEventBase(o) {}
  UiEvent& operator=(const UiEvent& o) {
    UiEventBase::operator=(o);
    return *this;
  }
  UiEvent(UiEvent&&) noexcept = default;
  UiEvent& operator=(UiEvent&&) noexcept = default;

  // Returns an id for remove_listener.
  int add_listener(Listener f) {
    listeners_.emplace_back(++next_id_, std::move(f));
    return next_id_;
  }
  void remove_listener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  // Removes the code listeners; persistent calls stay.
  void remove_all_listeners() { listeners_.clear(); }
  size_t listener_count() const { return listeners_.size(); }

  // Persistent calls first, then listeners, each in the order added. Listeners added or removed
  // during the call take effect at the next invoke.
  void invoke(A... a) const {
    // Nothing of `this` is read once the calls begin: a call may destroy the owner of this event
    // or grow the vector that holds it.
    const auto snapshot = listeners_;
    if constexpr (sizeof...(A) == 0)
      invoke_persistent(BoundArg());
    else
      invoke_persistent((detail::ui_bound_value<A>(a), ...));
    for (const auto& [id, f] : snapshot)
      if (f) f(a...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int next_id_ = 0;
};

// Reading and writing the call list of any UiEvent.
struct UiEventCodec {
  static void read(UiEventBase& e, const Json& j, ReadContext& ctx, ArgKind value_kind);
  static Json write(const UiEventBase& e, WriteContext& ctx);
  static void remap(UiEventBase& e, const RemapTable& t);
  static bool equal(const UiEventBase& a, const UiEventBase& b) { return a.calls_ == b.calls_; }
};

template <class... A> struct Codec<UiEvent<A...>> {
  static std::string name() { return "UiEvent"; }
  static void read(UiEvent<A...>& v, const Json& j, ReadContext& ctx) {
    UiEventCodec::read(v, j, ctx, UiEvent<A...>::value_kind());
  }
  static Json write(const UiEvent<A...>& v, WriteContext& ctx) { return UiEventCodec::write(v, ctx); }
  static void remap(UiEvent<A...>& v, const RemapTable& t) { UiEventCodec::remap(v, t); }
  static bool equal(const UiEvent<A...>& a, const UiEvent<A...>& b) { return UiEventCodec::equal(a, b); }
};

}  // namespace engine
