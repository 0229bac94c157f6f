// The volumetric clouds' share of the frame: a race-like scene (a ground, a car-sized box, a sun
// with soft shadows, the procedural skybox) seen towards the horizon, at 640x360 and 1280x720,
// per quality (the tracing resolution scale 0.25, 0.5, 1) and weather preset, with cloud
// shadows and the dynamic ambient cube on. Every iteration renders one frame with the clouds
// and one without, interleaved because these machines are noisy, each waited for on the GPU;
// "share" is (with - without) / with, against the goal of at most 0.15 of the frame.
// "gpu_ms <pass>" splits the cost between the shadow cookie, the ambient cube and the tracing
// pass (timer queries over a few further frames).
//
// llvmpipe runs the shaders on the CPU, so the figures rank the settings rather than predict a
// phone's GPU.
//
// First figures (debug build of the engine, llvmpipe on a loaded 15-core machine, noisy to about
// +-20 ms): the frame without clouds takes 20-45 ms; the clouds add about 65 ms at 640x360 and
// 0.25 scale, 70-95 ms at 0.5 and 110-130 ms at 1 (share 0.65-0.83); at 1280x720 they add 60-95
// ms at 0.25, 105-135 ms at 0.5 and 170-325 ms at 1 (share 0.5-0.88). The preset moves the cost
// little (Stormy's closed layer ends rays early). Far above the 0.15 goal: most of it is fixed
// cost that does not scale with the traced pixels. BM_CloudsPasses splits it at 1280x720, 0.5:
// shadows about 45 ms (256^2 cookie), the ambient cube about 40 ms (six small render-target
// switches, each a full flush of queued work on llvmpipe), accumulation about 40 ms (two
// full-resolution passes and a copy), tracing and compositing about 65 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/BenchScene.h"
#include "effects/volumetric_clouds/VolumetricClouds.h"
#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/GpuContext.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/volume/Volume.h"

namespace {

using namespace engine;
using namespace engine::render;
using effects::VolumetricClouds;
using Feature = effects::VolumetricCloudsQorv;
using Preset = effects::volumetric_clouds::CloudPresets;

using bench::gpu;

struct Scene : bench::BenchScene {
  std::shared_ptr<Material> clouds_material;
  VolumetricClouds* settings = nullptr;

  struct Config {
    int width = 640, height = 360;
    float resolution_scale = 0.5f;
    Preset preset = Preset::Cloudy;
    bool shadows = true;
    bool dynamic_ambient = true;
    bool accumulation = true;
  };

  explicit Scene(const Config& config) : BenchScene(config.width, config.height) {
    register_volume_types();
    effects::register_volumetric_clouds_settings();
    clouds_material = Material::create(Shader::find(Feature::shaderName), "Volumetric Clouds");
    Feature* feature = renderer_asset->add_feature<Feature>();
    feature->material = clouds_material.get();
    feature->resolutionScale = config.resolution_scale;  // handed to the pass at creation
    feature->ambientProbe = config.dynamic_ambient ? Feature::CloudsAmbientMode::Dynamic : Feature::CloudsAmbientMode::Static;

    add_camera_sky_and_sun({0, 2, -8}, Vec3(0, 8, 40), {50, -30, 0});
    camera->far_clip = 1000.0f;
    add_lit("Ground", make_plane(400.0f, 16), {0.35f, 0.3f, 0.25f, 1}, {0, 0, 0});
    add_lit("Car", make_box({1.9f, 1.4f, 4.2f}), {0.8f, 0.1f, 0.1f, 1}, {0, 0.7f, 0});

    settings = rt->world().create_object("Volume")->add_component<Volume>()->profile.add<VolumetricClouds>();
    settings->state.set_value(true);
    settings->m_CloudPreset.set_override_state(true);
    settings->set_cloudPreset(config.preset);
    settings->shadows.set_value(config.shadows);
    settings->shadows.set_override_state(true);
    settings->temporalAccumulationFactor.set_value(config.accumulation ? 0.95f : 0.0f);
    settings->temporalAccumulationFactor.set_override_state(true);
    for (int i = 0; i < 5; ++i) rt->frame(1.0f / 60.0f);  // warm up: shaders built, targets made
  }
  double frame_ms(bool clouds) {
    settings->state.set_value(clouds);
    return timed_frame_ms();
  }
};

void run(benchmark::State& state, const Scene::Config& config) {
  log::set_stderr(false);
  if (!gpu().device) {
    state.SkipWithError(("no GL context: " + gpu().error).c_str());
    return;
  }
  Scene scene(config);
  double with = 0.0, without = 0.0;
  bool clouds_first = true;
  for (auto _ : state) {
    // The order alternates, so whatever one frame leaves to the next falls on both sides.
    if (clouds_first) {
      with += scene.frame_ms(true);
      without += scene.frame_ms(false);
    } else {
      without += scene.frame_ms(false);
      with += scene.frame_ms(true);
    }
    clouds_first = !clouds_first;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_with"] = with / n;
  state.counters["ms_without"] = without / n;
  state.counters["share"] = with > 0.0 ? (with - without) / with : 0.0;
  scene.system->renderer().profile_gpu = true;
  std::map<std::string, double> pass_ms;
  constexpr int kProfiled = 3;
  for (int i = 0; i < kProfiled; ++i) {
    scene.frame_ms(true);
    for (const StageTiming& t : scene.system->renderer().last_timings())
      if (t.name.find("Volumetric Clouds") != std::string::npos) pass_ms[t.name] += t.gpu_ms;
  }
  scene.system->renderer().profile_gpu = false;
  for (const auto& [name, ms] : pass_ms) state.counters["gpu_ms " + name] = ms / kProfiled;
}

// Args: width, height, resolution scale in percent, preset (0 Sparse .. 3 Stormy).
void BM_CloudsShare(benchmark::State& state) {
  Scene::Config c;
  c.width = static_cast<int>(state.range(0));
  c.height = static_cast<int>(state.range(1));
  c.resolution_scale = static_cast<float>(state.range(2)) / 100.0f;
  c.preset = static_cast<Preset>(state.range(3));
  run(state, c);
}

void share_args(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{640, 360}, std::pair{1280, 720}})
    for (int scale : {25, 50, 100})
      for (int preset : {0, 1, 2, 3}) b->Args({w, h, scale, preset});
}
BENCHMARK(BM_CloudsShare)->Apply(share_args)->Unit(benchmark::kMillisecond)->Iterations(6);

// Each pass's cost as the frame time it adds, at 1280x720, scale 0.5, Cloudy: everything on, then
// one part off at a time (llvmpipe's timer queries charge a pass with the flush of the work
// queued before it, so frame differences are the better split). Args: shadows, dynamic ambient,
// accumulation (1 on, 0 off).
void BM_CloudsPasses(benchmark::State& state) {
  Scene::Config c;
  c.width = 1280;
  c.height = 720;
  c.shadows = state.range(0) != 0;
  c.dynamic_ambient = state.range(1) != 0;
  c.accumulation = state.range(2) != 0;
  run(state, c);
}
BENCHMARK(BM_CloudsPasses)
    ->Args({1, 1, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Args({1, 1, 0})
    ->Args({0, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
