// The clouds pass's shading values: every keyword and property written to the clouds material
// for known settings, camera, sun and wind, checked against values worked out by hand.

#include "effects/volumetric_clouds/VolumetricCloudsPass.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Light.h"
#include "engine/render/ShaderProperty.h"
#include "tests/effects/volumetric_clouds/CloudsTestSupport.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::render;
using effects::VolumetricClouds;
using effects::VolumetricCloudsQorv;
using Pass = VolumetricCloudsQorv::VolumetricCloudsPass;
using Preset = VolumetricClouds::CloudPresets;

namespace {

// For the sun colour test, whose light has an intensity of 2: multiplying by this is multiplying
// by that intensity and by pi.
constexpr float kTwoPi = 2.0f * 3.1415927f;

// Calls UpdateClouds alone, with no feature, renderer or frame around it. The pass reads the
// fixture's own settings, clock and play state, so a test changes those, calls update() and reads
// the material back.
class CloudsShadingTest : public clouds_test::CloudsFixture {
 public:
  void SetUp() override {
    CloudsFixture::SetUp();
    pass = std::make_unique<Pass>(material.get(), 0.5f);
    // The pass points at the member itself, not at a blended copy, so set_value is enough and no
    // override state is needed. A preset written by the pass also shows up in this object.
    pass->cloudsVolume = &clouds;
    // This and the clock below read the fixture's members at the time of the call, so assigning to
    // playing or now takes effect at the next update().
    pass->isPlaying = [this] { return playing; };
    pass->currentTime = [this](bool) { return now; };
    cameraData.camera = camera;
  }

  void update(const Light* light = nullptr) { pass->UpdateClouds(light, cameraData); }

  bool written(const char* name) const { return material->properties().has(shader_property_id(name)); }
  // A property that was never written fails here by name and then yields NaN, which also fails any
  // EXPECT_NEAR made with it, instead of passing as a default of zero. The test goes on, so one
  // run reports every missing property.
  float f(const char* name) const {
    const auto v = material->properties().get_as<float>(shader_property_id(name));
    EXPECT_TRUE(v.has_value()) << name << " not written";
    return v.value_or(NAN);
  }
  Vec4 v4(const char* name) const {
    const auto v = material->properties().get_as<glm::vec4>(shader_property_id(name));
    EXPECT_TRUE(v.has_value()) << name << " not written";
    return v.value_or(Vec4(NAN));
  }
  bool keyword(const char* k) const { return material->is_keyword_enabled(k); }

