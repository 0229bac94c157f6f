// The clouds shader and the pass's GPU resources on the headless device: every pass compiles
// in every keyword combination, and the height lookup texture is made once and bound.

#include "effects/volumetric_clouds/VolumetricClouds.h"
#include "effects/volumetric_clouds/VolumetricCloudsPass.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/Volume.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/GpuTestContext.h"

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

using namespace engine;
using namespace engine::render;
using effects::VolumetricClouds;
using effects::VolumetricCloudsQorv;

namespace {

// Adds nothing to GpuTest: the tests below use its device, targets and pixel reads, and build
// their own materials and textures.
class CloudsGpuTest : public test::GpuTest {};

// Every choice of one entry per keyword set ("_" choosing none).
std::vector<std::vector<std::string>> keyword_combinations(const Shader& shader, int pass) {
  // The start is one empty list rather than no list, because each set multiplies what is already
  // there: sets {_, A} and {_, B, C} take the count from 1 to 2 to 6. A pass without keyword sets
  // keeps the one empty list and so is still compiled once.
  std::vector<std::vector<std::string>> all{{}};
  for (const KeywordSet* set : shader.keyword_sets(pass)) {
    std::vector<std::vector<std::string>> next;
    for (const auto& partial : all)
      for (const std::string& entry : set->entries) {
        auto k = partial;
        // "_" adds no name, but the copy is still kept, so choosing none of a set counts as a
        // combination too.
        if (entry != "_") k.push_back(entry);
        next.push_back(std::move(k));
      }
    all = std::move(next);
  }
  return all;
}

TEST_F(CloudsGpuTest, EveryPassCompilesInEveryKeywordCombination) {
  const std::shared_ptr<Shader> shader = Shader::find(VolumetricCloudsQorv::shaderName);
  ASSERT_NE(shader, nullptr);
  // The loop below would adapt to any number of passes, so only this check notices when one is
  // added or removed.
  ASSERT_EQ(shader->pass_count(), 9) << "passes 0 to 8 are the contract with the pipeline and the sky probe";
  for (int pass = 0; pass < shader->pass_count(); ++pass) {
    for (const std::vector<std::string>& requested : keyword_combinations(*shader, pass)) {
      // The predicate plays the part of the enabled keywords: it says yes only to the names in the
      // requested combination. The list that comes back is what the variant is looked up by.
      const std::vector<std::string> keywords = shader->select_keywords(pass, [&](std::string_view k) {
        for (const std::string& r : requested)
          if (r == k) return true;
        return false;
      });
      // A compile error shows as a variant with its failed flag set and a log, so the null check
      // alone would miss it. The flag is tested with EXPECT, which lets one run report several
      // broken combinations.
      const Shader::Variant* v = shader->variant(device(), pass, keywords);
      ASSERT_NE(v, nullptr);
      std::string joined;
      for (const std::string& k : keywords) joined += k + " ";
      EXPECT_FALSE(v->failed) << "pass " << pass << " with " << joined << ":\n" << v->info_log;
    }
  }
}

TEST_F(CloudsGpuTest, HeightLookupTextureIsMadeOnceAndBound) {
  auto material = Material::create(Shader::find(VolumetricCloudsQorv::shaderName), "Volumetric Clouds");
  // The pass is given a plain pointer, so the material is declared first and outlives it.
  VolumetricCloudsQorv::VolumetricCloudsPass pass(material.get(), 0.5f);
  VolumetricClouds clouds;
  pass.cloudsVolume = &clouds;
  // A constant clock makes both updates below see the same time, whatever the machine is doing.
  pass.currentTime = [](bool) { return 0.0f; };
  CameraData camera;
  pass.UpdateClouds(nullptr, camera);
  ASSERT_NE(pass.customLutPresetMap, nullptr);
  const TextureDesc& desc = pass.customLutPresetMap->desc();
  // The curve varies along the 64 rows only. Bilinear filtering blends neighbouring rows, and
  // Clamp keeps a lookup at one end from mixing in the row at the other end, as Repeat would.
  EXPECT_EQ(desc.width, 1);
  EXPECT_EQ(desc.height, 64);
  EXPECT_EQ(desc.format, TextureFormat::RGBA16F);
  EXPECT_EQ(desc.mip_levels, 1);
  EXPECT_EQ(desc.sampler.filter, FilterMode::Bilinear);
  EXPECT_EQ(desc.sampler.wrap, WrapMode::Clamp);
  EXPECT_EQ(desc.name, "Custom LUT Curve");
  // Kept by value so that the second update can be compared with it: a texture made anew would
  // bring another handle.
  const TextureHandle first = pass.customLutPresetMap->handle();
  EXPECT_EQ(material->get_texture(shader_property_id("_CloudCurveTexture")), first);
  pass.UpdateClouds(nullptr, camera);
  EXPECT_EQ(pass.customLutPresetMap->handle(), first) << "rewritten in place every frame";
}

TEST_F(CloudsGpuTest, CompositeKeepsTheSceneByTransmittanceAndAccumulationWeighsByCover) {
  auto material = Material::create(Shader::find(VolumetricCloudsQorv::shaderName), "Volumetric Clouds");
  TextureDesc desc;
  desc.format = TextureFormat::RGBA16F;
  // The texels are all alike, so the stretch from 4x4 to the 8x8 target cannot change the expected
  // colour, whichever filter is used.
  desc.width = desc.height = 4;
  desc.name = "test lighting";
  // Radiance 0.25 with half the scene behind showing through.
  const std::vector<glm::vec4> lighting(16, glm::vec4(0.25f, 0.25f, 0.25f, 0.5f));
  auto lightingTexture = Texture::from_colors(device(), desc, lighting);
  ASSERT_NE(lightingTexture, nullptr);
  material->set_texture("_VolumetricCloudsLightingTexture", lightingTexture->handle());

  const Target target = make_target(TextureFormat::RGBA16F, 8, 8);
  bind(target);
  // The clear colour stands in for the scene. Its channels differ, so a wrong blend shows: red
  // gives 1.0 * 0.5 + 0.25 = 0.75, green 0.5 * 0.5 + 0.25 = 0.5, and blue, with no scene behind
  // it, the cloud radiance of 0.25 alone.
  device().clear(ClearColor, {1.0f, 0.5f, 0.0f, 1.0f});
  ASSERT_TRUE(material->bind(device(), 1));
  // Three vertices and no vertex buffer: the pass's vertex shader places one triangle over the
  // whole target.
  device().draw_procedural(PrimitiveTopology::Triangles, 3);
  const glm::vec4 composited = pixel_float(3, 3);
  EXPECT_NEAR(composited.r, 1.0f * 0.5f + 0.25f, 2e-3f);
  EXPECT_NEAR(composited.g, 0.5f * 0.5f + 0.25f, 2e-3f);
  EXPECT_NEAR(composited.b, 0.25f, 2e-3f);

  // Accumulation on a checkerboard (red 0.2 / 0.8) with a history of 0.8, inside the
  // neighbourhood's range: under clear sky the current frame passes through, under full cover
  // the history weighs 0.95.
  std::vector<glm::vec4> current(16);
  // Both values have to occur around the sampled texel. In a flat image of 0.2 the history of 0.8
  // would lie outside the neighbourhood's range and its weight could not be measured. Pixel (3, 3)
  // of the 8x8 target falls in texel (1, 1), where 1 + 1 is even, hence 0.2.
  for (int i = 0; i < 16; ++i)
    current[static_cast<std::size_t>(i)] = glm::vec4(((i % 4 + i / 4) & 1) ? 0.8f : 0.2f, 0, 0, 1);
  auto currentTexture = Texture::from_colors(device(), desc, current);
  auto historyTexture = Texture::from_colors(device(), desc, std::vector<glm::vec4>(16, glm::vec4(0.8f, 0, 0, 1)));
  material->set_texture("_VolumetricCloudsHistoryTexture", historyTexture->handle());
  material->set_texture("_BlitSource", currentTexture->handle());
  material->set_float("_AccumulationFactor", 0.95f);
  // With full cover the expected red is 0.2 + 0.6 * 0.95 = 0.77; with clear sky it stays 0.2.
  for (const auto& [transmittance, want] : {std::pair{1.0f, 0.2f}, std::pair{0.0f, 0.2f + (0.8f - 0.2f) * 0.95f}}) {
    // Only alpha matters here, since the lighting texture carries its transmittance there. The
    // texture has to live until the draw and the pixel read of this round are done.
    auto cover = Texture::from_colors(device(), desc, std::vector<glm::vec4>(16, glm::vec4(0, 0, 0, transmittance)));
    material->set_texture("_VolumetricCloudsLightingTexture", cover->handle());
    bind(target);
    ASSERT_TRUE(material->bind(device(), 2));
    device().draw_procedural(PrimitiveTopology::Triangles, 3);
    EXPECT_NEAR(pixel_float(3, 3).r, want, 2e-3f) << "transmittance " << transmittance;  // a 0.2 texel
  }
}

TEST_F(CloudsGpuTest, TraceCoversTheSkyOnlyWhereTheNoiseGivesDensity) {
  auto material = Material::create(Shader::find(VolumetricCloudsQorv::shaderName), "Volumetric Clouds");
  VolumetricCloudsQorv::VolumetricCloudsPass pass(material.get(), 0.5f);
  VolumetricClouds clouds;  // Cloudy: a layer from 1200 to 3200 m
  pass.cloudsVolume = &clouds;
  pass.currentTime = [](bool) { return 0.0f; };
  CameraData camera;
  // Fills the material with the layer's settings, so it has to come before the first trace.
  pass.UpdateClouds(nullptr, camera);

  // A camera on the ground looking straight up.
  const glm::mat4 view = glm::lookAt(Vec3(0.0f), Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
  // The view above takes +z as its up vector because it looks along +y; an up vector of +y would
  // be parallel to the view and lookAt would have no valid basis.
  const glm::mat4 proj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f);
  // No renderer runs in this test, so the camera and light globals are set by hand. The light
  // position has w = 0, which makes it a direction: the sun stands straight overhead.
  ShaderGlobals::set_matrix("_MatrixInvVP", glm::inverse(proj * view));
  ShaderGlobals::set_vector("_WorldSpaceCameraPos", Vec4(0.0f));
  ShaderGlobals::set_vector("_MainLightPosition", Vec4(0.0f, 1.0f, 0.0f, 0.0f));
  ShaderGlobals::set_vector("_MainLightColor", Vec4(3.0f, 3.0f, 3.0f, 1.0f));

  // 16 by 9 matches the aspect of the projection, and pixel (8, 4) lies next to the centre, so its
  // ray goes almost straight up.
  const Target target = make_target(TextureFormat::RGBA16F, 16, 9);
  const auto trace = [&]() {
    bind(target);
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value, which a lambda
    // that returns a colour cannot do.
    EXPECT_TRUE(material->bind(device(), 0));
    device().draw_procedural(PrimitiveTopology::Triangles, 3);
    return pixel_float(8, 4);
  };
  const glm::vec4 empty = trace();
  EXPECT_EQ(empty, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) << "no noise volumes: no density, nothing in front of the sky";

  TextureDesc noise;
  noise.dimension = TextureDimension::Tex3D;
  noise.width = noise.height = noise.depth = 4;
  noise.sampler.wrap = WrapMode::Repeat;
  noise.name = "test noise";
  auto shape = Texture::create(device(), noise);
  ASSERT_NE(shape, nullptr);
  // 4 * 4 * 4 texels of 4 bytes make 256 bytes, all at full value, so one upload fills the volume
  // with the densest noise.
  const std::vector<std::uint8_t> white(4 * 4 * 4 * 4, 255);
  ASSERT_TRUE(device().upload_texture(shape->handle(), 0, -1, PixelFormat::RGBA8, white.data(), white.size()));
  material->set_texture("_ShapeNoiseTexture", shape->handle());
  const glm::vec4 covered = trace();
  EXPECT_LT(covered.a, 0.1f) << "a full layer overhead hides the sky";
  for (int c = 0; c < 3; ++c) {
    // The finite check is needed next to the one for light: infinity would pass as greater than
    // zero.
    EXPECT_TRUE(std::isfinite(covered[c]));
    EXPECT_GT(covered[c], 0.0f) << "lit by the sun overhead";
  }
}

// The feature in a real renderer: its passes run at their events between the built-in stages
// on both recording paths, and the keyword follows the camera's settings.
class CloudsFrameTest : public test::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A return from the base SetUp does not end this one, so without the check a skipped test
    // would go on to use a device it may not have.
    if (IsSkipped() || HasFatalFailure()) return;
    register_volume_types();
    effects::register_volumetric_clouds_settings();
    // These settings are shared by the whole process, so they are put back before the fixture
    // changes them.
    QualitySettings::current().reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
    rt = std::make_unique<Runtime>();
    system = rt->add_subsystem(std::make_unique<RenderSystem>(context(), device()));
    system->set_output_size(64, 36);
    renderer_asset = std::make_shared<RendererAsset>();
    // Every quality level that has an asset gets the same renderer asset, as does the default, so
    // the feature runs whichever level is active.
    for (int i = 0; i < QualitySettings::current().count(); ++i)
      if (auto a = QualitySettings::current().level_asset(i)) a->renderer = renderer_asset;
    if (auto d = QualitySettings::current().default_asset()) d->renderer = renderer_asset;
    material = Material::create(Shader::find(VolumetricCloudsQorv::shaderName), "Volumetric Clouds");
    feature = renderer_asset->add_feature<VolumetricCloudsQorv>();
    // The feature gets a plain pointer; the fixture's shared pointer keeps the material alive.
    feature->material = material.get();

