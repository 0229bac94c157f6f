// The clouds shader and the pass's GPU resources on the headless device: every pass compiles
// in every keyword combination, and the height lookup texture is made once and bound.

#include "effects/volumetric_clouds/VolumetricClouds.h"
#include "effects/volumetric_clouds/VolumetricCloudsPass.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/GpuTestContext.h"

#include <string>
#include <vector>

using namespace engine;
using namespace engine::render;
using effects::VolumetricClouds;
using effects::VolumetricCloudsQorv;

namespace {

class CloudsGpuTest : public test::GpuTest {};

// Every choice of one entry per keyword set ("_" choosing none).
std::vector<std::vector<std::string>> keyword_combinations(const Shader& shader, int pass) {
  std::vector<std::vector<std::string>> all{{}};
  for (const KeywordSet* set : shader.keyword_sets(pass)) {
    std::vector<std::vector<std::string>> next;
    for (const auto& partial : all)
      for (const std::string& entry : set->entries) {
        auto k = partial;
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
  ASSERT_EQ(shader->pass_count(), 9) << "passes 0 to 8 are the contract with the pipeline and the sky probe";
  for (int pass = 0; pass < shader->pass_count(); ++pass) {
    for (const std::vector<std::string>& requested : keyword_combinations(*shader, pass)) {
      const std::vector<std::string> keywords = shader->select_keywords(pass, [&](std::string_view k) {
        for (const std::string& r : requested)
          if (r == k) return true;
        return false;
      });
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
  VolumetricCloudsQorv::VolumetricCloudsPass pass(material.get(), 0.5f);
  VolumetricClouds clouds;
  pass.cloudsVolume = &clouds;
  pass.currentTime = [](bool) { return 0.0f; };
  CameraData camera;
  pass.UpdateClouds(nullptr, camera);
  ASSERT_NE(pass.customLutPresetMap, nullptr);
  const TextureDesc& desc = pass.customLutPresetMap->desc();
  EXPECT_EQ(desc.width, 1);
  EXPECT_EQ(desc.height, 64);
  EXPECT_EQ(desc.format, TextureFormat::RGBA16F);
  EXPECT_EQ(desc.mip_levels, 1);
  EXPECT_EQ(desc.sampler.filter, FilterMode::Bilinear);
  EXPECT_EQ(desc.sampler.wrap, WrapMode::Clamp);
  EXPECT_EQ(desc.name, "Custom LUT Curve");
  const TextureHandle first = pass.customLutPresetMap->handle();
  EXPECT_EQ(material->get_texture(shader_property_id("_CloudCurveTexture")), first);
  pass.UpdateClouds(nullptr, camera);
  EXPECT_EQ(pass.customLutPresetMap->handle(), first) << "rewritten in place every frame";
}

TEST_F(CloudsGpuTest, CompositeKeepsTheSceneByTransmittanceAndAccumulationWeighsByCover) {
  auto material = Material::create(Shader::find(VolumetricCloudsQorv::shaderName), "Volumetric Clouds");
  TextureDesc desc;
  desc.format = TextureFormat::RGBA16F;
  desc.width = desc.height = 4;
  desc.name = "test lighting";
  // Radiance 0.25 with half the scene behind showing through.
  const std::vector<glm::vec4> lighting(16, glm::vec4(0.25f, 0.25f, 0.25f, 0.5f));
  auto lightingTexture = Texture::from_colors(device(), desc, lighting);
  ASSERT_NE(lightingTexture, nullptr);
  material->set_texture("_VolumetricCloudsLightingTexture", lightingTexture->handle());

  const Target target = make_target(TextureFormat::RGBA16F, 8, 8);
  bind(target);
  device().clear(ClearColor, {1.0f, 0.5f, 0.0f, 1.0f});
  ASSERT_TRUE(material->bind(device(), 1));
  device().draw_procedural(PrimitiveTopology::Triangles, 3);
  const glm::vec4 composited = pixel_float(3, 3);
  EXPECT_NEAR(composited.r, 1.0f * 0.5f + 0.25f, 2e-3f);
  EXPECT_NEAR(composited.g, 0.5f * 0.5f + 0.25f, 2e-3f);
  EXPECT_NEAR(composited.b, 0.25f, 2e-3f);

  // Accumulation on a checkerboard (red 0.2 / 0.8) with a history of 0.8, inside the
  // neighbourhood's range: under clear sky the current frame passes through, under full cover
  // the history weighs 0.95.
  std::vector<glm::vec4> current(16);
  for (int i = 0; i < 16; ++i)
    current[static_cast<std::size_t>(i)] = glm::vec4(((i % 4 + i / 4) & 1) ? 0.8f : 0.2f, 0, 0, 1);
  auto currentTexture = Texture::from_colors(device(), desc, current);
  auto historyTexture = Texture::from_colors(device(), desc, std::vector<glm::vec4>(16, glm::vec4(0.8f, 0, 0, 1)));
  material->set_texture("_VolumetricCloudsHistoryTexture", historyTexture->handle());
  material->set_texture("_BlitSource", currentTexture->handle());
  material->set_float("_AccumulationFactor", 0.95f);
  for (const auto& [transmittance, want] : {std::pair{1.0f, 0.2f}, std::pair{0.0f, 0.2f + (0.8f - 0.2f) * 0.95f}}) {
    auto cover = Texture::from_colors(device(), desc, std::vector<glm::vec4>(16, glm::vec4(0, 0, 0, transmittance)));
    material->set_texture("_VolumetricCloudsLightingTexture", cover->handle());
    bind(target);
    ASSERT_TRUE(material->bind(device(), 2));
    device().draw_procedural(PrimitiveTopology::Triangles, 3);
    EXPECT_NEAR(pixel_float(3, 3).r, want, 2e-3f) << "transmittance " << transmittance;  // a 0.2 texel
  }
}

}  // namespace
