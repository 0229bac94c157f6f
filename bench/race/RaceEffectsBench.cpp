// Race-effect costs: rebuilding the skid-mark mesh with a full ring, and one dent on a car body.

#include "effects/skid_marks/Skidmarks_Manager.h"
#include "engine/app/EngineSetup.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/GameTypes.h"
#include "game/car/CarDamage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

struct Scene {
  Scene() {
    engine::register_engine_types();
    game::register_game_types();
    runtime = std::make_unique<engine::Runtime>();
  }
  engine::World& world() { return runtime->world(); }
  std::unique_ptr<engine::Runtime> runtime;
};

// A full ring: several strips winding over the ground, every section but the strip starts a quad.
void BM_SkidMarkRebuildAtMaxMarks(benchmark::State& state) {
  Scene scene;
  engine::Object* o = scene.world().create_object("Skidmarks");
  o->add_component<engine::render::MeshFilter>();
  auto* marks = o->add_component<Quenlar::Skidmarks_Manager>();
  int last = -1;
  for (int k = 0; k < marks->maxMarks + 100; ++k) {
    if (k % 200 == 0) last = -1;  // a new strip
    const float a = float(k) * 0.05f;
    last = marks->AddSkidMark({20.0f * std::cos(a), 0.0f, 20.0f * std::sin(a)}, {0, 1, 0}, 0.6f, last);
  }
  for (auto _ : state) {
    marks->rebuild_mesh();
    benchmark::DoNotOptimize(o->get_component<engine::render::MeshFilter>()->mesh()->vertices().data());
  }
  state.counters["quads"] = double(o->get_component<engine::render::MeshFilter>()->mesh()->vertices().size() / 4);
}
BENCHMARK(BM_SkidMarkRebuildAtMaxMarks)->Unit(benchmark::kMicrosecond);

// A 5,000-vertex body (a 50 x 100 grid over the car's top and front), hit head-on at full force.
void BM_DamageImpact5000Vertices(benchmark::State& state) {
  Scene scene;
  engine::World& w = scene.world();
  w.begin_load();
  engine::Object* car = w.create_object("Car");
  auto mesh = std::make_shared<engine::render::Mesh>();
  std::vector<engine::Vec3> vertices;
  for (int z = 0; z < 100; ++z)
    for (int x = 0; x < 50; ++x) vertices.push_back({-0.9f + 1.8f * float(x) / 49.0f, 1.0f, -2.0f + 4.0f * float(z) / 99.0f});
  mesh->set_vertices(std::move(vertices));
  w.create_object("Body", car)->add_component<engine::render::MeshFilter>()->set_mesh(mesh);
  auto* damage = car->add_component<Quenlar::CarDamage>();
  w.end_load();
  scene.runtime->frame(0.02f);
  for (auto _ : state) {
    damage->OnMeshForce({0.0f, 1.0f, 2.0f}, 0.01f);
    benchmark::DoNotOptimize(mesh->vertices().data());
  }
}
BENCHMARK(BM_DamageImpact5000Vertices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
