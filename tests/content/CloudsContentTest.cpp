// The volumetric clouds in the content: every track scene's sky volume holds VolumetricClouds with
// the style's weather, shadows and wind, and the project's pipeline document gives every level the
// clouds feature on the same material asset the sky's reflection probe composites clouds with.
#include "ContentRuntime.h"

#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/volumetric_clouds/VolumetricClouds.h"
#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/pipeline/PipelineSettingsFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>

namespace {

using contenttest::ContentRuntime;
using contenttest::kContentDir;
using nlohmann::json;

// The scene's VolumetricClouds entry, wherever a volume profile holds it; null when none does.
const json* clouds_entry(const json& node) {
  if (node.is_object()) {
    if (node.value("type", std::string()) == "VolumetricClouds") return &node;
    for (const auto& [k, v] : node.items())
      if (const json* e = clouds_entry(v)) return e;
  } else if (node.is_array()) {
    for (const json& v : node)
      if (const json* e = clouds_entry(v)) return e;
  }
  return nullptr;
}

TEST(TrackClouds, EveryTrackHasCloudsWithShadowsAndTheRainTrackIsOvercast) {
  const std::map<std::string, std::string> presets = {
      {"Race_Track_1", "Cloudy"}, {"Race_Track_2", "Overcast"}, {"Race_Track_3", "Sparse"}, {"Race_Track_4", "Sparse"}};
  for (const auto& [scene, preset] : presets) {
    SCOPED_TRACE(scene);
    std::ifstream f(kContentDir + "/scenes/" + scene + ".json");
    ASSERT_TRUE(f.good());
    const json doc = json::parse(f);
    const json* clouds = clouds_entry(doc);
    ASSERT_NE(clouds, nullptr);
    EXPECT_EQ(clouds->value("state", false), true);
    // Any other preset than Custom rewrites the shape every frame, so the preset is the weather.
    EXPECT_EQ(clouds->value("m_CloudPreset", std::string()), preset);
    EXPECT_EQ(clouds->value("shadows", false), true);
    EXPECT_GT(clouds->value("globalSpeed", 0.0), 0.0) << "the clouds drift";
  }
}

TEST(TrackClouds, EveryLevelHasTheCloudsOnTheSkysMaterial) {
  ContentRuntime content;
  std::vector<std::string> errors;
  const auto s = engine::render::read_pipeline_settings_file(kContentDir + "/settings/Pipeline.json",
                                                             &content.runner->runtime().assets(), errors);
  ASSERT_TRUE(s) << (errors.empty() ? "" : errors.front());
  ASSERT_FALSE(s->levels.empty());
  for (const auto& level : s->levels) {
    SCOPED_TRACE(engine::render::QualitySettings::current().level_name(level.index));
    ASSERT_NE(level.asset->renderer, nullptr);
    auto* clouds = level.asset->renderer->find_feature<effects::VolumetricCloudsQorv>();
    auto* sky = level.asset->renderer->find_feature<effects::PhysicallyBasedSkyQorv>();
    ASSERT_NE(clouds, nullptr);
    ASSERT_NE(sky, nullptr);
    EXPECT_TRUE(clouds->HasValidMaterial()) << "the material uses the clouds shader";
    // One asset: only the clouds feature's material receives the per-frame values the probe's
    // pass 8 reads.
    EXPECT_EQ(sky->m_VolumetricCloudsMaterial.get(), clouds->material.get());
  }
}

}  // namespace
