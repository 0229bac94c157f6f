// Every shader file of the engine builds cleanly: each pass's default variant, and each declared
// keyword on its own (so code behind an #ifdef is compiled too), with an empty driver log.

#include <gtest/gtest.h>

#include "GpuTestContext.h"
#include "engine/core/Asset.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderLibrary.h"

namespace engine::render::test {
namespace {

class ShaderFilesTest : public GpuTest {};

TEST_F(ShaderFilesTest, EveryShaderFileBuildsWithAnEmptyLog) {
  ShaderLibrary& lib = ShaderLibrary::global();
  // Without a minimum count, a wrong or empty shader directory would leave the loops below with
  // nothing to check and the test would pass.
  ASSERT_GE(lib.files().size(), 6u) << "shader directory: " << ShaderLibrary::default_directory();
  for (const auto& shader : lib.shaders()) {
    for (int p = 0; p < shader->pass_count(); ++p) {
      std::vector<std::vector<std::string>> variants;
      variants.push_back(shader->select_keywords(p, [](std::string_view) { return false; }));
      // "_" stands for no keyword in a set, so it is skipped: it would repeat the default variant.
      // A set "_ SHADOWS SHADOWS_SOFT" adds two variants, each built with a predicate that accepts
      // just that one name, so no combinations across sets are compiled here.
      for (const KeywordSet* set : shader->keyword_sets(p))
        for (const auto& k : set->entries)
          if (k != "_") variants.push_back(shader->select_keywords(p, [&](std::string_view q) { return q == k; }));
      for (const auto& keywords : variants) {
        const Shader::Variant* v = shader->variant(device(), p, keywords);
        ASSERT_NE(v, nullptr);
        std::string kw;
        for (const auto& k : keywords) kw += k + " ";
        EXPECT_FALSE(v->failed) << shader->name() << " pass " << p << " [" << kw << "]\n" << v->info_log;
        // Checked apart from failed, because a driver can accept a program and still write
        // warnings to the log.
        EXPECT_EQ(v->info_log, "") << shader->name() << " pass " << p << " [" << kw << "]";
      }
    }
  }
}

TEST_F(ShaderFilesTest, EngineShadersAreFoundByNameWithTheirPasses) {
  // Tags are looked up through find_pass, which answers -1 when no pass carries the tag; hence the
  // comparison with 0 below.
  struct Case {
    const char* shader;
    std::vector<const char*> tags;
  };
  const Case cases[] = {
      {"Standard/Lit", {"Forward", "DepthOnly", "ShadowCaster", "GBuffer", "DepthNormals", "MotionVectors"}},
      {"Unlit", {"Forward", "DepthOnly", "ShadowCaster", "GBuffer"}},
      {"Particles", {"Forward"}},
      {"Skybox/Procedural", {"Skybox"}},
      {"UI", {"Forward"}},
      {"Hidden/Blit", {"Blit", "CopyPoint", "Tonemap", "CopyDepth", "FXAA"}},
      {"Hidden/TemporalAA", {"Resolve"}},
      {"Projector", {"Projector"}},
  };
  for (const Case& c : cases) {
    auto s = Shader::find(c.shader);
    ASSERT_NE(s, nullptr) << c.shader;
    EXPECT_EQ(s, Shader::find(c.shader)) << "one object per name";
    for (const char* tag : c.tags) EXPECT_GE(s->find_pass(tag), 0) << c.shader << " lacks " << tag;
  }
  EXPECT_EQ(Shader::find("No/Such/Shader"), nullptr);

  // Documents reach the same objects through the asset registry.
  Assets assets;
  install_shader_asset_loader(assets);
  // The registry hands out a raw pointer and Shader::find a shared one, so the comparison is by
  // address. An unknown name gives null on both routes.
  EXPECT_EQ(assets.find<Shader>("Standard/Lit"), Shader::find("Standard/Lit").get());
  EXPECT_EQ(assets.find<Shader>("No/Such/Shader"), nullptr);
}

}  // namespace
}  // namespace engine::render::test
