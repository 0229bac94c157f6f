#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>

namespace engine {

World::World(Runtime& runtime, std::string name, Kind kind) : runtime_(runtime), name_(std::move(name)), kind_(kind) {}

World::~World() { destroy_all(); }

Object* World::create_object(std::string name, Object* parent) {
  if (parent && &parent->world() != this) parent = nullptr;
  auto obj = std::unique_ptr<Object>(new Object(*this, std::move(name)));
  Object* raw = obj.get();
  raw->creation_index_ = next_creation_index();
  objects_.push_back(std::move(obj));
  raw->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(raw);
  // The transform is attached before the object counts as awake-able, so it never misses awake.
  raw->attach(std::make_unique<Transform>());
  // A new object is active; it is awake at once unless its parent is inactive or we are loading.
  if (kind_ == Kind::Scene && !loading() && raw->active_in_hierarchy()) awaken(*raw);
  return raw;
}

void World::on_component_added(Component& c) {
  components_.push_back(&c);
  if (kind_ != Kind::Scene) return;
  Object& o = c.object();
  if (o.awoken_ && o.active_in_hierarchy() && !loading()) {
    c.awoken_ = true;
    c.awake();
    if (c.enabled_ && !c.destroyed_ && o.active_in_hierarchy()) {
      deliver_enable(c);
      queue_start(c);
    }
  }
}

void World::awaken(Object& o) {
  if (kind_ != Kind::Scene || o.destroyed_) return;
  o.awoken_ = true;
  // Components not yet awake get awake then on_enable; the others on_enable. Components added
  // during a callback are handled by on_component_added.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroyed_) continue;
    if (!c.awoken_) {
      c.awoken_ = true;
      c.awake();
    }
    if (!o.active_in_hierarchy() || o.destroyed_) return;  // a callback switched its own object off
    if (c.enabled_ && !c.destroyed_) {
      deliver_enable(c);
      queue_start(c);
    }
  }
}

void World::deliver_enable(Component& c) {
  if (c.enable_delivered_) return;
  c.enable_delivered_ = true;
  c.on_enable();
}

void World::deliver_disable(Component& c) {
  if (!c.enable_delivered_) return;
  c.enable_delivered_ = false;
  c.on_disable();
}

void World::queue_start(Component& c) {
  if (c.started_ || c.start_queued_) return;
  c.start_queued_ = true;
  pending_start_.push_back(&c);
}

void World::on_enabled_changed(Component& c) {
  if (kind_ != Kind::Scene || !c.awoken_) return;
  if (!c.object().active_in_hierarchy()) return;
  if (c.enabled_) {
    deliver_enable(c);
    queue_start(c);
  } else {
    deliver_disable(c);
  }
}

