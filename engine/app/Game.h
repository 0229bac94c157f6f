#pragma once
// The main loop: a Game owns the Runtime and drives its frames, either in real time (the frame
// time is the wall-clock time since the previous frame, and the loop sleeps to reach the
// runtime's frame-rate target) or with a fixed frame time (every frame advances the same real
// seconds, as fast as the machine allows: simulation runs and tests).
//
// Contents
//   FrameInfo, LoopHook   what a frame is about to be; code that runs around every frame
//   Clock, SteadyClock    where real time comes from (tests give a fake one)
//   LoopOptions           fixed or real frame time, how many frames
//   Game                  the driver
//
// Frames of a run are numbered from 0. Hooks see a frame before it runs (to feed input: injected
// events take effect inside that frame) and after it has rendered (to present it, or to capture
// it). The loop ends after the requested number of frames, when the game calls App::quit, when a
// hook asks for it, or on request_stop.

#include "engine/core/Runtime.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct FrameInfo {
  uint64_t index = 0;       // 0 for the first frame of the run
  float unscaled_dt = 0;    // real seconds this frame advances (before the runtime's cap)
  double game_time = 0;     // scaled game seconds the frame will read from time().time()
};

class LoopHook {
 public:
  virtual ~LoopHook() = default;
  // Before the frame runs. Returning false ends the loop without running it.
  virtual bool before_frame(Runtime&, const FrameInfo&) { return true; }
  // After the frame ran, rendering included.
  virtual void after_frame(Runtime&, const FrameInfo&) {}
};

// Monotonic real time in seconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() = 0;
  // Returns at `deadline` or later; at once when it has passed.
  virtual void sleep_until(double deadline) = 0;
};

class SteadyClock final : public Clock {
 public:
  double now() override;
  void sleep_until(double deadline) override;
};

struct LoopOptions {
  // > 0: every frame advances exactly this many real seconds, unthrottled. 0: real time.
  float fixed_dt = 0.0f;
  // Frames to run; negative runs until the game quits or the loop is stopped.
  int64_t frames = -1;
};

class Game {
 public:
  Game();
  explicit Game(std::unique_ptr<Clock> clock);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game();

  Runtime& runtime() { return *runtime_; }

  // Hooks run in the order they were added. A borrowed hook must outlive the runs it takes part in.
  void add_hook(LoopHook& hook);
  LoopHook& add_hook(std::unique_ptr<LoopHook> hook);
  void remove_hook(LoopHook& hook);

  // Runs frames as `options` say; returns how many ran in this call.
  uint64_t run(const LoopOptions& options);
  // Runs one frame of `unscaled_dt` real seconds with the hooks around it. Returns false when a
  // hook refused it (the frame did not run).
  bool run_frame(float unscaled_dt);

  // Ends a running loop before its next frame. Safe from a signal handler or another thread.
  void request_stop() { stop_requested_.store(true); }
  bool stop_requested() const { return stop_requested_.load(); }

  // Frames run by this Game so far (all runs together).
  uint64_t frames_run() const { return frames_run_; }
  // The frame time used for the first frame of a real-time run, when there is no previous frame
  // to measure from: the frame-rate target's period, or this when unthrottled.
  static constexpr float first_frame_dt = 1.0f / 60.0f;

 private:
  // The game time the runtime will reach in a frame of `unscaled_dt`: the same clamping and float
  // arithmetic as Runtime::frame, so a hook can decide before the frame what happens inside it.
  double predict_game_time(float unscaled_dt) const;

  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Runtime> runtime_;
  std::vector<LoopHook*> hooks_;
  std::vector<std::unique_ptr<LoopHook>> owned_hooks_;
  std::atomic<bool> stop_requested_{false};
  uint64_t frames_run_ = 0;
};

}  // namespace engine
