// The render-feature registry and the pipeline settings document: features made by type name
// with their settings read through the field registry, quality levels given their assets, and
// broken documents reported by file and field while nothing is installed.

#include <gtest/gtest.h>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Shader.h"
#include "engine/render/pipeline/PipelineSettingsFile.h"
#include "engine/render/pipeline/RenderFeatureRegistry.h"
#include "engine/render/pipeline/SystemInfo.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace engine::render {
namespace {

// Settings through its own reflect.
class GlowFeature : public RenderFeature {
 public:
  // The base receives "Glow", while documents and error lines use the name given at registration,
  // "GlowFeature".
  GlowFeature() : RenderFeature("Glow") {}
  void create() override {}
  void add_render_passes(ScriptableRenderer&, RenderingData&) override {}
  // The defaults, 1.0 here and 4 for taps, differ from the 2.5 and 8 in kGood, so a setting that
  // was never read shows up as a failed check.
  float strength = 1.0f;
  int taps = 4;
  // These names are the keys a document may use under this type. The unknown-setting case expects
  // them in its message after "active", which is accepted without being listed here, so adding or
  // renaming a field changes that expected text.
  static void reflect(RecordBuilder<GlowFeature>& r) { r.field("strength", &GlowFeature::strength).field("taps", &GlowFeature::taps); }
};

// Settings named at registration, a factory's set-up, and asset and shader references.
class TintFeature : public RenderFeature {
 public:
  TintFeature() : RenderFeature("Tint") {}
  void create() override {}
  void add_render_passes(ScriptableRenderer&, RenderingData&) override {}
  // Stays false under plain construction; the factory passed at registration sets it, which lets a
  // test tell the two ways of making the feature apart.
  bool made_by_factory = false;
  Color tint{1, 1, 1, 1};
  // A document gives this as an asset name, which is looked up in the Assets passed to the reader.
  // The shader below is also given by name, and the test compares it with what Shader::find
  // returns.
  Ref<Material> material;
  std::shared_ptr<Shader> shader;
};

// Runs before each test although the registry is reached through a shared instance, so it depends
// on repeated registration being ignored. GlowFeature brings its fields through reflect;
// TintFeature has none and lists them in the chained calls.
void register_test_features() {
  register_render_feature<GlowFeature>("GlowFeature");
  register_render_feature<TintFeature>("TintFeature", [] {
    auto f = std::make_unique<TintFeature>();
    f->made_by_factory = true;
    return f;
  })
      .field("tint", &TintFeature::tint)
      .field("material", &TintFeature::material)
      .field("shader", &TintFeature::shader);
}

// Each test gets a fresh Assets and error list, but the quality levels and render pipeline
// settings are shared by the process and have to be reset around every test.
class PipelineSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_features();
    QualitySettings::current().reset();
    RenderPipelineSettings::reset();
    // The name must match the "material" value in kGood, since the reader finds the asset by it.
    assets.add(Material::create(Shader::find("Unlit"), "Tint Material"), "Tint Material");
  }
  // Resets again so that levels installed by a test do not reach other suites run in the same
  // process.
  void TearDown() override {
    QualitySettings::current().reset();
    RenderPipelineSettings::reset();
  }
  // Takes an already parsed document; the path serves as the prefix of the error lines. Clearing
  // the list first lets one test call this in a loop and see the messages of the latest document
  // alone.
  std::optional<PipelineSettings> read(const nlohmann::json& doc) {
    errors.clear();
    return read_pipeline_settings(doc, "settings/Pipeline.json", &assets, errors);
  }
  Assets assets;
  std::vector<std::string> errors;
};

// The levels refer to the renderers in crossed order: the first level uses "Bare", the second
// renderer, and the second uses "Full", the first. Matching by position instead of by name would
// therefore fail the tests.
const nlohmann::json kGood = nlohmann::json::parse(R"({
  "use_render_graph": true,
  "renderers": [
    {"name": "Full", "depth_normals_prepass": true, "features": [
      {"type": "GlowFeature", "strength": 2.5, "taps": 8},
      {"type": "TintFeature", "active": false, "tint": [1, 0.5, 0.25, 1], "material": "Tint Material", "shader": "Unlit"}
    ]},
    {"name": "Bare", "features": []}
  ],
  "levels": [
    {"name": "Very Low", "renderer": "Bare", "render_scale": 0.5, "supports_hdr": false,
     "main_light_shadow_resolution": "Low", "max_additional_lights": 2},
    {"name": "Ultra", "renderer": "Full", "render_scale": 1.25, "shadow_distance": 120, "msaa_samples": 4,
     "supports_soft_shadows": true, "supports_light_cookies": false}
  ]
})");

