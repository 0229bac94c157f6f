#pragma once
// Game clocks. Scaled time advances by the frame time times the time scale; unscaled time is
// real. Inside a physics step `delta_time()` is the fixed step and `time()` the fixed-step time.
// Clocks are kept in double precision and handed out as float where the game reads float.

#include <cstdint>

namespace engine {

class Time {
 public:
  float delta_time() const { return in_fixed_step_ ? fixed_delta_time_ : delta_time_; }
  float unscaled_delta_time() const { return unscaled_delta_time_; }
  float time() const { return float(time_as_double()); }
  double time_as_double() const { return in_fixed_step_ ? fixed_time_ : time_; }
  float unscaled_time() const { return float(unscaled_time_); }
  float time_since_level_load() const { return float(time_ - level_load_time_); }
  float realtime_since_startup() const { return float(unscaled_time_); }
  float fixed_time() const { return float(fixed_time_); }
  uint64_t frame_count() const { return frame_count_; }

  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0.0f ? 0.0f : s; }
  float fixed_delta_time() const { return fixed_delta_time_; }
  void set_fixed_delta_time(float s) { fixed_delta_time_ = s > 0.0001f ? s : 0.0001f; }
  // The longest frame time (unscaled seconds) the clocks accept; longer frames are clamped, which
  // also caps the physics steps of a frame.
  float maximum_delta_time() const { return maximum_delta_time_; }
  void set_maximum_delta_time(float s) { maximum_delta_time_ = s > 0.001f ? s : 0.001f; }
  // Frames per second the loop aims for; -1 means as fast as the display allows.
  int target_frame_rate() const { return target_frame_rate_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  bool in_fixed_step() const { return in_fixed_step_; }

 private:
  friend class Runtime;
  double time_ = 0, fixed_time_ = 0, unscaled_time_ = 0, level_load_time_ = 0;
  float delta_time_ = 0, unscaled_delta_time_ = 0;
  float time_scale_ = 1.0f;
  float fixed_delta_time_ = 0.02f;
  float maximum_delta_time_ = 1.0f / 3.0f;
  int target_frame_rate_ = -1;
  uint64_t frame_count_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace engine
