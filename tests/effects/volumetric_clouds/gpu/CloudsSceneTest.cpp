// The clouds in a real renderer on llvmpipe: a small scene (sun, procedural skybox, ground, a
// box) with the clouds feature at half resolution, looked at through the tonemapped output.
// With OFFROAD_RENDER_TEST_PNG=<dir> every frame is also written there as a PNG.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effects/sky/AmbientProbePass.h"
#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/sky/SkyVolumeTypes.h"
#include "effects/sky/VisualEnvironment.h"
#include "effects/volumetric_clouds/CloudNoise.h"
#include "effects/volumetric_clouds/VolumetricClouds.h"
#include "effects/volumetric_clouds/VolumetricCloudsAmbientPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"
#include "effects/volumetric_clouds/VolumetricCloudsShadowsPass.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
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
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/Volume.h"
#include "tests/engine/render/GpuTestContext.h"

using namespace engine;
using namespace engine::render;
using effects::VolumetricClouds;
using effects::VolumetricCloudsQorv;
using Preset = effects::volumetric_clouds::CloudPresets;

namespace {

using Image = std::vector<std::uint8_t>;

// Mean absolute difference per channel (0..255) over the pixels where `mask` holds.
template <class Mask> double mean_difference(const Image& a, const Image& b, int w, Mask mask) {
  // Both images must have the same size, since b is read at positions worked out from a. The
  // result is 0 when the mask holds nowhere, so a test that expects a small difference has to make
  // sure its mask is not empty.
  double sum = 0.0;
  int n = 0;
  // Four bytes per pixel: 36864 bytes at width 128 give 9216 pixels and 72 rows.
  const int h = static_cast<int>(a.size() / 4) / w;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!mask(x, y)) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      for (int c = 0; c < 3; ++c) sum += std::abs(int(a[i + c]) - int(b[i + c]));
      // Counts channels, not pixels, because the sum above takes red, green and blue separately
      // and leaves alpha out.
      n += 3;
    }
  return n ? sum / n : 0.0;
}
template <class Mask> int max_difference(const Image& a, const Image& b, int w, Mask mask) {
  // The largest single channel difference finds one wrong pixel that a mean over the frame would
  // hide. Like the mean, it is 0 for an empty mask.
  int m = 0;
  const int h = static_cast<int>(a.size() / 4) / w;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!mask(x, y)) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(int(a[i + c]) - int(b[i + c])));
    }
  return m;
}
template <class Mask> double mean_luminance(const Image& a, int w, Mask mask) {
  double sum = 0.0;
  int n = 0;
  const int h = static_cast<int>(a.size() / 4) / w;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!mask(x, y)) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      // The Rec. 709 weights add up to 1, so the result stays within 0..255. They are applied to
      // the stored output bytes without converting them to linear light first.
      sum += 0.2126 * a[i] + 0.7152 * a[i + 1] + 0.0722 * a[i + 2];
      ++n;
    }
  return n ? sum / n : 0.0;
}
const auto kAll = [](int, int) { return true; };

// Sets up the sun, the sky and the clouds volume but no camera, so a test that renders first calls
// make_camera. Settings made in a test last until TearDown, which is why tests that loop over both
// recording paths put values back themselves.
class CloudsSceneTest : public test::GpuTest {
 public:
  // The frame comparisons and the enlargement in frame() index pixels with these numbers, so they
  // must be the size given to the render system.
  static constexpr int kWidth = 128, kHeight = 72;

 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    register_volume_types();
    effects::register_volumetric_clouds_settings();
    QualitySettings::current().reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
    rt = std::make_unique<Runtime>();
    system = rt->add_subsystem(std::make_unique<RenderSystem>(context(), device()));
    system->set_output_size(kWidth, kHeight);
    renderer_asset = std::make_shared<RendererAsset>();
    for (int i = 0; i < QualitySettings::current().count(); ++i)
      if (auto a = QualitySettings::current().level_asset(i)) a->renderer = renderer_asset;
    if (auto d = QualitySettings::current().default_asset()) d->renderer = renderer_asset;

