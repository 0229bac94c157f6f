// The render content: the project's pipeline settings document with its features, and the track
// scenes' environment (the settings applier's first volume, the sky, the fog and the sun per
// track style), as the scene builder writes it and as the game loads it.
#include "ContentRuntime.h"

#include "content/tools/scene/Environment.h"
#include "effects/sky/Fog.h"
#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/sky/VisualEnvironment.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/pipeline/PipelineSettingsFile.h"
#include "engine/render/volume/DepthOfField.h"
#include "engine/render/volume/MotionBlur.h"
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
using nlohmann::json;

json read_json(const fs::path& p) {
  std::ifstream f(p);
  return json::parse(f);
}

// A scene as the builders hand it to the hook: a sun and a camera that clears to a colour.
json bare_scene() {
  return json{{"name", "Test"},
              {"objects",
               json::array({json{{"name", "Sun"},
                                 {"transform", {{"rotation", {50, -30, 0}}}},
                                 {"components", json::array({json{{"type", "Light"}, {"shadows", "Soft"}}})}},
                            json{{"name", "Chase Camera"},
                                 {"children", json::array({json{{"name", "Main Camera"},
                                                                {"components", json::array({json{{"type", "Camera"},
                                                                                                  {"clear_flags", "SolidColor"}}})}}})}}})}};
}

const json* component(const json& object, const std::string& type) {
  for (const json& c : object.at("components"))
    if (c.at("type") == type) return &c;
  return nullptr;
}

const json* profile_entry(const json& volume_object, const std::string& type) {
  const json* volume = component(volume_object, "Volume");
  if (!volume) return nullptr;
  for (const json& c : volume->at("profile"))
    if (c.at("type") == type) return &c;
  return nullptr;
}

std::map<std::string, json> environments_by_style() {
  std::map<std::string, json> out;
  for (const auto& e : fs::directory_iterator(kContentDir + "/tracks")) {
    if (e.path().extension() != ".json") continue;
    const json track = read_json(e.path());
    json scene = bare_scene();
    content::scene::add_environment(scene, track, e.path().string());
    out[track.at("style").get<std::string>()] = scene;
  }
  return out;
}

TEST(TrackEnvironment, EveryStyleGetsTheSettingsVolumeFirstThenTheSkyAndTheSun) {
  const std::map<std::string, json> scenes = environments_by_style();
  ASSERT_EQ(scenes.size(), 4u) << "one track per style: grassland, desert dunes, forest, rain valley";
  for (const auto& [style, scene] : scenes) {
    SCOPED_TRACE(style);
    const json& objects = scene.at("objects");
    // The settings applier switches the first volume's effects; both start off, as a first run stores them.
    const json& first = objects.at(0);
    for (const char* effect : {"DepthOfField", "MotionBlur"}) {
      const json* e = profile_entry(first, effect);
      ASSERT_NE(e, nullptr) << effect;
      EXPECT_EQ(e->at("active"), false) << effect;
    }
    const json& sky = objects.at(1);
    const json* env = profile_entry(sky, "VisualEnvironment");
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->at("skyType"), 4);
    EXPECT_EQ(env->at("skyAmbientMode"), "Dynamic");
    ASSERT_NE(profile_entry(sky, "PhysicallyBasedSky"), nullptr);
    const json* fog = profile_entry(sky, "Fog");
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->at("enabled"), true);
    EXPECT_LT(fog->at("baseHeight").get<double>(), fog->at("maximumHeight").get<double>());
    const json* settings = component(sky, "SceneRenderSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->at("sun"), "Sun");
    // The camera now shows the sky; its colour is what shows while the sky is off.
    EXPECT_EQ(objects.at(3).at("children").at(0).at("components").at(0).at("clear_flags"), "Skybox");
    EXPECT_EQ(component(objects.at(2), "Light")->at("type"), "Light") << "the sun keeps its component type";
  }
}

TEST(TrackEnvironment, TimesOfDayDifferAndTheRainTrackIsOvercast) {
  const std::map<std::string, json> scenes = environments_by_style();
  ASSERT_EQ(scenes.count("rain valley"), 1u);
  std::map<double, std::string> elevations;
  for (const auto& [style, scene] : scenes)
    elevations[scene.at("objects").at(2).at("transform").at("rotation").at(0).get<double>()] = style;
  EXPECT_EQ(elevations.size(), 4u) << "each style has its own sun elevation";
  EXPECT_EQ(elevations.rbegin()->second, "grassland") << "the noon track has the highest sun";
  for (const auto& [elevation, style] : elevations) EXPECT_GT(elevation, 0.0) << style << ": the sun is up";

  const json& rain = scenes.at("rain valley").at("objects");
  const json* rain_sky = profile_entry(rain.at(1), "PhysicallyBasedSky");
  const json* rain_fog = profile_entry(rain.at(1), "Fog");
  const double rain_light = component(rain.at(2), "Light")->at("intensity").get<double>();
  for (const auto& [style, scene] : scenes) {
    if (style == "rain valley") continue;
    SCOPED_TRACE(style);
    const json& o = scene.at("objects");
    EXPECT_GT(rain_sky->at("aerosolDensity").get<double>(), profile_entry(o.at(1), "PhysicallyBasedSky")->at("aerosolDensity").get<double>());
    EXPECT_LT(rain_sky->at("colorSaturation").get<double>(), profile_entry(o.at(1), "PhysicallyBasedSky")->at("colorSaturation").get<double>());
    EXPECT_LT(rain_fog->at("meanFreePath").get<double>(), profile_entry(o.at(1), "Fog")->at("meanFreePath").get<double>());
    EXPECT_LT(rain_light, component(o.at(2), "Light")->at("intensity").get<double>());
  }
}

