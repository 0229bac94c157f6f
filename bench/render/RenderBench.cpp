// Frame cost of the forward renderer on a small race-like scene: a ground, a car-sized lit box,
// a sun with soft shadows, a point light and a smoke particle system, at 640x360 and 1280x720.
// Each stage's CPU and GPU time (timer queries) is reported as a counter, with the whole frame
// also given as a ratio against a bare clear-and-blit frame measured in the same run, because
// these machines are noisy.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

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

namespace {

using namespace engine;
using namespace engine::render;

struct Gpu {
  std::unique_ptr<GpuContext> context;
  std::unique_ptr<GpuDevice> device;
  std::string error;
  Gpu() {
    context = create_headless_context({}, &error);
    if (context) device = GpuDevice::create(&error);
  }
};

Gpu& gpu() {
  static Gpu g;
  return g;
}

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

void BM_ClearAndBlit(benchmark::State& state) { run(state, true, false); }
void BM_RaceFrame(benchmark::State& state) { run(state, false, false); }
// The same frame with a wait after every stage, so each stage's GPU time is its own.
void BM_RaceFrameStages(benchmark::State& state) { run(state, false, true); }

BENCHMARK(BM_ClearAndBlit)->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaceFrame)->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaceFrameStages)->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond);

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
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [size, t] : race_)
      if (base_.count(size) && base_[size] > 0.0)
        std::printf("race frame / clear-and-blit frame at %s: %.2f\n", size.c_str(), t / base_[size]);
  }

 private:
  std::map<std::string, double> base_, race_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
