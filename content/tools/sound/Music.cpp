// The menu and race music: 16 seconds at 120 beats per minute (eight bars of four), in A minor
// over Am F C G | Am F G E, with four-on-the-floor drums, a pumping bass, a wide pad and a
// sixteenth-note arpeggio through a ping-pong delay. Every note is written on a ring, so tails
// that run past the end sound at the start and the loop has no seam.

#include "content/tools/sound/Sounds.h"

namespace synth {
namespace {

constexpr double kBeat = 0.5;  // s
constexpr int kBars = 8;
constexpr double kLength = kBars * 4 * kBeat;

struct Chord {
  int root;  // MIDI note of the bass root (octave 2)
  int notes[3];  // MIDI notes of the pad triad
};

// Am F C G | Am F G E
const Chord kChords[kBars] = {
    {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}},
    {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}}, {40, {56, 59, 64}},
};

// Band-limited saw and square by polyBLEP: cheap, and free of the aliasing whistle of naive ones.
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

struct Osc {
  double phase = 0.0;
  double saw(double hz) {
    const double dt = hz / kRate;
    double v = 2.0 * phase - 1.0 - blep(phase, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
  double square(double hz) {
    const double dt = hz / kRate;
    double v = (phase < 0.5 ? 1.0 : -1.0) + blep(phase, dt) - blep(std::fmod(phase + 0.5, 1.0), dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
};

struct Stereo {
  Buffer l, r;
  explicit Stereo(size_t n) : l(n, 0.0), r(n, 0.0) {}
  // `pan` -1 left .. 1 right, constant power.
  void add(long long i, double v, double pan) {
    const double a = (pan + 1.0) * kPi / 4.0;
    add_wrapped(l, i, v * std::cos(a));
    add_wrapped(r, i, v * std::sin(a));
  }
};

long long sample_at(double t) { return (long long)std::llround(t * kRate); }

void kick(Stereo& out, Buffer& duck, double at) {
  double ph = 0.0;
  const long long s = sample_at(at);
  for (long long j = 0; j < (long long)(0.45 * kRate); ++j) {
    const double t = double(j) / kRate;
    const double f = 45.0 + 110.0 * std::exp(-t / 0.035);
    ph += kTau * f / kRate;
    const double v = decay(t, 0.4) * std::sin(ph) + 0.3 * decay(t, 0.004) * std::sin(kTau * 3000.0 * t);
    out.add(s + j, 0.9 * v, 0.0);
    add_wrapped(duck, s + j, decay(t, 0.3));
  }
}

void snare(Stereo& out, Rng& rng, double at) {
  const long long s = sample_at(at);
  Biquad bp(Biquad::Type::BandPass, 3200.0, 0.7), hp(Biquad::Type::HighPass, 1200.0, 0.7);
  for (long long j = 0; j < (long long)(0.3 * kRate); ++j) {
    const double t = double(j) / kRate;
    const double body = decay(t, 0.1) * std::sin(kTau * (185.0 + 40.0 * std::exp(-t / 0.01)) * t);
    const double wires = decay(t, 0.2) * hp(bp(rng.bipolar())) * 2.0;
    out.add(s + j, 0.45 * body + 0.4 * wires, 0.05);
  }
}

void hat(Stereo& out, Rng& rng, double at, double amp, double t60, double pan) {
  const long long s = sample_at(at);
  Biquad hp(Biquad::Type::HighPass, 7500.0, 0.8);
  for (long long j = 0; j < (long long)(t60 * kRate); ++j) {
    const double t = double(j) / kRate;
    out.add(s + j, amp * decay(t, t60) * hp(rng.bipolar()), pan);
  }
}

void bass_note(Stereo& out, double at, int note, double length) {
  const long long s = sample_at(at);
  const double hz = midi_hz(note);
  Osc a, b;
  b.phase = 0.37;
  Biquad lp;
  for (long long j = 0; j < (long long)((length + 0.05) * kRate); ++j) {
    const double t = double(j) / kRate;
    if (j % 32 == 0) lp.set(Biquad::Type::LowPass, 250.0 + 1400.0 * decay(t, 0.18), 1.4);
    const double env = smooth(t, 0.0, 0.004) * (t < length ? 1.0 : 1.0 - smooth(t, length, length + 0.05));
    const double v = 0.6 * a.saw(hz) + 0.4 * b.square(hz * 0.5);
    out.add(s + j, 0.32 * env * lp(v), 0.0);
  }
}

void pad_chord(Stereo& out, const Buffer& duck, double at, const Chord& c, double length) {
  const long long s = sample_at(at);
  const double detune[3] = {-0.07, 0.0, 0.07};  // semitones
  const double pan[3] = {-0.7, 0.0, 0.7};
  for (int k = 0; k < 3; ++k) {
    for (int v = 0; v < 3; ++v) {
      Osc o;
      o.phase = 0.13 * (k * 3 + v);
      Biquad lp(Biquad::Type::LowPass, 1700.0, 0.7);
      const double hz = midi_hz(c.notes[k] + detune[v]);
      for (long long j = 0; j < (long long)((length + 0.6) * kRate); ++j) {
        const double t = double(j) / kRate;
        const double env = smooth(t, 0.0, 0.35) * (t < length ? 1.0 : 1.0 - smooth(t, length, length + 0.6));
        const long long i = s + j;
        const double pump = 1.0 - 0.55 * duck[size_t(((i % (long long)duck.size()) + (long long)duck.size()) % (long long)duck.size())];
        out.add(i, 0.035 * env * pump * lp(o.saw(hz)), pan[v] * (k == 1 ? -1.0 : 1.0));
      }
    }
  }
}

void arp_note(Stereo& dry, double at, int note, double amp, double pan) {
  const long long s = sample_at(at);
  const double hz = midi_hz(note);
  Osc o;
  Biquad lp(Biquad::Type::LowPass, 3200.0, 0.9);
  for (long long j = 0; j < (long long)(0.3 * kRate); ++j) {
    const double t = double(j) / kRate;
    const double env = smooth(t, 0.0, 0.002) * decay(t, 0.22);
    dry.add(s + j, amp * env * lp(0.7 * o.square(hz) + 0.3 * o.saw(hz * 2.0)), pan);
  }
}

}  // namespace

Sound music() {
  const size_t n = size_t(kLength * kRate);
  Rng rng(1717);
  Stereo drums(n), bass(n), pad(n), arp(n);
  Buffer duck(n, 0.0);

  for (int bar = 0; bar < kBars; ++bar) {
    const double t0 = bar * 4 * kBeat;
    for (int beat = 0; beat < 4; ++beat) kick(drums, duck, t0 + beat * kBeat);
    snare(drums, rng, t0 + 1 * kBeat);
    snare(drums, rng, t0 + 3 * kBeat);
    if (bar % 4 == 3) snare(drums, rng, t0 + 3.75 * kBeat);  // a fill into the next phrase
    for (int e = 0; e < 8; ++e) {
      const bool off = e % 2 == 1;
      hat(drums, rng, t0 + e * kBeat / 2.0, off ? 0.22 : 0.12, off ? 0.09 : 0.035, 0.35);
    }
    if (bar >= 4)
      for (int s = 0; s < 16; s += 2) hat(drums, rng, t0 + (s + 1) * kBeat / 4.0, 0.06, 0.02, -0.35);
  }

  for (int bar = 0; bar < kBars; ++bar) {
    const double t0 = bar * 4 * kBeat;
    const Chord& c = kChords[bar];
    // Eighth notes on the root, jumping an octave on the off-beats of beats 2 and 4.
    const int pattern[8] = {0, 0, 0, 12, 0, 0, 0, 12};
    for (int e = 0; e < 8; ++e) bass_note(bass, t0 + e * kBeat / 2.0, c.root + pattern[e], 0.2);
    pad_chord(pad, duck, t0, c, 4 * kBeat);
    // Up-and-down arpeggio over two octaves of the chord, a new shape in the second half.
    const int up[8] = {0, 1, 2, 3, 4, 5, 4, 3};
    const int alt[8] = {0, 2, 1, 3, 2, 4, 3, 5};
    for (int s = 0; s < 16; ++s) {
      const int step = (bar < 4 ? up : alt)[s % 8];
      const int note = c.notes[step % 3] + 12 * (1 + step / 3);
      const double accent = s % 4 == 0 ? 1.0 : 0.7;
      arp_note(arp, t0 + s * kBeat / 4.0, note, 0.11 * accent, s % 2 == 0 ? -0.25 : 0.25);
    }
  }

  // Ping-pong delay on the arpeggio, three sixteenths, on the ring (two passes settle the
  // feedback so the echoes of the last bar land on the first).
  {
    const size_t d = size_t(0.375 * kRate);
    Buffer wl(n, 0.0), wr(n, 0.0);
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + n - d) % n;
        wl[i] = 0.35 * arp.r[j] + 0.45 * wr[j];  // each side echoes the other
        wr[i] = 0.35 * arp.l[j] + 0.45 * wl[j];
      }
    for (size_t i = 0; i < n; ++i) {
      arp.l[i] += 0.6 * wl[i];
      arp.r[i] += 0.6 * wr[i];
    }
  }

  Sound out;
  for (int ch = 0; ch < 2; ++ch) {
    Buffer mix(n);
    const Stereo* parts[] = {&drums, &bass, &pad, &arp};
    for (size_t i = 0; i < n; ++i) {
      double v = 0.0;
      for (const Stereo* p : parts) v += ch ? p->r[i] : p->l[i];
      mix[i] = v;
    }
    remove_dc_circular(mix);
    out.channels.push_back(std::move(mix));
  }
  // A gentle bus saturation glues the mix and tames the kick's peaks.
  scale_to_peak(out.channels[0], out.channels[1], 1.0);
  for (Buffer& b : out.channels)
    for (double& v : b) v = std::tanh(1.6 * v) / std::tanh(1.6);
  scale_to_peak(out.channels[0], out.channels[1], 0.89);
  return out;
}

}  // namespace synth
