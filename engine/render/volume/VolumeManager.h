#pragma once
// The volume system of one world: its enabled volumes and its stacks. Volumes add and remove
// themselves as they are enabled and disabled. The manager owns a default stack, which is the
// current stack until another stack is updated; before any update it holds the defaults, so a
// render feature may read the current stack while it is being created.
//
//   VolumeStack& s = world.service<VolumeManager>().stack();
//   if (auto* dof = s.get<DepthOfField>(); dof && dof->is_active()) ...
//
// The component types of the stacks are the process-wide registered types
// (VolumeComponentRegistry), in registration order.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/volume/Volume.h"
#include "engine/render/volume/VolumeStack.h"

#include <memory>
#include <vector>

namespace engine {

class VolumeManager : public WorldService {
 public:
  explicit VolumeManager(World& world);
  ~VolumeManager() override;

  World& world() const { return world_; }

  // The current stack: the one updated last, else the default stack.
  VolumeStack& stack() const { return *current_; }
  VolumeStack& default_stack() const { return *default_stack_; }
  // Makes `stack` (one of this manager's) current; null restores the default stack.
  void set_stack(VolumeStack* stack);

  // A new stack for a camera; the caller owns it.
  std::unique_ptr<VolumeStack> create_stack() { return std::make_unique<VolumeStack>(*this); }
  // Updates `stack` for a camera at `camera_position` and makes it current.
  void update(VolumeStack& stack, const Vec3& camera_position, LayerMask layers = LayerMask());

  // The volumes that take part now (enabled, object active in the hierarchy), in blend order:
  // ascending priority, equal priorities in creation order.
  std::vector<Volume*> volumes() const;

  // Called by Volume.
  void add_volume(Volume& v);
  void remove_volume(Volume& v);

 private:
  friend class VolumeStack;
  void attach(VolumeStack& s) { stacks_.push_back(&s); }
  void detach(VolumeStack& s);

  World& world_;
  std::vector<Ref<Volume>> volumes_;
  std::vector<VolumeStack*> stacks_;  // every live stack of this manager
  std::unique_ptr<VolumeStack> default_stack_;
  VolumeStack* current_ = nullptr;
};

}  // namespace engine
