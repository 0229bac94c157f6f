#pragma once
// Helpers for the audio tests: tone clips, and measurements of rendered stereo output.

#include "engine/audio/AudioClip.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace audio_test {

// A mono sine of `hz` lasting `seconds`; a whole number of periods loops seamlessly.
inline std::shared_ptr<engine::AudioClip> make_tone(float hz, float seconds, int rate = 48000, float amplitude = 0.5f) {
  std::vector<float> s(size_t(seconds * float(rate) + 0.5f));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * double(hz) * double(i) / double(rate)));
  return engine::AudioClip::from_samples("tone", std::move(s), 1, rate);
}

// The same, kept alive for the rest of the test program (emitters hold clips by reference).
inline engine::AudioClip* tone(float hz, float seconds, int rate = 48000, float amplitude = 0.5f) {
  static std::vector<std::shared_ptr<engine::AudioClip>> keep;
  keep.push_back(make_tone(hz, seconds, rate, amplitude));
  return keep.back().get();
}

// RMS of one channel (0 left, 1 right) of interleaved stereo.
inline float rms(const std::vector<float>& stereo, int channel) {
  double sum = 0.0;
  size_t n = stereo.size() / 2;
  for (size_t i = 0; i < n; ++i) sum += double(stereo[2 * i + size_t(channel)]) * stereo[2 * i + size_t(channel)];
  return n ? float(std::sqrt(sum / double(n))) : 0.0f;
}

inline float peak(const std::vector<float>& stereo) {
  float p = 0.0f;
  for (float v : stereo) p = std::max(p, std::abs(v));
  return p;
}

// Frequency of the left channel from its rising zero crossings, interpolated to sub-sample
// precision between the first and the last crossing.
inline float frequency(const std::vector<float>& stereo, int rate) {
  size_t n = stereo.size() / 2;
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (size_t i = 1; i < n; ++i) {
    float a = stereo[2 * (i - 1)], b = stereo[2 * i];
    if (a < 0.0f && b >= 0.0f) {
      double t = double(i - 1) + double(a / (a - b));
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0f;
  return float(double(crossings - 1) * double(rate) / (last - first));
}

}  // namespace audio_test
