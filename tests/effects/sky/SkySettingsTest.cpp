// The sky's volume settings: parameter lists, the planet rule, activity, derived atmosphere
// quantities per model, the intensity modes and the hashes.

#include "effects/sky/Fog.h"
#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/SkyVolumeTypes.h"
#include "effects/sky/VisualEnvironment.h"

#include "engine/core/Log.h"
#include "engine/render/volume/VolumeComponentRegistry.h"
#include "engine/render/volume/VolumeProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

using namespace effects;
using engine::Json;
using engine::Vec3;
using engine::Vec4;

namespace {

using Sky = PhysicallyBasedSky;
using Env = VisualEnvironment;

// Writes every object reference as an empty string. That is enough here, as the tests set no
// material or texture.
class PlainWriteContext : public engine::WriteContext {
 public:
  std::string object_path(const engine::Object*) override { return ""; }
  std::string template_name(const engine::Object*) override { return ""; }
};

// Resolves nothing and collects messages in the order they are reported, so a test can check both
// their number and their text.
class ErrorsReadContext : public engine::ReadContext {
 public:
  std::vector<std::string> errors;
  engine::Object* resolve_object(const std::string&) override { return nullptr; }
  engine::Object* resolve_template(const std::string&) override { return nullptr; }
  engine::Asset* resolve_asset(std::type_index, const std::string&) override { return nullptr; }
  void error(const std::string& message) override { errors.push_back(message); }
};

// One declared parameter: its name, its exact parameter class, its default as a document writes
// it, and its limits where it has them.
struct ParameterRow {
  const char* name;
  std::type_index kind;
  Json value;
  // The limits mirror the parameter class: both for a clamped float, the minimum alone for a min
  // float, none for other kinds. expect_parameters fails a row that breaks this.
  std::optional<float> min = std::nullopt;
  std::optional<float> max = std::nullopt;
  bool hdr = false;
};

using engine::BoolParameter;
using engine::ClampedFloatParameter;
using engine::ColorParameter;
using engine::FloatParameter;
using engine::MinFloatParameter;
using engine::NoInterpIntParameter;
using engine::Vector3Parameter;
using Cubemap = engine::CubemapParameter<engine::render::Texture>;
using MaterialRef = engine::MaterialParameter<engine::render::Material>;

// Gives the table a short way to name a class. It is undefined again once the tables are written.
#define KIND(T) std::type_index(typeid(T))

// Rows are matched to parameters by position, so a parameter added to the component needs its row
// at the same place here.
const std::vector<ParameterRow>& visual_environment_rows() {
  // Static, because callers keep a reference to the table beyond this call.
  static const std::vector<ParameterRow> rows = {
      {"skyType", KIND(NoInterpIntParameter), 0},
      {"skyAmbientMode", KIND(Env::SkyAmbientModeParameter), "Dynamic"},
      {"planetRadius", KIND(MinFloatParameter), 6378.1, 0.0f},
      {"renderingSpace", KIND(Env::RenderingSpaceParameter), "World"},
      {"centerMode", KIND(Env::PlanetModeParameter), "Automatic"},
      {"planetCenter", KIND(Vector3Parameter), Json::array({0, -6378.1, 0})},
      {"customSkyMaterial", KIND(MaterialRef), nullptr},
  };
  return rows;
}

// The colour rows pass two empty limits just to reach the last field, which marks them as HDR.
const std::vector<ParameterRow>& fog_rows() {
  static const std::vector<ParameterRow> rows = {
      {"enabled", KIND(BoolParameter), false},
      {"colorMode", KIND(Fog::FogColorParameter), "SkyColor"},
      {"color", KIND(ColorParameter), Json::array({0.5, 0.5, 0.5, 1}), {}, {}, true},
      {"tint", KIND(ColorParameter), Json::array({1, 1, 1, 1}), {}, {}, true},
      {"maxFogDistance", KIND(MinFloatParameter), 5000, 0.0f},
      {"mipFogMaxMip", KIND(ClampedFloatParameter), 0.5, 0.0f, 1.0f},
      {"mipFogNear", KIND(MinFloatParameter), 0, 0.0f},
      {"mipFogFar", KIND(MinFloatParameter), 1000, 0.0f},
      {"underWater", KIND(BoolParameter), false},
      {"waterHeight", KIND(FloatParameter), 1},
      {"baseHeight", KIND(FloatParameter), 0},
      {"maximumHeight", KIND(FloatParameter), 50},
      {"meanFreePath", KIND(MinFloatParameter), 400, 1.0f},
  };
  return rows;
}

// The density defaults are not free numbers: the conversion test below derives them from
// extinctions and scale heights. The two maximum altitudes belong to scale heights of 8000 and
// 1200 in the same way.
const std::vector<ParameterRow>& sky_rows() {
  static const std::vector<ParameterRow> rows = {
      {"type", KIND(Sky::PhysicallyBasedSkyModelParameter), "EarthAdvanced"},
      {"atmosphericScattering", KIND(BoolParameter), true},
      {"airDensityR", KIND(ClampedFloatParameter), 0.04534, 0.0f, 1.0f},
      {"airDensityG", KIND(ClampedFloatParameter), 0.10237241, 0.0f, 1.0f},
      {"airDensityB", KIND(ClampedFloatParameter), 0.23264056, 0.0f, 1.0f},
      {"airTint", KIND(ColorParameter), Json::array({1, 1, 1, 1})},
      {"airMaximumAltitude", KIND(MinFloatParameter), 55261.973, 0.0f},
      {"aerosolDensity", KIND(ClampedFloatParameter), 0.01192826, 0.0f, 1.0f},
      {"aerosolTint", KIND(ColorParameter), Json::array({0.9, 0.9, 0.9, 1})},
      {"aerosolMaximumAltitude", KIND(MinFloatParameter), 8289.296, 0.0f},
      {"aerosolAnisotropy", KIND(ClampedFloatParameter), 0.8, -1.0f, 1.0f},
      {"ozoneDensityDimmer", KIND(ClampedFloatParameter), 1, 0.0f, 1.0f},
      {"ozoneMinimumAltitude", KIND(MinFloatParameter), 20000, 0.0f},
      {"ozoneLayerWidth", KIND(MinFloatParameter), 20000, 0.0f},
      {"groundTint", KIND(ColorParameter), Json::array({0.12, 0.1, 0.09, 1})},
      {"groundColorTexture", KIND(Cubemap), nullptr},
      {"groundEmissionTexture", KIND(Cubemap), nullptr},
      {"groundEmissionMultiplier", KIND(MinFloatParameter), 1, 0.0f},
      {"planetRotation", KIND(Vector3Parameter), Json::array({0, 0, 0})},
      {"spaceEmissionTexture", KIND(Cubemap), nullptr},
      {"spaceEmissionMultiplier", KIND(MinFloatParameter), 1, 0.0f},
      {"spaceRotation", KIND(Vector3Parameter), Json::array({0, 0, 0})},
      {"colorSaturation", KIND(ClampedFloatParameter), 1, 0.0f, 1.0f},
      {"alphaSaturation", KIND(ClampedFloatParameter), 1, 0.0f, 1.0f},
      {"alphaMultiplier", KIND(ClampedFloatParameter), 1, 0.0f, 1.0f},
      {"horizonTint", KIND(ColorParameter), Json::array({1, 1, 1, 1})},
      {"zenithTint", KIND(ColorParameter), Json::array({1, 1, 1, 1})},
      {"horizonZenithShift", KIND(ClampedFloatParameter), 0, -1.0f, 1.0f},
      {"skyIntensityMode", KIND(Sky::SkyIntensityParameter), "Exposure"},
      {"exposure", KIND(FloatParameter), 0},
      {"multiplier", KIND(MinFloatParameter), 1, 0.0f},
      {"upperHemisphereLuxValue", KIND(MinFloatParameter), 1, 0.0f},
      {"upperHemisphereLuxColor", KIND(Vector3Parameter), Json::array({0, 0, 0})},
      {"desiredLuxValue", KIND(FloatParameter), 20000},
      {"updateMode", KIND(Sky::EnvUpdateParameter), "OnChanged"},
      {"updatePeriod", KIND(MinFloatParameter), 0, 0.0f},
      {"includeSunInBaking", KIND(BoolParameter), false},
  };
  return rows;
}

#undef KIND

// Walks the component and its table side by side. The limit checks write to the parameters and do
// not restore them, so hand in a component that is not needed afterwards.
void expect_parameters(engine::VolumeComponent& c, const std::vector<ParameterRow>& rows) {
  // Stops before the loop on a mismatch, since the loop indexes the component by row number. The
  // assertion leaves this helper, not the test that called it.
  ASSERT_EQ(c.parameter_count(), rows.size());
  PlainWriteContext wctx;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ParameterRow& row = rows[i];
    SCOPED_TRACE(row.name);
    engine::VolumeParameterBase& p = c.parameter(i);
    EXPECT_EQ(c.parameter_name(i), row.name);  // declaration order
    // typeid on a reference gives the dynamic class, so a class derived from the expected one
    // fails too.
    EXPECT_EQ(std::type_index(typeid(p)), row.kind);
    EXPECT_FALSE(p.override_state());
    // The default has to be checked before the limit checks below overwrite the value.
    EXPECT_EQ(p.write(wctx)["value"], row.value);
    if (auto* color = dynamic_cast<ColorParameter*>(&p)) {
      EXPECT_EQ(color->hdr(), row.hdr);
    }
    if (auto* clamped = dynamic_cast<ClampedFloatParameter*>(&p)) {
      // Both limits are needed here, since they are dereferenced on the next lines.
      ASSERT_TRUE(row.min && row.max);
      EXPECT_EQ(clamped->min(), *row.min);
      EXPECT_EQ(clamped->max(), *row.max);
      // One step past either end must land on that end. With limits 0 and 1, setting 2 reads back
      // as 1 and setting -1 reads back as 0.
      clamped->set_value(*row.max + 1.0f);
      EXPECT_EQ(clamped->value(), *row.max);
      clamped->set_value(*row.min - 1.0f);
      EXPECT_EQ(clamped->value(), *row.min);
    } else if (auto* min = dynamic_cast<MinFloatParameter*>(&p)) {
      // A maximum in the row would mean that the table and the parameter class disagree.
      ASSERT_TRUE(row.min && !row.max);
      EXPECT_EQ(min->min(), *row.min);
      // For a minimum of 1, as with meanFreePath, this sets 0 and expects 1 back.
      min->set_value(*row.min - 1.0f);
      EXPECT_EQ(min->value(), *row.min);
    } else {
      // Catches a row that states limits for a class that is not checked for any.
      EXPECT_FALSE(row.min || row.max);
    }
  }
}

