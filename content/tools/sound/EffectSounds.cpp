// One-shots and ambience: gear shift, exhaust pops, tyre skids, collisions, countdown beeps,
// nitro, rain, thunder and the UI click. Loops (skid, nitro, rain) are built on a ring, as the
// engine loops are; one-shots fade in and out over a few samples so they never click.

#include "content/tools/sound/Sounds.h"

namespace synth {
namespace {

Buffer silence(double seconds) { return Buffer(size_t(seconds * kRate), 0.0); }
double time_of(size_t i) { return double(i) / kRate; }

// Adds a decaying sine (optionally gliding from f0 to f1 over `glide` seconds) starting at `at`,
// with a half-millisecond rise so that even a high ping starts without a click.
void add_ring(Buffer& b, double at, double f0, double f1, double glide, double t60, double amp, double phase = 0.0) {
  const size_t start = size_t(std::max(0.0, at) * kRate);
  double ph = phase;
  for (size_t i = start; i < b.size(); ++i) {
    const double t = std::max(0.0, time_of(i) - at);  // the first sample may fall just before `at`
    const double env = decay(t, t60);
    if (env < 1e-4) break;
    const double rise = smooth(t, 0.0, 0.0005);
    const double f = glide > 0.0 ? f1 + (f0 - f1) * std::exp(-t / glide) : f0;
    ph += kTau * f / kRate;
    b[i] += amp * rise * env * std::sin(ph);
  }
}

// Adds a burst of noise through a band-pass, with a linear attack and an exponential decay.
void add_burst(Buffer& b, Rng& rng, double at, double attack, double t60, double hz, double q, double amp) {
  Biquad bp(Biquad::Type::BandPass, hz, q);
  const size_t start = size_t(std::max(0.0, at) * kRate);
  for (size_t i = start; i < b.size(); ++i) {
    const double t = time_of(i) - at;
    const double env = ar(t, attack, t60);
    if (t > attack && env < 1e-4) break;
    b[i] += amp * env * bp(rng.bipolar()) * 3.0;
  }
}

// Adds a burst of low-passed noise (broad impacts, pops).
void add_lp_burst(Buffer& b, Rng& rng, double at, double attack, double t60, double hz, double amp) {
  Biquad lp(Biquad::Type::LowPass, hz, 0.7);
  const size_t start = size_t(std::max(0.0, at) * kRate);
  for (size_t i = start; i < b.size(); ++i) {
    const double t = time_of(i) - at;
    const double env = ar(t, attack, t60);
    if (t > attack && env < 1e-4) break;
    b[i] += amp * env * lp(rng.bipolar());
  }
}

Sound finish_mono(Buffer b, double peak, double fade_out = 0.01) {
  fade_edges(b, 0.0005, fade_out);
  scale_to_peak(b, peak);
  return {{std::move(b)}};
}

// Tyre squeal: noise through two narrow resonances whose centre wanders, with the rough
// amplitude flutter of rubber sticking and slipping. `centre(i)` gives the squeal's centre in Hz
// at sample i; `flutter(i)` the stick-slip modulation (0..1).
template <class Centre, class Flutter>
Buffer squeal(size_t n, Rng& rng, Centre centre, Flutter flutter, bool ring) {
  Buffer src = noise(n, rng);
  Svf a, b;
  Biquad hp(Biquad::Type::HighPass, 300.0, 0.7);
  size_t i = 0;
  auto step = [&](double x) {
    const double c = centre(i);
    a.set(c, 14.0);
    b.set(c * 2.02, 18.0);
    const double v = (a(x) + 0.45 * b(x)) * (0.55 + 0.45 * flutter(i));
    i = (i + 1) % n;
    return hp(v);
  };
  if (ring) {
    circular(src, step);
  } else {
    for (double& x : src) x = step(x);
  }
  return src;
}

}  // namespace

Sound gear_shift() {
  Rng rng(404);
  Buffer b = silence(0.5);
  // The gear dogs: a low clunk through the drivetrain, then the engaging click with a short
  // metallic ring.
  add_ring(b, 0.0, 140.0, 85.0, 0.03, 0.11, 0.9);
  add_ring(b, 0.0, 230.0, 230.0, 0.0, 0.06, 0.3, 1.0);
  add_burst(b, rng, 0.0, 0.0005, 0.025, 2800.0, 1.2, 0.5);
  add_burst(b, rng, 0.055, 0.0005, 0.03, 3900.0, 2.0, 0.35);
  for (double f : {1870.0, 2930.0, 4410.0}) add_ring(b, 0.055, f, f, 0.0, 0.07, 0.06);
  // The turbo's blow-off as the throttle closes: a bright hiss that swells and dies.
  {
    Biquad hp(Biquad::Type::HighPass, 1500.0, 0.7), pk(Biquad::Type::Peak, 4200.0, 1.5, 8.0);
    for (size_t i = 0; i < b.size(); ++i) {
      const double t = time_of(i) - 0.01;
      const double env = t < 0.0 ? 0.0 : smooth(t, 0.0, 0.03) * decay(t, 0.4);
      b[i] += 0.22 * env * pk(hp(rng.bipolar()));
    }
  }
  return finish_mono(std::move(b), 0.8, 0.05);
}

Sound flame_pop() {
  Rng rng(505);
  Buffer b = silence(0.6);
  // A short string of backfires: each a sharp crack with a thump of the exhaust behind it, and a
  // few crackles of unburnt fuel after.
  const double at[] = {0.0, 0.085, 0.16, 0.29};
  const double amp[] = {1.0, 0.7, 0.85, 0.45};
  for (int k = 0; k < 4; ++k) {
    add_lp_burst(b, rng, at[k], 0.0003, 0.045, 2600.0, 1.4 * amp[k]);
    add_ring(b, at[k], 110.0, 60.0, 0.02, 0.08, 0.9 * amp[k], 0.3 * k);
    for (int c = 0; c < 3; ++c) {
      const double t = at[k] + rng.range(0.01, 0.06);
      add_burst(b, rng, t, 0.0002, 0.006, rng.range(2500.0, 6000.0), 1.5, 0.25 * amp[k]);
    }
  }
  for (double& v : b) v = std::tanh(1.8 * v);
  return finish_mono(std::move(b), 0.9, 0.05);
}

Sound start_skid() {
  Rng rng(606);
  const double length = 2.6;
  const size_t n = size_t(length * kRate);
  // Wheelspin off the line: the squeal climbs as the tyres spin up, over a spray of dirt and the
  // rumble of the spinning wheels, then dies as grip returns.
  Buffer sq = squeal(
      n, rng,
      [](size_t i) {
        const double t = time_of(i);
        return 780.0 + 320.0 * smooth(t, 0.0, 1.2) + 40.0 * std::sin(kTau * 2.7 * t) + 25.0 * std::sin(kTau * 5.3 * t);
      },
      [](size_t i) {
        const double t = time_of(i);
        return 0.5 + 0.5 * std::sin(kTau * 37.0 * t + 2.0 * std::sin(kTau * 3.1 * t));
      },
      false);
  Buffer b(n, 0.0);
  Biquad grit_bp(Biquad::Type::BandPass, 2600.0, 0.6), rumble_lp(Biquad::Type::LowPass, 140.0, 0.7);
  for (size_t i = 0; i < n; ++i) {
    const double t = time_of(i);
    const double env = smooth(t, 0.0, 0.05) * (1.0 - smooth(t, 1.8, length));
    const double grit = grit_bp(rng.bipolar()) * (rng.uniform() < 0.02 ? 4.0 : 1.0);
    const double rumble = rumble_lp(rng.bipolar()) * (0.7 + 0.3 * std::sin(kTau * 14.0 * t));
    b[i] = env * (0.9 * sq[i] + 0.35 * grit + 1.2 * rumble);
  }
  return finish_mono(std::move(b), 0.8, 0.05);
}

Sound skid_loop() {
  Rng rng(707);
  const double length = 2.0;
  const size_t n = size_t(length * kRate);
  // A sliding tyre, looped: every modulation runs a whole number of cycles per loop.
  Buffer sq = squeal(
      n, rng,
      [n](size_t i) {
        const double x = double(i) / double(n);  // 0..1 around the loop
        return 950.0 + 60.0 * std::sin(kTau * 3.0 * x) + 35.0 * std::sin(kTau * 7.0 * x + 1.0) +
               15.0 * std::sin(kTau * 13.0 * x);
      },
      [n](size_t i) {
        const double x = double(i) / double(n);
        return 0.5 + 0.5 * std::sin(kTau * 70.0 * x + 1.5 * std::sin(kTau * 5.0 * x));
      },
      true);
  Buffer grit = noise(n, rng);
  Biquad bp(Biquad::Type::BandPass, 2200.0, 0.7);
  circular(grit, [&](double x) { return bp(x); });
  for (size_t i = 0; i < n; ++i) sq[i] = sq[i] + 0.3 * grit[i];
  remove_dc_circular(sq);
  scale_to_peak(sq, 0.75);
  return {{std::move(sq)}};
}

namespace {

// A collision at `strength` 0..1: a body thud, a broadband crash, a metal crunch of short
// resonant grains, the ring of a struck panel, and (when hard) falling debris.
Sound crash(double strength, double length, std::uint64_t seed) {
  Rng rng(seed);
  Buffer b = silence(length);
  const double thud_hz = 90.0 - 35.0 * strength;
  add_ring(b, 0.0, thud_hz * 1.6, thud_hz, 0.03, 0.15 + 0.3 * strength, 1.0);
  add_lp_burst(b, rng, 0.0, 0.0008, 0.06 + 0.3 * strength, 900.0 + 5000.0 * strength, 0.6 + 0.9 * strength);
  add_burst(b, rng, 0.0, 0.0005, 0.04, 600.0, 3.0, 0.4);  // plastic knock
  const int grains = int(4 + 40 * strength * strength);
  for (int g = 0; g < grains; ++g) {
    const double t = rng.range(0.0, 0.05 + 0.35 * strength) * rng.uniform();
    add_burst(b, rng, t, 0.0003, rng.range(0.02, 0.08), rng.range(400.0, 3200.0), 3.0,
              rng.range(0.15, 0.45) * strength);
  }
  if (strength > 0.3) {
    const double panel[] = {287.0, 463.0, 741.0, 1129.0, 1610.0, 2283.0};
    for (double f : panel)
      add_ring(b, 0.002, f * (1.0 + 0.01 * rng.soft()), f, 0.0, 0.25 + 0.6 * strength, 0.05 * strength,
               rng.range(0.0, kTau));
  }
  if (strength > 0.7) {
    for (int d = 0; d < 28; ++d) {
      const double t = 0.1 + 1.1 * std::pow(rng.uniform(), 1.6);
      const double f = rng.range(2500.0, 7000.0);
      add_ring(b, t, f, f, 0.0, rng.range(0.02, 0.07), 0.12 * (1.2 - t / 1.3) * rng.uniform());
    }
  }
  for (double& v : b) v = std::tanh((1.0 + 1.5 * strength) * v);
  return finish_mono(std::move(b), 0.55 + 0.35 * strength, 0.08);
}

// A countdown beep: a soft square-ish tone (odd harmonics rolling off) with a short attack.
Sound tone_beep(double hz, double hold, double release) {
  const double length = hold + release + 0.02;
  Buffer b = silence(length);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = time_of(i);
    const double env = smooth(t, 0.0, 0.006) * (t < hold ? 1.0 : decay(t - hold, release));
    const double ph = kTau * hz * t;
    b[i] = env * (std::sin(ph) + 0.22 * std::sin(3.0 * ph) + 0.08 * std::sin(5.0 * ph) + 0.1 * std::sin(2.0 * ph));
  }
  return finish_mono(std::move(b), 0.7);
}

}  // namespace

