#pragma once
// Small, deterministic DSP kit for the sound synthesiser: a seeded random generator (its own, so
// the output is identical on every standard library), filters, envelopes, and buffers that wrap
// around so loops join without a seam.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 48000;
constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

// PCG32 (O'Neill): small, fast and fully specified, unlike the std distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(0) {
    next();
    state_ += seed;
    next();
  }
  std::uint32_t next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    auto xorshifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
    auto rot = std::uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  double uniform() { return double(next()) / 4294967296.0; }               // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }  // [lo, hi)
  double bipolar() { return 2.0 * uniform() - 1.0; }                         // [-1, 1)
  // Sum of three uniforms: a cheap, bounded, bell-shaped noise sample in about -1..1.
  double soft() { return (bipolar() + bipolar() + bipolar()) / 3.0; }

 private:
  std::uint64_t state_;
};

inline double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline double db(double decibels) { return std::pow(10.0, decibels / 20.0); }
inline double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// One-pole low-pass (6 dB/octave).
struct OnePole {
  double a = 0.0, z = 0.0;
  explicit OnePole(double cutoff_hz = 1000.0) { set(cutoff_hz); }
  void set(double cutoff_hz) { a = std::exp(-kTau * cutoff_hz / kRate); }
  double lp(double x) { return z = x + a * (z - x); }
  double hp(double x) { return x - lp(x); }
};

// Biquad from the well-known audio-EQ cookbook formulas.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  enum class Type { LowPass, HighPass, BandPass, Peak };
  Biquad() = default;
  Biquad(Type type, double hz, double q, double gain_db = 0.0) { set(type, hz, q, gain_db); }
  void set(Type type, double hz, double q, double gain_db = 0.0) {
    hz = std::clamp(hz, 5.0, 0.49 * kRate);
    double w = kTau * hz / kRate, c = std::cos(w), s = std::sin(w), alpha = s / (2.0 * q);
    double A = std::pow(10.0, gain_db / 40.0);
    double n0 = 1, n1 = 0, n2 = 0, d0 = 1, d1 = 0, d2 = 0;
    switch (type) {
      case Type::LowPass: n0 = (1 - c) / 2; n1 = 1 - c; n2 = (1 - c) / 2; d0 = 1 + alpha; d1 = -2 * c; d2 = 1 - alpha; break;
      case Type::HighPass: n0 = (1 + c) / 2; n1 = -(1 + c); n2 = (1 + c) / 2; d0 = 1 + alpha; d1 = -2 * c; d2 = 1 - alpha; break;
      case Type::BandPass: n0 = alpha; n1 = 0; n2 = -alpha; d0 = 1 + alpha; d1 = -2 * c; d2 = 1 - alpha; break;
      case Type::Peak: n0 = 1 + alpha * A; n1 = -2 * c; n2 = 1 - alpha * A; d0 = 1 + alpha / A; d1 = -2 * c; d2 = 1 - alpha / A; break;
    }
    b0 = n0 / d0; b1 = n1 / d0; b2 = n2 / d0; a1 = d1 / d0; a2 = d2 / d0;
  }
  double operator()(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    return y;
  }
};

// Chamberlin state-variable filter; its cutoff may change every sample (sweeps, wandering
// squeal resonances).
struct Svf {
  double low = 0, band = 0;
  double f = 0.1, damp = 1.0;
  void set(double hz, double q) {
    f = 2.0 * std::sin(kPi * std::clamp(hz, 5.0, kRate / 6.0) / kRate);
    damp = 1.0 / std::max(q, 0.5);
  }
  // Returns the band-pass output; low-pass and high-pass are available afterwards.
  double operator()(double x) {
    low += f * band;
    double high = x - low - damp * band;
    band += f * high;
    return band;
  }
};

// Runs `process` over `buffer` twice in a ring and keeps the second pass, so any filter's state at
// the end of the loop is the state at its start: filtered noise loops without a seam.
template <class F>
void circular(Buffer& buffer, F&& process) {
  Buffer out(buffer.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < buffer.size(); ++i) out[i] = process(buffer[i]);
  buffer = std::move(out);
}

// Adds `x` at sample `i` of a loop of buffer.size() samples, wrapping around.
inline void add_wrapped(Buffer& b, long long i, double x) {
  long long n = (long long)b.size();
  b[size_t(((i % n) + n) % n)] += x;
}

inline Buffer noise(size_t n, Rng& rng) {
  Buffer b(n);
  for (double& v : b) v = rng.bipolar();
  return b;
}

// Exponential decay reaching -60 dB after `t60` seconds.
inline double decay(double t, double t60) { return t < 0.0 ? 0.0 : std::exp(-6.9077552789821 * t / t60); }

// Attack-release envelope: linear rise over `attack`, then exponential decay.
inline double ar(double t, double attack, double t60) {
  if (t < 0.0) return 0.0;
  if (t < attack) return t / attack;
  return decay(t - attack, t60);
}

// Smooth step between 0 and 1 for t in [a, b].
inline double smooth(double t, double a, double b) {
  double x = clamp01((t - a) / (b - a));
  return x * x * (3.0 - 2.0 * x);
}

inline void scale_to_peak(Buffer& b, double peak) {
  double m = 0.0;
  for (double v : b) m = std::max(m, std::abs(v));
  if (m > 0.0)
    for (double& v : b) v *= peak / m;
}

inline void scale_to_peak(Buffer& l, Buffer& r, double peak) {
  double m = 0.0;
  for (double v : l) m = std::max(m, std::abs(v));
  for (double v : r) m = std::max(m, std::abs(v));
  if (m > 0.0) {
    for (double& v : l) v *= peak / m;
    for (double& v : r) v *= peak / m;
  }
}

// Removes DC and sub-audio drift (a 20 Hz high-pass) around the loop.
inline void remove_dc_circular(Buffer& b) {
  OnePole p(20.0);
  circular(b, [&](double x) { return p.hp(x); });
}

// A few milliseconds of fade at both ends, so one-shots neither click in nor out.
inline void fade_edges(Buffer& b, double in_s, double out_s) {
  size_t in = size_t(in_s * kRate), out = size_t(out_s * kRate);
  for (size_t i = 0; i < std::min(in, b.size()); ++i) b[i] *= double(i) / double(in);
  for (size_t i = 0; i < std::min(out, b.size()); ++i) b[b.size() - 1 - i] *= double(i) / double(out);
}

inline double soft_clip(double x) { return std::tanh(x); }

// A stereo or mono sound: one buffer per channel, equal lengths.
struct Sound {
  std::vector<Buffer> channels;
};

// Writes 16-bit PCM WAV at kRate with triangular dither from a fixed seed. Returns false (and the
// reason in `error`) when the file cannot be written.
bool write_wav(const std::string& path, const Sound& sound, std::string& error);

}  // namespace synth
