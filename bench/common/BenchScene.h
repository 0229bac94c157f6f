#pragma once
// What the rendering benchmarks share: one headless GPU context for the process, and a small
// race-like scene (a runtime with a render system, a renderer asset every quality level uses, a
// camera clearing to a procedural skybox, a shadow-casting sun, lit meshes) that each benchmark
// dresses with its own feature and volume.

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuContext.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/pipeline/RenderFeature.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct BenchGpu {
  std::unique_ptr<engine::render::GpuContext> context;
  std::unique_ptr<engine::render::GpuDevice> device;
  std::string error;  // why there is no device
  BenchGpu() {
    context = engine::render::create_headless_context({}, &error);
    if (context) device = engine::render::GpuDevice::create(&error);
  }
};

// The process's context, made on first use.
inline BenchGpu& gpu() {
  static BenchGpu g;
  return g;
}

struct BenchScene {
  std::unique_ptr<engine::Runtime> rt;
  engine::render::RenderSystem* system = nullptr;
  std::shared_ptr<engine::render::RendererAsset> renderer_asset = std::make_shared<engine::render::RendererAsset>();
  std::vector<std::shared_ptr<engine::render::Mesh>> meshes;
  std::vector<std::shared_ptr<engine::render::Material>> materials;
  engine::render::Camera* camera = nullptr;
  engine::render::Light* sun = nullptr;
  engine::render::Material* skybox = nullptr;

  // A width×height output; every quality level's asset (and the default) renders with
  // `renderer_asset`.
  BenchScene(int width, int height) {
    using namespace engine::render;
    QualitySettings::current().reset();
    rt = std::make_unique<engine::Runtime>();
    system = rt->add_subsystem(std::make_unique<RenderSystem>(*gpu().context, *gpu().device));
    system->set_output_size(width, height);
    for (int i = 0; i < QualitySettings::current().count(); ++i)
      if (auto a = QualitySettings::current().level_asset(i)) a->renderer = renderer_asset;
    if (auto d = QualitySettings::current().default_asset()) d->renderer = renderer_asset;
  }
  ~BenchScene() {
    rt.reset();
    engine::render::RenderSettings::reset();
    engine::render::QualitySettings::current().reset();
  }
  BenchScene(const BenchScene&) = delete;
  BenchScene& operator=(const BenchScene&) = delete;

  // A camera at `position` looking at `target`, clearing to a procedural skybox, and a soft-shadowed
  // sun at Euler angles `sun_euler` (degrees), made the scene's sun.
  void add_camera_sky_and_sun(engine::Vec3 position, engine::Vec3 target, engine::Vec3 sun_euler) {
    using namespace engine::render;
    engine::World& world = rt->world();
    engine::Object* cam = world.create_object("Camera");
    cam->transform().set_position(position);
    cam->transform().look_at(target);
    camera = cam->add_component<Camera>();
    camera->clear_flags = CameraClearFlags::Skybox;
    auto sky = Material::create(Shader::find("Skybox/Procedural"), "sky");
    materials.push_back(sky);
    skybox = sky.get();
    RenderSettings::current().skybox = engine::Ref<Material>(skybox);
    engine::Object* s = world.create_object("Sun");
    s->transform().set_euler_angles(sun_euler);
    sun = s->add_component<Light>();
    sun->shadows = LightShadows::Soft;
    RenderSettings::current().sun = sun;
  }

  // A "Standard/Lit" mesh object; the material is returned for further settings.
  engine::render::Material* add_lit(const char* name, std::shared_ptr<engine::render::Mesh> mesh,
                                    engine::Color color, engine::Vec3 position) {
    using namespace engine::render;
    auto m = Material::create(Shader::find("Standard/Lit"), name);
    m->set_color(color.vec4());
    meshes.push_back(mesh);
    materials.push_back(m);
    engine::Object* o = rt->world().create_object(name);
    o->transform().set_position(position);
    o->add_component<MeshFilter>()->set_shared_mesh(mesh.get());
    o->add_component<MeshRenderer>()->set_shared_material(m.get());
    return m.get();
  }

  // One frame of 1/60 s, waited for on the GPU; its wall time in milliseconds.
  double timed_frame_ms() {
    const auto t0 = std::chrono::steady_clock::now();
    rt->frame(1.0f / 60.0f);
    gpu().device->finish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
};

}  // namespace bench