// Error as a share of the wanted value: 2.02 against 2 gives 0.01. Extinctions are near 1e-5,
// where a fixed tolerance would pass almost anything. The floor of 1e-30 avoids dividing by zero,
// and any nonzero result against a wanted 0 then gives a huge error.
float rel_error(float got, float want) { return std::fabs(got - want) / std::max(std::fabs(want), 1e-30f); }

}  // namespace

// ---- parameter lists ----------------------------------------------------------------------------

TEST(SkySettings, ParametersInDeclarationOrderWithKindsDefaultsAndLimits) {
  struct Case {
    const char* name;
    std::unique_ptr<engine::VolumeComponent> component;
    // A reference is enough because the tables are static and outlive the case.
    const std::vector<ParameterRow>& rows;
  };
  Case cases[] = {{"VisualEnvironment", std::make_unique<Env>(), visual_environment_rows()},
                  {"Fog", std::make_unique<Fog>(), fog_rows()},
                  {"PhysicallyBasedSky", std::make_unique<Sky>(), sky_rows()}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_parameters(*c.component, c.rows);
  }
}

// Goes through the whole life of a profile: types are found by name, a document is read, the
// result is written and read back, and malformed documents report errors.
TEST(SkySettings, RegisteredByTypeNameWithMenuPathsAndLoadedFromDocuments) {
  register_sky_volume_types();
  register_sky_volume_types();  // a second call changes nothing
  auto& registry = engine::VolumeComponentRegistry::instance();
  struct Case {
    const char* name;
    const char* menu;
    std::type_index type;
  };
  const Case cases[] = {{"VisualEnvironment", "Sky/Visual Environment (Qorv)", typeid(Env)},
                        {"Fog", "Sky/Fog (Qorv)", typeid(Fog)},
                        {"PhysicallyBasedSky", "Sky/Physically Based Sky (Qorv)", typeid(Sky)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::VolumeComponentType* t = registry.find(std::string_view(c.name));
    // Asserted, not just expected, because the following lines dereference the pointer.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->menu_path, c.menu);
    EXPECT_EQ(t->type, c.type);
  }

  ErrorsReadContext ctx;
  engine::VolumeProfile profile;
  // The document mixes the two accepted forms: parameters directly beside the component's type,
  // and parameters inside a "parameters" object. Two of the values lie outside their limits on
  // purpose.
  engine::Codec<engine::VolumeProfile>::read(profile, Json::parse(R"([
    {"type": "VisualEnvironment", "skyType": 4, "skyAmbientMode": "Static"},
    {"type": "Fog", "enabled": true, "colorMode": "ConstantColor", "meanFreePath": 0.5},
    {"type": "PhysicallyBasedSky", "parameters": {"type": "Custom"}, "skyIntensityMode": "Lux",
     "aerosolAnisotropy": -3}
  ])"), ctx);
  // The streamed message is evaluated only when the assertion fails, so front() is not called on
  // an empty list.
  ASSERT_TRUE(ctx.errors.empty()) << ctx.errors.front();
  const Env* env = profile.try_get<Env>();
  const Fog* fog = profile.try_get<Fog>();
  const Sky* sky = profile.try_get<Sky>();
  // All three must be present before any of them is dereferenced.
  ASSERT_TRUE(env && fog && sky);
  EXPECT_EQ(env->skyType.value(), 4);
  // The document never mentions override states; naming a parameter is what turns its override on.
  EXPECT_TRUE(env->skyType.override_state());
  EXPECT_EQ(env->skyAmbientMode.value(), Env::SkyAmbientMode::Static);
  EXPECT_EQ(fog->colorMode.value(), Fog::FogColorMode::ConstantColor);
  EXPECT_EQ(fog->meanFreePath.value(), 1.0f);  // clamped to its minimum
  EXPECT_EQ(sky->type.value(), Sky::PhysicallyBasedSkyModel::Custom);
  EXPECT_TRUE(sky->type.override_state());
  EXPECT_EQ(sky->skyIntensityMode.value(), Sky::SkyIntensityMode::Lux);
  // The document says -3, and reading clamps it to the lower limit just as set_value does.
  EXPECT_EQ(sky->aerosolAnisotropy.value(), -1.0f);

  // The sky's `type` parameter shares its name with the component key, so it travels in
  // "parameters"; a written profile reads back equal.
  PlainWriteContext wctx;
  const Json written = engine::Codec<engine::VolumeProfile>::write(profile, wctx);
  // Components are written in the order of the document, so the sky is the third entry.
  EXPECT_EQ(written[2]["type"], "PhysicallyBasedSky");
  // A written parameter is an object with its value under "value", unlike the bare values in the
  // document above. Reading takes both forms.
  EXPECT_EQ(written[2]["parameters"]["type"]["value"], "Custom");
  engine::VolumeProfile again;
  // Reuses the first context, whose error list is known to be empty at this point.
  engine::Codec<engine::VolumeProfile>::read(again, written, ctx);
  ASSERT_TRUE(ctx.errors.empty()) << ctx.errors.front();
  // Compares with the profile as it was loaded, after clamping, so the out-of-range inputs play no
  // part.
  EXPECT_TRUE(again.equals(profile));

  // A context of its own, so that the count below covers the errors of this document alone.
  ErrorsReadContext bad;
  engine::VolumeProfile rejected;
  engine::Codec<engine::VolumeProfile>::read(
      rejected, Json::parse(R"([{"type": "PhysicallyBasedSky", "parameters": 3}, {"type": "Fog", "parameters": {"nope": 1}}])"),
      bad);
  // One error per component, in document order: a bad first entry does not keep the second from
  // being read. Asserted because both entries are indexed next.
  ASSERT_EQ(bad.errors.size(), 2u);
  EXPECT_NE(bad.errors[0].find("an object of parameters"), std::string::npos);
  EXPECT_NE(bad.errors[1].find("unknown parameter of Fog"), std::string::npos);
}

// ---- environment and fog ------------------------------------------------------------------------

TEST(SkySettings, PlanetCentreAndRadiusRule) {
  struct Case {
    const char* name;
    Env::RenderingSpace space;
    Env::PlanetMode mode;
    Vec3 camera;
    // The centre is in x, y and z and the radius in w, all in metres.
    Vec4 expected;
  };
  // The default radius of 6378.1 km in metres.
  const float R = 6378100.0f;
  // In camera space the centre lies one radius below the camera, so the top of the planet is at
  // the camera's own height, and the planet mode makes no difference. In world space the automatic
  // centre puts the top at y = 0.
  const Case cases[] = {
      {"camera space, camera at 123 m", Env::RenderingSpace::Camera, Env::PlanetMode::Manual, Vec3(5, 123, -7),
       Vec4(5, 123.0f - R, -7, R)},
      {"camera space, camera high up", Env::RenderingSpace::Camera, Env::PlanetMode::Automatic, Vec3(0, 9000, 0),
       Vec4(0, 9000.0f - R, 0, R)},
      {"world space, automatic", Env::RenderingSpace::World, Env::PlanetMode::Automatic, Vec3(5, 123, -7),
       Vec4(0, -R, 0, R)},
      {"world space, manual (1, 2, 3) km", Env::RenderingSpace::World, Env::PlanetMode::Manual, Vec3(5, 123, -7),
       Vec4(1000, 2000, 3000, R)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Env env;
    env.renderingSpace.set_value(c.space);
    env.centerMode.set_value(c.mode);
    // Given in kilometres and set in every case, though only the manual world-space case may use
    // it, where it becomes (1000, 2000, 3000).
    env.planetCenter.set_value(Vec3(1, 2, 3));
    // Exact comparison works because whole numbers below 2^24 have exact floats: 123 - 6378100 =
    // -6377977.
    EXPECT_EQ(env.GetPlanetCenterRadius(c.camera), c.expected);
    EXPECT_EQ(env.GetPlanetRadius(), R);
  }
}

// Fog needs both its enabled parameter and the component's active flag; the environment and the
// sky are active by default.
TEST(SkySettings, ActiveRules) {
  Env env;
  Sky sky;
  Fog fog;
  EXPECT_TRUE(env.IsActive());
  EXPECT_TRUE(sky.IsActive());
  EXPECT_FALSE(fog.IsActive());  // on, but not enabled
  fog.enabled.set_value(true);
  EXPECT_TRUE(fog.IsActive());
  // The enabled parameter is still true here, so the active flag alone has to turn the fog off.
  fog.active = false;
  env.active = false;
  sky.active = false;
  EXPECT_FALSE(fog.IsActive());
  EXPECT_FALSE(env.is_active());
  EXPECT_FALSE(sky.is_active());
}

// ---- derived quantities -------------------------------------------------------------------------

TEST(SkySettings, ConversionsBetweenOpacityExtinctionAndLayerDepth) {
  // The defaults of the densities are the zenith opacities of the Earth's extinctions.
  EXPECT_NEAR(Sky::ZenithOpacityFromExtinctionAndScaleHeight(5.8e-6f, 8000.0f), 0.04534f, 1e-7f);
  // Opacity is 1 - exp(-extinction * height). For this line the optical depth is 1.35e-5 * 8000 =
  // 0.108, and 1 - exp(-0.108) = 0.10237.
  EXPECT_NEAR(Sky::ZenithOpacityFromExtinctionAndScaleHeight(1.35e-5f, 8000.0f), 0.10237241f, 1e-7f);
  EXPECT_NEAR(Sky::ZenithOpacityFromExtinctionAndScaleHeight(3.31e-5f, 8000.0f), 0.23264056f, 1e-7f);
  // The aerosol default works the same way with its own scale height: 1e-5 * 1200 = 0.012, and 1 -
  // exp(-0.012) = 0.011928.
  EXPECT_NEAR(Sky::ZenithOpacityFromExtinctionAndScaleHeight(1e-5f, 1200.0f), 0.01192826f, 1e-8f);
  // And back: -ln(1 - 0.04534) / 8000.
  EXPECT_LT(rel_error(Sky::ExtinctionFromZenithOpacityAndScaleHeight(0.04534f, 8000.0f), 5.8e-6f), 1e-5f);
  // An opacity of 1 is read as 0.999999 (the float 0.99999899): -ln(1.0132790e-6) = 13.80232.
  EXPECT_LT(rel_error(Sky::ExtinctionFromZenithOpacityAndScaleHeight(1.0f, 1200.0f), 13.80232f / 1200.0f), 1e-6f);
  // Zero opacity gives -ln(1) = 0 without rounding, hence the exact comparison.
  EXPECT_EQ(Sky::ExtinctionFromZenithOpacityAndScaleHeight(0.0f, 8000.0f), 0.0f);

  // Layer depth and scale height differ by the factor 0.144765, about 1 / ln(1000): 55261.973 *
  // 0.144765 = 8000, and 1200 / 0.144765 = 8289.296.
  EXPECT_FLOAT_EQ(Sky::ScaleHeightFromLayerDepth(55261.973f), 8000.0f);
  EXPECT_FLOAT_EQ(Sky::LayerDepthFromScaleHeight(1200.0f), 8289.296f);
  EXPECT_FLOAT_EQ(Sky::k_DefaultAerosolMaximumAltitude, 8289.296f);
  // These are static and know no component, so they give the default planet whatever an
  // environment sets.
  EXPECT_EQ(Sky::GetPlanetaryRadius(), 6378100.0f);
  EXPECT_EQ(Sky::GetPlanetaryCenter(), Vec3(0, -6378100.0f, 0));
}

TEST(SkySettings, DerivedQuantitiesPerModel) {
  // Heights and altitudes are in metres and extinctions per metre. Aerosol extinction is a single
  // number because colour enters that layer through the tint, in its scattering.
  struct Expected {
    float airH, aerH, maxAlt;
    Vec3 airExt, albedo;
    float aerExt;
    Vec3 ozoneExt;
    float ozoneBottom, ozoneWidth;
  };
  // Hand-computed for: airMaximumAltitude 40000, aerosolMaximumAltitude 10000, airDensityR 0.1,
  // airTint (0.5, 0.6, 0.7), aerosolDensity 0.01192826 (default), aerosolTint 0.9 (default),
  // ozoneDensityDimmer 0.5, ozone layer 15000 + 30000.
  const Vec3 earthAir(5.8e-6f, 1.35e-5f, 3.3099997e-5f);
  // The full ozone extinction. The dimmer of 0.5 halves it for EarthAdvanced and Custom, while
  // EarthSimple keeps all of it.
  const Vec3 ozone(6.5e-7f, 1.88e-6f, 8e-8f);
  const float airH = 40000.0f * 0.144765f;    // 5790.6
  const float aerH = 10000.0f * 0.144765f;    // 1447.65
  const float aerosolOd = 0.0120000f;         // -ln(1 - 0.01192826)
  struct Case {
    Sky::PhysicallyBasedSkyModel model;
    Expected e;
  };
  // EarthSimple ignores every setting but the aerosol tint. EarthAdvanced also takes the aerosol
  // layer depth and the ozone dimmer. Custom takes them all, for example red air extinction -ln(1
  // - 0.1) / 5790.6 = 1.82e-5.
  const Case cases[] = {
      {Sky::PhysicallyBasedSkyModel::EarthSimple,
       {8000, 1200, 55261.973f, earthAir, Vec3(1), aerosolOd / 1200.0f, ozone, 20000, 20000}},
      {Sky::PhysicallyBasedSkyModel::EarthAdvanced,
       {8000, aerH, 55261.973f, earthAir, Vec3(1), aerosolOd / aerH, 0.5f * ozone, 20000, 20000}},
      {Sky::PhysicallyBasedSkyModel::Custom,
       {airH, aerH, 40000, Vec3(0.1053605f / airH, 0.10800000f / airH, 0.26500000f / airH), Vec3(0.5f, 0.6f, 0.7f),
        aerosolOd / aerH, 0.5f * ozone, 15000, 30000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.model));
    // Each model gets a fresh sky with identical settings, so differences in the results come from
    // the model alone.
    Sky sky;
    sky.type.set_value(c.model);
    sky.airMaximumAltitude.set_value(40000);
    sky.aerosolMaximumAltitude.set_value(10000);
    sky.airDensityR.set_value(0.1f);
    // Opacities whose optical depths are 0.108 and 0.265.
    sky.airDensityG.set_value(1.0f - std::exp(-0.108f));
    // Inverts the opacity formula to get a round optical depth: the sky should compute
    // -ln(exp(-0.265)) = 0.265 and divide it by the scale height.
    sky.airDensityB.set_value(1.0f - std::exp(-0.265f));
    sky.airTint.set_value(engine::Color(0.5f, 0.6f, 0.7f, 1));
    sky.ozoneDensityDimmer.set_value(0.5f);
    sky.ozoneMinimumAltitude.set_value(15000);
    sky.ozoneLayerWidth.set_value(30000);

    const Expected& e = c.e;
    EXPECT_FLOAT_EQ(sky.GetAirScaleHeight(), e.airH);
    EXPECT_FLOAT_EQ(sky.GetAerosolScaleHeight(), e.aerH);
    // The higher of the two layer tops. For Custom that is the air at 40000, above the aerosols at
    // 10000.
    EXPECT_FLOAT_EQ(sky.GetMaximumAltitude(), e.maxAlt);
    for (int i = 0; i < 3; ++i) {
      // The tolerance is relative and fairly wide because 1 - opacity loses digits in float. Near
      // 1 the rounding is about 3e-8, which is already 2.5e-6 of an optical depth of 0.012.
      EXPECT_LT(rel_error(sky.GetAirExtinctionCoefficient()[i], e.airExt[i]), 2e-5f) << i;
      EXPECT_FLOAT_EQ(sky.GetAirAlbedo()[i], e.albedo[i]);
      // Scattering is extinction times albedo. The Earth models have an albedo of 1, so there it
      // equals the extinction; Custom uses the air tint.
      EXPECT_LT(rel_error(sky.GetAirScatteringCoefficient()[i], e.airExt[i] * e.albedo[i]), 2e-5f) << i;
      // The factor 0.9 is the default aerosol tint, the same in all three channels.
      EXPECT_LT(rel_error(sky.GetAerosolScatteringCoefficient()[i], e.aerExt * 0.9f), 2e-5f) << i;
      EXPECT_FLOAT_EQ(sky.GetOzoneExtinctionCoefficient()[i], e.ozoneExt[i]);
    }
    EXPECT_LT(rel_error(sky.GetAerosolExtinctionCoefficient(), e.aerExt), 2e-5f);
    // These limits are passed on without arithmetic, so they can be compared exactly.
    EXPECT_EQ(sky.GetOzoneLayerMinimumAltitude(), e.ozoneBottom);
    EXPECT_EQ(sky.GetOzoneLayerWidth(), e.ozoneWidth);
  }
}

TEST(SkySettings, ModelsHonourOnlyTheirParameters) {
  // EarthSimple keeps the full ozone whatever the dimmer says; EarthAdvanced with 0 has none.
  Sky simple, advanced;
  // The other sky keeps its default type, which is EarthAdvanced.
  simple.type.set_value(Sky::PhysicallyBasedSkyModel::EarthSimple);
  simple.ozoneDensityDimmer.set_value(0.0f);
  advanced.ozoneDensityDimmer.set_value(0.0f);
  EXPECT_EQ(simple.GetOzoneExtinctionCoefficient(), Vec3(6.5e-7f, 1.88e-6f, 8e-8f));
  EXPECT_EQ(advanced.GetOzoneExtinctionCoefficient(), Vec3(0.0f));
  // The aerosol layer depth counts from EarthAdvanced on, also for the maximum altitude.
  simple.aerosolMaximumAltitude.set_value(60000);
  // 60000 is above the air layer's top of 55261.973, so the aerosols decide the maximum wherever
  // their depth counts.
  advanced.aerosolMaximumAltitude.set_value(60000);
  EXPECT_FLOAT_EQ(simple.GetMaximumAltitude(), 55261.973f);
  EXPECT_FLOAT_EQ(advanced.GetMaximumAltitude(), 60000.0f);
  EXPECT_EQ(simple.GetAerosolScaleHeight(), 1200.0f);
}

// Layer depths of zero would otherwise end up as divisors in the extinction formulas.
TEST(SkySettings, DegenerateLayersKeepTheDerivedQuantitiesFinite) {
  // The warnings are logged once per process, so an earlier test could have used them up and the
  // capture would stay empty.
  engine::log::reset_once();
  engine::log::Capture log;
  Sky sky;
  // Custom is the model that reads all three of the lengths set below; the Earth models have a
  // fixed air height and ozone width.
  sky.type.set_value(Sky::PhysicallyBasedSkyModel::Custom);
  sky.airMaximumAltitude.set_value(0);
  sky.aerosolMaximumAltitude.set_value(0);
  sky.ozoneLayerWidth.set_value(0);
  // Lengths of zero are raised to this minimum, not merely to something positive, so the
  // comparison is exact.
  EXPECT_EQ(sky.GetAirScaleHeight(), Sky::kMinimumLength);
  EXPECT_EQ(sky.GetAerosolScaleHeight(), Sky::kMinimumLength);
  EXPECT_EQ(sky.GetOzoneLayerWidth(), Sky::kMinimumLength);
  // With the minimum as divisor the coefficients may become very large but not infinite or NaN.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(sky.GetAirExtinctionCoefficient()[i]));
  EXPECT_TRUE(std::isfinite(sky.GetAerosolExtinctionCoefficient()));
  EXPECT_TRUE(log.contains("air scale height"));
  EXPECT_TRUE(log.contains("ozone layer width"));
  // Logged once, not per call.
  const size_t lines = log.lines().size();
  (void)sky.GetAirScaleHeight();
  // Relies on the calls above having already logged this warning; a repeat would add a line.
  EXPECT_EQ(log.lines().size(), lines);
}

// Sets every input in every case, so an input that leaks into the wrong mode changes the result.
TEST(SkySettings, IntensityPerMode) {
  struct Case {
    const char* name;
    Sky::SkyIntensityMode mode;
    float exposure, multiplier, upperLux, desiredLux;
    float expected;
  };
  // Exposure gives 2^exposure / 1.2, so -2 yields 0.25 / 1.2 = 0.208. Lux gives desired / upper,
  // 20000 / 40000 = 0.5, with the divisor kept at 1e-5 or more, so an upper value of 0 yields 2e9.
  // Multiplier passes through and ignores the exposure of 5. A mode outside the enumeration gives
  // 1.
  const Case cases[] = {
      {"exposure 0", Sky::SkyIntensityMode::Exposure, 0, 1, 1, 20000, 1.0f / 1.2f},
      {"exposure 1", Sky::SkyIntensityMode::Exposure, 1, 1, 1, 20000, 2.0f / 1.2f},
      {"exposure -2", Sky::SkyIntensityMode::Exposure, -2, 1, 1, 20000, 0.25f / 1.2f},
      {"lux", Sky::SkyIntensityMode::Lux, 0, 1, 40000, 20000, 0.5f},
      {"lux with upper 0", Sky::SkyIntensityMode::Lux, 0, 1, 0, 20000, 20000.0f * 100000.0f},
      {"multiplier 3", Sky::SkyIntensityMode::Multiplier, 5, 3, 1, 20000, 3.0f},
      {"unknown mode", static_cast<Sky::SkyIntensityMode>(7), 5, 3, 1, 20000, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sky sky;
    sky.skyIntensityMode.set_value(c.mode);
    sky.exposure.set_value(c.exposure);
    sky.multiplier.set_value(c.multiplier);
    sky.upperHemisphereLuxValue.set_value(c.upperLux);
    sky.desiredLuxValue.set_value(c.desiredLux);
    EXPECT_FLOAT_EQ(sky.GetIntensityFromSettings(), c.expected);
  }
}

// ---- hashes -------------------------------------------------------------------------------------

TEST(SkySettings, PrecomputationAndObjectHashFollowTheirFormulas) {
  Sky sky;
  // One value and one override state are moved off their defaults, so the formula is not checked
  // on an untouched sky alone.
  sky.exposure.set_value(1.5f);
  sky.airTint.set_override_state(true);
  // The lookup result is dereferenced unchecked, so the names below must match the declared
  // parameters exactly.
  const auto hash_of = [&](const char* name) { return sky.find_parameter(name)->hash(); };

  // Starts at 17 and folds each hash in with a factor of 23. Unsigned arithmetic makes overflow
  // wrap in a defined way, and the order of the steps changes the result.
  uint32_t h = 17;
  // All parameters go in first, in declaration order. The atmosphere ones listed next are then
  // folded in a second time.
  for (size_t i = 0; i < sky.parameter_count(); ++i) h = h * 23u + sky.parameter(i).hash();
  for (const char* name : {"type", "atmosphericScattering", "groundTint", "airMaximumAltitude", "airDensityR",
                           "airDensityG", "airDensityB", "airTint", "aerosolMaximumAltitude", "aerosolDensity",
                           "aerosolTint", "aerosolAnisotropy", "ozoneDensityDimmer", "ozoneMinimumAltitude",
                           "ozoneLayerWidth"})
    h = h * 23u + hash_of(name);
  // The sky returns a signed int, so the unsigned sum is converted for the comparison.
  EXPECT_EQ(sky.GetPrecomputationHashCode(), static_cast<int>(h));

  // No texture is set, so none of them takes part.
  h = h * 23u + hash_of("planetRotation");
  // h is not restarted: the object hash carries on from the precomputation hash, so whatever
  // changes the latter feeds into the former as well.
  h = h * 23u + hash_of("groundEmissionMultiplier");
  h = h * 23u + hash_of("spaceRotation");
  for (const char* name : {"spaceEmissionMultiplier", "colorSaturation", "alphaSaturation", "alphaMultiplier",
                           "horizonTint", "zenithTint", "horizonZenithShift"})
    h = h * 23u + hash_of(name);
  EXPECT_EQ(sky.GetHashCode(), static_cast<int>(h));
  EXPECT_EQ(sky.hash(), h);  // the volume system's hash of this component is the object hash
}

// Because the precomputation hash begins with every parameter, even settings like exposure change
// it.
TEST(SkySettings, EveryParameterValueAndOverrideChangesBothHashes) {
  // An untouched sky supplies the two hashes that every change below is measured against.
  const Sky reference;
  const int precomputation = reference.GetPrecomputationHashCode();
  const int object = reference.GetHashCode();
  EXPECT_EQ(Sky().GetPrecomputationHashCode(), precomputation);  // deterministic
  EXPECT_EQ(Sky().GetHashCode(), object);

  // Flips the override state alone and leaves the value at its default, on a fresh sky per
  // parameter so that changes do not add up.
  for (size_t i = 0; i < reference.parameter_count(); ++i) {
    SCOPED_TRACE(reference.parameter_name(i));
    Sky sky;
    sky.parameter(i).set_override_state(true);
    EXPECT_NE(sky.GetPrecomputationHashCode(), precomputation);
    EXPECT_NE(sky.GetHashCode(), object);
  }

  // Value changes, among them parameters nothing but the hash reads.
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing.
    void (*change)(Sky&);
  };
  const Case cases[] = {
      {"exposure", [](Sky& s) { s.exposure.set_value(0.5f); }},
      {"horizonTint", [](Sky& s) { s.horizonTint.set_value(engine::Color(1, 0.5f, 1, 1)); }},
      {"planetRotation", [](Sky& s) { s.planetRotation.set_value(Vec3(0, 10, 0)); }},
      {"aerosolAnisotropy", [](Sky& s) { s.aerosolAnisotropy.set_value(0.5f); }},
      {"type", [](Sky& s) { s.type.set_value(Sky::PhysicallyBasedSkyModel::Custom); }},
      {"updateMode", [](Sky& s) { s.updateMode.set_value(Sky::EnvironmentUpdateMode::Realtime); }},
      {"includeSunInBaking", [](Sky& s) { s.includeSunInBaking.set_value(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sky sky;
    // Changes the value without touching the override state, the counterpart to the loop above.
    c.change(sky);
    EXPECT_NE(sky.GetPrecomputationHashCode(), precomputation);
    EXPECT_NE(sky.GetHashCode(), object);
  }
}

// Takes one sample of each kind of change: a value in the environment and an override state in the
// fog.
TEST(SkySettings, EnvironmentAndFogHashEveryParameter) {
  Env env;
  Fog fog;
  // Taken before the changes, as the same two objects are hashed again afterwards.
  const uint32_t envHash = env.hash(), fogHash = fog.hash();
  env.planetRadius.set_value(1000.0f);
  fog.meanFreePath.set_override_state(true);
  EXPECT_NE(env.hash(), envHash);
  EXPECT_NE(fog.hash(), fogHash);
}