    material = Material::create(Shader::find(VolumetricCloudsQorv::shaderName), "Volumetric Clouds");
    feature = renderer_asset->add_feature<VolumetricCloudsQorv>();
    feature->material = material.get();
    // The clouds are traced at 64 by 36 and scaled up, so one traced texel covers two output
    // pixels each way.
    feature->resolutionScale = 0.5f;

    skybox = Material::create(Shader::find("Skybox/Procedural"), "Sky");
    // The render settings hold a plain pointer; the fixture's member owns the sky material.
    RenderSettings::current().skybox = skybox.get();
    Object* sunObject = rt->world().create_object("Sun");
    sun = sunObject->add_component<Light>();
    sun->shadows = LightShadows::Soft;
    sun->intensity = 1.5f;
    RenderSettings::current().sun = sun;
    set_sun(60.0f, 30.0f);

    Object* v = rt->world().create_object("Clouds Volume");
    clouds = v->add_component<Volume>()->profile.add<VolumetricClouds>();
    clouds->state.set_value(true);
    set(clouds->temporalAccumulationFactor, 0.0f);  // single frames are deterministic
  }
  // The runtime is dropped before the meshes and materials, because its mesh components were given
  // plain pointers to them in add().
  void TearDown() override {
    rt.reset();
    QualitySettings::current().reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
    SystemInfo::reset_overrides();
    ShaderGlobals::clear();
    renderer_asset.reset();
    meshes.clear();
    materials.clear();
    GpuTest::TearDown();
  }

  // Sets the value and switches its override on; both are needed for the volume to apply it. The
  // value type is left to the parameter, so floats, booleans and enums go through the same helper.
  template <class P, class V> static void set(P& parameter, V value) {
    parameter.set_value(value);
    parameter.set_override_state(true);
  }
  void preset(Preset p) {
    // The value goes through set_cloudPreset instead of set(), so the override has to be switched
    // on separately.
    clouds->m_CloudPreset.set_override_state(true);
    clouds->set_cloudPreset(p);
  }
  // Sun by elevation above the horizon and azimuth from +z towards +x, degrees.
  void set_sun(float elevation, float azimuth) {
    const float e = glm::radians(elevation), a = glm::radians(azimuth);
    // The light's forward is the way its rays travel, so the direction to the sun is negated. At
    // elevation 60 and azimuth 30 the sun stands towards (0.25, 0.87, 0.43) and the light points
    // to (-0.25, -0.87, -0.43). An elevation of 90 points straight down.
    sun->transform().set_forward(-Vec3(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)));
  }
  Camera* make_camera(Vec3 pos, Vec3 target) {
    Object* o = rt->world().create_object("Camera");
    o->transform().set_position(pos);
    // Turning comes after moving, since the direction to the target depends on where the camera
    // stands.
    o->transform().look_at(target);
    Camera* c = o->add_component<Camera>();
    c->clear_flags = CameraClearFlags::Skybox;
    // The far plane is nearer than a cloud layer that starts at 1200 m, so with this value the
    // clouds lie beyond the range of the scene depth.
    c->far_clip = 1000.0f;
    c->field_of_view = 60.0f;
    return c;
  }
  Object* add(std::shared_ptr<Mesh> mesh, Color color, Vec3 pos, Vec3 scale) {
    auto m = Material::create(Shader::find("Standard/Lit"), "lit");
    m->set_color(color.vec4());
    // No gloss, so the box and the ground show their own colour without a highlight that moves
    // with the view.
    m->set_float("_Glossiness", 0.0f);
    // The components below get plain pointers, so the fixture keeps the mesh and the material
    // until the runtime is gone.
    meshes.push_back(mesh);
    materials.push_back(m);
    Object* o = rt->world().create_object("Mesh");
    o->transform().set_position(pos);
    o->transform().set_local_scale(scale);
    o->add_component<MeshFilter>()->set_shared_mesh(mesh.get());
    o->add_component<MeshRenderer>()->set_shared_material(m.get());
    return o;
  }
  Object* ground() { return add(make_plane(1.0f, 1), Color(0.5f, 0.5f, 0.5f), Vec3(0.0f), Vec3(4000.0f, 1.0f, 4000.0f)); }

  Image frame(const std::string& label = {}) {
    // Each call moves the renderer on by a sixtieth of a second. Cloud history and ambient cubes
    // carry over from one call to the next, so the number and order of calls are part of a test.
    // The label only goes into the PNG's name.
    rt->frame(1.0f / 60.0f);
    Image px = system->read_output();
    if (const char* dir = std::getenv("OFFROAD_RENDER_TEST_PNG")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      // Enlarged three times, nearest texel, so the small frames can be looked at.
      constexpr int k = 3;
      // Three times as wide and as high, hence nine times the bytes.
      Image big(px.size() * k * k);
      // Integer division picks the source pixel: columns 3, 4 and 5 of the large image all read
      // column 1.
      for (int y = 0; y < kHeight * k; ++y)
        for (int x = 0; x < kWidth * k; ++x)
          for (int c = 0; c < 4; ++c)
            big[(static_cast<std::size_t>(y) * kWidth * k + static_cast<std::size_t>(x)) * 4 + c] =
                px[(static_cast<std::size_t>(y / k) * kWidth + static_cast<std::size_t>(x / k)) * 4 + c];
      // The running number keeps frames with the same label apart, as in
      // clouds_AccumulationSettlesOnAStillView_immediate_raw_0.png.
      write_png(std::string(dir) + "/clouds_" + info->name() + (label.empty() ? "" : "_" + label) + "_" +
                    std::to_string(frames_++) + ".png",
                kWidth * k, kHeight * k, big);
    }
    return px;
  }
  bool clouds_on() const { return clouds->state.value(); }

  std::unique_ptr<Runtime> rt;
  RenderSystem* system = nullptr;
  std::shared_ptr<RendererAsset> renderer_asset;
  std::shared_ptr<Material> material, skybox;
  VolumetricCloudsQorv* feature = nullptr;
  VolumetricClouds* clouds = nullptr;
  Light* sun = nullptr;
  // Owners of what add() hands out as plain pointers.
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;
  // Counts written PNGs, not rendered frames, and starts at 0 in every test because each one gets
  // a fresh fixture.
  int frames_ = 0;
};

