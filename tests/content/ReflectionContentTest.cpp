// The reflection content: the feature in the project's pipeline document, the track scenes'
// reflection settings per style (stronger on the rain track, whose road is wet), and the
// materials' smoothness against them: the wet road and the car paint reflect, dry dirt does not.
#include "ContentRuntime.h"

#include "content/tools/scene/DocParts.h"
#include "content/tools/scene/Environment.h"
#include "effects/screen_space_reflection/ScreenSpaceReflection.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "engine/render/Shader.h"
#include "engine/render/pipeline/PipelineSettingsFile.h"
#include "engine/render/volume/Volume.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using contenttest::ContentRuntime;
using contenttest::kContentDir;
using effects::ScreenSpaceReflection;
using nlohmann::json;

json read_json(const fs::path& p) {
  std::ifstream f(p);
  return json::parse(f);
}

float smoothness(const std::string& material) {
  return read_json(kContentDir + "/materials/" + material + ".json").at("properties").at("_Glossiness").get<float>();
}

// A scene as the builders hand it to the hook: a sun and the track's road.
json bare_scene() {
  json road{{"name", "Road"},
            {"components", json::array({json{{"type", "MeshFilter"}, {"shared_mesh", "road"}},
                                        json{{"type", "MeshRenderer"}, {"materials", json::array({"Track_Road"})}}})}};
  return json{{"name", "Test"},
              {"objects", json::array({json{{"name", "Sun"}, {"components", json::array({json{{"type", "Light"}}})}},
                                       json{{"name", "Track"}, {"children", json::array({road})}}})}};
}

// The reflection settings of every track style, with the road's material after the hook.
struct StyleReflections {
  std::vector<json> settings;  // every ScreenSpaceReflection entry in the scene's profiles
  std::string road;
};

std::map<std::string, StyleReflections> reflections_by_style() {
  std::map<std::string, StyleReflections> out;
  for (const auto& e : fs::directory_iterator(kContentDir + "/tracks")) {
    if (e.path().extension() != ".json") continue;
    const json track = read_json(e.path());
    json scene = bare_scene();
    content::scene::add_environment(scene, track, e.path().string());
    StyleReflections& r = out[track.at("style").get<std::string>()];
    for (const json& o : scene.at("objects"))
      for (const json& c : o.value("components", json::array()))
        if (c.at("type") == "Volume")
          for (const json& p : c.at("profile"))
            if (p.at("type") == "ScreenSpaceReflection") r.settings.push_back(p);
    json* road = content::scene::doc::find_path(scene, "Track/Road");
    json* renderer = road ? content::scene::doc::find_component(*road, "MeshRenderer") : nullptr;
    if (renderer) r.road = renderer->at("materials").at(0).get<std::string>();
  }
  return out;
}

// One enabled profile entry per scene (a second one left at the constructed `state` would
// override it to Disabled); the rain track's wet road reflects, more strongly than the dry
// tracks' cars; dry dirt stays below the minimum smoothness, car paint is above it everywhere.
TEST(TrackReflections, EveryStyleReflectsItsGlossySurfacesAndTheRainTrackItsWetRoad) {
  const std::map<std::string, StyleReflections> styles = reflections_by_style();
  ASSERT_EQ(styles.count("rain valley"), 1u);
  const float paint = smoothness("Rally_Hatch_Paint");
  for (const auto& [style, r] : styles) {
    SCOPED_TRACE(style);
    ASSERT_EQ(r.settings.size(), 1u);
    const json& s = r.settings.front();
    EXPECT_EQ(s.at("state"), "Enabled");
    const float min = s.at("minSmoothness").get<float>();
    EXPECT_GT(paint, min) << "car paint reflects";
    const bool wet = style == "rain valley";
    EXPECT_EQ(r.road, wet ? "Track_Road_Wet" : "Track_Road");
    if (wet) {
      EXPECT_GE(smoothness(r.road), s.at("fadeSmoothness").get<float>()) << "the wet road reflects fully";
    } else {
      EXPECT_LT(smoothness(r.road), min) << "dry dirt shows no reflections";
      EXPECT_LT(s.at("Intensity").get<float>(), styles.at("rain valley").settings.front().at("Intensity").get<float>());
    }
  }
}

// The project's document lists the reflections after the sky on every level's renderer, with a
// material on the reflection shader; the rain track as the game loads it blends them on.
TEST(TrackReflections, TheRainTrackLoadsWithReflectionsOnEveryLevelsRenderer) {
  ContentRuntime content;  // registers the game's types, the reflection feature among them
  std::vector<std::string> errors;
  auto s = engine::render::read_pipeline_settings_file(kContentDir + "/settings/Pipeline.json",
                                                 &content.runner->runtime().assets(), errors);
  ASSERT_TRUE(s) << (errors.empty() ? "" : errors.front());
  for (const auto& level : s->levels) {
    const auto& features = level.asset->renderer->features();
    auto at = [&](auto* f) {
      for (size_t i = 0; i < features.size(); ++i)
        if (features[i].get() == f) return static_cast<int>(i);
      return -1;
    };
    auto* ssr = level.asset->renderer->find_feature<effects::ScreenSpaceReflectionQorv>();
    ASSERT_NE(ssr, nullptr);
    EXPECT_GT(at(ssr), at(level.asset->renderer->find_feature<effects::PhysicallyBasedSkyQorv>()));
    ASSERT_NE(ssr->material.get(), nullptr);
    EXPECT_EQ(ssr->material->shader(), engine::render::Shader::find(effects::ScreenSpaceReflectionQorv::ssrShaderName));
  }

  if (!fs::exists(kContentDir + "/scenes/Race_Track_2.json")) GTEST_SKIP() << "no rain track scene built";
  ASSERT_TRUE(content.runner->load_scene("Race_Track_2")) << content.runner->error();
  content.runner->step(1);
  int found = 0;
  for (engine::Volume* v : content.runner->world().find_all<engine::Volume>())
    if (auto* r = v->profile.try_get<ScreenSpaceReflection>()) {
      ++found;
      EXPECT_TRUE(v->is_global);
      EXPECT_EQ(r->state.value(), ScreenSpaceReflection::State::Enabled);
      EXPECT_TRUE(r->state.override_state());
    }
  EXPECT_EQ(found, 1);
}

}  // namespace
