#pragma once
// A World holds the objects of one loaded scene (or, as a template store, objects that never
// run). It creates, instantiates and destroys objects, answers the scene-wide lookups and
// dispatches the component callbacks of each frame phase in creation order.
//
// Lookup order is deterministic: root objects in scene order (instantiated objects are appended
// in creation order), each searched depth first. "First of a type" and "all of a type" see active
// objects only and include disabled components. A destroyed object leaves every lookup at once.

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Runtime;

// Per-world state of an engine module (the physics world of a scene, the UI event state, ...).
class WorldService {
 public:
  virtual ~WorldService() = default;
};

class World {
 public:
  enum class Kind { Scene, TemplateStore };

  World(Runtime& runtime, std::string name, Kind kind = Kind::Scene);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }
  Runtime& runtime() const { return runtime_; }

  // Creates an empty object (with its Transform) at the top level or under `parent`.
  Object* create_object(std::string name, Object* parent = nullptr);
  // Deep-copies `original` (from this world, another scene or a template store) with every
  // component and child; references inside the copied tree are remapped to the copy, others are
  // kept. Creation callbacks of the copy run inside this call. The copy is placed at the top level
  // (or under `parent`), at the given world pose when given.
  Object* instantiate(const Object& original, std::optional<Vec3> position = std::nullopt,
                      std::optional<Quat> rotation = std::nullopt, Object* parent = nullptr);
  // Destroys the object with its descendants after `delay` game seconds (0: now). It leaves every
  // lookup at once; its memory goes at the end of the frame.
  void destroy(Object* object, float delay = 0.0f);
  void destroy(Component* component);

  // Lookups.
  const std::vector<Object*>& roots() const { return roots_; }
  template <class T> T* find_first() const {
    T* found = nullptr;
    for (Object* r : roots_) {
      r->walk(false, [&](const Object& o) {
        found = o.get_component<T>();
        return found == nullptr;
      });
      if (found) break;
    }
    return found;
  }
  template <class T> std::vector<T*> find_all() const {
    std::vector<T*> out;
    for (Object* r : roots_)
      r->walk(false, [&](const Object& o) {
        for (T* t : o.get_components<T>()) out.push_back(t);
        return true;
      });
    return out;
  }
  Object* find_with_tag(std::string_view tag) const;
  std::vector<Object*> find_all_with_tag(std::string_view tag) const;
  // The first active object with this name, or with this '/' separated path from a root.
  Object* find(std::string_view name_or_path) const;
  // Any object (active or not) by path from a root, e.g. "Canvas/Panel/Button".
  Object* find_by_path(std::string_view path) const;
  // Every live object in creation order (tests, reports).
  std::vector<Object*> all_objects() const;

  // Per-world module state, made on first use.
  template <class S> S& service() {
    auto it = services_.find(std::type_index(typeid(S)));
    if (it == services_.end()) it = services_.emplace(std::type_index(typeid(S)), std::make_unique<S>(*this)).first;
    return static_cast<S&>(*it->second);
  }
  template <class S> S* find_service() const {
    auto it = services_.find(std::type_index(typeid(S)));
    return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
  }

  // Loading: objects created inside a load scope wait for `end_load`, which runs the creation
  // callbacks of every active object in scene order.
  void begin_load() { ++loading_; }
  void end_load();
  bool loading() const { return loading_ > 0; }

  // Frame phases (the runtime calls these).
  void run_starts();
  void run_fixed_update();
  void run_update();
  void run_late_update();
  void flush_destroyed();
  void destroy_all();
  // Calls f on every live, enabled component of an active object that has started, in creation
  // order (trigger and collision dispatch use the same rule).
  void for_each_running(const std::function<void(Component&)>& f);

  // Engine internals used by Object and Component.
  void on_component_added(Component& c);
  void on_activation_changed(Object& o, bool was_active);
  void on_enabled_changed(Component& c);
  void awaken(Object& o);
  uint64_t next_creation_index() { return ++creation_counter_; }

 private:
  Object* copy_tree(const Object& src, Object* parent,
                    std::unordered_map<const Referable*, Referable*>& map);
  void destroy_now(Object* o);
  void on_activation_changed_after_copy(Object* copy);
  void deliver_enable(Component& c);
  void deliver_disable(Component& c);
  void queue_start(Component& c);

  Runtime& runtime_;
  std::string name_;
  Kind kind_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Object*> roots_;
  std::vector<Component*> components_;     // every component, creation order
  std::vector<Component*> pending_start_;
  struct DelayedDestroy {
    Ref<Object> object;
    double due;
  };
  std::vector<DelayedDestroy> delayed_;
  std::unordered_map<std::type_index, std::unique_ptr<WorldService>> services_;
  std::vector<std::unique_ptr<Component>> dead_components_;
  int loading_ = 0;
  uint64_t creation_counter_ = 0;
  bool any_destroyed_ = false;
  bool tearing_down_ = false;

  friend class Object;
};

}  // namespace engine