TEST_F(CloudsSceneTest, CloudsCoverTheSkyAndAnEmptyLayerChangesNothing) {
  // The view rises 58 over 100, about 30 degrees, so the sky fills most of the frame.
  make_camera(Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, 60.0f, 100.0f));
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "render graph" : "immediate");
    RenderPipelineSettings::current().use_render_graph = graph;
    const std::string path = graph ? "graph" : "immediate";
    // The clear frame is taken anew on each path, so a difference between the paths cannot be
    // mistaken for clouds.
    clouds->state.set_value(false);
    const Image clear = frame(path + "_off");
    clouds->state.set_value(true);
    preset(Preset::Cloudy);
    const Image cloudy = frame(path + "_cloudy");
    EXPECT_GT(mean_difference(clear, cloudy, kWidth, kAll), 4.0) << "the clouds show over the sky";
    preset(Preset::Custom);
    set(clouds->densityMultiplier, 0.0f);
    const Image empty = frame(path + "_empty");
    // One step out of 255 leaves room for rounding in the composite. The maximum is used because a
    // single changed pixel should already fail.
    EXPECT_LE(max_difference(clear, empty, kWidth, kAll), 1) << "an empty layer leaves the sky as it was";
    // Without this the zero density would still be in force in the second round, and its cloudy
    // frame would come out empty.
    clouds->densityMultiplier.set_override_state(false);
  }
}