Sound crash_soft() { return crash(0.2, 0.5, 808); }
Sound crash_medium() { return crash(0.55, 0.9, 909); }
Sound crash_hard() { return crash(1.0, 1.6, 1010); }

Sound beep() { return tone_beep(880.0, 0.2, 0.08); }
Sound beep_final() { return tone_beep(1760.0, 0.55, 0.15); }

Sound nitro() {
  Rng rng(1111);
  const double length = 2.0;
  const size_t n = size_t(length * kRate);
  // Gas rushing through the injectors: a bright hiss over a jet-like roar, with a flutter and a
  // faint whistle, all whole cycles per loop.
  Buffer hiss = noise(n, rng), roar = noise(n, rng);
  Biquad hp(Biquad::Type::HighPass, 1800.0, 0.7), pk(Biquad::Type::Peak, 5200.0, 1.2, 6.0);
  circular(hiss, [&](double x) { return pk(hp(x)); });
  Biquad bp(Biquad::Type::BandPass, 260.0, 0.8);
  circular(roar, [&](double x) { return bp(x) * 2.5; });
  Buffer b(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = double(i) / double(n);
    const double flutter = 1.0 + 0.12 * std::sin(kTau * 34.0 * x) + 0.05 * std::sin(kTau * 81.0 * x);
    const double whistle = 0.03 * std::sin(kTau * 6400.0 * x + 0.8 * std::sin(kTau * 6.0 * x));
    b[i] = flutter * (0.6 * hiss[i] + 0.5 * roar[i]) + whistle;
  }
  remove_dc_circular(b);
  scale_to_peak(b, 0.7);
  return {{std::move(b)}};
}

