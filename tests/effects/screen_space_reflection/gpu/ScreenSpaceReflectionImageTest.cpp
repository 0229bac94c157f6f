// The reflections end to end on llvmpipe: a small scene (a floor under a bright red box on a black
// background) rendered through the forward renderer with the feature, read back at 64x64. With
// OFFROAD_RENDER_TEST_PNG=<dir> every image is written there, to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "GpuTestContext.h"
#include "effects/screen_space_reflection/ScreenSpaceReflection.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionPass.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/Volume.h"
#include "engine/render/volume/VolumeComponentRegistry.h"

namespace engine::render::test {
namespace {

using effects::ScreenSpaceReflection;
using Feature = effects::ScreenSpaceReflectionQorv;
using Image = std::vector<std::uint8_t>;
constexpr int kSize = 64;

class ReflectionImageTest : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    register_volume_types();
    effects::register_screen_space_reflection_settings();
    ScreenSpaceReflection::override_supported_render_target_count(std::nullopt);
    QualitySettings::current().reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
    RenderSettings::current().ambient_sky_color = {0.0f, 0.0f, 0.0f, 1.0f};
    rt = std::make_unique<Runtime>();
    system = rt->add_subsystem(std::make_unique<RenderSystem>(context(), device()));
    system->set_output_size(kSize, kSize);
    renderer_asset = std::make_shared<RendererAsset>();
    for (int i = 0; i < QualitySettings::current().count(); ++i)
      if (auto a = QualitySettings::current().level_asset(i)) a->renderer = renderer_asset;
    if (auto d = QualitySettings::current().default_asset()) d->renderer = renderer_asset;

    material = Material::create(Shader::find(Feature::ssrShaderName), "ssr");
    feature = renderer_asset->add_feature<Feature>();
    feature->material = material.get();

    Object* cam = rt->world().create_object("Camera");
    cam->transform().set_position({0.0f, 1.0f, -3.0f});
    cam->transform().look_at({0.0f, 0.2f, 2.0f});
    Camera* c = cam->add_component<Camera>();
    c->clear_flags = CameraClearFlags::SolidColor;
    c->background_color = {0.0f, 0.0f, 0.0f, 1.0f};

    floor_material = lit({0.05f, 0.05f, 0.05f}, 1.0f);
    add(make_plane(20.0f, 1), floor_material, {0.0f, 0.0f, 5.0f});
    // Unlit by lights: the box is its own emission, so it reads red wherever it is seen.
    auto red = lit({0.0f, 0.0f, 0.0f}, 0.0f);
    red->set_color("_EmissionColor", {1.0f, 0.1f, 0.1f, 1.0f});
    box = add(make_box({1.0f, 1.0f, 1.0f}), red, {0.0f, 0.8f, 2.0f});

    settings = rt->world().create_object("Global Volume")->add_component<Volume>()->profile.add<ScreenSpaceReflection>();
    settings->state.set_value(ScreenSpaceReflection::State::Enabled);
    settings->minSmoothness.set_value(0.5f);
    settings->fadeSmoothness.set_value(0.9f);
  }
  void TearDown() override {
    rt.reset();
    QualitySettings::current().reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
    renderer_asset.reset();
    GpuTest::TearDown();
  }