    Object* cam = rt->world().create_object("Camera");
    cam->add_component<Camera>()->clear_flags = CameraClearFlags::SolidColor;
    Object* sunObject = rt->world().create_object("Sun");
    sun = sunObject->add_component<Light>();
    sun->shadows = LightShadows::Soft;
    sunObject->transform().set_forward(glm::normalize(Vec3(0.3f, -1.0f, 0.2f)));
    RenderSettings::current().sun = sun;
    Object* v = rt->world().create_object("Clouds Volume");
    clouds = v->add_component<Volume>()->profile.add<VolumetricClouds>();
    clouds->state.set_value(true);  // its override starts on
    clouds->shadows.set_value(true);
    // Unlike state, this parameter needs its override switched on before the profile's value
    // counts.
    clouds->shadows.set_override_state(true);
  }
  void TearDown() override {
    // The runtime goes first, as it holds the world, the render system and the components that the
    // plain pointers below refer to. The shared settings, keywords and globals are reset after it
    // so the next test starts without them.
    rt.reset();
    QualitySettings::current().reset();
    RenderSettings::reset();
    RenderPipelineSettings::reset();
    SystemInfo::reset_overrides();
    ShaderGlobals::clear();
    renderer_asset.reset();
    GpuTest::TearDown();
  }
  // The names in the last camera's order that belong to the clouds.
  std::vector<std::string> clouds_order() const {
    // Cloud passes match by a part of the name, so "Trace Volumetric Clouds" is found as well,
    // while the built-in stages must match exactly. Order and repeats are kept, so a pass that ran
    // twice would fail the comparison.
    std::vector<std::string> out;
    for (const std::string& n : system->renderer().last_order())
      if (n.find("Volumetric Clouds") != std::string::npos || n == "Opaques" || n == "Skybox" || n == "Transparents")
        out.push_back(n);
    return out;
  }

  std::unique_ptr<Runtime> rt;
  // This and the other plain pointers refer to objects held by the runtime or the renderer asset
  // and are not valid after TearDown.
  RenderSystem* system = nullptr;
  std::shared_ptr<RendererAsset> renderer_asset;
  std::shared_ptr<Material> material;
  VolumetricCloudsQorv* feature = nullptr;
  VolumetricClouds* clouds = nullptr;
  Light* sun = nullptr;
};

