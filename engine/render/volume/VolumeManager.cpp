/*
 * Tracks one world's volumes and stacks, and produces the sorted volume list that fixes the blend
 * order. Stacks are held as plain pointers and point back through `manager_`, so both ends have to
 * be undone when either side goes away: `detach` drops the stack here, and the destructor clears
 * the back pointers. That back pointer is also how a stack of another manager is recognised.
 */
#include "engine/render/volume/VolumeManager.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

VolumeManager::VolumeManager(World& world) : world_(world) {
  default_stack_ = std::make_unique<VolumeStack>(*this);
  current_ = default_stack_.get();
}

VolumeManager::~VolumeManager() {
  // Stacks owned elsewhere may outlive the manager at teardown; they then stop blending.
  for (VolumeStack* s : stacks_) s->manager_ = nullptr;
  stacks_.clear();
}

void VolumeManager::set_stack(VolumeStack* stack) {
  // A stack that belongs to another manager is treated like null and selects the default stack.
  current_ = (stack && stack->manager_ == this) ? stack : default_stack_.get();
}

void VolumeManager::update(VolumeStack& stack, const Vec3& camera_position, LayerMask layers) {
  if (stack.manager_ != this) {
    log::once("volume-foreign-stack", LogLevel::Error,
              "volume stack of another world updated through world \"" + world_.name() + "\"; it is reset to the defaults");
    stack.reset();
    return;
  }
  stack.update(camera_position, layers);
}

void VolumeManager::detach(VolumeStack& s) {
  // The pointer must leave both `stacks_` and `current_`, or the destructor or `stack()` would use
  // a dead stack.
  stacks_.erase(std::remove(stacks_.begin(), stacks_.end(), &s), stacks_.end());
  if (current_ == &s) current_ = default_stack_.get();
}

void VolumeManager::add_volume(Volume& v) {
  for (const Ref<Volume>& r : volumes_)
    if (r.get() == &v) return;
  volumes_.emplace_back(&v);
}

void VolumeManager::remove_volume(Volume& v) {
  // References that have become null are dropped in the same pass.
  volumes_.erase(std::remove_if(volumes_.begin(), volumes_.end(),
                                [&](const Ref<Volume>& r) { return !r || r.get() == &v; }),
                 volumes_.end());
}

std::vector<Volume*> VolumeManager::volumes() const {
  std::vector<Volume*> out;
  out.reserve(volumes_.size());
  for (const Ref<Volume>& r : volumes_)
    if (Volume* v = r.get(); v && v->is_active_and_enabled()) out.push_back(v);
  // A NaN priority sorts as 0, so the order stays a strict weak ordering.
  auto key = [](const Volume* v) { return std::isnan(v->priority) ? 0.0f : v->priority; };
  // Priorities NaN, -1 and 0 sort as -1 first, then the NaN and 0 volumes by creation index. With
  // a raw NaN, every `<` would be false and the sort's requirements broken.
  std::stable_sort(out.begin(), out.end(), [&](const Volume* a, const Volume* b) {
    if (key(a) != key(b)) return key(a) < key(b);
    return a->creation_index() < b->creation_index();
  });
  return out;
}

}  // namespace engine
