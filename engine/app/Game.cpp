#include "engine/app/Game.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

double SteadyClock::now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleep_until(double deadline) {
  using namespace std::chrono;
  double left = deadline - now();
  if (left > 0) std::this_thread::sleep_for(duration<double>(left));
}

Game::Game() : Game(std::make_unique<SteadyClock>()) {}

Game::Game(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<SteadyClock>()), runtime_(std::make_unique<Runtime>()) {}

Game::~Game() {
  // Hooks the game owns go first: they hold parts of the runtime (the display, the renderer's
  // overlay), which must still be there when they let go. Borrowed hooks outlive the game.
  owned_hooks_.clear();
  hooks_.clear();
  runtime_.reset();
}

void Game::add_hook(LoopHook& hook) { hooks_.push_back(&hook); }

LoopHook& Game::add_hook(std::unique_ptr<LoopHook> hook) {
  LoopHook& ref = *hook;
  owned_hooks_.push_back(std::move(hook));
  hooks_.push_back(&ref);
  return ref;
}

void Game::remove_hook(LoopHook& hook) {
  hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), &hook), hooks_.end());
  owned_hooks_.erase(std::remove_if(owned_hooks_.begin(), owned_hooks_.end(),
                                    [&](const std::unique_ptr<LoopHook>& h) { return h.get() == &hook; }),
                     owned_hooks_.end());
}

double Game::predict_game_time(float unscaled_dt) const {
  const Time& t = runtime_->time();
  if (!(unscaled_dt >= 0.0f)) unscaled_dt = 0.0f;
  float clamped = unscaled_dt < t.maximum_delta_time() ? unscaled_dt : t.maximum_delta_time();
  float scaled = clamped * t.time_scale();
  // Outside a fixed step time_as_double() is the frame's game time.
  return t.time_as_double() + double(scaled);
}

bool Game::run_frame(float unscaled_dt) {
  FrameInfo info{frames_run_, unscaled_dt, predict_game_time(unscaled_dt)};
  // Copied: a hook may remove itself or add another while it runs.
  std::vector<LoopHook*> hooks = hooks_;
  for (LoopHook* h : hooks)
    if (!h->before_frame(*runtime_, info)) return false;
  runtime_->frame(unscaled_dt);
  ++frames_run_;
  for (LoopHook* h : hooks) h->after_frame(*runtime_, info);
  return true;
}

uint64_t Game::run(const LoopOptions& options) {
  stop_requested_.store(false);
  uint64_t ran = 0;
  auto more = [&] {
    if (stop_requested_.load() || runtime_->app().quit_requested()) return false;
    return options.frames < 0 || ran < uint64_t(options.frames);
  };

  if (options.fixed_dt > 0.0f) {
    while (more() && run_frame(options.fixed_dt)) ++ran;
    return ran;
  }

  // Real time. The deadline advances by one period per frame, so sleep overshoot does not
  // accumulate into a slower rate; after a stall it restarts from now instead of rushing frames
  // to catch up.
  double previous_start = -1.0;
  double deadline = clock_->now();
  while (more()) {
    double start = clock_->now();
    int target = runtime_->time().target_frame_rate();
    double period = target > 0 ? 1.0 / double(target) : 0.0;
    float dt = previous_start < 0.0 ? (target > 0 ? float(period) : first_frame_dt) : float(start - previous_start);
    previous_start = start;
    if (!run_frame(dt)) break;
    ++ran;
    if (target > 0) {
      deadline += period;
      double now = clock_->now();
      if (deadline < now - period) deadline = now;
      clock_->sleep_until(deadline);
    } else {
      deadline = clock_->now();
    }
  }
  return ran;
}

}  // namespace engine