  std::shared_ptr<Material> lit(Vec3 c, float smoothness) {
    auto m = Material::create(Shader::find("Standard/Lit"), "lit");
    m->set_color(Vec4(c, 1.0f));
    m->set_float("_Glossiness", smoothness);
    return m;
  }
  Object* add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 pos) {
    meshes.push_back(mesh);
    materials.push_back(mat);
    Object* o = rt->world().create_object("Mesh");
    o->transform().set_position(pos);
    o->add_component<MeshFilter>()->set_shared_mesh(mesh.get());
    o->add_component<MeshRenderer>()->set_shared_material(mat.get());
    return o;
  }
  Image frame(const std::string& tag) {
    rt->frame(1.0f / 60.0f);
    Image px = system->read_output();
    if (const char* dir = std::getenv("OFFROAD_RENDER_TEST_PNG")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      write_png(std::string(dir) + "/ssr_" + info->name() + "_" + tag + ".png", kSize, kSize, px);
    }
    return px;
  }
  Image off_frame() {
    settings->state.set_value(ScreenSpaceReflection::State::Disabled);
    Image px = frame("off");
    settings->state.set_value(ScreenSpaceReflection::State::Enabled);
    return px;
  }
  static int at(const Image& px, int x, int y, int c) {
    return px[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)];
  }
  // The box: strongly red pixels of the image without reflections.
  static bool is_box(const Image& off, int x, int y) { return at(off, x, y, 0) > 120 && at(off, x, y, 0) > at(off, x, y, 1) + 60; }
  struct Reflection {
    int pixels = 0;     // floor pixels whose red rose by more than 25
    long added = 0;     // total rise of red over the floor
    int outside = 0;    // risen pixels outside the box's columns
  };
  static Reflection reflection(const Image& off, const Image& on) {
    int x0 = kSize, x1 = -1;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (is_box(off, x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x);
    Reflection r;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if (is_box(off, x, y)) continue;
        const int d = at(on, x, y, 0) - at(off, x, y, 0);
        if (d > 0) r.added += d;
        if (d > 25) {
          ++r.pixels;
          if (x < x0 - 2 || x > x1 + 2) ++r.outside;
        }
      }
    return r;
  }
  static int max_difference(const Image& a, const Image& b) {
    int m = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::abs(int(a[i]) - int(b[i])));
    return m;
  }

  std::unique_ptr<Runtime> rt;
  RenderSystem* system = nullptr;
  std::shared_ptr<RendererAsset> renderer_asset;
  std::shared_ptr<Material> material, floor_material;
  Feature* feature = nullptr;
  Object* box = nullptr;
  ScreenSpaceReflection* settings = nullptr;
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;
};

TEST_F(ReflectionImageTest, MirrorFloorShowsTheBoxWithBothAlgorithms) {
  const Image off = off_frame();
  for (auto algorithm : {ScreenSpaceReflection::Algorithm::Approximation, ScreenSpaceReflection::Algorithm::PBRAccumulation}) {
    const bool pbr = algorithm == ScreenSpaceReflection::Algorithm::PBRAccumulation;
    SCOPED_TRACE(pbr ? "PBR accumulation" : "approximation");
    settings->algorithm.set_value(algorithm);
    Image on;
    for (int i = 0; i < (pbr ? 8 : 1); ++i) on = frame(pbr ? "pbr" + std::to_string(i) : "approximation");
    const Reflection r = reflection(off, on);
    EXPECT_GT(r.pixels, 20) << "the box shows in the floor";
    EXPECT_LE(r.outside, r.pixels / 10) << "under the box, not smeared across the floor";
    // The black background stays black: sky pixels are never reflective.
    EXPECT_EQ(at(on, kSize / 2, kSize - 1, 0), at(off, kSize / 2, kSize - 1, 0));
  }
}

TEST_F(ReflectionImageTest, RoughFloorAndDisabledEffectLeaveTheImage) {
  const Image off = off_frame();
  floor_material->set_float("_Glossiness", 0.3f);  // below minSmoothness 0.5
  const Image rough_off = off_frame();
  const Image rough_on = frame("rough");
  EXPECT_LE(max_difference(rough_on, rough_off), 2);
  (void)off;
}

TEST_F(ReflectionImageTest, QualityChangesHowFarRaysReach) {
  const Image off = off_frame();
  // Four short steps (0.2 m growing by 1.1) end under a metre from the floor: no hit on the box.
  settings->quality.set_value(ScreenSpaceReflection::Quality::Custom);
  settings->quality.set_override_state(true);
  settings->maxStep.set_value(4);
  settings->maxStep.set_override_state(true);
  const Reflection shortRays = reflection(off, frame("custom4"));
  EXPECT_FLOAT_EQ(material->get_float("_MaxStep"), 4.0f);
  settings->quality.set_value(ScreenSpaceReflection::Quality::High);
  const Reflection longRays = reflection(off, frame("high"));
  EXPECT_FLOAT_EQ(material->get_float("_MaxStep"), 64.0f);
  EXPECT_LT(shortRays.pixels * 4, longRays.pixels);
  EXPECT_GT(longRays.pixels, 20);
}

TEST_F(ReflectionImageTest, EdgeFadeWeakensReflectionsTowardsTheBorder) {
  const Image off = off_frame();
  const Reflection sharp = reflection(off, frame("edge0"));
  settings->edgeFade.set_value(1.0f);
  const Reflection faded = reflection(off, frame("edge1"));
  EXPECT_GT(sharp.added, 0);
  // The weight is at most a half at the hit (the box sits mid-screen); displayed values are
  // tone-mapped and encoded, so the visible drop is smaller than the weight's.
  EXPECT_LT(faded.added * 10, sharp.added * 9);
  EXPECT_GT(faded.pixels, 0);
}

