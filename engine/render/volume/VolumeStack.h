#pragma once
// A camera's blended settings: one instance of every registered volume component type, in
// registration order. update() resets every instance to its type's defaults (override flags
// off, active on) and then, for each enabled volume that reaches the camera, by ascending
// priority (equal priorities in creation order), and for each component of its profile whose
// active switch is on, blends every overridden parameter in:
//     value = limit(interp(stack value, profile value, weight x distance factor)); override = on
// The stack's instances keep their active switch on, so is_active() on the stack reflects only
// the parameters (Fog: `enabled`); a profile component switched off simply contributes nothing.
//
// A stack belongs to one world's VolumeManager and must not outlive it (cameras own their stack
// and die with their world). Updating a stack makes it the manager's current stack.

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/volume/VolumeComponent.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class VolumeManager;

class VolumeStack {
 public:
  explicit VolumeStack(VolumeManager& manager);
  ~VolumeStack();
  VolumeStack(const VolumeStack&) = delete;
  VolumeStack& operator=(const VolumeStack&) = delete;

  // The blended component of exactly type T; null when T is not a registered type. The pointer
  // stays valid for the stack's life.
  template <class T> T* get() const { return static_cast<T*>(get(std::type_index(typeid(T)))); }
  VolumeComponent* get(std::type_index type) const;
  // Every instance, in registration order.
  const std::vector<std::unique_ptr<VolumeComponent>>& components() const;

  // Resets to the defaults and blends the volumes that reach `camera_position` (world metres)
  // and whose object's layer is in `layers`.
  void update(const Vec3& camera_position, LayerMask layers = LayerMask());
  // Every instance back to its type's defaults, override flags off, active on.
  void reset();

  VolumeManager* manager() const { return manager_; }

 private:
  friend class VolumeManager;
  // Adds instances for types registered since the last call.
  void sync() const;

  VolumeManager* manager_;
  mutable std::vector<std::unique_ptr<VolumeComponent>> components_;
  mutable std::unordered_map<std::type_index, size_t> index_;
};

}  // namespace engine
