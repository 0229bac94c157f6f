/*
 * Connects coroutine suspension to the RoutineTask that drives it. Each wait records its kind and
 * the handle to resume in the task; nested routines share the outermost task, so resume_point
 * moves inwards on await and back out on completion.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Runtime.h"

#include <exception>

namespace engine {
namespace detail {

Routine RoutinePromise::get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(
    std::coroutine_handle<RoutinePromise> h) noexcept {
  RoutinePromise& p = h.promise();
  p.done = true;
  if (p.continuation) {
    // The awaiting routine continues at once, and its frame becomes the one later waits resume.
    if (p.task) p.task->resume_point = p.continuation;
    return p.continuation;
  }
  if (p.task) p.task->finished = true;
  return std::noop_coroutine();
}

void RoutinePromise::unhandled_exception() {
  try {
    // Rethrows the exception in flight so its type can be told apart; it is logged here and goes
    // no further.
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    log::error("routine ended by an unknown exception");
  }
  done = true;
  if (task) task->finished = true;
}

}  // namespace detail

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
  promise_type& inner = h_.promise();
  inner.continuation = awaiting;
  // Sharing the task lets a wait inside the nested routine suspend the whole chain. Returning h_
  // starts the inner body, which was created suspended.
  inner.task = awaiting.promise().task;
  if (inner.task) inner.task->resume_point = h_;
  return h_;
}

namespace {
void arm(std::coroutine_handle<detail::RoutinePromise> h, detail::WaitKind kind) {
  RoutineTask* t = h.promise().task;
  // Without a task there is nothing to record the wait in.
  if (!t) return;
  t->kind = kind;
  t->resume_point = h;
  t->wait_frame = Runtime::current().time().frame_count();
}
}  // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
  arm(h, detail::WaitKind::Seconds);
  // The sum is in double, so short waits keep their precision when game time is large.
  if (RoutineTask* t = h.promise().task) t->wake_time = Runtime::current().time().time_as_double() + double(seconds);
}

void WaitNextFrame::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
  arm(h, detail::WaitKind::NextFrame);
}

void WaitEndOfFrame::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
  arm(h, detail::WaitKind::EndOfFrame);
}

void WaitUntil::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
  arm(h, detail::WaitKind::Until);
  if (RoutineTask* t = h.promise().task) t->predicate = predicate;
}

}  // namespace engine