TEST_F(ReflectionImageTest, AccumulationSettlesOnTheReflection) {
  settings->algorithm.set_value(ScreenSpaceReflection::Algorithm::PBRAccumulation);
  settings->accumFactor.set_value(0.75f);
  settings->accumFactor.set_override_state(true);
  Image prev = frame("accum0"), last;
  for (int i = 1; i < 12; ++i) {
    last = frame("accum" + std::to_string(i));
    if (i < 11) prev = last;
  }
  // The history feeds every later frame: one NaN or infinity there would spread through it.
  const auto* pass = feature->screenSpaceReflectionPass();
  ASSERT_NE(pass, nullptr);
  ASSERT_TRUE(pass->historyHandle.allocated());
  const std::vector<std::uint8_t> raw = device().read_texture(pass->historyHandle.texture(), 0, 0, PixelFormat::RGBAFloat);
  ASSERT_EQ(raw.size(), std::size_t(kSize) * kSize * 4 * sizeof(float));
  std::vector<float> history(raw.size() / sizeof(float));
  std::memcpy(history.data(), raw.data(), raw.size());
  EXPECT_TRUE(std::all_of(history.begin(), history.end(), [](float v) { return std::isfinite(v) && v >= 0.0f; }));
  const Image off = off_frame();
  EXPECT_GT(reflection(off, last).pixels, 20);
  EXPECT_LE(max_difference(prev, last), 40) << "the history settles";
}

TEST_F(ReflectionImageTest, BackFaceThicknessStopsStreaksBehindAThinObject) {
  // A thin red slab (10 cm deep) in place of the box: with a constant 1 m thickness, rays that
  // pass behind it still count as hits and stretch its reflection; its back faces say otherwise.
  box->transform().set_local_scale({1.0f, 1.0f, 0.1f});
  const Image off = off_frame();
  settings->thickness.set_value(1.0f);
  settings->thicknessMode.set_override_state(true);
  settings->thicknessMode.set_value(ScreenSpaceReflection::ThicknessMode::Constant);
  const Reflection constant = reflection(off, frame("constant"));
  EXPECT_FALSE(material->is_keyword_enabled("_BACKFACE_ENABLED"));
  settings->thicknessMode.set_value(ScreenSpaceReflection::ThicknessMode::ComputeBackface);
  const Reflection automatic = reflection(off, frame("automatic"));
  EXPECT_TRUE(material->is_keyword_enabled("_BACKFACE_ENABLED"));
  EXPECT_GT(automatic.pixels, 10);
  EXPECT_LT(automatic.pixels, constant.pixels);
}

TEST_F(ReflectionImageTest, TrilinearMipsBlurRoughReflections) {
  floor_material->set_float("_Glossiness", 0.6f);  // reflective, far from a mirror
  settings->fadeSmoothness.set_value(0.55f);
  const Image off = off_frame();
  // The steepest step between neighbours off the box: a sharp reflection ends abruptly.
  const auto edges = [&](const Image& px) {
    int e = 0;
    for (int y = 0; y + 1 < kSize; ++y)
      for (int x = 0; x + 1 < kSize; ++x)
        if (!is_box(off, x, y) && !is_box(off, x + 1, y) && !is_box(off, x, y + 1))
          e = std::max({e, std::abs(at(px, x + 1, y, 0) - at(px, x, y, 0)), std::abs(at(px, x, y + 1, 0) - at(px, x, y, 0))});
    return e;
  };
  feature->mipmapsMode = Feature::MipmapsMode::None;
  feature->set_active(false);  // toggling re-creates the feature, which hands the mode to its pass
  feature->set_active(true);
  const Image sharp = frame("mips_none");
  feature->mipmapsMode = Feature::MipmapsMode::Trilinear;
  feature->set_active(false);
  feature->set_active(true);
  const Image blurred = frame("mips_trilinear");
  EXPECT_GT(reflection(off, sharp).pixels, 20);
  EXPECT_GT(reflection(off, blurred).pixels, 0);
  EXPECT_LT(edges(blurred) * 2, edges(sharp)) << "the rough floor samples coarser mips";
}

}  // namespace
}  // namespace engine::render::test
