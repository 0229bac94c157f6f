// The clouds shader and the pass's GPU resources on the headless device: every pass compiles
// in every keyword combination, and the height lookup texture is made once and bound.

#include "effects/volumetric_clouds/VolumetricClouds.h"
#include "effects/volumetric_clouds/VolumetricCloudsPass.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"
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

}  // namespace
