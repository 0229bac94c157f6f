#pragma once
// A small scene rendered through the real renderer with the sky feature on llvmpipe: a camera,
// a sun designated in the render settings, a ground, a few boxes, and one global volume with
// VisualEnvironment (sky type 4 overridden), PhysicallyBasedSky and Fog. Low precomputation and
// a 64 x 64 output keep every frame short. With OFFROAD_RENDER_TEST_PNG=<dir> frames are also
// written there as PNGs to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../engine/render/GpuTestContext.h"
#include "effects/sky/AmbientProbePass.h"
#include "effects/sky/Fog.h"
#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/sky/SkyViewLUTPass.h"
#include "effects/sky/SkyVolumeTypes.h"
#include "effects/sky/VisualEnvironment.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/pipeline/RenderFeature.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/Volume.h"

namespace effects::test {

using namespace engine;
using namespace engine::render;

class SkyGpuTest : public engine::render::test::GpuTest {
 public:
  static constexpr int kSize = 64;
  static Vec3 at(const std::vector<float>& img, int x, int y, int w = kSize) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return i + 2 < img.size() ? Vec3(img[i], img[i + 1], img[i + 2]) : Vec3(-1.0f);
  }

 protected:

  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    register_volume_types();
    register_sky_volume_types();
    QualitySettings::current().reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
    rt = std::make_unique<Runtime>();
    system = rt->add_subsystem(std::make_unique<RenderSystem>(context(), device()));
    system->set_output_size(kSize, kSize);
    renderer_asset = std::make_shared<RendererAsset>();
    for (int i = 0; i < QualitySettings::current().count(); ++i)
      if (auto a = QualitySettings::current().level_asset(i)) a->renderer = renderer_asset;
    if (auto d = QualitySettings::current().default_asset()) d->renderer = renderer_asset;

    fallback = Material::create(Shader::find("Skybox/Procedural"), "Fallback Sky");
    feature = renderer_asset->add_feature<PhysicallyBasedSkyQorv>();
    feature->m_Shader = Shader::find(PhysicallyBasedSkyQorv::k_PbrSkyShaderName);
    feature->m_LutShader = Shader::find(PhysicallyBasedSkyQorv::k_PbrSkyLutShaderName);
    feature->m_Precomputation = PhysicallyBasedSkyQorv::PrecomputationQualityMode::Low;
    feature->m_FallbackSkyMaterial = fallback.get();
    RenderSettings::current().skybox = fallback.get();

    Object* sun_object = rt->world().create_object("Sun");
    sun = sun_object->add_component<Light>();
    sun->shadows = LightShadows::Soft;
    RenderSettings::current().sun = sun;
    set_sun_elevation(60.0f, 30.0f);

