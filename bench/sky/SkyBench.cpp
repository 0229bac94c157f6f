// CPU cost of the sky's dynamic ambient rebuild: RenderSky in the 64 directions the set-up pass
// samples, every frame and camera in the dynamic ambient mode. The baseline, measured in the same
// iterations because these machines are noisy, is 64 sun attenuations: one closed-form optical
// depth each, the unit of work that every sample of the rebuild repeats. "rebuild_per_baseline"
// is the rebuild's cost in those units: each direction does 4 samples of attenuation plus
// scattering, so a ratio of about 4 to 5 is expected (4.7 for EarthAdvanced, 3.8 for Custom, at
// about 22 us per rebuild, in a release build of the first version); far above means the model
// grew a hidden cost.

#include "effects/sky/PhysicallyBasedSky.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>

namespace {

using effects::PhysicallyBasedSky;
using engine::Vec3;

constexpr int kDirections = 64;

// The rebuild's sample directions: a Fibonacci sphere.
std::array<Vec3, kDirections> directions() {
  std::array<Vec3, kDirections> d{};
  for (int i = 0; i < kDirections; ++i) {
    const float y = 1.0f - (2.0f * float(i) + 1.0f) / float(kDirections);
    const float ring = std::sqrt(1.0f - y * y);
    const float phi = 2.3999632f * float(i);  // the golden angle
    d[i] = Vec3(ring * std::cos(phi), y, ring * std::sin(phi));
  }
  return d;
}

PhysicallyBasedSky sky_for(int model) {
  PhysicallyBasedSky sky;
  sky.type.set_value(static_cast<PhysicallyBasedSky::PhysicallyBasedSkyModel>(model));
  return sky;
}

const Vec3 kSun = Vec3(0.0f, 0.5f, 0.8660254f);  // 30 degrees up

Vec3 rebuild(const PhysicallyBasedSky& sky, const std::array<Vec3, kDirections>& dirs) {
  Vec3 sum(0.0f);
  for (const Vec3& d : dirs) {
    Vec3 colour, opacity;
    sky.RenderSky(kSun, Vec3(1.0f), d, colour, opacity);
    sum += colour;
  }
  return sum;
}

Vec3 baseline(const PhysicallyBasedSky& sky, const std::array<Vec3, kDirections>& dirs) {
  Vec3 sum(0.0f);
  const Vec3 ground(0.0f, PhysicallyBasedSky::PlanetaryRadius(), 0.0f);
  for (const Vec3& d : dirs) sum += sky.EvaluateSunColorAttenuation(ground, d, false);
  return sum;
}

// Arg: the model (0 EarthSimple, 1 EarthAdvanced, 2 Custom: Custom derives its extinctions
// through logarithms).
void BM_SunAttenuation64(benchmark::State& state) {
  const PhysicallyBasedSky sky = sky_for(int(state.range(0)));
  const auto dirs = directions();
  for (auto _ : state) benchmark::DoNotOptimize(baseline(sky, dirs));
  state.counters["ns_per_direction"] =
      benchmark::Counter(double(kDirections), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RenderSky64(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const PhysicallyBasedSky sky = sky_for(int(state.range(0)));
  const auto dirs = directions();
  Clock::duration rebuildTime{}, baselineTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(rebuild(sky, dirs));
    const auto t1 = Clock::now();
    state.PauseTiming();
    benchmark::DoNotOptimize(baseline(sky, dirs));
    const auto t2 = Clock::now();
    state.ResumeTiming();
    rebuildTime += t1 - t0;
    baselineTime += t2 - t1;
  }
  if (baselineTime.count() > 0)
    state.counters["rebuild_per_baseline"] = double(rebuildTime.count()) / double(baselineTime.count());
  state.counters["ns_per_direction"] =
      benchmark::Counter(double(kDirections), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_SunAttenuation64)->Arg(1)->Arg(2);
BENCHMARK(BM_RenderSky64)->Arg(1)->Arg(2);

}  // namespace

int main(int argc, char** argv) {
  engine::log::set_stderr(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