TEST_F(CloudsFrameTest, PassesRunAtTheirEventsOnBothPathsAndTheKeywordFollowsTheSettings) {
  for (bool graph : {false, true}) {
    SCOPED_TRACE(graph ? "render graph" : "immediate");
    // The graph path records the tracing as a raster pass of its own before the composite.
    std::vector<std::string> expected = {"Volumetric Clouds Shadows", "Opaques", "Skybox",
                                         "Volumetric Clouds Ambient Probe", "Volumetric Clouds", "Transparents"};
    // Position 4 is that of "Volumetric Clouds", so the trace lands between the ambient probe and
    // the composite.
    if (graph) expected.insert(expected.begin() + 4, "Trace Volumetric Clouds");
    RenderPipelineSettings::current().use_render_graph = graph;
    // The first round ends with the clouds off, so the second has to switch them on again.
    clouds->state.set_value(true);
    rt->frame(1.0f / 60.0f);
    EXPECT_EQ(clouds_order(), expected);
    EXPECT_TRUE(ShaderGlobals::is_keyword_enabled(VolumetricCloudsQorv::VOLUMETRIC_CLOUDS));

    clouds->state.set_value(false);
    rt->frame(1.0f / 60.0f);
    // The shadows parameter is still on here, yet the shadow pass must go too: state switches off
    // the whole feature.
    EXPECT_EQ(clouds_order(), (std::vector<std::string>{"Opaques", "Skybox", "Transparents"}));
    EXPECT_FALSE(ShaderGlobals::is_keyword_enabled(VolumetricCloudsQorv::VOLUMETRIC_CLOUDS));
  }
}

}  // namespace
