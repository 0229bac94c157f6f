#pragma once
// Resumable routines: C++20 coroutines owned by an object. A routine started on a component runs
// at once up to its first wait, then resumes from the engine's frame loop:
//
//   co_await wait_seconds(3.0f);   // scaled game seconds; resumes in the first later frame whose
//                                  // game time reaches the expiry; frozen at time scale 0
//   co_await next_frame();         // the routine phase of the next frame
//   co_await end_of_frame();       // after this frame has rendered (also at time scale 0)
//   co_await wait_until([&] { return ready; });  // checked once per frame
//   co_await other_routine();      // runs it to completion first (nested)
//
// A routine ends when its host object is deactivated or destroyed, not when the component that
// started it is disabled. Ending destroys the coroutine frame, so its locals are released.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Routine;
struct RoutineTask;

namespace detail {

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame, Until };

struct RoutinePromise {
  std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
  RoutineTask* task = nullptr;           // the top-level task this frame runs under
  bool done = false;

  Routine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();
};

}  // namespace detail

// The return type of a routine function. Move-only; owns its coroutine frame until it is handed
// to `Component::start_routine` or awaited.
class Routine {
 public:
  using promise_type = detail::RoutinePromise;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { destroy(); }

  bool valid() const { return bool(h_); }
  bool done() const { return !h_ || h_.promise().done; }
  Handle handle() const { return h_; }
  Handle release() { return std::exchange(h_, {}); }

  // Awaiting a routine runs it inside the awaiting one until it completes.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
  void await_resume() const noexcept {}

 private:
  void destroy() {
    if (h_) {
      h_.destroy();
      h_ = {};
    }
  }
  Handle h_;
};

// Awaitables.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate && predicate(); }
  void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(float s) { return {s}; }
inline WaitNextFrame next_frame() { return {}; }
inline WaitEndOfFrame end_of_frame() { return {}; }
inline WaitUntil wait_until(std::function<bool()> p) { return {std::move(p)}; }

// Identifies a started routine for `Component::stop_routine`.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

}  // namespace engine