TEST_F(PipelineSettingsTest, AGoodDocumentMakesFeaturesByTypeNameWithTheirSettings) {
  std::optional<PipelineSettings> s = read(kGood);
  // Stops the test before s is dereferenced. The message checks for an empty list because front()
  // on an empty vector is undefined.
  ASSERT_TRUE(s) << (errors.empty() ? "" : errors.front());
  ASSERT_EQ(s->renderers.size(), 2u);
  EXPECT_EQ(s->renderers[0].name, "Full");
  const RendererAsset& full = *s->renderers[0].asset;
  EXPECT_TRUE(full.depth_normals_prepass);
  ASSERT_EQ(full.features().size(), 2u);

  auto* glow = full.find_feature<GlowFeature>();
  ASSERT_NE(glow, nullptr);
  // Exact float comparison is fine here because 2.5, like the other fractions in kGood, has an
  // exact binary form.
  EXPECT_EQ(glow->strength, 2.5f);
  EXPECT_EQ(glow->taps, 8);
  // The document leaves "active" out for this feature, so this checks that a feature is active by
  // default.
  EXPECT_TRUE(glow->is_active());

  auto* tint = full.find_feature<TintFeature>();
  ASSERT_NE(tint, nullptr);
  EXPECT_TRUE(tint->made_by_factory);  // the document's values land on what the factory made
  EXPECT_FALSE(tint->is_active());
  EXPECT_EQ(tint->tint, Color(1, 0.5f, 0.25f, 1));
  // Compares addresses: the feature must refer to the very material in assets, not an equal copy.
  EXPECT_EQ(tint->material.get(), assets.find<Material>("Tint Material"));
  EXPECT_EQ(tint->shader, Shader::find("Unlit"));
  EXPECT_TRUE(s->renderers[1].asset->features().empty());

  ASSERT_EQ(s->levels.size(), 2u);
  // The index is the slot among the quality levels, not the position in the document: "Ultra" is
  // listed second but has index 5.
  EXPECT_EQ(s->levels[0].index, 0);
  EXPECT_EQ(s->levels[1].index, 5);
  const PipelineAsset& low = *s->levels[0].asset;
  // The level shares the renderer object built from the document's list, so pointer equality is
  // expected.
  EXPECT_EQ(low.renderer, s->renderers[1].asset);
  EXPECT_EQ(low.render_scale, 0.5f);
  EXPECT_FALSE(low.supports_hdr);
  EXPECT_EQ(low.main_light_shadow_resolution, ShadowResolution::Low);
  EXPECT_EQ(low.max_additional_lights, 2);
  EXPECT_EQ(low.shadow_distance, PipelineAsset{}.shadow_distance);  // unlisted settings keep defaults
  const PipelineAsset& ultra = *s->levels[1].asset;
  EXPECT_EQ(ultra.renderer, s->renderers[0].asset);
  EXPECT_EQ(ultra.render_scale, 1.25f);
  EXPECT_EQ(ultra.shadow_distance, 120.0f);
  EXPECT_EQ(ultra.msaa_samples, 4);
  EXPECT_FALSE(ultra.supports_light_cookies);
  // Comparing with a filled optional makes both an absent value and false fail.
  EXPECT_EQ(s->use_render_graph, std::optional<bool>(true));
}

TEST_F(PipelineSettingsTest, InstallingGivesTheListedLevelsTheirAssetsAndKeepsTheOthers) {
  std::optional<PipelineSettings> s = read(kGood);
  ASSERT_TRUE(s);
  QualitySettings& q = QualitySettings::current();
  // Holding the shared pointer keeps the old asset alive, so a new asset cannot reuse its address
  // and pass the comparison below by chance.
  const std::shared_ptr<PipelineAsset> medium_before = q.level_asset(2);
  install_pipeline_settings(*s);
  EXPECT_EQ(q.level_asset(0), s->levels[0].asset);
  EXPECT_EQ(q.level_asset(5), s->levels[1].asset);
  EXPECT_EQ(q.level_asset(2), medium_before);
  EXPECT_EQ(q.level_name(5), "Ultra");
  // The document never states this name; it is "Pipeline " followed by the level's name.
  EXPECT_EQ(q.level_asset(5)->name, "Pipeline Ultra");
  EXPECT_TRUE(RenderPipelineSettings::current().use_render_graph);
  // Makes "Ultra" the current level, whose renderer is "Full". The feature is then found along the
  // path from current level to asset to renderer; "Bare" would have none.
  q.set_level(5);
  EXPECT_NE(q.current_pipeline_asset()->renderer->find_feature<GlowFeature>(), nullptr);
}

