/*
 * Keeps one blended instance per registered component type and recomputes them for a camera
 * position. Slot i of components_ always matches entry i of the registry, and index_ maps a type
 * to its slot. sync() extends both when types are registered later, and the accessors, reset() and
 * update() go through it first. update() starts from the defaults and lets each volume in turn
 * blend over the result so far, so the manager's volume order decides the outcome.
 */
#include "engine/render/volume/VolumeStack.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/volume/VolumeComponentRegistry.h"
#include "engine/render/volume/VolumeManager.h"

#include <typeinfo>

namespace engine {

VolumeStack::VolumeStack(VolumeManager& manager) : manager_(&manager) {
  manager.attach(*this);
  sync();
}

VolumeStack::~VolumeStack() {
  if (manager_) manager_->detach(*this);
}

// The current size is the next registry index to fill: with 3 slots and 5 registered types,
// entries 3 and 4 are added. Existing instances are not replaced, so pointers handed out earlier
// stay valid.
void VolumeStack::sync() const {
  const VolumeComponentRegistry& registry = VolumeComponentRegistry::instance();
  while (components_.size() < registry.size()) {
    const VolumeComponentType& type = registry.at(components_.size());
    std::unique_ptr<VolumeComponent> c = type.create ? type.create() : nullptr;
    if (!c) {  // a placeholder entry (a refused registration): keep the indices aligned
      // The slot stays null and gets no index_ entry, so get() returns null for it, but code
      // walking components() must check for null.
      components_.push_back(nullptr);
      continue;
    }
    index_.emplace(type.type, components_.size());
    components_.push_back(std::move(c));
  }
}

VolumeComponent* VolumeStack::get(std::type_index type) const {
  sync();
  auto it = index_.find(type);
  return it == index_.end() ? nullptr : components_[it->second].get();
}

const std::vector<std::unique_ptr<VolumeComponent>>& VolumeStack::components() const {
  sync();
  return components_;
}

void VolumeStack::reset() {
  sync();
  const VolumeComponentRegistry& registry = VolumeComponentRegistry::instance();
  for (size_t i = 0; i < components_.size(); ++i) {
    VolumeComponent* c = components_[i].get();
    const VolumeComponent* d = registry.at(i).defaults.get();
    if (!c || !d) continue;
    // Values are copied into the existing instance rather than replacing it, which keeps pointers
    // from get() usable across updates.
    c->copy_values_from(*d);
    c->active = true;
    c->set_all_overrides(false);
  }
}

void VolumeStack::update(const Vec3& camera_position, LayerMask layers) {
  reset();
  if (!manager_) {
    log::once("volume-stack-orphan", LogLevel::Error, "volume stack updated after its world's volume manager was destroyed; it holds the defaults");
    return;
  }
  manager_->set_stack(this);
  for (Volume* v : manager_->volumes()) {
    if (!layers.contains(v->object().layer())) continue;
    const float t = v->influence_at(camera_position);
    // Written as a negated comparison so that a NaN influence is skipped along with zero and
    // negative ones.
    if (!(t > 0.0f)) continue;
    for (const auto& from : v->profile.components()) {
      if (!from->active) continue;
      auto it = index_.find(std::type_index(typeid(*from)));
      if (it == index_.end()) continue;  // a type that is not registered has no place in a stack
      // Not null, because sync() indexes only slots that hold an instance.
      VolumeComponent& to = *components_[it->second];
      const size_t n = from->parameter_count();
      if (n != to.parameter_count()) continue;  // cannot happen for one type; guarded all the same
      for (size_t i = 0; i < n; ++i) {
        const VolumeParameterBase& p = from->parameter(i);
        if (!p.override_state()) continue;
        VolumeParameterBase& q = to.parameter(i);
        // Blends from the value left by earlier volumes. For a linearly interpolated parameter at
        // default 0, a volume giving 10 at weight 1 and then one giving 20 at 0.5 ends at 15.
        q.blend_towards(p, t);
        q.set_override_state(true);
      }
    }
  }
}

}  // namespace engine