  VolumetricClouds clouds;
  // Declared after clouds and so destroyed before it, since the pass holds a pointer to those
  // settings.
  std::unique_ptr<Pass> pass;
  CameraData cameraData;
  bool playing = true;
  float now = 0.0f;
};

// A tolerance of 0 asks for equal values, which is used for numbers that are passed on without
// rounding.
void expect_vec4(const Vec4& got, const Vec4& want, float tolerance, const std::string& what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " component " << i;
}

// Each setting gets a value that tells its property apart. Some pass straight through; others are
// derived: altitudes are radius + 1500 and + 2500, the largest step is 1000 / 8 = 125, and the
// automatic fade starts at 0.2 and runs for 0.3 of the 1000 m layer, giving 200 and 300.
TEST_F(CloudsShadingTest, EveryPropertyFromItsFormula) {
  // Custom, so the preset leaves the authored values alone.
  clouds.m_CloudPreset.set_value(Preset::Custom);
  clouds.numPrimarySteps.set_value(64);
  clouds.numLightSteps.set_value(4);
  clouds.altitudeRange.set_value(1000.0f);
  clouds.bottomAltitude.set_value(1500.0f);
  clouds.shapeOffset.set_value(Vec3(1.0f, 2.0f, 3.0f));
  clouds.shapeSpeedMultiplier.set_value(0.6f);
  clouds.erosionSpeedMultiplier.set_value(0.3f);
  clouds.altitudeDistortion.set_value(-0.4f);
  clouds.densityMultiplier.set_value(0.4f);
  clouds.powderEffectIntensity.set_value(0.3f);
  clouds.shapeScale.set_value(3.0f);
  clouds.shapeFactor.set_value(0.7f);
  clouds.erosionScale.set_value(90.0f);
  clouds.erosionFactor.set_value(0.6f);
  clouds.erosionOcclusion.set_value(0.2f);
  clouds.microErosionScale.set_value(150.0f);
  clouds.microErosionFactor.set_value(0.4f);
  clouds.multiScattering.set_value(0.5f);
  clouds.scatteringTint.set_value(Color(1.0f, 0.2f, 0.0f, 1.0f));
  clouds.ambientLightProbeDimmer.set_value(1.5f);
  clouds.sunLightDimmer.set_value(0.5f);
  clouds.temporalAccumulationFactor.set_value(0.9f);
  clouds.perceptualBlending.set_value(0.0f);
  update();

  // Worked values: distortion -0.4 / 4 = -0.1, density 2 x 0.4 x 0.4 = 0.32, and multiple
  // scattering 1 - 0.95 x 0.5 = 0.525. The vertical noise offset is the y of shapeOffset, while
  // its x and z go into _ShapeNoiseOffset.
  const std::vector<std::pair<const char*, float>> floats = {
      {"_NumPrimarySteps", 64.0f},
      {"_NumLightSteps", 4.0f},
      {"_MaxStepSize", 125.0f},
      {"_HighestCloudAltitude", 6380600.0f},
      {"_LowestCloudAltitude", 6379600.0f},
      {"_VerticalShapeNoiseOffset", 2.0f},
      {"_MediumWindSpeed", 0.6f},
      {"_SmallWindSpeed", 0.3f},
      {"_AltitudeDistortion", -0.1f},
      {"_VerticalShapeWindDisplacement", 0.0f},
      {"_VerticalErosionWindDisplacement", 0.0f},
      {"_DensityMultiplier", 0.32f},
      {"_PowderEffectIntensity", 0.3f},
      {"_ShapeScale", 3.0f},
      {"_ShapeFactor", 0.7f},
      {"_ErosionScale", 90.0f},
      {"_ErosionFactor", 0.6f},
      {"_ErosionOcclusion", 0.2f},
      {"_MicroErosionScale", 150.0f},
      {"_MicroErosionFactor", 0.4f},
      {"_FadeInStart", 200.0f},
      {"_FadeInDistance", 300.0f},
      {"_MultiScattering", 0.525f},
      {"_AmbientProbeDimmer", 1.5f},
      {"_SunLightDimmer", 0.5f},
      {"_EarthRadius", 6378100.0f},
      {"_AccumulationFactor", 0.9f},
      {"_ImprovedTransmittanceBlend", 0.0f},
      {"_PostExposure", 1.0f},
  };
  // The tolerance grows with the value because floats near 6.4 million are half a metre apart; the
  // fixed part keeps it above zero for the entries that expect 0.
  for (const auto& [name, want] : floats) EXPECT_NEAR(f(name), want, std::fabs(want) * 1e-6f + 1e-5f) << name;
  // The camera stands at the origin, 1500 m under the layer; the float sphere test is off by
  // about 0.35 m at Earth radius.
  EXPECT_NEAR(f("_CloudNearPlane"), 1500.0f, 1.0f);
  // The centre lies one radius below the world origin, so the ground is at y = 0, and w carries
  // the radius.
  expect_vec4(v4("_PlanetCenterRadius"), Vec4(0.0f, -6378100.0f, 0.0f, 6378100.0f), 0.0f, "_PlanetCenterRadius");
  expect_vec4(v4("_ShapeNoiseOffset"), Vec4(1.0f, 3.0f, 0.0f, 0.0f), 0.0f, "_ShapeNoiseOffset");
  // Each channel is 1 - 0.75 x tint: 1 gives 0.25, 0.2 gives 0.85 and 0 gives 1. Alpha goes
  // through the same formula.
  expect_vec4(v4("_ScatteringTint"), Vec4(0.25f, 0.85f, 1.0f, 0.25f), 1e-6f, "_ScatteringTint (alpha too)");
  expect_vec4(v4("_WindDirection"), Vec4(-1.0f, 0.0f, 0.0f, 0.0f), 1e-6f, "_WindDirection");
  expect_vec4(v4("_WindVector"), Vec4(0.0f), 0.0f, "_WindVector");
  EXPECT_FALSE(written("_SunColor")) << "only with sun attenuation";
  EXPECT_TRUE(pass->denoiseClouds);
}

// The near plane is the distance from the camera to the layer, which spans 1200 to 3200 m: 1200 -
// 700 = 500 from below, 3500 - 3200 = 300 from above, and the near clip of 0.3 inside it. Full
// curvature shrinks the radius to about a fortieth.
TEST_F(CloudsShadingTest, PlanetRadiusFadeAndDistanceToTheLayer) {
  struct Case {
    const char* what;
    float curvature;
    float cameraY;  // m, world
    VolumetricClouds::CloudFadeInMode mode;
    // Left at 0 in the automatic cases, where 400 and 600 come from the 2000 m thickness instead.
    // In manual mode the start is raised to the near clip, so 0.1 becomes 0.3, while the distance
    // is taken as given.
    float fadeInStart, fadeInDistance;
    float radius, nearPlane, wantFadeStart, wantFadeDistance;
    float tolerance;  // on the near plane: the float sphere test is off by about 0.35 m at Earth radius
  };
  const VolumetricClouds::CloudFadeInMode automatic = VolumetricClouds::CloudFadeInMode::Automatic;
  const VolumetricClouds::CloudFadeInMode manual = VolumetricClouds::CloudFadeInMode::Manual;
  // Default layer: bottom 1200 m, 2000 m thick; near clip 0.3 m.
  const Case cases[] = {
      {"flat, 500 m below the layer", 0.0f, 700.0f, automatic, 0, 0, 6378100.0f, 500.0f, 400.0f, 600.0f, 1.0f},
      {"flat, inside the layer", 0.0f, 2000.0f, automatic, 0, 0, 6378100.0f, 0.3f, 400.0f, 600.0f, 1e-6f},
      {"flat, 300 m above the layer", 0.0f, 3500.0f, automatic, 0, 0, 6378100.0f, 300.0f, 400.0f, 600.0f, 1.0f},
      {"full curvature, below", 1.0f, 700.0f, automatic, 0, 0, 159452.34f, 500.0f, 400.0f, 600.0f, 0.05f},
      {"manual fade nearer than the near clip", 0.0f, 2000.0f, manual, 0.1f, 5000.0f, 6378100.0f, 0.3f, 0.3f,
       5000.0f, 1e-6f},
      {"manual fade", 0.0f, 2000.0f, manual, 50.0f, 800.0f, 6378100.0f, 0.3f, 50.0f, 800.0f, 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clouds.earthCurvature.set_value(c.curvature);
    clouds.fadeInMode.set_value(c.mode);
    clouds.fadeInStart.set_value(c.fadeInStart);
    clouds.fadeInDistance.set_value(c.fadeInDistance);
    // The camera is moved sideways too, yet the planet centre must keep x and z at 0: it does not
    // follow the camera. A shift of about 47 m changes the distance to the layer by less than a
    // centimetre even at the small radius.
    cameraData.world_space_camera_pos = Vec3(25.0f, c.cameraY, -40.0f);
    update();
    EXPECT_NEAR(f("_EarthRadius"), c.radius, c.radius * 1e-7f);
    expect_vec4(v4("_PlanetCenterRadius"), Vec4(0.0f, -c.radius, 0.0f, c.radius), c.radius * 1e-7f, "planet");
    EXPECT_NEAR(f("_LowestCloudAltitude"), c.radius + 1200.0f, c.radius * 1e-7f);
    EXPECT_NEAR(f("_HighestCloudAltitude"), c.radius + 3200.0f, c.radius * 1e-7f);
    EXPECT_NEAR(f("_CloudNearPlane"), c.nearPlane, c.tolerance);
    EXPECT_NEAR(f("_FadeInStart"), c.wantFadeStart, 1e-4f);
    EXPECT_NEAR(f("_FadeInDistance"), c.wantFadeDistance, 1e-4f);
  }
}

// Each row changes one thing from the defaults and names the keyword that depends on it, together
// with a row where the keyword has to stay off. Low-resolution clouds need both a reduced scale
// and bilateral upscaling.
TEST_F(CloudsShadingTest, KeywordsFollowTheirTests) {
  struct Case {
    const char* what;
    std::function<void(CloudsShadingTest&)> setup;
    const char* keyword;
    bool on;
  };
  const std::vector<Case> cases = {
      {"local clouds", [](CloudsShadingTest& t) { t.clouds.localClouds.set_value(true); }, Pass::localClouds, true},
      {"not local", [](CloudsShadingTest&) {}, Pass::localClouds, false},
      {"micro erosion", [](CloudsShadingTest& t) { t.clouds.microErosion.set_value(true); }, Pass::microErosion,
       true},
      {"micro erosion with factor 0",
       [](CloudsShadingTest& t) {
         // The preset has to be Custom here: any other one is applied during update() and would
         // replace the factor of 0.
         t.clouds.m_CloudPreset.set_value(Preset::Custom);
         t.clouds.microErosion.set_value(true);
         t.clouds.microErosionFactor.set_value(0.0f);
       },
       Pass::microErosion, false},
      {"half scale, bilateral",
       [](CloudsShadingTest& t) { t.pass->upscaleMode = VolumetricCloudsQorv::CloudsUpscaleMode::Bilateral; },
       Pass::lowResClouds, true},
      {"full scale, bilateral",
       [](CloudsShadingTest& t) {
         t.pass->resolutionScale = 1.0f;
         t.pass->upscaleMode = VolumetricCloudsQorv::CloudsUpscaleMode::Bilateral;
       },
       Pass::lowResClouds, false},
      {"half scale, bilinear", [](CloudsShadingTest&) {}, Pass::lowResClouds, false},
      {"dynamic ambient", [](CloudsShadingTest& t) { t.pass->dynamicAmbientProbe = true; }, Pass::cloudsAmbientProbe,
       true},
      {"static ambient", [](CloudsShadingTest&) {}, Pass::cloudsAmbientProbe, false},
      {"clouds depth", [](CloudsShadingTest& t) { t.pass->outputDepth = true; }, Pass::outputCloudsDepth, true},
      {"no clouds depth", [](CloudsShadingTest&) {}, Pass::outputCloudsDepth, false},
      {"sun attenuation", [](CloudsShadingTest& t) { t.pass->sunAttenuation = true; }, Pass::physicallyBasedSun,
       true},
      {"no sun attenuation", [](CloudsShadingTest&) {}, Pass::physicallyBasedSun, false},
      {"perceptual blending", [](CloudsShadingTest&) {}, Pass::perceptualBlending, true},
      {"no perceptual blending", [](CloudsShadingTest& t) { t.clouds.perceptualBlending.set_value(0.0f); },
       Pass::perceptualBlending, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies defaults into the same object, since the pass keeps its address, and so undoes what
    // the previous row set up. The pass's own switches are reset below for the same reason.
    clouds.copy_values_from(VolumetricClouds());
    pass->resolutionScale = 0.5f;
    pass->upscaleMode = VolumetricCloudsQorv::CloudsUpscaleMode::Bilinear;
    pass->dynamicAmbientProbe = pass->outputDepth = pass->sunAttenuation = false;
    // Starts the keyword in the wrong state, so the row passes only if update() really writes it,
    // for off as well as for on.
    material->set_keyword(c.keyword, !c.on);
    c.setup(*this);
    update();
    EXPECT_EQ(keyword(c.keyword), c.on);
  }
}

// The wind vector builds up from update to update by speed times elapsed time, against the wind
// direction. It lives in the pass, so the steps below depend on each other and on the clock moving
// forward.
TEST_F(CloudsShadingTest, WindAdvancesWrapsAndResets) {
  clouds.globalSpeed.set_value(36.0f);  // km/h: 10 m/s
  update();
  EXPECT_EQ(pass->windVector, Vec2(0.0f)) << "the first update has no previous time";
  now = 1.0f;
  update();
  // One second at 10 m/s along (-1, 0).
  EXPECT_NEAR(pass->windVector.x, -10.0f, 1e-4f);
  EXPECT_NEAR(pass->windVector.y, 0.0f, 1e-6f);
  expect_vec4(v4("_WindVector"), Vec4(pass->windVector, 0.0f, 0.0f), 0.0f, "_WindVector");
  expect_vec4(v4("_WindDirection"), Vec4(-1.0f, 0.0f, 0.0f, 0.0f), 1e-6f, "_WindDirection");
  // The clock has not moved, so the elapsed time is zero.
  update();
  EXPECT_NEAR(pass->windVector.x, -10.0f, 1e-4f) << "a second camera in the same frame advances by nothing";

  // A quarter turn, and vertical winds that move only their own offsets.
  clouds.globalOrientation.set_value(90.0f);
  clouds.verticalShapeWindSpeed.set_value(36.0f);
  clouds.verticalErosionWindSpeed.set_value(18.0f);
  // Cleared by hand, so the expected values hold just the one second after the turn and not the
  // earlier 10 m.
  pass->windVector = Vec2(0.0f);
  now = 2.0f;
  update();
  EXPECT_NEAR(pass->windVector.x, 0.0f, 1e-5f);
  EXPECT_NEAR(pass->windVector.y, -10.0f, 1e-4f);
  expect_vec4(v4("_WindDirection"), Vec4(0.0f, -1.0f, 0.0f, 0.0f), 1e-6f, "_WindDirection at 90 degrees");
  // 36 km/h downwards for one second is -10 m, and 18 km/h is -5 m; neither may leak into the
  // horizontal vector.
  EXPECT_NEAR(f("_VerticalShapeWindDisplacement"), -10.0f, 1e-4f);
  EXPECT_NEAR(f("_VerticalErosionWindDisplacement"), -5.0f, 1e-4f);
  EXPECT_NEAR(f("_SmallWindSpeed"), 0.25f, 1e-7f) << "the erosion speed factor only sets its own property";

  // The wrap keeps the sign.
  clouds.globalOrientation.set_value(0.0f);
  clouds.verticalShapeWindSpeed.set_value(0.0f);
  clouds.verticalErosionWindSpeed.set_value(0.0f);
  // The vector wraps at 100000: -99995 - 10 = -100005 leaves -5, and the mirrored case leaves 5. A
  // wrap into a positive range would turn -5 into 99995 and fail.
  for (const auto& [speed, start, want] : {std::tuple{36.0f, -99995.0f, -5.0f}, std::tuple{-36.0f, 99995.0f, 5.0f}}) {
    clouds.globalSpeed.set_value(speed);
    pass->windVector = Vec2(start, 0.0f);
    now += 1.0f;
    update();
    // Floats near 100000 are about 0.008 apart, so the wrapped value cannot be held to the finer
    // tolerance used above.
    EXPECT_NEAR(pass->windVector.x, want, 0.02f) << "from " << start;
  }
}

// The reset is triggered by a change between two updates, not by the state itself, so an update in
// the stopped state has to come first.
TEST_F(CloudsShadingTest, PlayStateChangeResetsTheWindWhenAsked) {
  clouds.globalSpeed.set_value(36.0f);
  clouds.verticalShapeWindSpeed.set_value(36.0f);
  pass->resetWindOnStart = true;
  playing = false;
  update();  // not playing: prevIsPlaying stays false
  // Nonzero starting values, all different, so that a value the reset missed would be seen.
  pass->windVector = Vec2(5.0f, 6.0f);
  pass->verticalShapeOffset = 7.0f;
  pass->verticalErosionOffset = 8.0f;
  playing = true;
  // Three seconds pass in the frame of the change. Without the reset the wind would move by 30 m,
  // so exact zeros show that this step is dropped as well.
  now = 3.0f;
  update();
  EXPECT_EQ(pass->windVector, Vec2(0.0f));
  EXPECT_EQ(pass->verticalShapeOffset, 0.0f);
  EXPECT_EQ(pass->verticalErosionOffset, 0.0f);
  now = 4.0f;
  update();
  EXPECT_NEAR(pass->windVector.x, -10.0f, 1e-4f) << "the next frame advances from zero";
  EXPECT_NEAR(pass->verticalShapeOffset, -10.0f, 1e-4f);

  // Without the reset a play-state change just advances.
  pass->resetWindOnStart = false;
  playing = false;
  now = 5.0f;
  update();
  // The play state changed again and one second went by: -10 goes on to -20 instead of returning
  // to zero.
  EXPECT_NEAR(pass->windVector.x, -20.0f, 2e-4f);
}

// Accumulation switches on at 0.01 inclusive, so 0.01 denoises and 0.0099 does not.
TEST_F(CloudsShadingTest, AccumulationDensityPresetAndExposure) {
  for (const auto& [factor, denoise] : {std::pair{0.0099f, false}, std::pair{0.01f, true}, std::pair{0.0f, false}}) {
    clouds.temporalAccumulationFactor.set_value(factor);
    update();
    EXPECT_EQ(pass->denoiseClouds, denoise) << factor;
  }

  // The preset is applied to the handed-over settings every frame, whatever was blended.
  clouds.m_CloudPreset.set_value(Preset::Sparse);
  clouds.microErosion.set_value(true);
  clouds.erosionScale.set_value(1.0f);
  update();
  // The preset is written into the settings object, not just into the material: the authored 1 is
  // gone after one update.
  EXPECT_FLOAT_EQ(clouds.erosionScale.value(), 75.0f);
  EXPECT_FLOAT_EQ(f("_ErosionScale"), 75.0f);
  EXPECT_FLOAT_EQ(f("_MicroErosionFactor"), 0.65f);
  EXPECT_FLOAT_EQ(f("_MicroErosionScale"), 300.0f);

  ColorAdjustments adjustments;
  adjustments.post_exposure.set_value(1.0f);
  pass->colorAdjustments = &adjustments;
  update();
  // Exposure is given in stops, so 1 becomes 2 to the power of 1. Inactive or absent adjustments
  // count as 0 stops, which gives a factor of 1.
  EXPECT_FLOAT_EQ(f("_PostExposure"), 2.0f);
  adjustments.active = false;
  update();
  EXPECT_FLOAT_EQ(f("_PostExposure"), 1.0f);
  // Cleared while the local adjustments still exist, so the pass is not left with a pointer to a
  // dead object.
  pass->colorAdjustments = nullptr;
  update();
  EXPECT_FLOAT_EQ(f("_PostExposure"), 1.0f);
}

// The sRGB value 0.5 is 0.21404114 in linear light; in gamma space the conversion runs from linear
// to gamma and brightens it. The result is scaled by the intensity and pi, and w carries that
// scale alone.
TEST_F(CloudsShadingTest, SunColour) {
  Object* sunObject = rt->world().create_object("Sun");
  Light* sun = sunObject->add_component<Light>();
  sun->color = Color(0.5f, 0.5f, 0.5f, 1.0f);
  sun->intensity = 2.0f;
  const float lin = 0.21404114f * kTwoPi, gam = linear_to_gamma(0.5f) * kTwoPi;
  const Vec3 tint = color_temperature_to_rgb(4000.0f);
  struct Case {
    const char* what;
    ColorSpace space;
    bool temperature;
    Light* light;
    Vec4 want;
  };
  const Case cases[] = {
      {"linear", ColorSpace::Linear, false, sun, Vec4(lin, lin, lin, kTwoPi)},
      {"gamma: converted the other way", ColorSpace::Gamma, false, sun, Vec4(gam, gam, gam, kTwoPi)},
      {"colour temperature", ColorSpace::Linear, true, sun, Vec4(Vec3(lin) * tint, kTwoPi)},
      {"no main light", ColorSpace::Linear, false, nullptr, Vec4(0.0f, 0.0f, 0.0f, 1.0f)},
  };
  // Without this _SunColor is not written at all, and v4 would report it missing in every case.
  pass->sunAttenuation = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SystemInfo::overrides().color_space = c.space;
    sun->use_color_temperature = c.temperature;
    // Set for every case, but it tints the colour only where use_color_temperature is on, so the
    // other rows also show that it is otherwise ignored.
    sun->color_temperature = 4000.0f;
    update(c.light);
    expect_vec4(v4("_SunColor"), c.want, 1e-5f, "_SunColor");
  }
}

// The 27 coefficients all differ, 1 to 9 for red, 11 to 19 for green and 21 to 29 for blue, so a
// swapped index or channel changes the packed vectors.
TEST_F(CloudsShadingTest, StaticAmbientProbePacked) {
  RenderSettings& rs = RenderSettings::current();
  rs.ambient_mode = AmbientMode::Custom;
  for (int ch = 0; ch < 3; ++ch)
    for (int k = 0; k < 9; ++k) rs.ambient_probe.at(ch, k) = static_cast<float>(ch * 10 + k + 1);

  // The dynamic mode is tried first, while the material holds no probe values yet; after a static
  // update written() would find them and the check would mean nothing.
  pass->dynamicAmbientProbe = true;
  update();
  for (const char* name : {"clouds_SHAr", "clouds_SHAg", "clouds_SHAb", "clouds_SHBr", "clouds_SHBg", "clouds_SHBb",
                           "clouds_SHC"})
    EXPECT_FALSE(written(name)) << name << ": the dynamic mode lights the clouds from the cube";

  pass->dynamicAmbientProbe = false;
  update();
  // Channel ch holds c_k = 10 ch + k + 1: SHA = (c3, c1, c2, c0 - c6), SHB = (c4, c5, 3 c6, c7).
  expect_vec4(v4("clouds_SHAr"), Vec4(4, 2, 3, -6), 0.0f, "SHAr");
  expect_vec4(v4("clouds_SHAg"), Vec4(14, 12, 13, -6), 0.0f, "SHAg");
  expect_vec4(v4("clouds_SHAb"), Vec4(24, 22, 23, -6), 0.0f, "SHAb");
  expect_vec4(v4("clouds_SHBr"), Vec4(5, 6, 21, 8), 0.0f, "SHBr");
  expect_vec4(v4("clouds_SHBg"), Vec4(15, 16, 51, 18), 0.0f, "SHBg");
  expect_vec4(v4("clouds_SHBb"), Vec4(25, 26, 81, 28), 0.0f, "SHBb");
  // Holds the ninth coefficient, c8, of the three channels, with 1 in w.
  expect_vec4(v4("clouds_SHC"), Vec4(9, 19, 29, 1), 0.0f, "SHC");
}

// The table has 64 rows from the bottom of the layer to its top: density in red, erosion in green,
// one minus the ambient occlusion in blue, and 1 in alpha. Density is forced to 0 in the first and
// last rows, so the layer closes at both ends.
TEST_F(CloudsShadingTest, HeightLookupRows) {
  update();  // the default (Cloudy) curves
  // A reference, so the checks after each later update() see the refilled table.
  const auto& rows = pass->customLutColorArray;
  EXPECT_EQ(rows[0].r, 0.0f);
  EXPECT_EQ(rows[63].r, 0.0f);
  expect_vec4(rows[5], Vec4(0.5436f, 0.9110f, 0.9047f, 1.0f), 5e-4f, "row 5");
  for (const Vec4& row : rows) {
    EXPECT_GE(row.g, 0.0f);
    EXPECT_LE(row.g, 1.0f);
    EXPECT_EQ(row.a, 1.0f);
  }

  clouds.m_CloudPreset.set_value(Preset::Custom);
  clouds.densityCurve.set_value(AnimationCurve::constant(0.0f, 1.0f, 1.0f));
  clouds.erosionCurve.set_value(AnimationCurve::constant(0.0f, 1.0f, 2.0f));       // clamped to 1
  clouds.ambientOcclusionCurve.set_value(AnimationCurve::constant(0.0f, 1.0f, -1.0f));  // clamped to 0
  update();
  // Occlusion of -1 is clamped to 0 before it is inverted, which is why blue is 1 here.
  EXPECT_EQ(rows[0], Vec4(0.0f, 1.0f, 1.0f, 1.0f)) << "full density still leaves the bottom row empty";
  EXPECT_EQ(rows[63], Vec4(0.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(rows[32], Vec4(1.0f, 1.0f, 1.0f, 1.0f));

  // A curve without keys skips the table calculation, including the empty end rows: row 0 is white
  // as well.
  clouds.densityCurve.set_value(AnimationCurve());
  update();
  for (const Vec4& row : rows) EXPECT_EQ(row, Vec4(1.0f)) << "no density keys: all white";
}

// update() has to return early in both cases. written() reads through the material, which is gone
// by the end, so denoiseClouds is checked instead: it stays false, where a completed update with
// accumulation on would have set it.
TEST_F(CloudsShadingTest, MissingSettingsOrMaterialWriteNothing) {
  pass->cloudsVolume = nullptr;
  update();
  pass->cloudsVolume = &clouds;
  // Destroys the material the pass was built with, so the pass must notice by itself that it no
  // longer exists.
  material.reset();
  update();
  EXPECT_FALSE(pass->denoiseClouds);
}

}  // namespace
