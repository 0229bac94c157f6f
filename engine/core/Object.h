#pragma once
// A scene object: name, tag, layer, own active flag, an ordered list of children and its
// components, the first of which is always its Transform. Objects belong to a World, which
// creates and destroys them.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Transform;
class World;

// Layers: 0..31. Layer 2 is "Ignore Raycast", left out of default ray masks.
namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kTransparentFX = 1;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kWater = 4;
inline constexpr int kUI = 5;
// Name of a layer ("" for an unnamed one) and its index by name (-1 when unknown).
const std::string& name(int layer);
int index(std::string_view name);
void set_name(int layer, std::string name);
}  // namespace layers

class Object final : public Referable {
 public:
  ~Object() override;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int l);

  // Own flag, and whether this object and all its ancestors are active.
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const;
  void set_active(bool on);

  Transform& transform() const { return *transform_; }
  World& world() const { return *world_; }
  Object* parent() const { return parent_; }
  Object* root();
  const std::vector<Object*>& children() const { return children_; }
  // The child (or descendant, with '/' separated names) with that name, active or not.
  Object* find_child(std::string_view path) const;
  // Names from the root down, separated by '/'.
  std::string path() const;
  bool is_descendant_of(const Object* ancestor) const;

  bool destroyed() const { return destroyed_; }
  uint64_t creation_index() const { return creation_index_; }
  // Changes every time the object goes inactive in the hierarchy; routines started before
  // that end.
  uint32_t activation_epoch() const { return activation_epoch_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T, class... Args>
  T* add_component(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  // Adds an already-made component (used by instantiation and data loading).
  Component* add_component(std::unique_ptr<Component> c) { return attach(std::move(c)); }

  // On this object, also when it is inactive; includes disabled components.
  template <class T> T* get_component() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then descendants depth first; inactive descendants only when asked.
  template <class T> T* get_component_in_children(bool include_inactive = false) const {
    T* found = nullptr;
    walk(include_inactive, [&](const Object& o) {
      if (!found) found = o.get_component<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T> std::vector<T*> get_components_in_children(bool include_inactive = false) const {
    std::vector<T*> out;
    walk(include_inactive, [&](const Object& o) {
      for (T* t : o.get_components<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // Self, then each ancestor.
  template <class T> T* get_component_in_parent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (T* t = o->get_component<T>()) return t;
    return nullptr;
  }

  // Depth-first pre-order over this object and its descendants. The visitor returns false to
  // stop. Inactive objects (and their subtrees) are skipped unless include_inactive.
  template <class F> bool walk(bool include_inactive, F&& visit) const {
    if (destroyed_) return true;
    if (!include_inactive && !active_in_hierarchy()) return true;
    if (!visit(*this)) return false;
    for (Object* c : children_)
      if (!c->walk(include_inactive, visit)) return false;
    return true;
  }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  Object(World& world, std::string name);
  Component* attach(std::unique_ptr<Component> c);
  void set_parent_raw(Object* parent, int index = -1);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool destroyed_ = false;
  bool awoken_ = false;
  uint32_t activation_epoch_ = 0;
  uint64_t creation_index_ = 0;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform* transform_ = nullptr;
};

template <class T> T* Component::get_component() const { return object_->get_component<T>(); }
template <class T> std::vector<T*> Component::get_components() const { return object_->get_components<T>(); }
template <class T> T* Component::get_component_in_children(bool include_inactive) const {
  return object_->get_component_in_children<T>(include_inactive);
}
template <class T> T* Component::get_component_in_parent() const { return object_->get_component_in_parent<T>(); }

}  // namespace engine