TEST_F(CloudsSceneTest, NearGeometryHidesTheClouds) {
  make_camera(Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, 60.0f, 100.0f));
  // A box 6 m ahead, covering the middle third of the view.
  add(make_box(), Color(0.8f, 0.2f, 0.1f), Vec3(0.0f, 5.0f, 6.0f), Vec3(2.5f, 2.5f, 0.5f));
  preset(Preset::Overcast);
  clouds->state.set_value(false);
  const Image clear = frame("off");
  clouds->state.set_value(true);
  const Image cloudy = frame("on");
  // Interior of the box: the pixels where both frames show its red.
  const auto box = [&](int x, int y) {
    // A pixel counts only if the whole 5 by 5 block around it is red, which takes two pixels off
    // the box's edge. That is one texel of the half-resolution trace, where sky and box may mix.
    // The clamp repeats border pixels at the frame's edge.
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int xx = std::clamp(x + dx, 0, kWidth - 1), yy = std::clamp(y + dy, 0, kHeight - 1);
        const std::size_t i = (static_cast<std::size_t>(yy) * kWidth + static_cast<std::size_t>(xx)) * 4;
        // Red has to lead both green and blue by more than 40 steps. Only the cloudless frame is
        // read, so clouds drawn over the box cannot shrink the mask and hide themselves.
        if (!(clear[i] > clear[i + 1] + 40 && clear[i] > clear[i + 2] + 40)) return false;
      }
    return true;
  };
  int inside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) inside += box(x, y) ? 1 : 0;
  // Needed before the next check, because an empty mask would give a maximum of 0 and pass.
  ASSERT_GT(inside, 200) << "the box is in view";
  EXPECT_LE(max_difference(clear, cloudy, kWidth, box), 1) << "clouds never draw over near geometry";
  EXPECT_GT(mean_difference(clear, cloudy, kWidth, [&](int x, int y) { return !box(x, y) && y > kHeight / 2; }), 4.0)
      << "but they do over the sky around it";
}

TEST_F(CloudsSceneTest, CloudShadowsDarkenTheGround) {
  make_camera(Vec3(0.0f, 30.0f, 0.0f), Vec3(0.0f, 0.0f, 60.0f));
  ground();
  // A high sun casts the layer's shadow almost straight down, onto the ground in view.
  set_sun(75.0f, 20.0f);
  preset(Preset::Cloudy);  // broken cover: patches of shadow and sun
  set(clouds->shadows, true);
  set(clouds->shadowResolution, effects::volumetric_clouds::CloudShadowResolution::VeryLow64);
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "render graph" : "immediate");
    RenderPipelineSettings::current().use_render_graph = graph;
    const std::string path = graph ? "graph" : "immediate";
    set(clouds->shadowOpacity, 0.0f);
    // Zero opacity instead of shadows switched off: both frames go through the same shadow set-up,
    // and only its strength differs.
    const Image lit = frame(path + "_opacity0");
    set(clouds->shadowOpacity, 1.0f);
    const Image shadowed = frame(path + "_opacity1");
    // The cloud shadow reaches the scene as a light cookie, so this keyword tells that lit shaders
    // sample it. The sun's own cookie field has to stay empty meanwhile.
    EXPECT_TRUE(ShaderGlobals::is_keyword_enabled(VolumetricCloudsQorv::VolumetricCloudsShadowsPass::LIGHT_COOKIES));
    EXPECT_EQ(sun->cookie.get(), nullptr) << "the sun carries no cookie of its own while the clouds shadow";
    const double before = mean_luminance(lit, kWidth, kAll), after = mean_luminance(shadowed, kWidth, kAll);
    EXPECT_LT(after, before - 3.0) << "the ground under the clouds is darker";
  }
  // Shadows off: the pipeline's light set-up drops the cookie again.
  clouds->shadows.set_value(false);
  frame("shadows_off");
  EXPECT_FALSE(ShaderGlobals::is_keyword_enabled(VolumetricCloudsQorv::VolumetricCloudsShadowsPass::LIGHT_COOKIES));
}

