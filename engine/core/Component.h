#pragma once
// The base of every behaviour attached to an object. The engine calls the virtual callbacks at
// fixed moments of the frame (see Runtime.h for the frame order):
//
//   awake        once, when the object is first active in the hierarchy (enabled or not)
//   on_enable    after awake and whenever the component becomes enabled on an active object
//   start        once, before the first update and the first fixed_update, while enabled
//   fixed_update every physics step; update every frame; late_update after all updates
//   on_disable   when it stops being enabled and active; on_destroy when it is destroyed
//
// Disabled components (or components on inactive objects) get no update, fixed_update,
// late_update, trigger or collision callbacks. Components run in creation order within a phase.

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>
#include <vector>

namespace engine {

class Object;
class Transform;
class World;
class Collider;
struct Collision;

class Component : public Referable {
 public:
  Component() = default;
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  Object& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  bool is_active_and_enabled() const;

  // Name of the registered type, or "" for an unregistered one.
  const std::string& type_name() const;

  template <class T> T* get_component() const;
  template <class T> std::vector<T*> get_components() const;
  template <class T> T* get_component_in_children(bool include_inactive = false) const;
  template <class T> T* get_component_in_parent() const;

  // Routines run on this component's object: they end when the object is deactivated or
  // destroyed. Returns an empty id when the routine finished before its first wait.
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  // Stops every routine this component started.
  void stop_all_routines();

  // Callbacks.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void start() {}
  virtual void fixed_update() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void on_destroy() {}
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_stay(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_collision_enter(const Collision&) {}
  virtual void on_collision_stay(const Collision&) {}
  virtual void on_collision_exit(const Collision&) {}
  virtual void on_became_visible() {}
  virtual void on_became_invisible() {}

  // Lifecycle state, read by the engine and by tests.
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  bool destroyed() const { return destroyed_; }
  uint64_t creation_index() const { return creation_index_; }

 private:
  friend class Object;
  friend class World;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enable_delivered_ = false;  // on_enable called and on_disable not yet
  bool destroyed_ = false;
  bool start_queued_ = false;
  uint64_t creation_index_ = 0;
};

}  // namespace engine
