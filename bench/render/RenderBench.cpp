// Frame cost of the forward renderer on a small race-like scene: a ground, a car-sized lit box,
// a sun with soft shadows, a point light and a smoke particle system, at 640x360 and 1280x720.
// Each stage's CPU and GPU time (timer queries) is reported as a counter, with the whole frame
// also given as a ratio against a bare clear-and-blit frame measured in the same run, because
// these machines are noisy.
//
// BM_PassOverhead measures what the pipeline costs per feature pass that does nothing: the bare
// frame with 0 or 20 empty passes, recorded immediately or into the render graph, reported as
// microseconds of CPU per pass and as the graph's frame against the immediate path's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/common/BenchScene.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuContext.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/pipeline/RenderFeature.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/SystemInfo.h"

namespace {

using namespace engine;
using namespace engine::render;

using bench::gpu;

struct Scene {
  std::unique_ptr<Runtime> rt;
  RenderSystem* system = nullptr;
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;

  Scene(int w, int h, bool empty) {
    rt = std::make_unique<Runtime>();
    system = rt->add_subsystem(std::make_unique<RenderSystem>(*gpu().context, *gpu().device));
    system->set_output_size(w, h);
    World& world = rt->world();
    Object* cam = world.create_object("Camera");
    cam->transform().set_position({-6, 3, -8});
    cam->transform().look_at(Vec3(0, 0.7f, 0));
    cam->add_component<Camera>()->clear_flags = CameraClearFlags::Skybox;
    auto sky = Material::create(Shader::find("Skybox/Procedural"), "sky");
    materials.push_back(sky);
    RenderSettings::current().skybox = Ref<Material>(sky.get());
    if (empty) return;
    Object* sun = world.create_object("Sun");
    sun->transform().set_euler_angles({50, -30, 0});
    Light* l = sun->add_component<Light>();
    l->shadows = LightShadows::Soft;
    Object* lamp = world.create_object("Lamp");
    lamp->transform().set_position({2, 2, -1});
    Light* p = lamp->add_component<Light>();
    p->type = LightType::Point;
    p->range = 6.0f;
    p->color = {1.0f, 0.6f, 0.3f, 1.0f};
    p->intensity = 3.0f;
    auto lit = Shader::find("Standard/Lit");
    auto add = [&](const char* name, std::shared_ptr<Mesh> mesh, Color c, Vec3 pos) {
      auto m = Material::create(lit, name);
      m->set_color(c.vec4());
      meshes.push_back(mesh);
      materials.push_back(m);
      Object* o = world.create_object(name);
      o->transform().set_position(pos);
      o->add_component<MeshFilter>()->set_shared_mesh(mesh.get());
      o->add_component<MeshRenderer>()->set_shared_material(m.get());
    };
    add("Ground", make_plane(60.0f, 16), {0.35f, 0.3f, 0.25f, 1}, {0, 0, 0});
    add("Car", make_box({1.9f, 1.4f, 4.2f}), {0.8f, 0.1f, 0.1f, 1}, {0, 0.7f, 0});
    Object* smoke = world.create_object("Smoke");
    smoke->transform().set_position({0, 0.3f, -2.3f});
    smoke->transform().set_euler_angles({-90, 0, 0});
    ParticleSystem* ps = smoke->add_component<ParticleSystem>();
    auto sm = Material::create(Shader::find("Particles"), "smoke");
    sm->set_color({0.6f, 0.6f, 0.6f, 0.4f});
    materials.push_back(sm);
    ps->set_shared_material(sm.get());
    ps->emission().rate_over_time = 60.0f;
    ps->start_lifetime = 2.0f;
    ps->start_speed = 1.0f;
    ps->start_size = 0.8f;
    for (int i = 0; i < 120; ++i) rt->frame(1.0f / 60.0f);  // warm up: shaders built, smoke grown
  }
  ~Scene() { RenderSettings::reset(); }
};

void run(benchmark::State& state, bool empty, bool per_stage_gpu) {
  log::set_stderr(false);
  if (!gpu().device) {
    state.SkipWithError(("no GL context: " + gpu().error).c_str());
    return;
  }
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene scene(w, h, empty);
  scene.system->renderer().profile_gpu = per_stage_gpu;
  std::map<std::string, double> cpu, gpu_ms;
  for (auto _ : state) {
    scene.rt->frame(1.0f / 60.0f);
    gpu().device->finish();
    for (const StageTiming& t : scene.system->renderer().last_timings()) {
      cpu[t.name] += t.cpu_ms;
      gpu_ms[t.name] += t.gpu_ms;
    }
  }
  const double n = static_cast<double>(state.iterations());
  if (per_stage_gpu) {
    for (const auto& [name, ms] : gpu_ms) state.counters["gpu_ms " + name] = ms / n;
    for (const auto& [name, ms] : cpu) state.counters["cpu_ms " + name] = ms / n;
  }
}

// A pass that does nothing on either path; its graph pass may change global state, so the graph
// keeps it (a culled pass would measure nothing).
class EmptyPass : public ScriptableRenderPass {
 public:
  EmptyPass() : ScriptableRenderPass("Empty") { pass_event = 401; }
  struct Data {
    int unused = 0;
  };
  static void run_empty(Data&, RenderGraphContext&) {}
  void record_render_graph(RenderGraph& graph, FrameData&) override {
    Data* d = nullptr;
    graph.add_unsafe_pass("Empty", d).allow_global_state_changes(true).set_render_function(&run_empty);
  }
};

class EmptyFeature : public RenderFeature {
 public:
  EmptyFeature() : RenderFeature("Empty"), passes_(20) {}
  std::size_t count = 0;  // passes enqueued per camera
  void create() override {}
  void add_render_passes(ScriptableRenderer& r, RenderingData&) override {
    for (std::size_t i = 0; i < count && i < passes_.size(); ++i) r.enqueue_pass(&passes_[i]);
  }

