// The sky's set-up pass: main light, sun colour, sky constants, sun disk, ambient probe and the
// per-camera globals.

#include "effects/sky/PBSkyPrePass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/Texture.h"

namespace effects {

using engine::Vec3;
using engine::Vec4;
using engine::render::CameraData;
using engine::render::CommandBuffer;
using engine::render::CommandBufferPool;
using engine::render::FrameData;
using engine::render::Light;
using engine::render::LightingData;
using engine::render::LightType;
using engine::render::Material;
using engine::render::ProfilingScope;
using engine::render::RenderContext;
using engine::render::RenderGraph;
using engine::render::RenderGraphContext;
using engine::render::RenderingData;
using engine::render::RenderSettings;
using engine::render::ShaderGlobals;
using engine::render::shader_property_id;

namespace {

// The property identifiers, made once when the pass type is first used.
struct Ids {
  // The fields down to bodyFlareFalloff stand in the order of the numbered uploads in
  // UpdateMaterialProperties; row 30 there is a keyword and has no field. An identifier does not
  // say where its value goes: each upload chooses between the material and the shader globals.
  int atmosphericDepth = shader_property_id("_AtmosphericDepth");
  int rcpAtmosphericDepth = shader_property_id("_RcpAtmosphericDepth");
  int atmosphericRadius = shader_property_id("_AtmosphericRadius");
  int aerosolAnisotropy = shader_property_id("_AerosolAnisotropy");
  int aerosolPhasePartConstant = shader_property_id("_AerosolPhasePartConstant");
  int airDensityFalloff = shader_property_id("_AirDensityFalloff");
  int airScaleHeight = shader_property_id("_AirScaleHeight");
  int aerosolDensityFalloff = shader_property_id("_AerosolDensityFalloff");
  int aerosolScaleHeight = shader_property_id("_AerosolScaleHeight");
  int airSeaLevelExtinction = shader_property_id("_AirSeaLevelExtinction");
  int aerosolSeaLevelExtinction = shader_property_id("_AerosolSeaLevelExtinction");
  int airSeaLevelScattering = shader_property_id("_AirSeaLevelScattering");
  int intensityMultiplier = shader_property_id("_IntensityMultiplier");
  int aerosolSeaLevelScattering = shader_property_id("_AerosolSeaLevelScattering");
  int colorSaturation = shader_property_id("_ColorSaturation");
  int ozoneSeaLevelExtinction = shader_property_id("_OzoneSeaLevelExtinction");
  int ozoneScaleOffset = shader_property_id("_OzoneScaleOffset");
  int ozoneLayerStart = shader_property_id("_OzoneLayerStart");
  int ozoneLayerEnd = shader_property_id("_OzoneLayerEnd");
  int groundAlbedoPlanetRadius = shader_property_id("_GroundAlbedo_PlanetRadius");
  int alphaSaturation = shader_property_id("_AlphaSaturation");
  int alphaMultiplier = shader_property_id("_AlphaMultiplier");
  int horizonTint = shader_property_id("_HorizonTint");
  int horizonZenithShiftPower = shader_property_id("_HorizonZenithShiftPower");
  int zenithTint = shader_property_id("_ZenithTint");
  int horizonZenithShiftScale = shader_property_id("_HorizonZenithShiftScale");
  int pbrSkyCameraPosPS = shader_property_id("_PBRSkyCameraPosPS");
  int planetCenterRadius = shader_property_id("_PlanetCenterRadius");
  int planetUpAltitude = shader_property_id("_PlanetUpAltitude");
  int hasGroundAlbedoTexture = shader_property_id("_HasGroundAlbedoTexture");
  int groundAlbedoTexture = shader_property_id("_GroundAlbedoTexture");
  int hasGroundEmissionTexture = shader_property_id("_HasGroundEmissionTexture");
  int groundEmissionTexture = shader_property_id("_GroundEmissionTexture");
  int groundEmissionMultiplier = shader_property_id("_GroundEmissionMultiplier");
  int hasSpaceEmissionTexture = shader_property_id("_HasSpaceEmissionTexture");
  int spaceEmissionTexture = shader_property_id("_SpaceEmissionTexture");
  int spaceEmissionMultiplier = shader_property_id("_SpaceEmissionMultiplier");
  int planetRotation = shader_property_id("_PlanetRotation");
  int spaceRotation = shader_property_id("_SpaceRotation");
  int celestialLightCount = shader_property_id("_CelestialLightCount");
  int celestialBodyCount = shader_property_id("_CelestialBodyCount");
  int celestialLightExposure = shader_property_id("_CelestialLightExposure");
  // The sun-disk record is uploaded as separate properties, one for each member of
  // celestialBodyData, so a new member needs a field here and an upload row of its own.
  int bodyColor = shader_property_id("_CelestialBody_Color");
  int bodyForward = shader_property_id("_CelestialBody_Forward");
  int bodyDistanceFromCamera = shader_property_id("_CelestialBody_DistanceFromCamera");
  int bodyRight = shader_property_id("_CelestialBody_Right");
  int bodyAngularRadius = shader_property_id("_CelestialBody_AngularRadius");
  int bodyRadius = shader_property_id("_CelestialBody_Radius");
  int bodyUp = shader_property_id("_CelestialBody_Up");
  int bodyType = shader_property_id("_CelestialBody_Type");
  int bodySurfaceColor = shader_property_id("_CelestialBody_SurfaceColor");
  int bodyEarthshine = shader_property_id("_CelestialBody_Earthshine");
  int bodySurfaceTextureScaleOffset = shader_property_id("_CelestialBody_SurfaceTextureScaleOffset");
  int bodySunDirection = shader_property_id("_CelestialBody_SunDirection");
  int bodyFlareCosInner = shader_property_id("_CelestialBody_FlareCosInner");
  int bodyFlareCosOuter = shader_property_id("_CelestialBody_FlareCosOuter");
  int bodyFlareSize = shader_property_id("_CelestialBody_FlareSize");
  int bodyFlareColor = shader_property_id("_CelestialBody_FlareColor");
  int bodyFlareFalloff = shader_property_id("_CelestialBody_FlareFalloff");
  // These last three are written by set_globals through a command buffer, when the pass runs, and
  // not by the CPU upload.
  int disableSunDisk = shader_property_id("_DisableSunDisk");
  int mainLightColor = shader_property_id("_MainLightColor");
  int enableAtmosphericScattering = shader_property_id("_EnableAtmosphericScattering");
};
// A function-local static is built on the first call, and the language makes that initialisation
// thread-safe.
const Ids& ids() {
  static const Ids i;
  return i;
}

// Directions and colours go up with w = 0 unless the caller packs something there.
Vec4 v4(const Vec3& v, float w = 0.0f) { return Vec4(v, w); }
Vec3 rgb(const engine::Color& c) { return Vec3(c.r, c.g, c.b); }

// Unit length, or zero when the length is 1e-5 or less.
Vec3 normalized_or_zero(const Vec3& v) {
  // The threshold avoids dividing by a length near zero, which would turn a degenerate axis into
  // huge or non-finite components.
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3(0.0f);
}

// The 4x4 rotation of Euler degrees in the engine's convention.
engine::Mat4 rotation_matrix(const Vec3& eulerDegrees) {
  // The angles are given in degrees and our Euler helper takes degrees, so the radian
  // conversion of 0.017453292 that a radian-based helper would need falls away.
  return glm::mat4_cast(engine::math::euler(eulerDegrees));
}

// One NaN or infinite component rejects the whole vector.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Touching both static tables here means the first camera does not pay for building them. The
// settings pointers and lutMaterial are not set by the constructor; the feature has to hand them
// over before camera set-up or recording. The disk record passed in is only a starting value,
// since each upload with a light overwrites its fields.
PhysicallyBasedSkyQorv::PBSkyPrePass::PBSkyPrePass(Material* m, const CelestialBodyData& data)
    : ScriptableRenderPass(profilerTag), celestialBodyData(data), material(m) {
  (void)ids();
  (void)fibonacciSamples();
}

const std::array<Vec3, PhysicallyBasedSkyQorv::PBSkyPrePass::fibonacciSamplesCount>&
PhysicallyBasedSkyQorv::PBSkyPrePass::fibonacciSamples() {
  // The lambda runs once, so every probe is built from the same 64 directions and repeated builds
  // with equal input do not flicker from changing samples.
  static const std::array<Vec3, fibonacciSamplesCount> table = [] {
    std::array<Vec3, fibonacciSamplesCount> t{};
    // About 2.39996 radians. Turning by this irrational share of a circle from entry to entry
    // keeps neighbouring rings from lining up.
    const float goldenAngle = 3.1415927f * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < fibonacciSamplesCount; ++i) {
      // Dividing by 63 and not 64 puts both poles in the table: i = 0 gives y = -1 and i = 63
      // gives y = 1. Equal steps in y cut the sphere into bands of equal area, which is why all
      // samples can share one weight.
      const float y = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(fibonacciSamplesCount - 1);
      // The clamp keeps a rounding error at the poles from handing sqrt a negative number. For i =
      // 1, y is about -0.9683 and r about 0.25.
      const float r = std::sqrt(std::max(1.0f - y * y, 0.0f));
      const float phi = static_cast<float>(i) * goldenAngle;
      t[static_cast<std::size_t>(i)] = Vec3(-r * std::cos(phi), y, r * std::sin(phi));
    }
    return t;
  }();
  return table;
}

// The result may be null, and it is a raw pointer that the caller uses without owning. The light
// at the index is tested first, and every failed test ends at the designated sun.
Light* PhysicallyBasedSkyQorv::PBSkyPrePass::GetMainLight(const LightingData& lights) {
  Light* sun = RenderSettings::current().sun.get();
  const int index = lights.main_light_index;
  // An index of -1 is the ordinary case of no main light, so it falls back without a warning;
  // other values outside the list are logged below.
  if (index == -1) return sun;
  // The sign test has to come first, because a negative index cast to size_t would become a huge
  // number.
  if (index < 0 || static_cast<std::size_t>(index) >= lights.visible_lights.size()) {
    engine::log::once("sky-main-light-index", engine::LogLevel::Warning,
                      "PBSkyPrePass: main-light index " + std::to_string(index) + " is outside the " +
                          std::to_string(lights.visible_lights.size()) + " visible lights; the designated sun is used");
    return sun;
  }
  Light* light = lights.visible_lights[static_cast<std::size_t>(index)].light;
  // Example: a directional light without shadows is accepted only when a designated sun exists but
  // is switched off. With no designated sun at all the same light is refused and the function
  // returns null.
  if (light && light->type == LightType::Directional &&
      (light->casts_shadows() || (sun && !sun->is_active_and_enabled())))
    return light;
  return sun;
}

Vec3 PhysicallyBasedSkyQorv::PBSkyPrePass::EvaluateSunColorAttenuation(Vec3 positionPS, Vec3 sunDirection,
                                                                        bool estimatePenumbra) const {
  // A factor of one leaves the sun colour as it is, so SunColor still gives a usable result
  // without settings.
  if (!pbrSky || !visualEnvironment) return Vec3(1.0f);
  return PhysicallyBasedSky::EvaluateSunColorAttenuation(*pbrSky, *visualEnvironment, positionPS, sunDirection,
                                                         estimatePenumbra);
}

Vec3 PhysicallyBasedSkyQorv::PBSkyPrePass::SunColor(const Light& light, const Vec3& cameraPositionWS) const {
  // xyz is the planet's centre and w its radius. Without a VisualEnvironment the zero used here
  // has no effect, since the attenuation below is then one whatever the position.
  const Vec4 centerRadius = visualEnvironment ? visualEnvironment->GetPlanetCenterRadius(cameraPositionWS) : Vec4(0.0f);
  // The model works in planet space, with the centre at the origin, hence the subtraction. A
  // light's forward is the way its rays travel, so the negated vector points towards the sun.
  const Vec3 attenuation =
      EvaluateSunColorAttenuation(cameraPositionWS - Vec3(centerRadius), -light.transform().forward(), false);
  // The colour has to be linear before it is multiplied. With attenuation (0.9, 0.8, 0.6),
  // intensity 2, white light and no temperature tint the result is (1.8, 1.6, 1.2).
  const Vec3 linear = rgb(engine::render::gamma_to_linear(light.color));
  const Vec3 tint = light.use_color_temperature ? engine::render::color_temperature_to_rgb(light.color_temperature)
                                                : Vec3(1.0f);
  return attenuation * light.intensity * linear * tint;
}

// Values go to two places: m holds those that only materials with copied properties see, while
// ShaderGlobals reaches every shader. The globals are set at once and are not recorded in a
// command buffer. cpu_work copies m into the precomputation material afterwards, so a row moved
// from the globals to m reaches that material only through the copy.
void PhysicallyBasedSkyQorv::PBSkyPrePass::UpdateMaterialProperties(const Light* mainLight, const CameraData& camera,
                                                                    Material& m) {
  // Leaving before the first row keeps the upload whole: either all of rows 1 to 40 are written or
  // none, and the earlier values stay in place.
  if (!pbrSky || !visualEnvironment) {
    engine::log::once("sky-prepass-no-settings", engine::LogLevel::Warning,
                      "PBSkyPrePass: no PhysicallyBasedSky or VisualEnvironment settings handed over; upload skipped");
    return;
  }
  const Ids& id = ids();
  const PhysicallyBasedSky& sky = *pbrSky;
  const Vec3 p = camera.world_space_camera_pos;
  const Vec4 cr = visualEnvironment->GetPlanetCenterRadius(p);
  const Vec3 C(cr);
  const float R = cr.w;
  const float H = sky.GetMaximumAltitude();
  const float g = sky.aerosolAnisotropy.value();
  const float Omin = sky.GetOzoneLayerMinimumAltitude();
  const float Ow = sky.GetOzoneLayerWidth();

  // The depth goes up as it is, and only its reciprocal below is held away from a division by
  // zero. A Custom sky with both maximum altitudes at 0 has a depth of 0.
  m.set_float(id.atmosphericDepth, H);                                              // 1
  if (!(H >= PhysicallyBasedSky::kMinimumLength))
    engine::log::once("sky-prepass-zero-depth", engine::LogLevel::Warning,
                      "PBSkyPrePass: the atmosphere is " + std::to_string(H) + " m deep; its reciprocal uses " +
                          std::to_string(PhysicallyBasedSky::kMinimumLength) + " m");
  ShaderGlobals::set_float(id.rcpAtmosphericDepth, 1.0f / std::max(H, PhysicallyBasedSky::kMinimumLength));  // 2
  ShaderGlobals::set_float(id.atmosphericRadius, R + H);                            // 3
  ShaderGlobals::set_float(id.aerosolAnisotropy, g);                                // 4
  ShaderGlobals::set_float(id.aerosolPhasePartConstant, PhysicallyBasedSky::CornetteShanksPhasePartConstant(g));  // 5
  // The getter returns a default or a length of at least kMinimumLength, so this division needs no
  // guard of its own. The aerosol falloff relies on the same rule.
  ShaderGlobals::set_float(id.airDensityFalloff, 1.0f / sky.GetAirScaleHeight());   // 6
  ShaderGlobals::set_float(id.airScaleHeight, sky.GetAirScaleHeight());             // 7
  ShaderGlobals::set_float(id.aerosolDensityFalloff, 1.0f / sky.GetAerosolScaleHeight());  // 8
  ShaderGlobals::set_float(id.aerosolScaleHeight, sky.GetAerosolScaleHeight());     // 9
  const Vec3 airExtinction = sky.GetAirExtinctionCoefficient();
  ShaderGlobals::set_vector(id.airSeaLevelExtinction, v4(airExtinction));           // 10
  ShaderGlobals::set_float(id.aerosolSeaLevelExtinction, sky.GetAerosolExtinctionCoefficient());  // 11
  // The same product as GetAirScatteringCoefficient, built from the extinction already at hand so
  // that it is not derived a second time.
  m.set_vector(id.airSeaLevelScattering, v4(airExtinction * sky.GetAirAlbedo()));   // 12
  ShaderGlobals::set_float(id.intensityMultiplier, sky.GetIntensityFromSettings()); // 13
  ShaderGlobals::set_vector(id.aerosolSeaLevelScattering, v4(sky.GetAerosolScatteringCoefficient()));  // 14
  ShaderGlobals::set_float(id.colorSaturation, sky.colorSaturation.value());        // 15
  ShaderGlobals::set_vector(id.ozoneSeaLevelExtinction, v4(sky.GetOzoneExtinctionCoefficient()));  // 16
  // Scale and offset map altitude to -1 at the bottom of the ozone layer and 1 at its top. With
  // Omin = 15000 and Ow = 20000 they are 0.0001 and -2.5, so 15000 m gives -1, 25000 m gives 0 and
  // 35000 m gives 1. GetOzoneLayerWidth keeps Ow from being zero.
  ShaderGlobals::set_vector(id.ozoneScaleOffset, Vec4(2.0f / Ow, -1.0f - 2.0f * Omin / Ow, 0.0f, 0.0f));  // 17
  // Start and end are distances from the planet's centre, not altitudes, as is the atmospheric
  // radius of row 3.
  ShaderGlobals::set_float(id.ozoneLayerStart, R + Omin);                           // 18
  ShaderGlobals::set_float(id.ozoneLayerEnd, R + Omin + Ow);                        // 19
  // The planet radius travels in w, so this row must not go through v4 with its default w of 0.
  m.set_vector(id.groundAlbedoPlanetRadius, Vec4(rgb(sky.groundTint.value()), R));  // 20
  ShaderGlobals::set_float(id.alphaSaturation, sky.alphaSaturation.value());        // 21
  ShaderGlobals::set_float(id.alphaMultiplier, sky.alphaMultiplier.value());        // 22
  // One call yields both shift values: x is the power of row 24 and y the scale of row 26, and
  // they belong together.
  const engine::Vec2 k = PhysicallyBasedSky::ComputeExponentialInterpolationParams(sky.horizonZenithShift.value());
  ShaderGlobals::set_vector(id.horizonTint, v4(rgb(sky.horizonTint.value())));      // 23
  ShaderGlobals::set_float(id.horizonZenithShiftPower, k.x);                        // 24
  ShaderGlobals::set_vector(id.zenithTint, v4(rgb(sky.zenithTint.value())));        // 25
  ShaderGlobals::set_float(id.horizonZenithShiftScale, k.y);                        // 26

  // The camera in planet space, lifted to at least 1 m above the ground for the sky lookups.
  const Vec3 v = C - p;
  const float vl = glm::length(v);
  // n points from the camera down to the centre. A camera at the centre itself has no such
  // direction and gets zero, which makes up zero as well.
  const Vec3 n = vl > 1e-5f ? v / vl : Vec3(0.0f);
  const Vec3 up = -n;
  // C - R * n is the ground point straight below the camera, so this comes down to vl - R: 500 m
  // above the surface gives 500, and a camera below ground gives a negative value.
  const float altitude = -glm::dot(n, p - (C - R * n));
  Vec3 q = p - C;
  // Only the position is lifted; row 29 still uploads the true altitude. At altitude -3 the camera
  // moves up by 4 m and ends 1 m above the ground.
  if (altitude < 1.0f) q += (1.0f - altitude) * up;
  ShaderGlobals::set_vector(id.pbrSkyCameraPosPS, v4(q));                           // 27
  ShaderGlobals::set_vector(id.planetCenterRadius, cr);                             // 28
  ShaderGlobals::set_vector(id.planetUpAltitude, Vec4(up, altitude));               // 29

  // The keyword is set in both directions, so a change of rendering space also switches it off
  // again.
  m.set_keyword(LOCAL_SKY, visualEnvironment->renderingSpace.value() == VisualEnvironment::RenderingSpace::World);  // 30
  const auto texture_of = [](const engine::CubemapParameter<engine::render::Texture>& t) {
    const engine::render::Texture* tex = t.value().get();
    // An empty parameter yields a default handle. The matching _Has... integer is then 0, and the
    // two must change together.
    return tex ? tex->handle() : engine::render::TextureHandle{};
  };
  m.set_int(id.hasGroundAlbedoTexture, sky.groundColorTexture.value() ? 1 : 0);      // 31
  m.set_texture(id.groundAlbedoTexture, texture_of(sky.groundColorTexture));         // 32
  m.set_int(id.hasGroundEmissionTexture, sky.groundEmissionTexture.value() ? 1 : 0); // 33
  m.set_texture(id.groundEmissionTexture, texture_of(sky.groundEmissionTexture));    // 34
  m.set_float(id.groundEmissionMultiplier, sky.groundEmissionMultiplier.value());    // 35
  m.set_int(id.hasSpaceEmissionTexture, sky.spaceEmissionTexture.value() ? 1 : 0);   // 36
  m.set_texture(id.spaceEmissionTexture, texture_of(sky.spaceEmissionTexture));      // 37
  m.set_float(id.spaceEmissionMultiplier, sky.spaceEmissionMultiplier.value());      // 38
  engine::Mat4 planet = rotation_matrix(sky.planetRotation.value());
  // glm indexes columns first, so these three lines negate the first column, which mirrors the
  // planet's local x axis after the rotation is built. The space rotation below is not mirrored.
  planet[0][0] = -planet[0][0];
  planet[0][1] = -planet[0][1];
  planet[0][2] = -planet[0][2];
  m.set_matrix(id.planetRotation, planet);                                          // 39
  m.set_matrix(id.spaceRotation, rotation_matrix(sky.spaceRotation.value()));       // 40

  // Without a light the record and rows 41 to 60 keep what an earlier call left in them.
  if (!mainLight) return;

  // The sun-disk record, filled just before its upload.
  const engine::Transform& t = mainLight->transform();
  const Vec3 linear = rgb(engine::render::gamma_to_linear(mainLight->color));
  const Vec3 tint = mainLight->use_color_temperature
                        ? engine::render::color_temperature_to_rgb(mainLight->color_temperature)
                        : Vec3(1.0f);
  CelestialBodyData& b = celestialBodyData;
  // Unlike SunColor this leaves out the attenuation by the atmosphere, so the two colours are not
  // interchangeable. The surface and flare colours below derive from it and have to be set later.
  b.color = linear * mainLight->intensity * 3.1415927f * tint;
  b.forward = t.forward();
  // Distance, angular radius and radius describe one disk: 1.5e11 x tan(0.004363323) is about
  // 6.545e8. Change one and the others have to follow.
  b.distanceFromCamera = 1.5e11f;
  b.right = normalized_or_zero(t.right());
  b.angularRadius = 0.004363323f;
  b.radius = 6.545025e8f;
  b.up = normalized_or_zero(t.up());
  b.type = 0;
  b.surfaceColor = b.color * 0.02f * 16688.605f;
  b.earthshine = 0.01f;
  b.surfaceTextureScaleOffset = Vec4(0.0f);
  b.sunDirection = t.forward();
  // Both cosines follow from the angles in this record: the inner one is cos(angularRadius), the
  // outer one cos(angularRadius + flareSize) = cos(0.0392699), about 0.999229. They are not
  // computed, so a new angle needs new cosines.
  b.flareCosInner = 0.99999046f;
  b.flareCosOuter = 0.999229f;
  b.flareSize = 0.034906585f;
  b.flareColor = b.surfaceColor;
  b.flareFalloff = 4.0f;

  m.set_float(id.celestialLightCount, 1.0f);                                        // 41
  m.set_float(id.celestialBodyCount, 1.0f);                                         // 42
  m.set_float(id.celestialLightExposure, 1.0f);                                     // 43
  // Colour and forward are the only parts of the record sent as globals; the rest stays on the
  // material.
  ShaderGlobals::set_vector(id.bodyColor, v4(b.color));                             // 44
  ShaderGlobals::set_vector(id.bodyForward, v4(b.forward));                         // 45
  m.set_float(id.bodyDistanceFromCamera, b.distanceFromCamera);                     // 46
  m.set_vector(id.bodyRight, v4(b.right));                                          // 47
  m.set_float(id.bodyAngularRadius, b.angularRadius);                               // 48
  m.set_float(id.bodyRadius, b.radius);                                             // 49
  m.set_vector(id.bodyUp, v4(b.up));                                                // 50
  m.set_float(id.bodyType, static_cast<float>(b.type));                             // 51
  m.set_vector(id.bodySurfaceColor, v4(b.surfaceColor));                            // 52
  m.set_float(id.bodyEarthshine, b.earthshine);                                     // 53
  m.set_vector(id.bodySurfaceTextureScaleOffset, b.surfaceTextureScaleOffset);      // 54
  m.set_vector(id.bodySunDirection, v4(b.sunDirection));                            // 55
  m.set_float(id.bodyFlareCosInner, b.flareCosInner);                               // 56
  m.set_float(id.bodyFlareCosOuter, b.flareCosOuter);                               // 57
  m.set_float(id.bodyFlareSize, b.flareSize);                                       // 58
  m.set_vector(id.bodyFlareColor, v4(b.flareColor));                                // 59
  m.set_float(id.bodyFlareFalloff, b.flareFalloff);                                 // 60
}

PhysicallyBasedSkyQorv::PBSkyPrePass::SphericalHarmonicsL2 PhysicallyBasedSkyQorv::PBSkyPrePass::UpdateAmbientProbe(
    SphericalHarmonicsL2 probe, Vec3 lightDirection, Vec3 lightColor) const {
  // The probe comes in by value with the last result still in it. Without clearing, the light of
  // each rebuild would pile up on the one before.
  probe.clear();
  if (!pbrSky) return probe;
  for (const Vec3& d : fibonacciSamples()) {
    Vec3 color(0.0f), opacity(0.0f);
    // lightDirection is the light's forward, and the negation turns it towards the sun as in
    // SunColor. The opacity is a required output that the probe does not use.
    pbrSky->RenderSky(-lightDirection, lightColor, d, color, opacity);
    if (!finite(color)) {
      // A degenerate atmosphere must not darken every lit object through the global probe.
      engine::log::once("sky-probe-nonfinite", engine::LogLevel::Warning,
                        "PBSkyPrePass: a sky sample of the ambient probe is not finite; it is skipped");
      // The other samples keep their weight, so a skipped direction just adds no light for its
      // 1/64 of the sphere.
      continue;
    }
    probe.add_directional_light(d, engine::Color(color.r, color.g, color.b, 1.0f), 0.19634955f);
  }
  return probe;
}

// The order matters: the light is chosen first, its colour comes next, then the upload, then the
// copy to the second material, and the probe last. A missing sky material stops only the upload
// and the copy; the sun colour and the probe are still produced.
const Light* PhysicallyBasedSkyQorv::PBSkyPrePass::cpu_work(const CameraData& camera, const LightingData& lights,
                                                           Vec3& sunColor) {
  const Light* light = GetMainLight(lights);
  sunColor = Vec3(0.0f);
  if (light) sunColor = SunColor(*light, camera.world_space_camera_pos);
  Material* sky = material.get();
  if (!sky) {
    engine::log::once("sky-prepass-no-material", engine::LogLevel::Warning,
                      "PBSkyPrePass: the sky material is gone; constants not uploaded");
  } else {
    UpdateMaterialProperties(light, camera, *sky);
    // The copy has to follow the upload, or the precomputation would work with the constants of
    // the previous call.
    if (Material* lut = lutMaterial.get()) lut->copy_properties_from(*sky);
  }
  // The rebuild needs a light as well as the dynamic mode. Otherwise the probe and the ambient
  // mode in the render settings are not touched here.
  if (light && visualEnvironment && visualEnvironment->skyAmbientMode.value() == VisualEnvironment::SkyAmbientMode::Dynamic) {
    ambientProbe = UpdateAmbientProbe(ambientProbe, light->transform().forward(), sunColor);
    RenderSettings& rs = RenderSettings::current();
    rs.ambient_probe = ambientProbe;
    // The renderer hands the shaders ambient_probe as is only in the Custom ambient mode.
    rs.ambient_mode = engine::render::AmbientMode::Custom;
  }
  return light;
}

// Both paths end here, so they set the same globals and keywords. It is static and reads only
// PassData, which lets the graph run it without the pass object.
void PhysicallyBasedSkyQorv::PBSkyPrePass::set_globals(CommandBuffer& cmd, const PassData& d) {
  const Ids& id = ids();
  // Reflection cameras get 1, which turns the sun disk off for them.
  cmd.set_global_float(id.disableSunDisk, d.isReflectionCamera ? 1.0f : 0.0f);
  cmd.set_global_vector(id.mainLightColor, v4(d.mainLightColor));
  cmd.enable_shader_keyword(PHYSICALLY_BASED_SKY);
  cmd.enable_shader_keyword(SKY_NOT_BAKING);
  cmd.set_global_float(id.enableAtmosphericScattering, d.enableAtmosphericScattering ? 1.0f : 0.0f);
}

// Runs before execute, which has no colour of its own and reads the member filled here.
void PhysicallyBasedSkyQorv::PBSkyPrePass::on_camera_setup(CommandBuffer&, RenderingData& data) {
  Vec3 sun(0.0f);
  // With no light the last colour stays: "_MainLightColor" repeats it on this path.
  if (cpu_work(data.camera_data, data.light_data, sun)) mainLightColor = sun;
}

void PhysicallyBasedSkyQorv::PBSkyPrePass::execute(RenderContext& context, RenderingData& data) {
  CommandBuffer* cmd = CommandBufferPool::get(profilerTag);
  {
    // The inner block ends the profiling scope before the buffer is handed to the context.
    ProfilingScope scope(*cmd, profiling_sampler);
    PassData d;
    d.mainLightColor = mainLightColor;
    // The null test comes first, so a missing sky component means no atmospheric scattering.
    d.enableAtmosphericScattering = pbrSky && pbrSky->atmosphericScattering.value();
    d.isReflectionCamera = data.camera_data.is_reflection_camera();
    set_globals(*cmd, d);
  }
  context.execute(*cmd);
  // The buffer goes back to the pool only after it has been executed and must not be used from
  // here on.
  CommandBufferPool::release(cmd);
}

void PhysicallyBasedSkyQorv::PBSkyPrePass::record_render_graph(RenderGraph& graph, FrameData& frame) {
  PassData* d = nullptr;
  // The graph supplies the PassData through d, so nothing may be written to it before this call.
  auto builder = graph.add_unsafe_pass(profilerTag, d, &profiling_sampler);
  Vec3 sun(0.0f);
  // The CPU work runs while recording, so the material and the render settings are already updated
  // when ExecutePass is called. The member mainLightColor is not used on this path.
  cpu_work(frame.camera, frame.lights, sun);
  d->mainLightColor = sun;  // zero without a main light on this path
  d->enableAtmosphericScattering = pbrSky && pbrSky->atmosphericScattering.value();
  d->isReflectionCamera = frame.camera.is_reflection_camera();
  // set_globals changes global values and keywords, which is why the pass has to declare it.
  builder.allow_global_state_changes(true);
  builder.set_render_function(&ExecutePass);
}

void PhysicallyBasedSkyQorv::PBSkyPrePass::ExecutePass(PassData& data, RenderGraphContext& context) {
  set_globals(context.cmd, data);
}

}  // namespace effects