TEST(TrackEnvironment, BadInputNamesTheFileAndTheField) {
  const json track{{"style", "grassland"}, {"centerline", json::array({json::array({0, 2, 0, 12})})}};
  struct Case {
    const char* what;
    json scene;
    json track;
    const char* expected;
  };
  json no_sun = bare_scene();
  no_sun["objects"].erase(0);
  json moon = track;
  moon["style"] = "moon";
  json no_line = track;
  no_line.erase("centerline");
  json bad_point = track;
  bad_point["centerline"] = json::array({json::array({0, "high"})});
  const Case cases[] = {
      {"unknown style", bare_scene(), moon, "T.json: style: no look for \"moon\" (styles: \"grassland\""},
      {"no centre line", bare_scene(), no_line, "T.json: centerline"},
      {"bad point", bare_scene(), bad_point, "T.json: centerline[0]: expected [x, y, z, width]"},
      {"no sun", no_sun, track, "Test: Sun: the scene has no \"Sun\" object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json scene = c.scene;
    try {
      content::scene::add_environment(scene, c.track, "T.json");
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

// The generated scenes load with the environment: the applier's first volume holds its effects,
// every camera's stack sees the physical sky, and the sun is designated once the scene is awake.
TEST(TrackEnvironment, GeneratedScenesLoadWithTheSkyAndTheDesignatedSun) {
  for (const char* name : {"Free_Drive", "Race_Track_1", "Race_Track_2", "Race_Track_3", "Race_Track_4"}) {
    if (!fs::exists(kContentDir + "/scenes/" + name + ".json")) continue;
    SCOPED_TRACE(name);
    ContentRuntime content;
    engine::render::RenderSettings::reset();
    ASSERT_TRUE(content.runner->load_scene(name)) << content.runner->error();
    content.runner->step(1);
    engine::World& w = content.runner->world();
    engine::Volume* first = w.find_first<engine::Volume>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->profile.try_get<engine::DepthOfField>(), nullptr);
    ASSERT_NE(first->profile.try_get<engine::MotionBlur>(), nullptr);
    EXPECT_FALSE(first->profile.try_get<engine::DepthOfField>()->active);
    bool sky = false;
    for (engine::Volume* v : w.find_all<engine::Volume>())
      if (auto* env = v->profile.try_get<effects::VisualEnvironment>()) sky = sky || env->skyType.value() == 4;
    EXPECT_TRUE(sky);
    engine::render::Light* sun = engine::render::RenderSettings::current().sun.get();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->object().name(), "Sun");
    EXPECT_EQ(sun->type, engine::render::LightType::Directional);
  }
}

// The project's document reads cleanly with the game's features registered: six levels, each
// with the sky feature ready to create (both shaders found by name).
TEST(PipelineDocument, TheProjectDocumentGivesEveryLevelTheSky) {
  ContentRuntime content;  // registers the game's types, the sky feature among them
  std::vector<std::string> errors;
  const std::string path = kContentDir + "/settings/Pipeline.json";
  // The assets resolve the features' material settings (the clouds material, by name).
  std::optional<engine::render::PipelineSettings> s =
      engine::render::read_pipeline_settings_file(path, &content.runner->runtime().assets(), errors);
  ASSERT_TRUE(s) << (errors.empty() ? "" : errors.front());
  ASSERT_EQ(s->levels.size(), 6u);
  for (const auto& level : s->levels) {
    SCOPED_TRACE(engine::render::QualitySettings::current().level_name(level.index));
    ASSERT_NE(level.asset->renderer, nullptr);
    auto* sky = level.asset->renderer->find_feature<effects::PhysicallyBasedSkyQorv>();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->m_Shader, engine::render::Shader::find(effects::PhysicallyBasedSkyQorv::k_PbrSkyShaderName));
    EXPECT_EQ(sky->m_LutShader, engine::render::Shader::find(effects::PhysicallyBasedSkyQorv::k_PbrSkyLutShaderName));
    EXPECT_NE(sky->m_Shader, nullptr);
    EXPECT_EQ(sky->m_Precomputation, effects::PhysicallyBasedSkyQorv::PrecomputationQualityMode::Low);
    // The sky the feature falls back to when the physical one is switched off.
    ASSERT_NE(sky->m_FallbackSkyMaterial.get(), nullptr);
    EXPECT_EQ(sky->m_FallbackSkyMaterial->shader(), engine::render::Shader::find("Skybox/Procedural"));
  }
  // Levels rise in cost: render scale and shadow distance never fall from one level to the next.
  for (size_t i = 1; i < s->levels.size(); ++i) {
    EXPECT_GT(s->levels[i].index, s->levels[i - 1].index);
    EXPECT_GE(s->levels[i].asset->render_scale, s->levels[i - 1].asset->render_scale);
    EXPECT_GE(s->levels[i].asset->shadow_distance, s->levels[i - 1].asset->shadow_distance);
  }
}

}  // namespace