TEST_F(CloudsSceneTest, BothRecordingPathsDrawTheSameImage) {
  make_camera(Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, 40.0f, 100.0f));
  ground();
  preset(Preset::Cloudy);
  RenderPipelineSettings::current().use_render_graph = false;
  frame();  // the ambient cube of the first frame lights the second
  const Image immediate = frame("immediate");
  RenderPipelineSettings::current().use_render_graph = true;
  const Image graph = frame("graph");
  // The two limits catch different faults: the mean a slight shift over the whole frame, the
  // maximum a few pixels that are far off. Accumulation is off in this fixture, so no history from
  // the first path blends into the second.
  EXPECT_LE(mean_difference(immediate, graph, kWidth, kAll), 0.5);
  EXPECT_LE(max_difference(immediate, graph, kWidth, kAll), 8);
}

TEST_F(CloudsSceneTest, AccumulationSettlesOnAStillView) {
  make_camera(Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, 60.0f, 100.0f));
  preset(Preset::Cloudy);
  // While frames accumulate the trace's jitter moves every frame; a factor just above the
  // switch moves it the same way but keeps almost no history, which shows what the jitter alone
  // does from frame to frame.
  const auto flicker = [&](float factor, const std::string& label) {
    set(clouds->temporalAccumulationFactor, factor);
    // Eight frames are drawn, but only the steps from 5 to 6 and from 6 to 7 are measured, which
    // gives the history five frames to build up after the factor changed.
    std::vector<Image> frames;
    for (int i = 0; i < 8; ++i) frames.push_back(frame(label));
    return (mean_difference(frames[5], frames[6], kWidth, kAll) + mean_difference(frames[6], frames[7], kWidth, kAll)) *
           0.5;
  };
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "render graph" : "immediate");
    RenderPipelineSettings::current().use_render_graph = graph;
    const std::string path = graph ? "graph" : "immediate";
    // The raw value is measured anew on each path and sets the scale for the accumulated one. If
    // it were 1.0, the settled view would have to stay below 0.6.
    const double raw = flicker(0.011f, path + "_raw");
    const double settled = flicker(0.95f, path + "_accumulated");
    // Guards the comparison below: with a trace that hardly moves there would be nothing for the
    // history to smooth.
    EXPECT_GT(raw, 0.3) << "the jitter moves between frames";
    EXPECT_LT(settled, raw * 0.6) << "the history holds the image still";
  }
}

TEST_F(CloudsSceneTest, AccumulationLeavesNoTrailBehindAMovingBox) {
  make_camera(Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, 60.0f, 100.0f));
  preset(Preset::Overcast);
  set(clouds->temporalAccumulationFactor, 0.95f);
  Object* box = add(make_box(), Color(0.9f, 0.1f, 0.1f), Vec3(-6.0f, 6.0f, 8.0f), Vec3(2.0f));
  for (int i = 0; i < 8; ++i) {
    // The box moves 1.5 m a frame, from x = -6 to x = 4.5 in the eighth. The frame after the loop
    // is drawn with the box at rest there, so any red elsewhere must come from the history.
    box->transform().set_position(Vec3(-6.0f + 1.5f * static_cast<float>(i), 6.0f, 8.0f));
    frame("moving");
  }
  const Image moved = frame("moving");
  // The same view without accumulation.
  set(clouds->temporalAccumulationFactor, 0.0f);
  // A factor of 0 takes the history out, and the box has not moved since, so this frame shows
  // where red belongs.
  const Image reference = frame("reference");
  const auto red = [](const Image& img, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    // Overcast sky is close to grey, so a lead of more than 60 over green picks out the box.
    return img[i] > img[i + 1] + 60;
  };
  int trail = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) trail += (red(moved, x, y) && !red(reference, x, y)) ? 1 : 0;
  // A few pixels are allowed for the box's rim, where the two frames may round to different sides
  // of the threshold.
  EXPECT_LE(trail, 8) << "pixels the box left keep no red";
}

// A skybox that paints each view direction d as 0.5 + 0.5 d.
const char* kDirectionSky = R"(@shader Test/DirectionSky
@pass Skybox
@depth_test less_equal
@depth_write off
@cull off
@common
#include "include/Core.glsl"
#ifdef SHADER_STAGE_VERTEX
out vec2 v_NDC;
#else
in vec2 v_NDC;
#endif
@vertex
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_NDC = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec4 far = _MatrixInvVP * vec4(v_NDC, 1.0, 1.0);
  vec4 near = _MatrixInvVP * vec4(v_NDC, -1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - near.xyz / near.w);
  out_Color = vec4(0.5 + 0.5 * d, 1.0);
}
)";

