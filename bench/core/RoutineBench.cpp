// Routines: the cost per frame of many live waits. The game starts short routines on every
// frame of a burn (100+ at once) and long-lived ones on many objects, so a frame with 10,000
// waiting routines must stay cheap. Machines here are noisy, so each result is also given as a
// ratio against a baseline measured in the same run: a frame of 10,000 components with an
// (almost empty) per-frame update, the cheapest per-object work a frame does.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

constexpr int kCount = 10000;
constexpr float kFrame = 0.02f;

class Ticker : public Component {
 public:
  int ticks = 0;
  void update() override { benchmark::DoNotOptimize(++ticks); }
};

Routine wait_forever() {
  for (;;) co_await wait_seconds(1e9f);
}
Routine every_frame(int* ticks) {
  for (;;) {
    co_await next_frame();
    ++*ticks;
  }
}
Routine wait_loop(float seconds, int* ticks) {
  for (;;) {
    co_await wait_seconds(seconds);
    ++*ticks;
  }
}
Routine short_lived(int* ticks) {
  co_await wait_seconds(0.0f);
  ++*ticks;
}

void BM_UpdateBaseline(benchmark::State& state) {
  Runtime rt;
  for (int i = 0; i < kCount; ++i) rt.world().create_object("o")->add_component<Ticker>();
  rt.frame(kFrame);
  for (auto _ : state) rt.frame(kFrame);
}

// Frames with nothing but the loop itself, for reference.
void BM_EmptyFrame(benchmark::State& state) {
  Runtime rt;
  rt.world().create_object("o")->add_component<Ticker>();
  for (auto _ : state) rt.frame(kFrame);
}

// 10,000 routines waiting on seconds that do not expire: what merely waiting costs a frame.
void BM_IdleSecondsWaits(benchmark::State& state) {
  Runtime rt;
  auto* host = rt.world().create_object("host")->add_component<Ticker>();
  for (int i = 0; i < kCount; ++i) host->start_routine(wait_forever());
  rt.frame(kFrame);
  for (auto _ : state) rt.frame(kFrame);
  if (rt.routines().live_count() != size_t(kCount)) state.SkipWithError("routines ended");
}

// 10,000 routines on 100 objects, each waiting 0.5 to 2 s in a loop: a few hundred resume each
// frame, the rest wait.
void BM_MixedSecondsWaits(benchmark::State& state) {
  Runtime rt;
  int ticks = 0;
  std::vector<Ticker*> hosts;
  for (int i = 0; i < 100; ++i) hosts.push_back(rt.world().create_object("host")->add_component<Ticker>());
  for (int i = 0; i < kCount; ++i) hosts[size_t(i % 100)]->start_routine(wait_loop(0.5f + 1.5f * float(i % 97) / 96.0f, &ticks));
  for (int i = 0; i < 100; ++i) rt.frame(kFrame);  // spread the expiries
  for (auto _ : state) rt.frame(kFrame);
  state.counters["resumes_per_frame"] = double(ticks) / double(state.iterations() + 100);
}

// 10,000 routines resuming every frame.
void BM_NextFrameWaits(benchmark::State& state) {
  Runtime rt;
  int ticks = 0;
  auto* host = rt.world().create_object("host")->add_component<Ticker>();
  for (int i = 0; i < kCount; ++i) host->start_routine(every_frame(&ticks));
  rt.frame(kFrame);
  for (auto _ : state) rt.frame(kFrame);
  benchmark::DoNotOptimize(ticks);
}

// 100 short routines started every frame, each ending the frame after: the burn overlay.
void BM_ShortRoutinesStartedEachFrame(benchmark::State& state) {
  Runtime rt;
  int ticks = 0;
  auto* host = rt.world().create_object("host")->add_component<Ticker>();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) host->start_routine(short_lived(&ticks));
    rt.frame(kFrame);
  }
  benchmark::DoNotOptimize(ticks);
}

BENCHMARK(BM_UpdateBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleSecondsWaits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixedSecondsWaits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextFrameWaits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShortRoutinesStartedEachFrame)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then each benchmark's time per frame against the baseline and as a
// share of a 60 Hz frame.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        times_.emplace_back(r.benchmark_name(), r.GetAdjustedRealTime());  // in the run's unit (us)
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double baseline = 0.0;
    for (const auto& [name, t] : times_)
      if (name.find("BM_UpdateBaseline") == 0) baseline = t;
    if (baseline <= 0.0) return;
    std::printf("\nTime per frame against BM_UpdateBaseline (10,000 updates), same run; share of a 60 Hz frame:\n");
    for (const auto& [name, t] : times_)
      std::printf("  %-36s %8.2fx %8.3f%%\n", name.c_str(), t / baseline, 100.0 * t * 1e-6 / (1.0 / 60.0));
  }

 private:
  std::vector<std::pair<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  log::set_stderr(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
