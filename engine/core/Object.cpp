/*
 * Keeps the process-wide table of layer names and the object tree: parent links, active flags,
 * path lookup and component ownership. An object sits in exactly one list after set_parent_raw,
 * its parent's children_ or the world's roots_. Activation changes and new components are reported
 * to the World once the object's own fields are updated.
 */
#include "engine/core/Object.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"

#include <array>

namespace engine {

namespace layers {
namespace {
std::array<std::string, 32>& names() {
  static std::array<std::string, 32> n = [] {
    std::array<std::string, 32> a;
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    return a;
  }();
  return n;
}
}  // namespace
const std::string& name(int layer) {
  static const std::string empty;
  return (layer >= 0 && layer < 32) ? names()[size_t(layer)] : empty;
}
int index(std::string_view n) {
  // Unnamed slots are skipped, so looking up "" gives -1; with duplicate names the lowest layer
  // wins.
  for (int i = 0; i < 32; ++i)
    if (!names()[size_t(i)].empty() && names()[size_t(i)] == n) return i;
  return -1;
}
void set_name(int layer, std::string n) {
  if (layer >= 0 && layer < 32) names()[size_t(layer)] = std::move(n);
}
}  // namespace layers

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Object::~Object() {
  // Components are destroyed after this body, so references to the object must already read as
  // none and the back pointers be cleared.
  mark_dead();
  for (auto& c : components_) c->object_ = nullptr;
}

void Object::set_layer(int l) {
  if (l < 0 || l > 31) {
    log::once("layer-range:" + name_, LogLevel::Warning, "Object '" + path() + "': layer " + std::to_string(l) + " is outside 0..31; kept " + std::to_string(layer_));
    return;
  }
  layer_ = l;
}

bool Object::active_in_hierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_self_) return false;
  return true;
}

void Object::set_active(bool on) {
  if (active_self_ == on || destroyed_) return;
  // Taken before the flag changes, since the earlier hierarchy state cannot be worked out
  // afterwards.
  bool was = active_in_hierarchy();
  active_self_ = on;
  world_->on_activation_changed(*this, was);
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// Takes the first live match at each level and never backtracks: with two children "arm",
// "arm/hand" searches only the first. An empty path returns this object.
Object* Object::find_child(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (Object* c : cur->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c;
        break;
      }
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Object*>(cur);
}

std::string Object::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

// An object counts as its own descendant.
bool Object::is_descendant_of(const Object* ancestor) const {
  for (const Object* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

Component* Object::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->creation_index_ = world_->next_creation_index();
  components_.push_back(std::move(c));
  // Set before the world is told, so transform() already works during that call.
  if (!transform_) transform_ = dynamic_cast<Transform*>(raw);
  world_->on_component_added(*raw);
  return raw;
}

void Object::set_parent_raw(Object* parent, int index) {
  auto& old_list = parent_ ? parent_->children_ : world_->roots_;
  // Removal comes first, so index counts the remaining siblings: moving A to 1 in A, B, C gives B,
  // A, C.
  std::erase(old_list, this);
  parent_ = parent;
  auto& list = parent ? parent->children_ : world_->roots_;
  if (index < 0 || index >= int(list.size()))
    list.push_back(this);
  else
    list.insert(list.begin() + index, this);
}

}  // namespace engine
