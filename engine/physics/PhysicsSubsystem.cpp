/*
 * Passes the runtime's frame phases on to the world's PhysicsWorld, when there is one. It keeps
 * the time and length of the latest step to work out how far to interpolate.
 */
#include "engine/physics/PhysicsSubsystem.h"

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace engine {

void PhysicsSubsystem::begin_frame(World& w) {
  if (PhysicsWorld* p = w.find_service<PhysicsWorld>()) p->restore_simulated_poses();
}

void PhysicsSubsystem::fixed_step(World& w, float dt) {
  last_step_time_ = w.runtime().time().time_as_double();  // the fixed-step time inside a step
  last_dt_ = dt;
  if (PhysicsWorld* p = w.find_service<PhysicsWorld>()) p->step(dt);
}

void PhysicsSubsystem::after_fixed_steps(World& w) {
  PhysicsWorld* p = w.find_service<PhysicsWorld>();
  if (!p || last_step_time_ < 0.0 || !(last_dt_ > 0.0f)) return;
  // 5 ms past a 20 ms step gives a fraction of 0.25.
  double ahead = w.runtime().time().time_as_double() - last_step_time_;
  p->interpolate_poses(float(std::clamp(ahead / double(last_dt_), 0.0, 1.0)));
}

// A negative time switches interpolation off until the next step.
void PhysicsSubsystem::on_world_unloading(World&) { last_step_time_ = -1.0; }

}  // namespace engine
