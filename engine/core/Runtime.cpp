/*
 * Drives the active world one frame at a time and replaces it when another scene is due.
 * load_scene and load_scene_async only record a request; frame carries it out as its last act,
 * when its component phases and routines have returned. load_scene_now switches at once. Runtimes
 * link back through previous_, so destroying the current one makes its predecessor current again.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime() : routines_(*this) {
  previous_ = g_current;
  // Set before the worlds are built, so code reached from their constructors can already use
  // current().
  g_current = this;
  templates_ = std::make_unique<World>(*this, "<templates>", World::Kind::TemplateStore);
  world_ = std::make_unique<World>(*this, "");
}

// Subsystems hear of the unloading in reverse order while the world still exists. Routines go
// before the world because their tasks point at its objects, and the subsystems themselves are
// destroyed after both worlds.
Runtime::~Runtime() {
  for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it) (*it)->on_world_unloading(*world_);
  routines_.clear();
  world_.reset();
  templates_.reset();
  subsystems_.clear();
  if (g_current == this) g_current = previous_;
}

// Needs a living runtime; has_current tells whether there is one.
Runtime& Runtime::current() { return *g_current; }
bool Runtime::has_current() { return g_current != nullptr; }

void Runtime::register_scene(const std::string& name, SceneSource source) { scenes_[name] = std::move(source); }

std::vector<std::string> Runtime::scene_names() const {
  std::vector<std::string> out;
  for (auto& [n, s] : scenes_) out.push_back(n);
  return out;
}

bool Runtime::load_scene(const std::string& name) {
  if (!has_scene(name)) {
    log::error("load_scene: no scene named \"" + name + "\"");
    return false;
  }
  // Only one name is held, so the last request in a frame wins. prepare has not run yet, so true
  // does not promise that the scene will load.
  pending_scene_ = name;
  return true;
}

std::shared_ptr<SceneLoad> Runtime::load_scene_async(const std::string& name) {
  if (pending_async_) return pending_async_;
  if (!has_scene(name)) {
    log::error("load_scene_async: no scene named \"" + name + "\"");
    auto failed = std::make_shared<SceneLoad>();
    failed->scene = name;
    failed->failed = true;
    return failed;
  }
  pending_async_ = std::make_shared<SceneLoad>();
  pending_async_->scene = name;
  // frame decrements this at its end and switches below zero. Requested during frame 5, it goes to
  // 0 at the end of frame 5 and to -1 at the end of frame 6, which switches.
  async_frames_left_ = 1;
  return pending_async_;
}

bool Runtime::load_scene_now(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    log::error("load_scene: no scene named \"" + name + "\"");
    return false;
  }
  std::string error;
  // Runs before the running scene is touched, so a failure leaves it as it was. A scene without
  // prepare passes.
  if (it->second.prepare && !it->second.prepare(error)) {
    log::error("load_scene \"" + name + "\": " + error);
    return false;
  }
  switch_scene(name);
  return true;
}

void Runtime::switch_scene(const std::string& requested) {
  // The name may live in what the old world owns (a pending load held by a routine), which the
  // teardown below frees.
  const std::string name = requested;
  for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it) (*it)->on_world_unloading(*world_);
  world_->destroy_all();
  routines_.clear();
  // The new world is constructed before the assignment frees the old one.
  world_ = std::make_unique<World>(*this, name);
  time_.level_load_time_ = time_.time_;
  // Subsystems meet the world while it is still empty, before build fills it.
  for (auto& s : subsystems_) s->on_world_loaded(*world_);
  World& w = *world_;
  w.begin_load();
  auto it = scenes_.find(name);
  if (it != scenes_.end() && it->second.build) it->second.build(w);
  w.end_load();
}

void Runtime::frame(float unscaled_dt) {
  if (!(unscaled_dt >= 0.0f)) unscaled_dt = 0.0f;  // also catches NaN
  ++time_.frame_count_;
  // Only scaled time is clamped. With a maximum of 1/3 and scale 1, a 0.5 s frame adds 0.333 to
  // time_ but 0.5 to unscaled_time_.
  float clamped = unscaled_dt < time_.maximum_delta_time_ ? unscaled_dt : time_.maximum_delta_time_;
  time_.unscaled_delta_time_ = unscaled_dt;
  time_.unscaled_time_ += double(unscaled_dt);
  time_.delta_time_ = clamped * time_.time_scale_;
  time_.time_ += double(time_.delta_time_);

  input_.begin_frame(unscaled_dt);
  World& w = *world_;
  for (auto& s : subsystems_) s->begin_frame(w);
  w.run_starts();

  const double step = double(time_.fixed_delta_time_);
  int steps = 0;
  // With 0.02 s steps and both clocks at zero, a 0.05 s frame runs two steps and carries 0.01
  // over. The small tolerance keeps rounding in the sums from delaying a step that is due.
  while (time_.fixed_time_ + step <= time_.time_ + 1e-9) {
    if (steps >= max_fixed_steps_per_frame) {
      time_.fixed_time_ = time_.time_;  // drop the backlog rather than spiral
      break;
    }
    time_.fixed_time_ += step;
    time_.in_fixed_step_ = true;
    w.run_fixed_update();
    for (auto& s : subsystems_) s->fixed_step(w, time_.fixed_delta_time_);
    // Cleared before run_starts, so start callbacks read the frame's clock and not the fixed one.
    time_.in_fixed_step_ = false;
    w.run_starts();
    ++steps;
  }
  for (auto& s : subsystems_) s->after_fixed_steps(w);

  w.run_update();
  routines_.run_timed();
  w.run_late_update();
  for (auto& s : subsystems_) s->render(w);
  routines_.run_end_of_frame();
  w.flush_destroyed();
  for (auto& s : subsystems_) s->end_frame(w);

  if (pending_async_ && --async_frames_left_ < 0) {
    auto load = pending_async_;
    pending_async_.reset();
    std::string error;
    auto it = scenes_.find(load->scene);
    if (it != scenes_.end() && (!it->second.prepare || it->second.prepare(error))) {
      load->progress = 1.0f;
      load->done = true;
      // A completed asynchronous load discards a plain request made meanwhile; a failed one falls
      // through and lets it run.
      pending_scene_.clear();
      switch_scene(load->scene);
      return;
    }
    load->failed = true;
    log::error("load_scene_async \"" + load->scene + "\": " + error);
  }
  if (!pending_scene_.empty()) {
    // Emptied before loading, so a load_scene call made while the new scene builds is kept for the
    // next frame.
    std::string name = std::move(pending_scene_);
    pending_scene_.clear();
    load_scene_now(name);
  }
}

}  // namespace engine