void World::on_activation_changed(Object& root, bool was_active) {
  bool now = root.active_in_hierarchy();
  if (was_active == now) return;
  if (!now) {
    // Every descendant that was active in the hierarchy goes inactive with it.
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      if (o != &root && !o->active_self_) continue;
      ++o->activation_epoch_;
      if (kind_ == Kind::Scene && o->awoken_)
        for (auto& c : o->components_)
          if (!c->destroyed_) deliver_disable(*c);
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return;
  }
  if (kind_ != Kind::Scene || loading()) return;
  // Depth first, parents before children; each object is checked again when reached, because a
  // callback may switch objects further down off.
  std::vector<Object*> stack{&root};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (o->destroyed_ || !o->active_in_hierarchy()) continue;
    awaken(*o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
}

void World::end_load() {
  if (loading_ > 0) --loading_;
  if (loading_ > 0 || kind_ != Kind::Scene) return;
  std::vector<Object*> roots = roots_;
  for (Object* r : roots) {
    std::vector<Object*> stack{r};
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      if (o->destroyed_ || !o->active_in_hierarchy()) continue;
      if (!o->awoken_) awaken(*o);
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
  }
}

Object* World::copy_tree(const Object& src, Object* parent, std::unordered_map<const Referable*, Referable*>& map) {
  auto obj = std::unique_ptr<Object>(new Object(*this, src.name_));
  Object* o = obj.get();
  o->creation_index_ = next_creation_index();
  objects_.push_back(std::move(obj));
  o->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(o);
  o->tag_ = src.tag_;
  o->layer_ = src.layer_;
  o->active_self_ = src.active_self_;
  map[&src] = o;
  for (auto& c : src.components_) {
    if (c->destroyed_) continue;
    std::unique_ptr<Component> copy = TypeRegistry::instance().clone(*c);
    if (!copy) {
      log::once("clone:" + std::string(typeid(*c).name()), LogLevel::Error,
                "instantiate: component on \"" + src.path() + "\" is not registered for copying; left out");
      continue;
    }
    copy->started_ = copy->awoken_ = copy->enable_delivered_ = copy->start_queued_ = false;
    Component* raw = o->attach(std::move(copy));
    map[c.get()] = raw;
  }
  for (Object* child : src.children_)
    if (!child->destroyed_) copy_tree(*child, o, map);
  return o;
}

Object* World::instantiate(const Object& original, std::optional<Vec3> position, std::optional<Quat> rotation,
                           Object* parent) {
  if (original.destroyed_) return nullptr;
  if (parent && &parent->world() != this) parent = nullptr;
  std::unordered_map<const Referable*, Referable*> map;
  ++loading_;  // no callbacks while the tree is half made
  Object* copy = copy_tree(original, parent, map);
  for (auto& [src, dst] : map)
    if (auto* c = dynamic_cast<Component*>(dst)) TypeRegistry::instance().remap(*c, map);
  if (position) copy->transform().set_position(*position);
  if (rotation) copy->transform().set_rotation(*rotation);
  --loading_;
  if (kind_ == Kind::Scene && !loading() && copy->active_in_hierarchy()) on_activation_changed_after_copy(copy);
  return copy;
}

void World::on_activation_changed_after_copy(Object* copy) {
  // Creation callbacks of the whole new tree run inside instantiate, before any start.
  std::vector<Object*> stack{copy};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (o->destroyed_ || !o->active_in_hierarchy()) continue;
    if (!o->awoken_) awaken(*o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
}

void World::destroy(Object* object, float delay) {
  if (!object || object->destroyed_ || &object->world() != this) return;
  if (delay > 0.0f) {
    delayed_.push_back({Ref<Object>(object), runtime_.time().time_as_double() + double(delay)});
    return;
  }
  destroy_now(object);
}

void World::destroy_now(Object* root) {
  if (root->destroyed_) return;
  std::vector<Object*> order;
  root->walk(true, [&](const Object& o) {
    order.push_back(const_cast<Object*>(&o));
    return true;
  });
  for (Object* o : order) {
    o->destroyed_ = true;
    ++o->activation_epoch_;
  }
  if (kind_ == Kind::Scene)
    for (Object* o : order)
      for (auto& c : o->components_) deliver_disable(*c);
  for (Object* o : order) {
    for (auto& c : o->components_) {
      if (c->destroyed_) continue;
      if (kind_ == Kind::Scene && c->awoken_) c->on_destroy();
      c->destroyed_ = true;
      c->mark_dead();
    }
    runtime_.routines().stop_all_owned_by(o);
    o->mark_dead();
  }
  any_destroyed_ = true;
}

void World::destroy(Component* c) {
  if (!c || c->destroyed_ || &c->world() != this) return;
  if (dynamic_cast<Transform*>(c)) {
    log::warning("destroy: a Transform cannot be removed from \"" + c->object().path() + "\"; destroy the object instead");
    return;
  }
  if (kind_ == Kind::Scene) {
    deliver_disable(*c);
    if (c->awoken_) c->on_destroy();
  }
  c->destroyed_ = true;
  c->mark_dead();
  runtime_.routines().stop_all_started_by(c);
  any_destroyed_ = true;
}

void World::flush_destroyed() {
  if (!delayed_.empty()) {
    double now = runtime_.time().time_as_double();
    std::vector<DelayedDestroy> keep;
    std::vector<Object*> due;
    for (auto& d : delayed_) {
      if (!d.object) continue;
      if (now >= d.due)
        due.push_back(d.object.get());
      else
        keep.push_back(d);
    }
    delayed_ = std::move(keep);
    for (Object* o : due) destroy_now(o);
  }
  if (!any_destroyed_) return;
  any_destroyed_ = false;
  std::erase_if(components_, [](Component* c) { return c->destroyed_; });
  std::erase_if(pending_start_, [](Component* c) { return c->destroyed_; });
  for (auto& o : objects_) {
    if (o->destroyed_) continue;
    std::erase_if(o->children_, [](Object* c) { return c->destroyed_; });
    auto& comps = o->components_;
    for (auto& c : comps)
      if (c->destroyed_) c.reset();
    std::erase_if(comps, [](const std::unique_ptr<Component>& c) { return !c; });
  }
  std::erase_if(roots_, [](Object* r) { return r->destroyed_; });
  std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return o->destroyed_; });
}

