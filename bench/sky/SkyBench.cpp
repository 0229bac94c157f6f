// CPU cost of the sky's dynamic ambient rebuild: RenderSky in the 64 directions the set-up pass
// samples, every frame and camera in the dynamic ambient mode. The baseline, measured in the same
// iterations because these machines are noisy, is 64 sun attenuations: one closed-form optical
// depth each, the unit of work that every sample of the rebuild repeats. "rebuild_per_baseline"
// is the rebuild's cost in those units: each direction does 4 samples of attenuation plus
// scattering, so a ratio of about 4 to 5 is expected (4.7 for EarthAdvanced, 3.8 for Custom, at
// about 22 us per rebuild, in a release build of the first version); far above means the model
// grew a hidden cost.
//
// GPU side (a headless GL context; llvmpipe on CI machines):
//   BM_SkyFrame        a small race-like scene at 640x360 and 1280x720 without the sky feature
//                      (the procedural skybox), and with it on the immediate path and on the
//                      render graph; the report prints each sky frame as a multiple of the frame
//                      without it, and "steady_recomputes" counts frames of the loop that rebuilt
//                      the scattering tables (0 expected: nothing changes between frames).
//   BM_Precomputation  High and Low: a frame whose PhysicallyBasedSky changed (so the tables are
//                      rebuilt) against a steady frame of the same scene in the same iteration;
//                      "recompute_ms" is the difference, the cost of one rebuild.
#include "bench/common/BenchScene.h"
#include "effects/sky/Fog.h"
#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/sky/SkyVolumeTypes.h"
#include "effects/sky/VisualEnvironment.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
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
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/RenderFeature.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/Volume.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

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


// ---- GPU: the feature in a frame ------------------------------------------------------------------

using namespace engine::render;
using effects::PhysicallyBasedSkyQorv;

using bench::gpu;

// A ground, a car-sized box and a sun; with `sky` a global volume choosing the physically based
// sky (height fog on, dynamic ambient: every sky pass runs), else the procedural skybox alone.
struct SkyScene {
  std::unique_ptr<engine::Runtime> rt;
  RenderSystem* system = nullptr;
  std::shared_ptr<RendererAsset> renderer = std::make_shared<RendererAsset>();
  PhysicallyBasedSkyQorv* feature = nullptr;
  effects::PhysicallyBasedSky* settings = nullptr;
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;

  SkyScene(int w, int h, bool sky, PhysicallyBasedSkyQorv::PrecomputationQualityMode quality, bool graph) {
    engine::register_volume_types();
    effects::register_sky_volume_types();
    RenderPipelineSettings::current().use_render_graph = graph;
    QualitySettings::current().current_pipeline_asset()->renderer = renderer;
    rt = std::make_unique<engine::Runtime>();
    system = rt->add_subsystem(std::make_unique<RenderSystem>(*gpu().context, *gpu().device));
    system->set_output_size(w, h);
    engine::World& world = rt->world();
    auto fallback = Material::create(Shader::find("Skybox/Procedural"), "sky");
    materials.push_back(fallback);
    RenderSettings::current().skybox = fallback.get();
    engine::Object* cam = world.create_object("Camera");
    cam->transform().set_position({-6, 2, -8});
    cam->transform().look_at(engine::Vec3(0, 1.5f, 20));
    Camera* c = cam->add_component<Camera>();
    c->clear_flags = CameraClearFlags::Skybox;
    c->far_clip = 2000.0f;
    engine::Object* sun = world.create_object("Sun");
    sun->transform().set_euler_angles({30, -30, 0});
    Light* l = sun->add_component<Light>();
    l->shadows = LightShadows::Soft;
    RenderSettings::current().sun = l;
    auto lit = Shader::find("Standard/Lit");
    auto add = [&](std::shared_ptr<Mesh> mesh, engine::Color col, engine::Vec3 pos) {
      auto m = Material::create(lit, "lit");
      m->set_color(col.vec4());
      meshes.push_back(mesh);
      materials.push_back(m);
      engine::Object* o = world.create_object("Mesh");
      o->transform().set_position(pos);
      o->add_component<MeshFilter>()->set_shared_mesh(mesh.get());
      o->add_component<MeshRenderer>()->set_shared_material(m.get());
    };
    add(make_plane(400.0f, 16), {0.35f, 0.3f, 0.25f, 1}, {0, 0, 0});
    add(make_box({1.9f, 1.4f, 4.2f}), {0.8f, 0.1f, 0.1f, 1}, {0, 0.7f, 0});
    if (!sky) return;
    feature = renderer->add_feature<PhysicallyBasedSkyQorv>();
    feature->m_Shader = Shader::find(PhysicallyBasedSkyQorv::k_PbrSkyShaderName);
    feature->m_LutShader = Shader::find(PhysicallyBasedSkyQorv::k_PbrSkyLutShaderName);
    feature->m_Precomputation = quality;
    feature->m_FallbackSkyMaterial = fallback.get();
    engine::Volume* v = world.create_object("Sky")->add_component<engine::Volume>();
    auto* env = v->profile.add<effects::VisualEnvironment>();
    env->skyType.set_value(4);
    env->skyType.set_override_state(true);
    settings = v->profile.add<effects::PhysicallyBasedSky>();
    auto* fog = v->profile.add<effects::Fog>();
    fog->enabled.set_value(true);
    fog->enabled.set_override_state(true);
  }
  ~SkyScene() {
    rt.reset();
    QualitySettings::current().current_pipeline_asset()->renderer.reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
  }
  void frame() {
    rt->frame(1.0f / 60.0f);
    gpu().device->finish();
  }
};

