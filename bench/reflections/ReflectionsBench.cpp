// The reflections' share of the frame: a race-like scene (a wet, glossy ground, a car-sized box,
// a sun with soft shadows) at 640x360 and 1280x720. Every iteration renders one frame with the
// reflections and one without, interleaved because these machines are noisy, each waited for on
// the GPU; "share" is (with - without) / with, against the goal of at most 0.10 of the frame.
// "gpu_ms <pass>" splits the cost between the G-buffer, back-face and reflection passes (timer
// queries over five further frames).
//
//   BM_ReflectionsShare       per algorithm and quality preset, the feature's defaults (Full
//                             resolution, Trilinear mips)
//   BM_ReflectionsResolution  the Low preset per ray-marching resolution (Full, Half, Quarter)
//                             and, for Approximation, with and without the mip chain
//
// To compare two versions of the shader, run the same binary with OFFROAD_SHADERS=<shader dir>
// for each, alternately; LP_NUM_THREADS=1 makes llvmpipe's figures the total work on one core,
// which a loaded machine disturbs far less than the wall time of 15 threads.
//
// llvmpipe runs the shaders on the CPU, so the figures rank the choices rather than predict a
// phone's GPU. See the figures and what they mean in effects/screen_space_reflection/README.md.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/BenchScene.h"
#include "effects/screen_space_reflection/ScreenSpaceReflection.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"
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
#include "engine/render/volume/VolumeComponentRegistry.h"

namespace {

using namespace engine;
using namespace engine::render;
using effects::ScreenSpaceReflection;
using Feature = effects::ScreenSpaceReflectionQorv;

using bench::gpu;

struct Scene : bench::BenchScene {
  std::shared_ptr<Material> ssr_material;
  ScreenSpaceReflection* settings = nullptr;

  struct Config {
    int width = 640, height = 360;
    ScreenSpaceReflection::Algorithm algorithm = ScreenSpaceReflection::Algorithm::Approximation;
    ScreenSpaceReflection::Quality quality = ScreenSpaceReflection::Quality::Low;
    Feature::Resolution resolution = Feature::Resolution::Full;
    Feature::MipmapsMode mipmaps = Feature::MipmapsMode::Trilinear;
  };

  explicit Scene(const Config& config) : BenchScene(config.width, config.height) {
    register_volume_types();
    effects::register_screen_space_reflection_settings();
    ssr_material = Material::create(Shader::find(Feature::ssrShaderName), "ssr");
    Feature* feature = renderer_asset->add_feature<Feature>();
    feature->material = ssr_material.get();
    feature->resolution = config.resolution;  // handed to the pass when the feature is created
    feature->mipmapsMode = config.mipmaps;

    add_camera_sky_and_sun({-6, 3, -8}, Vec3(0, 0.7f, 0), {50, -30, 0});
    add_lit("Wet road", make_plane(60.0f, 16), {0.2f, 0.2f, 0.22f, 1}, {0, 0, 0})->set_float("_Glossiness", 0.9f);
    add_lit("Car", make_box({1.9f, 1.4f, 4.2f}), {0.8f, 0.1f, 0.1f, 1}, {0, 0.7f, 0})->set_float("_Glossiness", 0.7f);

    settings = rt->world().create_object("Volume")->add_component<Volume>()->profile.add<ScreenSpaceReflection>();
    settings->state.set_value(ScreenSpaceReflection::State::Enabled);
    settings->algorithm.set_value(config.algorithm);
    settings->quality.set_value(config.quality);
    settings->quality.set_override_state(true);
    settings->minSmoothness.set_value(0.5f);
    for (int i = 0; i < 30; ++i) rt->frame(1.0f / 60.0f);  // warm up: shaders built, targets made
  }
  double frame_ms(bool reflections) {
    settings->state.set_value(reflections ? ScreenSpaceReflection::State::Enabled : ScreenSpaceReflection::State::Disabled);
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
  for (auto _ : state) {
    with += scene.frame_ms(true);
    without += scene.frame_ms(false);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_with"] = with / n;
  state.counters["ms_without"] = without / n;
  state.counters["share"] = with > 0.0 ? (with - without) / with : 0.0;
  // Where the time goes: GPU timer queries per pass over a few more frames (they wait per stage,
  // so they stay out of the share above).
  scene.system->renderer().profile_gpu = true;
  std::map<std::string, double> pass_ms;
  constexpr int kProfiled = 5;
  for (int i = 0; i < kProfiled; ++i) {
    scene.frame_ms(true);
    for (const StageTiming& t : scene.system->renderer().last_timings())
      if (t.name == "Render Forward GBuffer" || t.name == "Render Backface Depth" || t.name == "Screen Space Reflection")
        pass_ms[t.name] += t.gpu_ms;
  }
  scene.system->renderer().profile_gpu = false;
  for (const auto& [name, ms] : pass_ms) state.counters["gpu_ms " + name] = ms / kProfiled;
}

// The feature's defaults (Full resolution, Trilinear mips) per preset.
// Args: width, height, algorithm (0 Approximation, 1 PBRAccumulation), quality (0 Low .. 2 High).
void BM_ReflectionsShare(benchmark::State& state) {
  Scene::Config c;
  c.width = static_cast<int>(state.range(0));
  c.height = static_cast<int>(state.range(1));
  c.algorithm = static_cast<ScreenSpaceReflection::Algorithm>(state.range(2));
  c.quality = static_cast<ScreenSpaceReflection::Quality>(state.range(3));
  run(state, c);
}

void share_args(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{640, 360}, std::pair{1280, 720}})
    for (int algorithm : {0, 1})
      for (int quality : {0, 1, 2}) b->Args({w, h, algorithm, quality});
}
BENCHMARK(BM_ReflectionsShare)->Apply(share_args)->Unit(benchmark::kMillisecond)->Iterations(20);

// The feature's own knobs at the Low preset: the ray-marching resolution (4 Full .. 1 Quarter)
// and the mip chain of Approximation (0 None, 1 Trilinear).
// Args: width, height, algorithm, resolution, mipmaps.
void BM_ReflectionsResolution(benchmark::State& state) {
  Scene::Config c;
  c.width = static_cast<int>(state.range(0));
  c.height = static_cast<int>(state.range(1));
  c.algorithm = static_cast<ScreenSpaceReflection::Algorithm>(state.range(2));
  c.resolution = static_cast<Feature::Resolution>(state.range(3));
  c.mipmaps = static_cast<Feature::MipmapsMode>(state.range(4));
  run(state, c);
}

void resolution_args(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{640, 360}, std::pair{1280, 720}}) {
    for (int resolution : {4, 2, 1})
      for (int mips : {0, 1}) b->Args({w, h, 0, resolution, mips});
    for (int resolution : {4, 2, 1}) b->Args({w, h, 1, resolution, 1});
  }
}
BENCHMARK(BM_ReflectionsResolution)->Apply(resolution_args)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
