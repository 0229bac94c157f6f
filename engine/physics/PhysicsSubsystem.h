#pragma once
// Runs the physics of the active world inside the engine's frame: restores simulated poses at
// the start of a frame, steps the PhysicsWorld once per fixed step (after the components'
// fixed_update) and writes interpolated poses after the frame's last step. Add it once to the
// runtime; without it nothing moves, though queries still work.

#include "engine/core/Runtime.h"

namespace engine {

class PhysicsSubsystem final : public Subsystem {
 public:
  void on_world_unloading(World& w) override;
  void begin_frame(World& w) override;
  void fixed_step(World& w, float dt) override;
  void after_fixed_steps(World& w) override;

 private:
  double last_step_time_ = -1.0;  // fixed-step game time of the latest step
  float last_dt_ = 0.02f;
};

}  // namespace engine