TEST_F(CloudsSceneTest, AmbientCubeFacesLookTheirWayAndTheCameraGlobalsComeBack) {
  auto shader = ShaderLibrary::global().find("Test/DirectionSky");
  // The library is global and may still hold the shader if the test runs again in the same
  // process, so the source is added only when it is not found.
  if (!shader) shader = ShaderLibrary::global().add_source(kDirectionSky, "direction sky");
  ASSERT_NE(shader, nullptr);
  auto sky = Material::create(shader, "Direction Sky");
  RenderSettings::current().skybox = sky.get();
  // The camera stands off the origin and looks askew. Faces that followed its rotation would miss
  // the expected colours, and a camera position left over from the cube pass would differ from its
  // own.
  Camera* cam = make_camera(Vec3(5.0f, 2.0f, -3.0f), Vec3(40.0f, 30.0f, 100.0f));
  // The usual cube map order +X, -X, +Y, -Y, +Z, -Z, so f is both the face to read and the index
  // of its direction.
  const Vec3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "render graph" : "immediate");
    RenderPipelineSettings::current().use_render_graph = graph;
    frame();
    // Looked up after the frame, since the pass has allocated its cube by then.
    const RTHandle& cube = feature->volumetricCloudsAmbientPass()->probeColorHandle;
    ASSERT_TRUE(cube.allocated());
    EXPECT_EQ(cube.desc().width, 16);
    EXPECT_EQ(cube.desc().graphics_format, TextureFormat::RGBA16F) << "the HDR camera's format";
    EXPECT_EQ(material->get_texture("_VolumetricCloudsAmbientProbe"), cube.texture());
    for (int f = 0; f < 6; ++f) {
      const auto bytes = device().read_texture(cube.texture(), 0, f, PixelFormat::RGBFloat);
      // Three floats per texel without alpha: 768 floats or 3072 bytes a face. The reads below
      // rely on this size.
      ASSERT_EQ(bytes.size(), 16u * 16u * 3u * sizeof(float));
      std::vector<float> rgb(bytes.size() / sizeof(float));
      std::memcpy(rgb.data(), bytes.data(), bytes.size());
      // Average of the four centre texels.
      Vec3 c(0.0f);
      // A 16 texel face has no middle texel. Texels 7 and 8 lie evenly on both sides of the
      // centre, so their average looks along the face's axis.
      for (int y = 7; y <= 8; ++y)
        for (int x = 7; x <= 8; ++x) {
          const std::size_t i = static_cast<std::size_t>((y * 16 + x) * 3);
          c += Vec3(rgb[i], rgb[i + 1], rgb[i + 2]) * 0.25f;
        }
      // The sky's own formula for that axis: +Y gives (0.5, 1, 0.5) and -Y gives (0.5, 0, 0.5).
      const Vec3 want = Vec3(0.5f) + 0.5f * dirs[f];
      EXPECT_NEAR(c.x, want.x, 0.08f) << "face " << f;
      EXPECT_NEAR(c.y, want.y, 0.08f) << "face " << f;
      EXPECT_NEAR(c.z, want.z, 0.08f) << "face " << f;
    }
    // The mips were generated: the 1x1 level averages the face.
    const auto top = device().read_texture(cube.texture(), 4, 2, PixelFormat::RGBFloat);
    // A 16 texel face halves to 8, 4, 2 and 1, so level 4 is a single texel.
    ASSERT_EQ(top.size(), 3u * sizeof(float));
    float up[3];
    std::memcpy(up, top.data(), sizeof(up));
    // Even at the corners of the +Y face the direction has y = 0.58, which the sky paints as 0.79,
    // so an average over the face must exceed 0.75. A side face would average about 0.5.
    EXPECT_GT(up[1], 0.75f) << "+Y face, last mip";
    // The cube is drawn within the same frame as the camera's view, so what it changes for its own
    // faces must be back afterwards, or later passes would use the wrong eye position.
    EXPECT_EQ(ShaderGlobals::get_float(shader_property_id("_DisableSunDisk")), 0.0f);
    EXPECT_EQ(ShaderGlobals::get_vector(shader_property_id("_WorldSpaceCameraPos")),
              Vec4(cam->transform().position(), 0.0f));
  }
}