    Object* v = rt->world().create_object("Sky Volume");
    volume = v->add_component<Volume>();
    env = volume->profile.add<VisualEnvironment>();
    env->skyType.set_value(4);
    env->skyType.set_override_state(true);
    sky = volume->profile.add<PhysicallyBasedSky>();
    // A brighter sky than the physical default, so the 8-bit screenshots show its colours.
    sky->exposure.set_value(3.0f);
    sky->exposure.set_override_state(true);
    fog = volume->profile.add<Fog>();
  }

  void TearDown() override {
    rt.reset();
    QualitySettings::current().reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
    SystemInfo::reset_overrides();
    renderer_asset.reset();
    materials.clear();
    meshes.clear();
    fallback.reset();
    GpuTest::TearDown();
  }

  // Sun direction by elevation above the horizon and azimuth (degrees, from +z towards +x).
  void set_sun_elevation(float elevation, float azimuth) {
    const float e = glm::radians(elevation), a = glm::radians(azimuth);
    const Vec3 towards_sun(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a));
    sun->transform().set_forward(-towards_sun);
  }
  Vec3 towards_sun() const { return -sun->transform().forward(); }

  Camera* make_camera(Vec3 pos, Vec3 target, CameraType type = CameraType::Game) {
    Object* o = rt->world().create_object("Camera");
    o->transform().set_position(pos);
    o->transform().look_at(target);
    Camera* c = o->add_component<Camera>();
    c->clear_flags = CameraClearFlags::Skybox;
    c->far_clip = 3000.0f;
    c->field_of_view = 70.0f;
    c->camera_type = type;
    return c;
  }
  MeshRenderer* add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 pos, Vec3 scale = Vec3(1.0f)) {
    meshes.push_back(mesh);
    materials.push_back(mat);
    Object* o = rt->world().create_object("Mesh");
    o->transform().set_position(pos);
    o->transform().set_local_scale(scale);
    o->add_component<MeshFilter>()->set_shared_mesh(mesh.get());
    MeshRenderer* r = o->add_component<MeshRenderer>();
    r->set_shared_material(mat.get());
    return r;
  }
  std::shared_ptr<Material> lit(Color c, float gloss = 0.2f) {
    auto m = Material::create(Shader::find("Standard/Lit"), "lit");
    m->set_color(c.vec4());
    m->set_float("_Glossiness", gloss);
    return m;
  }
  // A ground and boxes at 10, 100 and 1000 m along +z, each in view of a camera at (0, 2, 0)
  // looking at (0, 12, 100).
  static inline const Vec3 kNearBox{-2.5f, 1.5f, 10.0f}, kMiddleBox{15.0f, 10.0f, 100.0f}, kFarBox{-450.0f, 200.0f, 1000.0f};
  void scene() {
    add(make_plane(1.0f, 1), lit({0.35f, 0.3f, 0.25f}, 0.0f), {0, 0, 1000}, Vec3(4000.0f, 1.0f, 4000.0f));
    add(make_box(), lit({0.8f, 0.15f, 0.1f}), kNearBox, Vec3(3.0f));
    add(make_box(), lit({0.1f, 0.6f, 0.2f}), kMiddleBox, Vec3(20.0f));
    add(make_box(), lit({0.8f, 0.8f, 0.8f}), kFarBox, Vec3(160.0f));
  }

  // One frame; the tonemapped output, also written as a PNG when asked.
  std::vector<std::uint8_t> frame(const std::string& label = {}) {
    rt->frame(1.0f / 60.0f);
    auto px = system->read_output();
    if (const char* dir = std::getenv("OFFROAD_RENDER_TEST_PNG")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string name = std::string(dir) + "/sky_" + info->name() + (label.empty() ? "" : "_" + label) + "_" +
                               std::to_string(frames_++) + ".png";
      write_png(name, kSize * 4, kSize * 4, upscaled(px, kSize, 4));
    }
    return px;
  }
  // With OFFROAD_RENDER_TEST_PNG set, writes a cube face (RGB floats, 128 x 128) tonemapped
  // (x / (1 + x), then sRGB) and flipped so the face shows upright as its view sees it.
  static void write_face_png(const std::string& label, const std::vector<float>& rgb, int size = 128) {
    const char* dir = std::getenv("OFFROAD_RENDER_TEST_PNG");
    if (!dir || rgb.size() < static_cast<std::size_t>(size * size * 3)) return;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size * 4));
    for (int i = 0; i < size * size; ++i)
      for (int c = 0; c < 4; ++c) {
        const float x = c == 3 ? 1.0f : rgb[static_cast<std::size_t>(i * 3 + c)];
        const float v = c == 3 ? 1.0f : linear_to_gamma(x / (1.0f + x));
        px[static_cast<std::size_t>(i * 4 + c)] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
      }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    write_png(std::string(dir) + "/sky_" + info->name() + "_" + label + ".png", size, size, px, false);
  }
  // Nearest-neighbour enlargement, so the small test frames can be looked at.
  static std::vector<std::uint8_t> upscaled(const std::vector<std::uint8_t>& px, int size, int k) {
    std::vector<std::uint8_t> out(px.size() * static_cast<std::size_t>(k * k));
    const int big = size * k;
    for (int y = 0; y < big; ++y)
      for (int x = 0; x < big; ++x)
        for (int c = 0; c < 4; ++c)
          out[(static_cast<std::size_t>(y) * big + x) * 4 + c] = px[(static_cast<std::size_t>(y / k) * size + x / k) * 4 + c];
    return out;
  }
  // The camera's HDR colour after the frame (linear, before tonemapping), RGBA floats.
  std::vector<float> hdr(const Camera* c) {
    const CameraTargets* t = system->renderer().targets_of(c);
    if (!t) return {};
    auto bytes = device().read_texture(t->color, 0, -1, PixelFormat::RGBAFloat);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
  }
  // One face of a cube as RGB floats.
  std::vector<float> face(TextureHandle cube, int f, int mip = 0) {
    auto bytes = device().read_texture(cube, mip, f, PixelFormat::RGBFloat);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
  }

  std::unique_ptr<Runtime> rt;
  RenderSystem* system = nullptr;
  std::shared_ptr<RendererAsset> renderer_asset;
  PhysicallyBasedSkyQorv* feature = nullptr;
  std::shared_ptr<Material> fallback;
  Light* sun = nullptr;
  Volume* volume = nullptr;
  VisualEnvironment* env = nullptr;
  PhysicallyBasedSky* sky = nullptr;
  Fog* fog = nullptr;
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;
  int frames_ = 0;
};

}  // namespace effects::test
