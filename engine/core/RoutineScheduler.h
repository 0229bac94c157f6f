#pragma once
// Runs the routines of the frame loop. One scheduler per runtime; routines are resumed in the
// order they began waiting, so runs are deterministic.

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Object;
class Component;
class Runtime;

struct RoutineTask {
  uint64_t id = 0;
  Routine root;                           // owns the coroutine frames
  std::coroutine_handle<> resume_point;   // the innermost suspended frame
  detail::WaitKind kind = detail::WaitKind::None;
  double wake_time = 0;                   // game time, for Seconds
  uint64_t wait_frame = 0;                // the frame the wait began in
  std::function<bool()> predicate;        // for Until
  Object* owner = nullptr;
  std::shared_ptr<LifeToken> owner_life;
  uint32_t owner_epoch = 0;
  std::shared_ptr<LifeToken> starter_life;  // the component that started it
  const Component* starter = nullptr;
  bool finished = false;
  bool running = false;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(Runtime& rt) : runtime_(rt) {}
  ~RoutineScheduler();

  // Runs the routine up to its first wait; returns 0 when it finished at once.
  RoutineId start(Object& owner, const Component* starter, Routine routine);
  void stop(RoutineId id);
  void stop_all_started_by(const Component* starter);
  void stop_all_owned_by(const Object* owner);

  // Resumes routines waiting on seconds, next frame or a predicate (the routine phase).
  void run_timed();
  // Resumes routines waiting for the end of the frame.
  void run_end_of_frame();
  // Ends every routine (scene unload).
  void clear();

  size_t live_count() const;

  // Used by the awaiters while a routine runs.
  static RoutineTask* current();

 private:
  bool owner_valid(const RoutineTask& t) const;
  void resume(RoutineTask& t);
  void compact();

  Runtime& runtime_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  uint64_t next_id_ = 1;
  int depth_ = 0;
};

}  // namespace engine
