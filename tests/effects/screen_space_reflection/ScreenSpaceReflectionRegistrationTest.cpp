// The reflection feature by type name in the pipeline settings document: its settings read onto
// the feature, the resolution by name or by its value in quarters, and bad values reported with
// the field path while nothing is read.

#include <gtest/gtest.h>

#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionRegistration.h"
#include "engine/core/Asset.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/pipeline/PipelineSettingsFile.h"
#include "engine/render/volume/VolumeComponentRegistry.h"

namespace {

using namespace engine;
using namespace engine::render;
using Feature = effects::ScreenSpaceReflectionQorv;

// The pointer that read() returns points into `settings`, which the next call replaces, so a test
// must finish with one feature before it reads another.
class ReflectionRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    effects::register_screen_space_reflection_feature();
    effects::register_screen_space_reflection_feature();  // a second call changes nothing
    // Stored under the name that the `material` field looks up. No asset called "Missing" is
    // added, which the bad-value cases rely on.
    assets.add(Material::create(Shader::find(Feature::ssrShaderName), "Reflections"), "Reflections");
  }
  // The first feature of a one-renderer document with `feature` as its only feature.
  Feature* read(nlohmann::json feature) {
    errors.clear();
    // `feature` is taken by value, so adding the type leaves the caller's JSON as it was.
    feature["type"] = "ScreenSpaceReflectionQorv";
    // The extra brace level turns `renderers` into an array holding one object, which gives the
    // path renderers[0].features[0] in error messages.
    nlohmann::json doc = {{"renderers", {{{"name", "Forward Renderer"}, {"features", {feature}}}}}};
    settings = read_pipeline_settings(doc, "settings/Pipeline.json", &assets, errors);
    // Null means the document was rejected or holds no renderer. The bad-value test expects null
    // here, while the others print the first error.
    if (!settings || settings->renderers.empty()) return nullptr;
    return settings->renderers[0].asset->find_feature<Feature>();
  }
  Assets assets;
  std::vector<std::string> errors;
  std::optional<PipelineSettings> settings;
};

TEST_F(ReflectionRegistrationTest, ADocumentSetsTheFeaturesSettings) {
  Feature* f = read({{"material", "Reflections"}, {"renderingDebugger", true}, {"resolution", "Half"},
                     {"mipmapsMode", "None"}, {"sceneView", true}});
  ASSERT_NE(f, nullptr) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(f->material.get(), assets.find<Material>("Reflections"));
  EXPECT_TRUE(f->renderingDebugger);
  EXPECT_EQ(f->resolution, Feature::Resolution::Half);
  EXPECT_EQ(f->mipmapsMode, Feature::MipmapsMode::None);
  EXPECT_TRUE(f->sceneView);
  // SetUp registers only the feature, so the volume component's type has to be registered along
  // with it.
  EXPECT_NE(VolumeComponentRegistry::instance().find("ScreenSpaceReflection"), nullptr);

  // Only the type is present in this document, so every setting keeps its default.
  Feature* defaults = read(nlohmann::json::object());
  ASSERT_NE(defaults, nullptr);
  ASSERT_NE(defaults->material.get(), nullptr);  // its own, on the reflection shader
  EXPECT_EQ(defaults->material->shader(), Shader::find(Feature::ssrShaderName));
  EXPECT_EQ(defaults->resolution, Feature::Resolution::Full);
  EXPECT_EQ(defaults->mipmapsMode, Feature::MipmapsMode::Trilinear);
}

TEST_F(ReflectionRegistrationTest, ResolutionReadsNamesAndQuarterValues) {
  // Numbers count quarters of full resolution: 4 is Full, 3 is ThreeQuarters and 1 is Quarter.
  // Half is read by name in the test above.
  const std::pair<nlohmann::json, Feature::Resolution> cases[] = {
      {"Full", Feature::Resolution::Full},       {"ThreeQuarters", Feature::Resolution::ThreeQuarters},
      {"Quarter", Feature::Resolution::Quarter}, {4, Feature::Resolution::Full},
      {3, Feature::Resolution::ThreeQuarters},   {1, Feature::Resolution::Quarter}};
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value.dump());
    Feature* f = read({{"resolution", value}});
    ASSERT_NE(f, nullptr) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(f->resolution, expected);
  }
}

TEST_F(ReflectionRegistrationTest, BadValuesNameTheField) {
  // 0 and 5 sit just outside the range of 1 to 4, and 0.5 is a number but not a whole count of
  // quarters. The rest are names that match no enum value or asset.
  const nlohmann::json cases[] = {{{"resolution", 0}}, {{"resolution", 5}}, {{"resolution", "Eighth"}},
                                  {{"resolution", 0.5}}, {{"mipmapsMode", "Bilinear"}}, {{"material", "Missing"}}};
  for (const auto& feature : cases) {
    SCOPED_TRACE(feature.dump());
    EXPECT_EQ(read(feature), nullptr);
    // Must stop the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    // The compared text ends at the dot, where the field's own name begins, so one check serves
    // all cases.
    EXPECT_NE(errors.front().find("settings/Pipeline.json: renderers[0].features[0]."), std::string::npos) << errors.front();
  }
}

}  // namespace