TEST_F(CloudsSceneTest, SkyProbeShowsTheCloudsOnlyWhileTheyAreOn) {
  // The fixture registers only the cloud settings, so the sky's volume types are added before a
  // profile uses them.
  effects::register_sky_volume_types();
  using Sky = effects::PhysicallyBasedSkyQorv;
  // The sky feature joins the clouds feature on the one renderer asset, so both run in the same
  // frame.
  auto* sky = renderer_asset->add_feature<Sky>();
  sky->m_Shader = Shader::find(Sky::k_PbrSkyShaderName);
  sky->m_LutShader = Shader::find(Sky::k_PbrSkyLutShaderName);
  sky->m_Precomputation = Sky::PrecomputationQualityMode::Low;
  sky->m_FallbackSkyMaterial = skybox.get();
  sky->m_VolumetricCloudsMaterial = material.get();  // the same asset as the clouds feature's
  Volume* v = rt->world().create_object("Sky Volume")->add_component<Volume>();
  auto* env = v->profile.add<effects::VisualEnvironment>();
  set(env->skyType, 4);
  v->profile.add<effects::PhysicallyBasedSky>();
  make_camera(Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, 10.0f, 100.0f));
  preset(Preset::Overcast);
  // The +Y face of the sky's reflection cube, averaged.
  const auto up_face = [&](const std::string& label) {
    // Draws a frame first, so the probe read below is the one this frame left behind.
    frame(label);
    const RTHandle& probe = sky->ambientProbePass()->probeColorHandle;
    const auto bytes = device().read_texture(probe.texture(), 0, 2, PixelFormat::RGBFloat);
    std::vector<float> rgb(bytes.size() / sizeof(float));
    std::memcpy(rgb.data(), bytes.data(), bytes.size());
    Vec3 sum(0.0f);
    // Stops before an incomplete triple. The sum is divided by the number of texels, and at least
    // by 1, so an empty read gives black instead of a division by zero.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) sum += Vec3(rgb[i], rgb[i + 1], rgb[i + 2]);
    return sum / std::max(1.0f, static_cast<float>(rgb.size() / 3));
  };
  // Clouds off switches "VOLUMETRIC_CLOUDS" off, and the probe shows the bare sky.
  clouds->state.set_value(false);
  const Vec3 clear = up_face("clear");
  EXPECT_FALSE(ShaderGlobals::is_keyword_enabled(VolumetricCloudsQorv::VOLUMETRIC_CLOUDS));
  clouds->state.set_value(true);
  up_face("cloudy");  // the first frame on: pass 8 reads the values the clouds pass wrote last
  const Vec3 cloudy = up_face("cloudy");
  // The limit is a share of the bare sky's brightness, so it does not depend on the exposure of
  // the scene.
  EXPECT_GT(glm::length(cloudy - clear), 0.05f * glm::length(clear)) << "pass 8 draws the clouds over the face";
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(cloudy[c]));
  clouds->state.set_value(false);
  const Vec3 again = up_face("clear_again");
  // One frame after switching off, the probe has to be back within one percent. The small constant
  // keeps the limit above zero should the sky be black.
  EXPECT_LT(glm::length(again - clear), 0.01f * glm::length(clear) + 1e-4f);
}