void World::destroy_all() {
  if (tearing_down_) return;
  tearing_down_ = true;
  std::vector<Object*> roots = roots_;
  for (Object* r : roots) destroy_now(r);
  delayed_.clear();
  components_.clear();
  pending_start_.clear();
  roots_.clear();
  services_.clear();
  objects_.clear();
  tearing_down_ = false;
}

namespace {

// The first active object, walking each root's tree in order, that `match` accepts; or null.
template <class Match> Object* first_object(const std::vector<Object*>& roots, Match match) {
  Object* found = nullptr;
  for (Object* r : roots) {
    r->walk(false, [&](const Object& o) {
      if (match(o)) found = const_cast<Object*>(&o);
      return found == nullptr;
    });
    if (found) break;
  }
  return found;
}

}  // namespace

Object* World::find_with_tag(std::string_view tag) const {
  return first_object(roots_, [&](const Object& o) { return o.tag_ == tag; });
}

std::vector<Object*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Object* r : roots_)
    r->walk(false, [&](const Object& o) {
      if (o.tag_ == tag) out.push_back(const_cast<Object*>(&o));
      return true;
    });
  return out;
}

Object* World::find(std::string_view name) const {
  if (name.find('/') != std::string_view::npos) {
    Object* o = find_by_path(name);
    return (o && o->active_in_hierarchy()) ? o : nullptr;
  }
  return first_object(roots_, [&](const Object& o) { return o.name_ == name; });
}

Object* World::find_by_path(std::string_view path) const {
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Object* r : roots_) {
    if (r->destroyed_ || r->name_ != first) continue;
    if (slash == std::string_view::npos) return r;
    if (Object* o = r->find_child(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

std::vector<Object*> World::all_objects() const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (!o->destroyed_) out.push_back(o.get());
  return out;
}

static bool running(const Component& c) {
  return !c.destroyed() && c.started() && c.enabled() && c.object().active_in_hierarchy();
}

void World::for_each_running(const std::function<void(Component&)>& f) {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i)
    if (running(*components_[i])) f(*components_[i]);
}

void World::run_starts() {
  if (kind_ != Kind::Scene) return;
  for (int round = 0; round < 1000 && !pending_start_.empty(); ++round) {
    std::vector<Component*> batch;
    batch.swap(pending_start_);
    for (Component* c : batch) {
      c->start_queued_ = false;
      if (c->destroyed_ || c->started_ || !c->awoken_) continue;
      if (!c->enabled_ || !c->object().active_in_hierarchy()) continue;  // queued again when enabled
      c->started_ = true;
      c->start();
    }
  }
}

void World::run_fixed_update() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i)
    if (running(*components_[i])) components_[i]->fixed_update();
}

void World::run_update() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i)
    if (running(*components_[i])) components_[i]->update();
}

void World::run_late_update() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i)
    if (running(*components_[i])) components_[i]->late_update();
}

}  // namespace engine