Sound rain() {
  const double length = 4.0;
  const size_t n = size_t(length * kRate);
  // Steady rain: a wash of filtered noise (half shared between the ears, half each ear's own, for
  // width that survives a mono speaker) and thousands of droplets: short high ticks and the odd
  // larger drop with a rising "plink".
  Rng shared_rng(1212);
  Buffer shared = noise(n, shared_rng);
  {
    Biquad lp(Biquad::Type::LowPass, 5500.0, 0.7), hp(Biquad::Type::HighPass, 350.0, 0.7);
    circular(shared, [&](double x) { return hp(lp(x)); });
  }
  Sound out;
  for (int ch = 0; ch < 2; ++ch) {
    Rng rng(1300 + std::uint64_t(ch));
    Buffer own = noise(n, rng);
    Biquad lp(Biquad::Type::LowPass, 7000.0, 0.7), hp(Biquad::Type::HighPass, 500.0, 0.7);
    circular(own, [&](double x) { return hp(lp(x)); });
    Buffer rumble = noise(n, rng);
    Biquad rl(Biquad::Type::LowPass, 250.0, 0.7);
    circular(rumble, [&](double x) { return rl(x); });
    Buffer b(n);
    for (size_t i = 0; i < n; ++i) b[i] = 0.2 * (shared[i] + own[i]) + 0.25 * rumble[i];
    const int drops = int(380 * length);
    for (int d = 0; d < drops; ++d) {
      const long long at = (long long)(rng.uniform() * double(n));
      const double amp = 0.25 * std::pow(rng.uniform(), 3.0);
      const bool big = rng.uniform() < 0.04;
      const double f0 = big ? rng.range(700.0, 1400.0) : rng.range(2500.0, 7500.0);
      const double t60 = big ? rng.range(0.015, 0.03) : rng.range(0.002, 0.008);
      double ph = 0.0;
      for (long long j = 0; j < (long long)(t60 * kRate); ++j) {
        const double t = double(j) / kRate;
        const double f = big ? f0 * (1.0 + 1.5 * t / t60) : f0;  // a drop's bubble rises in pitch
        ph += kTau * f / kRate;
        add_wrapped(b, at + j, (big ? 2.0 : 1.0) * amp * decay(t, t60) * std::sin(ph));
      }
    }
    remove_dc_circular(b);
    out.channels.push_back(std::move(b));
  }
  scale_to_peak(out.channels[0], out.channels[1], 0.6);
  return out;
}