TEST_F(CloudsSceneTest, SceneDepthComesNearerOnlyWhereCloudsStand) {
  // Asks the feature to merge the clouds into the scene depth, which is what this test reads back.
  feature->depthTexture = true;
  Camera* cam = make_camera(Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, 60.0f, 100.0f));
  cam->far_clip = 20000.0f;  // beyond the layer, or its depth saturates at the far plane
  add(make_box(), Color(0.3f, 0.3f, 0.3f), Vec3(0.0f, 5.0f, 10.0f), Vec3(3.0f));
  preset(Preset::Overcast);
  const auto depth = [&]() {
    // The targets are looked up on every call because they belong to the frame that was just
    // drawn.
    const CameraTargets* t = system->renderer().targets_of(cam);
    const auto bytes = device().read_texture(t->depth_copy, 0, -1, PixelFormat::Depth);
    std::vector<float> d(bytes.size() / sizeof(float));
    std::memcpy(d.data(), bytes.data(), bytes.size());
    return d;
  };
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "render graph" : "immediate");
    RenderPipelineSettings::current().use_render_graph = graph;
    clouds->state.set_value(false);
    frame();
    const std::vector<float> before = depth();
    clouds->state.set_value(true);
    frame();
    const std::vector<float> after = depth();
    ASSERT_EQ(before.size(), after.size());
    ASSERT_FALSE(before.empty());
    int nearer = 0, farther = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      // A smaller depth is nearer. Perspective depth squeezes far distances together close to 1,
      // so the layer differs from the bare sky by very little and the tolerance has to be tiny.
      if (after[i] < before[i] - 1e-6f) ++nearer;
      if (after[i] > before[i] + 1e-6f) ++farther;
    }
    // Twenty-fifth parts and tenths are taken of the texel count: a copy of 128 by 72 has 9216
    // texels, so the immediate path may push back fewer than 368 and both paths must bring more
    // than 921 nearer.
    if (graph)
      EXPECT_EQ(farther, 0) << "the clouds never push the scene back";
    else  // the immediate path copies the scene depth through a scaled target: the box's rim blurs
      EXPECT_LT(farther, static_cast<int>(before.size() / 25));
    EXPECT_GT(nearer, static_cast<int>(before.size() / 10)) << "the closed layer stands in front of the sky";
  }
}

TEST_F(CloudsSceneTest, NoiseVolumesAreTileableAndStable) {
  // Opposite faces of the volume continue each other, so the tiled layer shows no seams.
  for (const auto& [name, noise] : {std::pair{"perlin", +[](float x, float y, float z) {
                                                // The plus before each lambda turns it into a plain
                                                // function pointer, so both pairs have the same type
                                                // and can share one list.
                                                return effects::CloudNoise::Perlin(x, y, z, 4, 7U);
                                              }},
                                    std::pair{"worley", +[](float x, float y, float z) {
                                                return effects::CloudNoise::Worley(x, y, z, 4, 7U);
                                              }}}) {
    for (float t : {0.1f, 0.37f, 0.8f}) {
      // Coordinates 0 and 1 are opposite faces of the unit cube. Each of the three lines closes
      // one axis, at three places on the face.
      EXPECT_NEAR(noise(0.0f, t, 0.5f), noise(1.0f, t, 0.5f), 1e-5f) << name;
      EXPECT_NEAR(noise(t, 0.0f, 0.3f), noise(t, 1.0f, 0.3f), 1e-5f) << name;
      EXPECT_NEAR(noise(0.6f, t, 0.0f), noise(0.6f, t, 1.0f), 1e-5f) << name;
    }
  }
  // Equal results from two calls in a row show that no random state is carried from one to the
  // next.
  const auto a = effects::CloudNoise::ErosionTexels(8), b = effects::CloudNoise::ErosionTexels(8);
  EXPECT_EQ(a, b) << "the same texels on every run";
  const auto shape = effects::CloudNoise::ShapeTexels(16);
  int lo = 255, hi = 0;
  // Steps over whole RGBA texels and so looks at the first channel only. With the start values of
  // 255 and 0, an empty result would give -255 and fail the check.
  for (std::size_t i = 0; i < shape.size(); i += 4) {
    lo = std::min<int>(lo, shape[i]);
    hi = std::max<int>(hi, shape[i]);
  }
  EXPECT_GT(hi - lo, 100) << "the shape noise spans clear and dense";
}

}  // namespace
