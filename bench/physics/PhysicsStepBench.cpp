// Cost of one physics step of a race scene: 1, 4 and 8 cars driving in circles on a track mesh of
// 20,000 triangles, against the same scene with the same car bodies but no wheel colliders (the
// bodies resting on the track, kept awake), measured in the same run. The ratio is what the wheel
// model (four sphere sweeps, suspension and tyre solve per car) adds to the library's own step.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsTestScenes.h"

using namespace physics_test;

namespace {

constexpr int kTrackCells = 100;  // 100 x 100 quads: 20,000 triangles
constexpr float kCell = 4.0f;

struct RaceScene {
  PhysicsScene scene;
  std::vector<TestCar> cars;
  RaceScene(int count, bool wheels) {
    add_terrain(scene.world(), kTrackCells, kCell, 1.5f);
    CarSpec spec;
    spec.wheels = wheels;
    for (int i = 0; i < count; ++i) {
      // A grid 40 m apart, each car circling on its own patch of track.
      Vec3 at(float(i % 4) * 40.0f - 60.0f, 3.0f, float(i / 4) * 40.0f - 20.0f);
      TestCar car = make_car(scene.world(), at, spec);
      car.body->set_drag(0.3f);
      car.body->set_sleep_threshold(0.0f);
      if (wheels) {
        for (int w : {2, 3}) car.wheel[size_t(w)]->set_motor_torque(600.0f);
        for (int w : {0, 1}) car.wheel[size_t(w)]->set_steer_angle(12.0f);
      }
      cars.push_back(car);
    }
    scene.seconds(3.0f);  // land, settle and get going
  }
};

void BM_Step(benchmark::State& state) {
  const int count = int(state.range(0));
  const bool wheels = state.range(1) != 0;
  RaceScene race(count, wheels);
  PhysicsWorld& physics = race.scene.physics();
  for (auto _ : state) physics.step(0.02f);
  float speed = 0.0f;
  for (const TestCar& c : race.cars) speed += glm::length(c.body->velocity());
  state.counters["cars"] = count;
  state.counters["mean_speed_m_s"] = speed / float(count);
  state.counters["steps_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Step)
    ->ArgNames({"cars", "wheels"})
    ->Args({1, 0})->Args({1, 1})
    ->Args({4, 0})->Args({4, 1})
    ->Args({8, 0})->Args({8, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Prints the usual table, then for each car count the step with wheels against the step without.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
        int cars = int(r.counters.at("cars"));
        bool wheels = r.benchmark_name().find("wheels:1") != std::string::npos;
        (wheels ? with_ : without_)[cars] = r.GetAdjustedRealTime();
      }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nOne physics step on a 20,000-triangle track (same run):\n");
    std::printf("  %5s %14s %14s %8s %16s\n", "cars", "wheels (us)", "no wheels (us)", "ratio", "per car (us)");
    for (const auto& [cars, t] : with_) {
      auto it = without_.find(cars);
      if (it == without_.end() || it->second <= 0.0) continue;
      std::printf("  %5d %14.1f %14.1f %7.2fx %16.1f\n", cars, t, it->second, t / it->second, t / cars);
    }
    // At 60 frames per second a frame runs 50/60 steps on average.
    for (const auto& [cars, t] : with_)
      std::printf("  %d cars: %.0f us of physics per 60 Hz frame on average, %.2f%% of the frame\n", cars,
                  t * 50.0 / 60.0, 100.0 * (t * 1e-6) * 50.0 / 60.0 * 60.0);
  }

 private:
  std::map<int, double> with_, without_;
};

}  // namespace

int main(int argc, char** argv) {
  engine::log::set_stderr(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
