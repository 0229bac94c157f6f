/*
 * Resumes suspended coroutines at two points of a frame and drops them once they have ended. start
 * runs a routine up to its first wait; after that run_timed or run_end_of_frame picks it up
 * according to the wait kind held in its task. Stopping only sets the finished flag, and flagged
 * tasks are freed later, when no resume is on the stack.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include <algorithm>

namespace engine {
namespace {
thread_local RoutineTask* g_current = nullptr;
}

RoutineTask* RoutineScheduler::current() { return g_current; }

RoutineScheduler::~RoutineScheduler() { clear(); }

// The life token is tested first because owner is a raw pointer that may outlive its object. An
// owner whose epoch has moved on since start fails even if it is active now.
bool RoutineScheduler::owner_valid(const RoutineTask& t) const {
  if (!t.owner_life || !t.owner_life->alive) return false;
  if (t.owner->activation_epoch() != t.owner_epoch) return false;
  return t.owner->active_in_hierarchy();
}

// Calls nest when a running routine starts another, so the previous current task is restored
// afterwards. Wait state is reset before resuming, since the routine may record its next wait
// during the call.
void RoutineScheduler::resume(RoutineTask& t) {
  RoutineTask* prev = g_current;
  g_current = &t;
  t.kind = detail::WaitKind::None;
  t.predicate = nullptr;
  t.running = true;
  // A nonzero depth keeps compact and clear from freeing a task whose coroutine is still
  // executing.
  ++depth_;
  std::coroutine_handle<> h = t.resume_point;
  h.resume();
  --depth_;
  t.running = false;
  g_current = prev;
  // Asks the root, not h: h may be an inner frame, whose end does not end the routine.
  if (t.root.done()) t.finished = true;
}

RoutineId RoutineScheduler::start(Object& owner, const Component* starter, Routine routine) {
  if (!routine.valid() || routine.done()) return {};
  if (!owner.active_in_hierarchy()) return {};  // an inactive object cannot run routines
  auto task = std::make_unique<RoutineTask>();
  task->id = next_id_++;
  task->owner = &owner;
  task->owner_life = owner.life();
  task->owner_epoch = owner.activation_epoch();
  task->starter = starter;
  if (starter) task->starter_life = starter->life();
  task->root = std::move(routine);
  task->root.handle().promise().task = task.get();
  task->resume_point = task->root.handle();
  RoutineTask* raw = task.get();
  // Stored before the first run so that stop calls made during that run can find it.
  tasks_.push_back(std::move(task));
  resume(*raw);
  // Also true if the routine was stopped during its first run. The task stays in the list until
  // the next compact; only its coroutine is released here.
  if (raw->finished) {
    RoutineId id{raw->id};
    raw->root = Routine();
    return id;
  }
  return RoutineId{raw->id};
}

// Ids are handed out from 1, so 0 matches no task.
void RoutineScheduler::stop(RoutineId id) {
  for (auto& t : tasks_)
    if (t->id == id.value) t->finished = true;
  if (depth_ == 0) compact();
}

void RoutineScheduler::stop_all_started_by(const Component* starter) {
  for (auto& t : tasks_)
    if (t->starter == starter) t->finished = true;
  if (depth_ == 0) compact();
}

void RoutineScheduler::stop_all_owned_by(const Object* owner) {
  for (auto& t : tasks_)
    if (t->owner == owner) t->finished = true;
  if (depth_ == 0) compact();
}

void RoutineScheduler::run_timed() {
  const Time& time = runtime_.time();
  const double now = time.time_as_double();
  const uint64_t frame = time.frame_count();
  // Only tasks that were waiting when the phase began run; tasks started or re-armed during the
  // phase wait for a later frame.
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    // Refers to the heap-held task, not the vector slot, so a resumed routine may start others and
    // make tasks_ reallocate.
    RoutineTask& t = *tasks_[i];
    if (t.finished || t.running) continue;
    if (!owner_valid(t)) {
      t.finished = true;
      continue;
    }
    bool ready = false;
    switch (t.kind) {
      // A wait begun in frame 10 ends in frame 11 at the earliest, even if wake_time has already
      // passed.
      case detail::WaitKind::Seconds: ready = t.wait_frame < frame && now >= t.wake_time; break;
      case detail::WaitKind::NextFrame: ready = t.wait_frame < frame; break;
      case detail::WaitKind::Until: ready = t.wait_frame < frame && (!t.predicate || t.predicate()); break;
      default: break;
    }
    if (ready) resume(t);
  }
  compact();
}

// Has no frame test: a wait begun earlier in this frame ends now. A routine that waits again
// during the loop has had its turn and stays until the next call.
void RoutineScheduler::run_end_of_frame() {
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.finished || t.running || t.kind != detail::WaitKind::EndOfFrame) continue;
    if (!owner_valid(t)) {
      t.finished = true;
      continue;
    }
    resume(t);
  }
  compact();
}

void RoutineScheduler::compact() {
  if (depth_ > 0) return;
  // The stable partition keeps the survivors in start order, which is the order both loops resume
  // them in.
  auto it = std::stable_partition(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished; });
  tasks_.erase(it, tasks_.end());
}

void RoutineScheduler::clear() {
  for (auto& t : tasks_) t->finished = true;
  // When called from inside a routine, the tasks are only flagged, and a later compact frees them.
  if (depth_ == 0) tasks_.clear();
}

size_t RoutineScheduler::live_count() const {
  return size_t(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished; }));
}

}  // namespace engine
