// A whole race scene as the game runs it: Race_Track_1 from the build's content, four cars under
// their computer drivers (the player's too, as `offroad --autopilot` drives it), 0.02 s frames.
//
//   BM_RaceHeadless       simulated race seconds per wall second without drawing, racing from the
//                         release on; "vs_grid" is the same scene's rate while the cars stand held
//                         on the grid, measured in the same run (the scene's fixed cost: sensors,
//                         wheel probes, the HUD)
//   BM_RaceFrame1280x720  the cost of one rendered frame of the race at 1280x720 (offscreen, EGL;
//                         skipped without a GPU context); "vs_sim" is that frame against the same
//                         frame's simulation alone, from the headless run
//
// Every figure comes with its baseline from the same run because these machines are noisy.

#include "engine/app/Display.h"
#include "engine/app/EngineSetup.h"
#include "engine/app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"
#include "engine/prefs/SettingsStore.h"
#include "game/GameTypes.h"
#include "game/RaceRunner.h"
#include "game/ai/Race_Manager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr float kDt = 0.02f;
constexpr int kFramesPerSecond = 50;

// One race, set up as offroad does it, started and run up to the release.
struct Race {
  explicit Race(bool render) {
    store_ = engine::SettingsStore::set_current(
        std::make_unique<engine::SettingsStore>(engine::SettingsStore::in_memory()));
    static const bool registered = [] {
      engine::register_engine_types();
      game::register_game_types();
      return true;
    }();
    (void)registered;
    game::set_autopilot(true);
    game = std::make_unique<engine::Game>();
    engine::Runtime& rt = game->runtime();
    rt.random().seed(7);
    engine::data::register_content(rt, OFFROAD_CONTENT_OUT);
    engine::DisplayOptions display;
    display.headless = true;
    display.render = render;
    const engine::DisplayStatus shown = engine::open_display(*game, display);
    if (!shown.ok || (render && !shown.drawing)) {
      error = "no offscreen display: " + shown.message;
      return;
    }
    engine::EngineSetup setup;
    setup.audio = engine::AudioMode::None;
    setup.content_dir = OFFROAD_CONTENT_OUT;
    engine::install_engine_subsystems(rt, setup);
    engine::install_content_loaders(rt, OFFROAD_CONTENT_OUT, engine::display_device(rt));
    engine::load_pipeline_document(rt, OFFROAD_CONTENT_OUT);
    if (!rt.load_scene_now("Race_Track_1")) {
      error = "Race_Track_1 did not load";
      return;
    }
    race = rt.world().find_first<Quenlar::Race_Manager>();
    if (!race) error = "no Race_Manager in Race_Track_1";
  }
  ~Race() {
    game.reset();
    game::set_autopilot(false);
    engine::SettingsStore::set_current(std::move(store_));
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) game->run_frame(kDt);
  }
  // Up to the start panel, the start button, and on to `seconds` after the release.
  bool start(float seconds) {
    for (int i = 0; i < 10 * kFramesPerSecond && !race->canStart; ++i) frames(1);
    if (!race->canStart) return false;
    race->StartRace_Button();
    for (int i = 0; i < 10 * kFramesPerSecond && !race->released(); ++i) frames(1);
    frames(int(seconds * float(kFramesPerSecond)));
    return race->released();
  }
  // Wall seconds per frame over `n` frames.
  double time_frames(int n) {
    const auto t0 = std::chrono::steady_clock::now();
    frames(n);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
  }

  std::unique_ptr<engine::Game> game;
  Quenlar::Race_Manager* race = nullptr;
  std::string error;

 private:
  std::unique_ptr<engine::SettingsStore> store_;
};

void BM_RaceHeadless(benchmark::State& state) {
  Race r(false);
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  // The baseline: the cars held on the grid during the set-up hold.
  const double grid = r.time_frames(2 * kFramesPerSecond);
  if (!r.start(5.0f)) {
    state.SkipWithError("the race did not start");
    return;
  }
  // One iteration is one simulated second of racing.
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) r.frames(kFramesPerSecond);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double rate = wall > 0.0 ? double(state.iterations()) / wall : 0.0;
  state.counters["sim_s_per_wall_s"] = rate;
  state.counters["vs_grid"] = rate * grid * kFramesPerSecond;  // racing rate / grid rate
}
BENCHMARK(BM_RaceHeadless)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

void BM_RaceFrame1280x720(benchmark::State& state) {
  double sim_frame = 0.0;
  {
    Race sim(false);
    if (sim.error.empty() && sim.start(5.0f)) sim_frame = sim.time_frames(kFramesPerSecond);
  }
  Race r(true);
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  if (!r.start(5.0f)) {
    state.SkipWithError("the race did not start");
    return;
  }
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) r.frames(1);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double frame = state.iterations() > 0 ? wall / double(state.iterations()) : 0.0;
  state.counters["frame_ms"] = frame * 1e3;
  state.counters["sim_frame_ms"] = sim_frame * 1e3;
  if (sim_frame > 0.0) state.counters["vs_sim"] = frame / sim_frame;
}
BENCHMARK(BM_RaceFrame1280x720)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