// Only a rebuild of the tables writes this global, one slice at a time.
const int kSliceId = shader_property_id("PBSky_TableCoord_Z");

// Args: width, height, mode (0 without the feature, 1 immediate path, 2 render graph).
void BM_SkyFrame(benchmark::State& state) {
  engine::log::set_stderr(false);
  if (!gpu().device) {
    state.SkipWithError(("no GL context: " + gpu().error).c_str());
    return;
  }
  const int mode = static_cast<int>(state.range(2));
  SkyScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), mode != 0,
                 PhysicallyBasedSkyQorv::PrecomputationQualityMode::Low, mode == 2);
  for (int i = 0; i < 4; ++i) scene.frame();  // shaders built; the graph's second table pass done
  int recomputes = 0;
  for (auto _ : state) {
    ShaderGlobals::set_int(kSliceId, -1);
    scene.frame();
    if (ShaderGlobals::get_int(kSliceId, -1) != -1) ++recomputes;
  }
  state.counters["steady_recomputes"] = recomputes;
}

// Arg: quality (0 High, 1 Low).
void BM_Precomputation(benchmark::State& state) {
  engine::log::set_stderr(false);
  if (!gpu().device) {
    state.SkipWithError(("no GL context: " + gpu().error).c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  SkyScene scene(320, 180, true, static_cast<PhysicallyBasedSkyQorv::PrecomputationQualityMode>(state.range(0)), false);
  for (int i = 0; i < 3; ++i) scene.frame();
  double changed_ms = 0.0, steady_ms = 0.0;
  float exposure = 0.0f;
  for (auto _ : state) {
    exposure = exposure == 0.0f ? 0.001f : 0.0f;  // any PhysicallyBasedSky change rebuilds the tables
    scene.settings->exposure.set_value(exposure);
    scene.settings->exposure.set_override_state(true);
    const auto t0 = Clock::now();
    scene.frame();
    const auto t1 = Clock::now();
    state.PauseTiming();
    scene.frame();
    const auto t2 = Clock::now();
    state.ResumeTiming();
    changed_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    steady_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["recompute_ms"] = (changed_ms - steady_ms) / n;
  state.counters["steady_frame_ms"] = steady_ms / n;
}

BENCHMARK(BM_SkyFrame)
    ->ArgsProduct({{640}, {360}, {0, 1, 2}})
    ->ArgsProduct({{1280}, {720}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Precomputation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints each sky frame as a multiple of the frame without the feature, per size and path.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      if (name.rfind("BM_SkyFrame/", 0) != 0 || r.run_type != Run::RT_Iteration) continue;
      const std::string args = name.substr(12);
      const std::size_t last = args.rfind('/');
      frames_[args.substr(0, last)][std::stoi(args.substr(last + 1))] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [size, t] : frames_) {
      if (!t.count(0) || t.at(0) <= 0.0) continue;
      for (int mode : {1, 2})
        if (t.count(mode))
          std::printf("sky frame / frame without the sky at %s, %s: %.2f\n", size.c_str(),
                      mode == 1 ? "immediate path" : "render graph", t.at(mode) / t.at(0));
    }
  }

 private:
  std::map<std::string, std::map<int, double>> frames_;
};

}  // namespace

int main(int argc, char** argv) {
  engine::log::set_stderr(false);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
