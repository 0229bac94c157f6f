// Audio frame cost: the per-frame sync of a race's worth of emitters, and OpenAL mixing one
// frame of them through the loopback device. Mixing a frame is the baseline the sync is
// compared with, measured in the same run (these machines are noisy).

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace engine;

constexpr int kRate = 48000;
constexpr int kFrame = kRate / 60;  // one 60 Hz frame of output

std::shared_ptr<AudioClip> loop_clip() {
  std::vector<float> s(kRate / 10);
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(float(i) * 0.0654f);
  return AudioClip::from_samples("loop", std::move(s), 1, kRate);
}

// `cars` cars with an engine loop and a skid loop each, spread round the listener.
struct Race {
  explicit Race(int cars) : system(AudioDevice::open_loopback(kRate)), clip(loop_clip()) {
    for (int i = 0; i < cars; ++i)
      for (int k = 0; k < 2; ++k) {
        auto e = std::make_unique<AudioEmitter>(&system);
        e->set_clip(clip.get());
        e->set_loop(true);
        e->set_spatial_blend(1.0f);
        e->set_position({float(i) * 3.0f, 0.0f, 10.0f});
        e->play();
        emitters.push_back(std::move(e));
      }
    system.sync(0.0);
  }
  // One game frame: every emitter moves and changes pitch, as the cars do.
  void frame() {
    now += 1.0 / 60.0;
    for (size_t i = 0; i < emitters.size(); ++i) {
      emitters[i]->set_position({float(i), 0.0f, float(std::fmod(now, 50.0))});
      emitters[i]->set_pitch(0.5f + float(std::fmod(now + double(i) * 0.1, 0.7)));
    }
    system.sync(now);
  }
  AudioSystem system;
  std::shared_ptr<AudioClip> clip;
  std::vector<std::unique_ptr<AudioEmitter>> emitters;
  double now = 0.0;
};

void BM_MixOneFrame(benchmark::State& state) {
  Race race(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(race.system.device().render(kFrame));
}

// Reports "sync_per_mix": the sync's cost as a fraction of mixing the same frame.
void BM_SyncOneFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Race race(int(state.range(0)));
  Clock::duration sync{}, mix{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    race.frame();
    auto t1 = Clock::now();
    state.PauseTiming();
    benchmark::DoNotOptimize(race.system.device().render(kFrame));
    auto t2 = Clock::now();
    state.ResumeTiming();
    sync += t1 - t0;
    mix += t2 - t1;
  }
  if (mix.count() > 0) state.counters["sync_per_mix"] = double(sync.count()) / double(mix.count());
}

BENCHMARK(BM_MixOneFrame)->Arg(8)->Arg(16);
BENCHMARK(BM_SyncOneFrame)->Arg(8)->Arg(16);

}  // namespace

int main(int argc, char** argv) {
  // Mixing into memory needs no sound card; keep OpenAL off the real backends.
  setenv("ALSOFT_DRIVERS", "null", 0);
  log::set_stderr(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
