// Engine loops. An engine is heard mostly through its exhaust: one pressure pulse per cylinder
// firing, shaped by the pipes' resonances. Each loop is built from such a pulse train with a
// little per-cylinder unevenness (the burble of a V8, the rasp of a four), per-firing jitter,
// combustion noise gated by the firings, and a faint mechanical whine. Everything is placed on a
// ring of exactly loop-length samples, so the game's pitch control can loop it seamlessly.

#include "content/tools/sound/Sounds.h"

namespace synth {
namespace {

struct EngineSpec {
  double fire_hz;       // firing frequency at pitch 1, Hz
  int cylinders;        // length of the unevenness pattern
  double loop_s;        // loop length, s
  std::uint64_t seed;
  double body_hz;       // low-pass of the pulse body, Hz
  double formant[3];    // exhaust resonances, Hz
  double formant_q[3];
  double formant_gain[3];
  double burble;        // per-cylinder amplitude spread (fraction)
  double timing;        // per-cylinder timing offset spread (fraction of a period)
  double jitter;        // per-firing timing jitter (fraction of a period)
  double wobble;        // slow speed variation (fraction), a few cycles per loop
  double combustion;    // gated noise level
  double intake;        // low intake-roar noise level
  double whine_order;   // whine frequency / firing frequency
  double whine;         // whine level
  double drive;         // saturation amount (roughness)
};

double rms(const Buffer& b) {
  double s = 0.0;
  for (double v : b) s += v * v;
  return b.empty() ? 0.0 : std::sqrt(s / double(b.size()));
}

void normalize_rms(Buffer& b) {
  double r = rms(b);
  if (r > 0.0)
    for (double& v : b) v /= r;
}

Sound make_engine(const EngineSpec& s) {
  const size_t n = size_t(s.loop_s * kRate);
  const int cyl = s.cylinders;
  // A whole number of engine cycles per loop keeps the unevenness pattern periodic too.
  const int firings = std::max(cyl, int(std::lround(s.fire_hz * s.loop_s / cyl)) * cyl);
  const double period = double(n) / firings;  // samples per firing
  Rng rng(s.seed);

  std::vector<double> cyl_amp(static_cast<size_t>(cyl)), cyl_off(static_cast<size_t>(cyl));
  for (int j = 0; j < cyl; ++j) {
    cyl_amp[size_t(j)] = 1.0 + s.burble * rng.soft();
    cyl_off[size_t(j)] = s.timing * period * rng.soft();
  }

  Buffer thump(n, 0.0), click(n, 0.0), gate(n, 0.0);
  const double width = 0.32 * period;
  for (int k = 0; k < firings; ++k) {
    const size_t c = size_t(k % cyl);
    // The slow wobble displaces firings by a periodic function of k, so it changes the
    // instantaneous speed by up to `wobble` and still lands on the same firing count per loop.
    const double sway = s.wobble * period * firings / (kTau * 3.0) * std::sin(kTau * 3.0 * k / firings) +
                        0.5 * s.wobble * period * firings / (kTau * 7.0) * std::sin(kTau * 7.0 * k / firings + 1.3);
    const double t0 = k * period + sway + cyl_off[c] + s.jitter * period * rng.soft();
    const double a = cyl_amp[c] * (1.0 + 0.08 * rng.soft());
    const long long start = (long long)std::floor(t0);
    // The pulse body: a half sine, sampled at its true fractional position.
    for (long long i = start; i <= start + (long long)std::ceil(width) + 1; ++i) {
      double x = (double(i) - t0) / width;
      if (x >= 0.0 && x < 1.0) add_wrapped(thump, i, a * std::sin(kPi * x));
    }
    // The sharp front of the pulse, split between two samples, excites the resonances.
    const double frac = t0 - double(start);
    add_wrapped(click, start, a * (1.0 - frac));
    add_wrapped(click, start + 1, a * frac);
    // Combustion noise follows each firing and dies within a fraction of a period.
    for (long long i = start; i < start + (long long)(2.0 * period); ++i)
      add_wrapped(gate, i, a * std::exp(-(double(i) - t0) / (0.22 * period)) * (double(i) >= t0 ? 1.0 : 0.0));
  }

  Buffer body = thump;
  {
    Biquad lp(Biquad::Type::LowPass, s.body_hz, 0.8);
    circular(body, [&](double x) { return lp(x); });
    normalize_rms(body);
  }
  // The pulse front is a pressure step, not an ideal impulse: rounding it off keeps the
  // resonances from ringing with a harsh one-sample tick at every firing.
  {
    Biquad soften(Biquad::Type::LowPass, 3800.0, 0.6);
    circular(click, [&](double x) { return soften(x); });
  }
  Buffer mix = body;
  for (int f = 0; f < 3; ++f) {
    if (s.formant_gain[f] <= 0.0) continue;
    Buffer band = click;
    Biquad bp(Biquad::Type::BandPass, s.formant[f], s.formant_q[f]);
    circular(band, [&](double x) { return bp(x); });
    normalize_rms(band);
    for (size_t i = 0; i < n; ++i) mix[i] += s.formant_gain[f] * band[i];
  }
  {
    Buffer comb = noise(n, rng);
    for (size_t i = 0; i < n; ++i) comb[i] *= gate[i];
    Biquad hp(Biquad::Type::HighPass, 700.0, 0.7), lp(Biquad::Type::LowPass, 4500.0, 0.7);
    circular(comb, [&](double x) { return lp(hp(x)); });
    normalize_rms(comb);
    for (size_t i = 0; i < n; ++i) mix[i] += s.combustion * comb[i];
  }
  {
    Buffer roar = noise(n, rng);
    Biquad bp(Biquad::Type::BandPass, 2.2 * s.fire_hz, 1.2);
    circular(roar, [&](double x) { return bp(x); });
    normalize_rms(roar);
    for (size_t i = 0; i < n; ++i) mix[i] += s.intake * roar[i];
  }
  if (s.whine > 0.0) {
    const double cycles = std::round(s.whine_order * firings);  // whole cycles per loop
    for (size_t i = 0; i < n; ++i) {
      double ph = kTau * cycles * double(i) / double(n);
      mix[i] += s.whine * std::sqrt(2.0) * (std::sin(ph) + 0.3 * std::sin(2.0 * ph + 0.5));
    }
  }

  scale_to_peak(mix, 1.0);
  const double norm = std::tanh(s.drive);
  for (double& v : mix) v = std::tanh(s.drive * v) / norm;
  remove_dc_circular(mix);
  Biquad air(Biquad::Type::LowPass, 9000.0, 0.7);
  circular(mix, [&](double x) { return air(x); });
  scale_to_peak(mix, 0.85);
  return {{std::move(mix)}};
}

}  // namespace

// A big eight: deep, uneven burble. At the game's pitch range 0.43..1.2 it spans 34..96 Hz firing.
Sound engine_low() {
  return make_engine({.fire_hz = 80.0, .cylinders = 8, .loop_s = 2.0, .seed = 101, .body_hz = 260.0,
                      .formant = {330.0, 900.0, 2400.0}, .formant_q = {2.0, 3.0, 2.0},
                      .formant_gain = {0.8, 0.45, 0.18}, .burble = 0.22, .timing = 0.06, .jitter = 0.015, .wobble = 0.006,
                      .combustion = 0.22, .intake = 0.25, .whine_order = 3.5, .whine = 0.02, .drive = 2.2});
}

// A six: smoother, fuller mid range.
Sound engine_mid() {
  return make_engine({.fire_hz = 120.0, .cylinders = 6, .loop_s = 2.0, .seed = 202, .body_hz = 420.0,
                      .formant = {460.0, 1300.0, 3100.0}, .formant_q = {2.5, 3.5, 2.5},
                      .formant_gain = {0.75, 0.5, 0.22}, .burble = 0.1, .timing = 0.03, .jitter = 0.012, .wobble = 0.006,
                      .combustion = 0.2, .intake = 0.2, .whine_order = 4.25, .whine = 0.03, .drive = 2.5});
}

// A high-revving four: bright, raspy, with more gear and intake whine.
Sound engine_high() {
  return make_engine({.fire_hz = 180.0, .cylinders = 4, .loop_s = 2.0, .seed = 303, .body_hz = 650.0,
                      .formant = {640.0, 1800.0, 3600.0}, .formant_q = {2.5, 4.0, 2.0},
                      .formant_gain = {0.7, 0.6, 0.35}, .burble = 0.07, .timing = 0.02, .jitter = 0.01, .wobble = 0.006,
                      .combustion = 0.28, .intake = 0.15, .whine_order = 5.5, .whine = 0.05, .drive = 3.0});
}

}  // namespace synth