 private:
  std::vector<EmptyPass> passes_;
};

double thread_cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The four configurations (0 or 20 passes, immediate or graph) take turns frame by frame in one
// loop, so the machine's load drifts over all of them alike. Times are the rendering thread's
// CPU time per frame: the pipeline's own cost, without llvmpipe's raster threads.
void BM_PassOverhead(benchmark::State& state) {
  log::set_stderr(false);
  if (!gpu().device) {
    state.SkipWithError(("no GL context: " + gpu().error).c_str());
    return;
  }
  auto renderer = std::make_shared<RendererAsset>();
  EmptyFeature* feature = renderer->add_feature<EmptyFeature>();
  QualitySettings::current().current_pipeline_asset()->renderer = renderer;
  {
    Scene scene(320, 180, true);
    struct Config {
      std::size_t passes;
      bool graph;
      double us = 0.0;
    };
    Config configs[] = {{0, false}, {20, false}, {0, true}, {20, true}};
    for (auto _ : state) {
      for (Config& c : configs) {
        feature->count = c.passes;
        RenderPipelineSettings::current().use_render_graph = c.graph;
        const double t0 = thread_cpu_us();
        scene.rt->frame(1.0f / 60.0f);
        gpu().device->finish();
        c.us += thread_cpu_us() - t0;
      }
    }
    const double n = static_cast<double>(state.iterations());
    const double i0 = configs[0].us / n, i20 = configs[1].us / n, g0 = configs[2].us / n, g20 = configs[3].us / n;
    state.counters["imm_0_us"] = i0;
    state.counters["imm_20_us"] = i20;
    state.counters["graph_0_us"] = g0;
    state.counters["graph_20_us"] = g20;
    state.counters["imm_us_per_pass"] = (i20 - i0) / 20.0;
    state.counters["graph_us_per_pass"] = (g20 - g0) / 20.0;
    state.counters["graph_over_imm_20"] = i20 > 0.0 ? g20 / i20 : 0.0;
  }
  QualitySettings::current().current_pipeline_asset()->renderer.reset();
  RenderPipelineSettings::reset();
}

void BM_ClearAndBlit(benchmark::State& state) { run(state, true, false); }
void BM_RaceFrame(benchmark::State& state) { run(state, false, false); }
// The same frame with a wait after every stage, so each stage's GPU time is its own.
void BM_RaceFrameStages(benchmark::State& state) { run(state, false, true); }

BENCHMARK(BM_ClearAndBlit)->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaceFrame)->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaceFrameStages)->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassOverhead)->Unit(benchmark::kMicrosecond);

// Prints the race frame as a multiple of the bare frame at each size after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      const double t = r.GetAdjustedRealTime();
      if (name.rfind("BM_ClearAndBlit/", 0) == 0) base_[name.substr(16)] = t;
      else if (name.rfind("BM_RaceFrame/", 0) == 0) race_[name.substr(13)] = t;
      else if (name == "BM_PassOverhead" && r.run_type == Run::RT_Iteration) pass_runs_.push_back(r.counters);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [size, t] : race_)
      if (base_.count(size) && base_[size] > 0.0)
        std::printf("race frame / clear-and-blit frame at %s: %.2f\n", size.c_str(), t / base_[size]);
    for (const auto& c : pass_runs_) {
      auto v = [&](const char* k) { return c.count(k) ? static_cast<double>(c.at(k)) : 0.0; };
      std::printf("empty feature pass, immediate path: %.2f us CPU per pass (20 passes: frame x %.3f)\n",
                  v("imm_us_per_pass"), v("imm_0_us") > 0 ? v("imm_20_us") / v("imm_0_us") : 0.0);
      std::printf("empty feature pass, render graph: %.2f us CPU per pass (20 passes: frame x %.3f)\n",
                  v("graph_us_per_pass"), v("graph_0_us") > 0 ? v("graph_20_us") / v("graph_0_us") : 0.0);
      std::printf("render graph / immediate path, 20 passes: frame x %.3f\n", v("graph_over_imm_20"));
    }
  }

 private:
  std::map<std::string, double> base_, race_;
  std::vector<benchmark::UserCounters> pass_runs_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
