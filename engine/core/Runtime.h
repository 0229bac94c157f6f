#pragma once
// The runtime: clocks, input, random numbers, application services, assets, routines, the scene
// registry, the engine modules (subsystems) and the active World. One frame, in this order:
//
//   1. clocks advance; input applies the injected events; subsystems' begin_frame (UI events)
//   2. start callbacks, repeated until none are pending (objects made during start also start)
//   3. zero or more fixed steps from the accumulated scaled time, each: components' fixed_update,
//      then subsystems' fixed_step (wheel colliders, the physics step, trigger and collision
//      events); starts pending after a step run before the next; then subsystems'
//      after_fixed_steps (interpolated poses)
//   4. update
//   5. routines whose waits expired (seconds, next frame, predicates)
//   6. late_update
//   7. subsystems' render (drawing, visibility callbacks)
//   8. end-of-frame routines
//   9. deferred destruction; subsystems' end_frame (audio sync); a pending scene switch
//
// Within a phase components run in creation order. Nothing scaled advances at time scale 0.

#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// An engine module that takes part in the frame. Subsystems run in the order they were added.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void on_world_loaded(World&) {}
  virtual void on_world_unloading(World&) {}
  virtual void begin_frame(World&) {}
  virtual void fixed_step(World&, float /*dt*/) {}
  // Once per frame after the last fixed step (also in frames without one), before update:
  // physics writes the interpolated render poses here.
  virtual void after_fixed_steps(World&) {}
  virtual void render(World&) {}
  virtual void end_frame(World&) {}
};

// A loadable scene: `prepare` checks and parses (it may fail, with the reason in `error`, and the
// running scene stays); `build` creates the objects into the new, already active world.
struct SceneSource {
  std::function<bool(std::string& error)> prepare;
  std::function<void(World&)> build;
};

// The state of an asynchronous scene load.
struct SceneLoad {
  std::string scene;
  bool done = false;
  bool failed = false;  // the scene was unknown or did not prepare; the running scene stays
  float progress = 0.0f;
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime the game code talks to: the most recently made one still alive.
  static Runtime& current();
  static bool has_current();

  Time& time() { return time_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  App& app() { return app_; }
  Assets& assets() { return assets_; }
  RoutineScheduler& routines() { return routines_; }
  World& world() { return *world_; }
  // Objects that never run: car templates and other documents instantiated at run time.
  World& templates() { return *templates_; }

  // Scenes.
  void register_scene(const std::string& name, SceneSource source);
  bool has_scene(const std::string& name) const { return scenes_.count(name) != 0; }
  std::vector<std::string> scene_names() const;
  const std::string& active_scene_name() const { return world_->name(); }
  // Switches at the end of this frame. Returns false (and logs) for an unknown scene.
  bool load_scene(const std::string& name);
  // The old scene runs until the switch at the end of the next frame; a second request while
  // one is pending is ignored (and returns the pending one).
  std::shared_ptr<SceneLoad> load_scene_async(const std::string& name);
  bool reload_scene() { return load_scene(active_scene_name()); }
  // Switches now (start-up and tests). Returns false when the scene is unknown or fails to prepare.
  bool load_scene_now(const std::string& name);

  // Subsystems.
  template <class S> S* add_subsystem(std::unique_ptr<S> s) {
    S* raw = s.get();
    subsystems_.push_back(std::move(s));
    return raw;
  }
  template <class S> S* subsystem() const {
    for (auto& s : subsystems_)
      if (auto* p = dynamic_cast<S*>(s.get())) return p;
    return nullptr;
  }

  // Runs one frame of `unscaled_dt` real seconds.
  void frame(float unscaled_dt);
  // Most physics steps one frame may run; the backlog beyond it is dropped.
  int max_fixed_steps_per_frame = 50;

 private:
  void switch_scene(const std::string& name);

  Time time_;
  Input input_;
  Random random_;
  App app_;
  Assets assets_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  std::unique_ptr<World> templates_;
  std::unique_ptr<World> world_;
  std::map<std::string, SceneSource> scenes_;
  std::string pending_scene_;
  std::shared_ptr<SceneLoad> pending_async_;
  int async_frames_left_ = 0;
  Runtime* previous_ = nullptr;
};

// Shorthands for the game's code.
inline Runtime& runtime() { return Runtime::current(); }
inline Time& time() { return Runtime::current().time(); }
inline Input& input() { return Runtime::current().input(); }
inline Random& random() { return Runtime::current().random(); }
inline App& app() { return Runtime::current().app(); }
inline Assets& assets() { return Runtime::current().assets(); }
inline World& world() { return Runtime::current().world(); }
template <class T> T* find_first() { return Runtime::current().world().find_first<T>(); }
template <class T> std::vector<T*> find_all() { return Runtime::current().world().find_all<T>(); }
inline Object* find_with_tag(std::string_view tag) { return Runtime::current().world().find_with_tag(tag); }
inline std::vector<Object*> find_all_with_tag(std::string_view tag) {
  return Runtime::current().world().find_all_with_tag(tag);
}
inline Object* find_object(std::string_view name) { return Runtime::current().world().find(name); }
inline Object* instantiate(const Object& original, std::optional<Vec3> pos = std::nullopt,
                           std::optional<Quat> rot = std::nullopt, Object* parent = nullptr) {
  return Runtime::current().world().instantiate(original, pos, rot, parent);
}
inline void destroy(Object* o, float delay = 0.0f) {
  if (o) o->world().destroy(o, delay);
}
inline void destroy(Component* c) {
  if (c) c->object().world().destroy(c);
}

}  // namespace engine