Sound thunder() {
  const double length = 7.0;
  const size_t n = size_t(length * kRate);
  // A near strike: a tearing crack of a few sub-cracks, then a long rumble rolling in several
  // waves (echoes off distant hills). The rumble is brown noise with a band of low mids, so it
  // is still heard on a phone's small speaker. The two ears share the waves but not the noise.
  Rng shape(1414);
  struct Wave {
    double at, amp, rise, t60;
  };
  std::vector<Wave> waves;
  for (int k = 0; k < 7; ++k)
    waves.push_back({k == 0 ? 0.05 : shape.range(0.3, 3.8), k == 0 ? 1.0 : shape.range(0.35, 0.9),
                     shape.range(0.1, 0.5), shape.range(1.2, 3.0)});
  std::vector<double> cracks;
  for (int k = 0; k < 5; ++k) cracks.push_back(0.02 + 0.35 * shape.uniform() * shape.uniform());
  Sound out;
  for (int ch = 0; ch < 2; ++ch) {
    Rng rng(1500 + std::uint64_t(ch));
    Buffer b(n, 0.0);
    Biquad low_lp(Biquad::Type::LowPass, 160.0, 0.7), mid_bp(Biquad::Type::BandPass, 320.0, 0.6);
    Biquad crack_hp(Biquad::Type::HighPass, 300.0, 0.7), crack_lp(Biquad::Type::LowPass, 9000.0, 0.7);
    double brown = 0.0;
    for (size_t i = 0; i < n; ++i) {
      const double t = time_of(i);
      brown = 0.995 * brown + 0.05 * rng.bipolar();
      double env = 0.0;
      for (const Wave& w : waves)
        env += w.amp * smooth(t, w.at, w.at + w.rise) * decay(std::max(0.0, t - w.at - w.rise), w.t60);
      env *= decay(t, 9.0);
      double crack_env = 0.0;
      for (double c : cracks) crack_env += ar(t - c, 0.001, 0.18);
      const double low = low_lp(brown) * 5.0;
      const double mid = mid_bp(brown) * 9.0;
      const double crack = crack_lp(crack_hp(rng.bipolar())) * crack_env;
      b[i] = env * (low + mid) + 0.35 * crack;
    }
    fade_edges(b, 0.001, 0.5);
    out.channels.push_back(std::move(b));
  }
  scale_to_peak(out.channels[0], out.channels[1], 0.9);
  return out;
}

Sound click() {
  Rng rng(1616);
  Buffer b = silence(0.05);
  add_ring(b, 0.0, 2300.0, 1900.0, 0.004, 0.018, 0.8);
  add_burst(b, rng, 0.0, 0.0002, 0.003, 6000.0, 1.0, 0.5);
  return finish_mono(std::move(b), 0.6, 0.005);
}

const std::vector<SoundRecipe>& recipes() {
  static const std::vector<SoundRecipe> all = {
      {"engine_low", engine_low}, {"engine_mid", engine_mid},     {"engine_high", engine_high},
      {"gear_shift", gear_shift}, {"flame_pop", flame_pop},       {"start_skid", start_skid},
      {"skid_loop", skid_loop},   {"crash_soft", crash_soft},     {"crash_medium", crash_medium},
      {"crash_hard", crash_hard}, {"beep", beep},                 {"beep_final", beep_final},
      {"nitro", nitro},           {"rain", rain},                 {"thunder", thunder},
      {"click", click},           {"music", music},
  };
  return all;
}

}  // namespace synth