TEST_F(PipelineSettingsTest, RegisteringTwiceKeepsTheFirstEntryAndItsFields) {
  const RenderFeatureType* before = RenderFeatureRegistry::instance().find("TintFeature");
  ASSERT_NE(before, nullptr);
  // Copied as a number because before points at the registry's own entry, whose list would grow
  // along with any wrongly added field.
  const size_t fields = before->fields.size();
  // "tint" is already registered, so appending it again would raise the field count checked below.
  register_render_feature<TintFeature>("TintFeature").field("tint", &TintFeature::tint);
  register_render_feature<TintFeature>("OtherName");  // the same type under a new name
  EXPECT_EQ(RenderFeatureRegistry::instance().find("TintFeature"), before);
  EXPECT_EQ(before->fields.size(), fields);
  EXPECT_EQ(RenderFeatureRegistry::instance().find("OtherName"), nullptr);
  // Types can also be looked up by their C++ type, which must lead to the entry registered by
  // name.
  EXPECT_EQ(RenderFeatureRegistry::instance().find(std::type_index(typeid(GlowFeature)))->name, "GlowFeature");
}

// Each broken document names the file and the field; none yields settings.
TEST_F(PipelineSettingsTest, BrokenDocumentsNameTheFileAndTheField) {
  struct Case {
    const char* doc;
    // Matched as a substring, so it may leave out the file prefix or a tail that depends on other
    // code. The first case stops at "(known: " and so does not depend on which types are
    // registered.
    const char* expected;  // a fragment of one error line
  };
  // Positions in the messages count from zero: in the first case the bad type is the second
  // feature of the first renderer, hence renderers[0].features[1].type.
  const Case cases[] = {
      {R"({"renderers": [{"name": "R", "features": [{"type": "GlowFeature"}, {"type": "NoSuchFeature"}]}]})",
       "settings/Pipeline.json: renderers[0].features[1].type: unknown render feature \"NoSuchFeature\" (known: "},
      {R"({"renderers": [{"name": "R", "features": [{"type": "GlowFeature", "strenght": 2}]}]})",
       "settings/Pipeline.json: renderers[0].features[0].strenght: unknown setting of GlowFeature (settings: active, strength, taps)"},
      {R"({"renderers": [{"name": "R", "features": [{"type": "GlowFeature", "taps": "many"}]}]})",
       "renderers[0].features[0].taps: expected"},
      {R"({"renderers": [{"name": "R", "features": [{"strength": 1}]}]})", "renderers[0].features[0]: missing \"type\""},
      {R"({"renderers": [{"name": "R", "features": [{"type": "TintFeature", "material": "Nope"}]}]})",
       "renderers[0].features[0].material: no asset named \"Nope\""},
      {R"({"renderers": [{"name": "R", "features": [{"type": "TintFeature", "shader": "No/Shader"}]}]})",
       "renderers[0].features[0].shader: no shader named \"No/Shader\""},
      {R"({"renderers": [{"name": "R", "features": [{"type": "GlowFeature"}, {"type": "GlowFeature"}]}]})",
       "renderers[0].features[1]: feature \"GlowFeature\" is listed twice"},
      {R"({"renderers": [{"name": "R"}, {"name": "R"}]})", "renderers[1].name: renderer \"R\" is listed twice"},
      {R"({"renderers": [{"name": "R", "prepass": true}]})", "renderers[0].prepass: unknown field"},
      {R"({"levels": [{"name": "Medium", "render_scale": 5}]})", "levels[0].render_scale: 5.000000 is outside 0.1 to 2"},
      {R"({"levels": [{"name": "Medium", "render_scale": "full"}]})", "levels[0].render_scale: expected"},
      {R"({"levels": [{"name": "Medium", "msaa_samples": 3}]})", "levels[0].msaa_samples: 3 is not 1, 2, 4 or 8"},
      {R"({"levels": [{"name": "Medium", "main_light_shadow_resolution": "Huge"}]})",
       "levels[0].main_light_shadow_resolution: unknown value \"Huge\""},
      {R"({"levels": [{"name": "Medium", "shadows": 1}]})", "levels[0].shadows: unknown field"},
      {R"({"levels": [{"name": "Epic"}]})", "levels[0].name: no quality level \"Epic\" (levels: \"Very Low\""},
      {R"({"levels": [{"name": "Low"}, {"name": "Low"}]})", "levels[1].name: quality level \"Low\" is listed twice"},
      {R"({"levels": [{"name": "Low", "renderer": "Missing"}]})", "levels[0].renderer: no renderer named \"Missing\""},
      {R"({"levels": [{"render_scale": 1}]})", "levels[0]: missing \"name\""},
      {R"({"level": []})", "settings/Pipeline.json: level: unknown field"},
      {R"({"renderers": {}})", "renderers: expected an array"},
      {R"([])", "settings/Pipeline.json: expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    // The parse itself must succeed, as it throws on malformed text. Every case is valid JSON with
    // wrong content; malformed text is covered by the file test.
    EXPECT_FALSE(read(nlohmann::json::parse(c.doc)));
    bool found = false;
    // Searches all lines, since the expected one need not come first.
    for (const std::string& e : errors) found = found || e.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << "errors: " << (errors.empty() ? "(none)" : errors.front());
  }
}

TEST_F(PipelineSettingsTest, EveryErrorOfADocumentIsReportedNotOnlyTheFirst) {
  EXPECT_FALSE(read(nlohmann::json::parse(
      R"({"renderers": [{"name": "R", "features": [{"type": "Nope"}]}], "levels": [{"name": "Epic"}, {"name": "Low", "msaa_samples": 0}]})")));
  // One error each for the feature type "Nope", the level "Epic" and the msaa_samples value 0, so
  // reading goes on past a bad renderer entry and a bad level.
  EXPECT_EQ(errors.size(), 3u);
}

// The file path: a broken file logs its errors and leaves every level as it was, so the renderer
// keeps the built-in stages.
TEST_F(PipelineSettingsTest, ABrokenFileInstallsNothingAndSaysSo) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pipeline_settings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string bad = (dir / "Bad.json").string(), broken = (dir / "Broken.json").string(),
                    good = (dir / "Good.json").string();
  // The "Low" entry is valid, with 0.6 inside the 0.1 to 2 range, so it would be installed if
  // levels were applied one by one. Each temporary stream closes at the end of its statement, so
  // the file is complete before it is loaded.
  std::ofstream(bad) << R"({"levels": [{"name": "Medium", "renderer": "Nope"}, {"name": "Low", "render_scale": 0.6}]})";
  std::ofstream(broken) << R"({"levels": [)";
  std::ofstream(good) << kGood.dump();

  QualitySettings& q = QualitySettings::current();
  const std::shared_ptr<PipelineAsset> low_before = q.level_asset(1);
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {bad, bad + ": levels[0].renderer: no renderer named \"Nope\""},
      {broken, broken + ": not valid JSON"},
      {(dir / "Missing.json").string(), (dir / "Missing.json").string() + ": pipeline settings file not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A new capture for each case keeps a message logged by an earlier file from satisfying the
    // checks.
    log::Capture capture;
    log::set_stderr(false);
    EXPECT_FALSE(load_pipeline_settings(c.path, &assets));
    log::set_stderr(true);
    EXPECT_TRUE(capture.contains(c.expected));
    EXPECT_TRUE(capture.contains(c.path + ": pipeline settings not applied; rendering with the built-in stages"));
    EXPECT_EQ(q.level_asset(1), low_before);
    // Relies on the reset in SetUp, after which no level has a renderer; one that is set here
    // would mean part of a broken document was installed.
    for (int i = 0; i < q.count(); ++i) EXPECT_EQ(q.level_asset(i)->renderer, nullptr);
  }
  // Has to come after the loop, because it gives levels renderers that the loop expects to be
  // null. It also shows that failed loads do not block a later good one.
  EXPECT_TRUE(load_pipeline_settings(good, &assets));
  EXPECT_NE(q.level_asset(5)->renderer, nullptr);
  // Reached even when a check fails, because the checks above are EXPECT; an ASSERT would return
  // early and leave the directory behind.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::render
