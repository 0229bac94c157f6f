// The clouds pass: the shading values written to the clouds material each frame.

#include "effects/volumetric_clouds/VolumetricCloudsPass.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/CommandBuffer.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/ColorAdjustments.h"
#include "effects/volumetric_clouds/VolumetricClouds.h"

namespace effects {

using engine::render::shader_property_id;

namespace {

constexpr float kPi = 3.1415927f;

// The property identifiers the shading side writes, computed once.
struct ShaderIds {
  int _NumPrimarySteps = shader_property_id("_NumPrimarySteps");
  int _NumLightSteps = shader_property_id("_NumLightSteps");
  int _MaxStepSize = shader_property_id("_MaxStepSize");
  int _HighestCloudAltitude = shader_property_id("_HighestCloudAltitude");
  int _LowestCloudAltitude = shader_property_id("_LowestCloudAltitude");
  int _ShapeNoiseOffset = shader_property_id("_ShapeNoiseOffset");
  int _VerticalShapeNoiseOffset = shader_property_id("_VerticalShapeNoiseOffset");
  int _WindDirection = shader_property_id("_WindDirection");
  int _WindVector = shader_property_id("_WindVector");
  int _VerticalShapeWindDisplacement = shader_property_id("_VerticalShapeWindDisplacement");
  int _VerticalErosionWindDisplacement = shader_property_id("_VerticalErosionWindDisplacement");
  int _MediumWindSpeed = shader_property_id("_MediumWindSpeed");
  int _SmallWindSpeed = shader_property_id("_SmallWindSpeed");
  int _AltitudeDistortion = shader_property_id("_AltitudeDistortion");
  int _DensityMultiplier = shader_property_id("_DensityMultiplier");
  int _PowderEffectIntensity = shader_property_id("_PowderEffectIntensity");
  int _ShapeScale = shader_property_id("_ShapeScale");
  int _ShapeFactor = shader_property_id("_ShapeFactor");
  int _ErosionScale = shader_property_id("_ErosionScale");
  int _ErosionFactor = shader_property_id("_ErosionFactor");
  int _ErosionOcclusion = shader_property_id("_ErosionOcclusion");
  int _MicroErosionScale = shader_property_id("_MicroErosionScale");
  int _MicroErosionFactor = shader_property_id("_MicroErosionFactor");
  int _FadeInStart = shader_property_id("_FadeInStart");
  int _FadeInDistance = shader_property_id("_FadeInDistance");
  int _MultiScattering = shader_property_id("_MultiScattering");
  int _ScatteringTint = shader_property_id("_ScatteringTint");
  int _AmbientProbeDimmer = shader_property_id("_AmbientProbeDimmer");
  int _SunLightDimmer = shader_property_id("_SunLightDimmer");
  int _EarthRadius = shader_property_id("_EarthRadius");
  int _AccumulationFactor = shader_property_id("_AccumulationFactor");
  int _ImprovedTransmittanceBlend = shader_property_id("_ImprovedTransmittanceBlend");
  int _CloudCurveTexture = shader_property_id("_CloudCurveTexture");
  int _CloudNearPlane = shader_property_id("_CloudNearPlane");
  int _SunColor = shader_property_id("_SunColor");
  int _PlanetCenterRadius = shader_property_id("_PlanetCenterRadius");
  int _PostExposure = shader_property_id("_PostExposure");
  int clouds_SHAr = shader_property_id("clouds_SHAr");
  int clouds_SHAg = shader_property_id("clouds_SHAg");
  int clouds_SHAb = shader_property_id("clouds_SHAb");
  int clouds_SHBr = shader_property_id("clouds_SHBr");
  int clouds_SHBg = shader_property_id("clouds_SHBg");
  int clouds_SHBb = shader_property_id("clouds_SHBb");
  int clouds_SHC = shader_property_id("clouds_SHC");
};

const ShaderIds& ids() {
  static const ShaderIds s;
  return s;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

VolumetricCloudsQorv::VolumetricCloudsPass::VolumetricCloudsPass(Material* material, float scale)
    : ScriptableRenderPass(profilerTag) {
  fastCopy = (engine::render::SystemInfo::copy_texture_support() & engine::render::CopyTextureBasic) != 0;
  prevTotalTime = -1.0f;
  windVector = Vec2(0.0f);
  cloudsMaterial = material;
  resolutionScale = scale;
  (void)ids();  // identifiers are made when the pass type is first used
}

VolumetricCloudsQorv::VolumetricCloudsPass::~VolumetricCloudsPass() = default;

bool VolumetricCloudsQorv::VolumetricCloudsPass::playing() const {
  if (isPlaying) return isPlaying();
  return engine::Runtime::has_current();  // a running game is always in play
}

float VolumetricCloudsQorv::VolumetricCloudsPass::now(bool isPlayingNow) const {
  if (currentTime) return currentTime(isPlayingNow);
  if (!engine::Runtime::has_current()) return 0.0f;
  return isPlayingNow ? engine::time().time() : engine::time().realtime_since_startup();
}

float VolumetricCloudsQorv::VolumetricCloudsPass::PlanetRadius(float earthCurvature) {
  if (!(earthCurvature >= 0.0f)) return earthRad;  // negative (or NaN): a flat layer
  return earthRad * (1.0f - 0.975f * std::min(earthCurvature, 1.0f));
}

engine::Vec2 VolumetricCloudsQorv::VolumetricCloudsPass::IntersectSphere(float radius, float cosChi, float r,
                                                                         float rcpR) {
  const float s = std::clamp(1.0f - cosChi * cosChi, 0.0f, 1.0f);
  const float d = square(radius * rcpR) - s;
  if (d < 0.0f) return Vec2(-1.0f);
  const float sq = std::sqrt(d);
  return Vec2((-cosChi - sq) * r, (sq - cosChi) * r);
}

float VolumetricCloudsQorv::VolumetricCloudsPass::GetCloudNearPlane(Vec3 originPS, float lower, float upper) {
  const float r = glm::length(originPS);
  // At the planet centre there is no up; the layer then starts at the lower radius.
  if (!(r > 0.0f)) return std::max(lower, 0.0f);
  const Vec2 inner = IntersectSphere(lower, 1.0f, r, 1.0f / r);
  const Vec2 outer = IntersectSphere(upper, -1.0f, r, 1.0f / r);
  if (inner.x < 0.0f && inner.y >= 0.0f) return inner.y;
  return std::max(outer.x, 0.0f);
}

void VolumetricCloudsQorv::VolumetricCloudsPass::UpdateClouds(const Light* mainLight, const CameraData& camera) {
  Material* material = cloudsMaterial.get();
  if (!cloudsVolume || !material) {
    engine::log::once("clouds-pass-no-input", engine::LogLevel::Warning,
                      "VolumetricCloudsPass: no cloud settings or clouds material handed over; shading values not "
                      "written");
    return;
  }

  if (sunAttenuation) {
    Vec4 sun(0.0f, 0.0f, 0.0f, 1.0f);
    if (mainLight) {
      const engine::Color c = mainLight->color;
      const bool linear = engine::render::SystemInfo::color_space() == engine::render::ColorSpace::Linear;
      const auto convert = [linear](float v) {
        return linear ? engine::render::gamma_to_linear(v) : engine::render::linear_to_gamma(v);
      };
      sun = Vec4(convert(c.r), convert(c.g), convert(c.b), c.a);
      if (mainLight->use_color_temperature)
        sun *= Vec4(engine::render::color_temperature_to_rgb(mainLight->color_temperature), 1.0f);
      sun *= mainLight->intensity * kPi;
    }
    material->set_vector(ids()._SunColor, sun);
  }

  // The preset wins over what the volumes blended for the parameters it writes.
  cloudsVolume->set_cloudPreset(cloudsVolume->cloudPreset());

  UpdateMaterialProperties(camera);

  denoiseClouds = cloudsVolume->temporalAccumulationFactor.value() >= 0.01f;
}

void VolumetricCloudsQorv::VolumetricCloudsPass::UpdateMaterialProperties(const CameraData& camera) {
  Material* materialPtr = cloudsMaterial.get();
  if (!cloudsVolume || !materialPtr) return;
  Material& m = *materialPtr;
  const VolumetricClouds& v = *cloudsVolume;
  const ShaderIds& id = ids();

  m.set_keyword(localClouds, v.localClouds.value());
  m.set_keyword(microErosion, v.microErosion.value() && v.microErosionFactor.value() > 0.0f);
  m.set_keyword(lowResClouds, resolutionScale < 1.0f && upscaleMode == CloudsUpscaleMode::Bilateral);
  m.set_keyword(cloudsAmbientProbe, dynamicAmbientProbe);
  m.set_keyword(outputCloudsDepth, outputDepth);
  m.set_keyword(physicallyBasedSun, sunAttenuation);
  m.set_keyword(perceptualBlending, v.perceptualBlending.value() > 0.0f);

  const float R = PlanetRadius(v.earthCurvature.value());
  const float lower = R + v.bottomAltitude.value();
  const float upper = lower + v.altitudeRange.value();
  const float altitudeRange = v.altitudeRange.value();
  const Vec3 shapeOffset = v.shapeOffset.value();

  m.set_float(id._NumPrimarySteps, static_cast<float>(v.numPrimarySteps.value()));
  m.set_float(id._NumLightSteps, static_cast<float>(v.numLightSteps.value()));
  m.set_float(id._MaxStepSize, altitudeRange * 0.125f);
  m.set_vector(id._PlanetCenterRadius, Vec4(0.0f, -R, 0.0f, R));
  m.set_float(id._HighestCloudAltitude, upper);
  m.set_float(id._LowestCloudAltitude, lower);
  m.set_vector(id._ShapeNoiseOffset, Vec4(shapeOffset.x, shapeOffset.z, 0.0f, 0.0f));
  m.set_float(id._VerticalShapeNoiseOffset, shapeOffset.y);

  // Wind: one state for every camera, so a second camera in the same frame advances by 0.
  const bool playingNow = playing();
  const float t = now(playingNow);
  const float theta = v.globalOrientation.value() / 180.0f * kPi;
  if (resetWindOnStart && playingNow != prevIsPlaying) {
    windVector = Vec2(0.0f);
    verticalShapeOffset = 0.0f;
    verticalErosionOffset = 0.0f;
  } else {
    // The speeds are km/h; 0.277778 turns them into m/s. The sign makes the noise move with
    // the wind.
    const float dt = prevTotalTime == -1.0f ? 0.0f : (t - prevTotalTime) * -0.277778f;
    windVector += Vec2(std::cos(theta), std::sin(theta)) * (dt * v.globalSpeed.value());
    verticalShapeOffset += dt * v.verticalShapeWindSpeed.value();
    verticalErosionOffset += dt * v.verticalErosionWindSpeed.value();
    windVector.x = std::fmod(windVector.x, windNormalizationFactor);
    windVector.y = std::fmod(windVector.y, windNormalizationFactor);
    verticalShapeOffset = std::fmod(verticalShapeOffset, windNormalizationFactor);
    verticalErosionOffset = std::fmod(verticalErosionOffset, windNormalizationFactor);
  }
  prevTotalTime = t;
  prevIsPlaying = playingNow;

  m.set_vector(id._WindDirection, Vec4(-std::cos(theta), -std::sin(theta), 0.0f, 0.0f));
  m.set_vector(id._WindVector, Vec4(windVector.x, windVector.y, 0.0f, 0.0f));
  m.set_float(id._MediumWindSpeed, v.shapeSpeedMultiplier.value());
  m.set_float(id._SmallWindSpeed, v.erosionSpeedMultiplier.value());
  m.set_float(id._AltitudeDistortion, v.altitudeDistortion.value() * 0.25f);
  m.set_float(id._VerticalShapeWindDisplacement, verticalShapeOffset);
  m.set_float(id._VerticalErosionWindDisplacement, verticalErosionOffset);
  m.set_float(id._DensityMultiplier, 2.0f * square(v.densityMultiplier.value()));
  m.set_float(id._PowderEffectIntensity, v.powderEffectIntensity.value());
  m.set_float(id._ShapeScale, v.shapeScale.value());
  m.set_float(id._ShapeFactor, v.shapeFactor.value());
  m.set_float(id._ErosionScale, v.erosionScale.value());
  m.set_float(id._ErosionFactor, v.erosionFactor.value());
  m.set_float(id._ErosionOcclusion, v.erosionOcclusion.value());
  m.set_float(id._MicroErosionScale, v.microErosionScale.value());
  m.set_float(id._MicroErosionFactor, v.microErosionFactor.value());

  const float nearClip = camera.camera ? camera.camera->near_clip : 0.0f;
  const bool automatic = v.fadeInMode.value() == VolumetricClouds::CloudFadeInMode::Automatic;
  m.set_float(id._FadeInStart, automatic ? std::max(altitudeRange * 0.2f, nearClip)
                                         : std::max(v.fadeInStart.value(), nearClip));
  m.set_float(id._FadeInDistance, automatic ? altitudeRange * 0.3f : v.fadeInDistance.value());
  m.set_float(id._MultiScattering, 1.0f - 0.95f * v.multiScattering.value());
  const engine::Color tint = v.scatteringTint.value();
  m.set_color(id._ScatteringTint,
              Vec4(1.0f - 0.75f * tint.r, 1.0f - 0.75f * tint.g, 1.0f - 0.75f * tint.b, 1.0f - 0.75f * tint.a));
  m.set_float(id._AmbientProbeDimmer, v.ambientLightProbeDimmer.value());
  m.set_float(id._SunLightDimmer, v.sunLightDimmer.value());
  m.set_float(id._EarthRadius, R);
  m.set_float(id._AccumulationFactor, v.temporalAccumulationFactor.value());
  m.set_float(id._ImprovedTransmittanceBlend, v.perceptualBlending.value());

  const Vec3 cameraPS = camera.world_space_camera_pos + Vec3(0.0f, R, 0.0f);
  m.set_float(id._CloudNearPlane, std::max(GetCloudNearPlane(cameraPS, lower, upper), nearClip));
  const bool exposure = colorAdjustments && colorAdjustments->is_active();
  m.set_float(id._PostExposure, exposure ? std::exp2(colorAdjustments->post_exposure.value()) : 1.0f);

  SetupAmbientProbeIfNeeded(m);
  PrepareCustomLutData(v);
}

void VolumetricCloudsQorv::VolumetricCloudsPass::SetupAmbientProbeIfNeeded(Material& material) {
  if (dynamicAmbientProbe) return;
  const engine::render::PackedSH sh =
      engine::render::pack_for_shader(engine::render::RenderSettings::current().effective_ambient());
  const ShaderIds& id = ids();
  material.set_vector(id.clouds_SHAr, sh.sh_ar);
  material.set_vector(id.clouds_SHAg, sh.sh_ag);
  material.set_vector(id.clouds_SHAb, sh.sh_ab);
  material.set_vector(id.clouds_SHBr, sh.sh_br);
  material.set_vector(id.clouds_SHBg, sh.sh_bg);
  material.set_vector(id.clouds_SHBb, sh.sh_bb);
  material.set_vector(id.clouds_SHC, sh.sh_c);
}

void VolumetricCloudsQorv::VolumetricCloudsPass::PrepareCustomLutData(const VolumetricClouds& volume) {
  const engine::AnimationCurve& density = volume.densityCurve.value();
  if (density.length() > 0) {
    const engine::AnimationCurve& erosion = volume.erosionCurve.value();
    const engine::AnimationCurve& occlusion = volume.ambientOcclusionCurve.value();
    for (int i = 0; i < customLutMapResolution; ++i) {
      const float t = static_cast<float>(i) * 0.015873017f;  // i / 63
      // The first and last rows stay empty so the layer's bounds never hold cloud.
      const bool edge = i == 0 || i == customLutMapResolution - 1;
      customLutColorArray[static_cast<std::size_t>(i)] =
          Vec4(edge ? 0.0f : clamp01(density.evaluate(t)), clamp01(erosion.evaluate(t)),
               1.0f - clamp01(occlusion.evaluate(t)), 1.0f);
    }
  } else {
    customLutColorArray.fill(Vec4(1.0f));
  }

  engine::render::GpuDevice* device = engine::render::GpuDevice::current();
  if (!device) return;  // recording without a GPU (tests): the rows are the result
  const std::span<const Vec4> rows(customLutColorArray);
  if (!customLutPresetMap || !device->texture_desc(customLutPresetMap->handle())) {
    engine::render::TextureDesc desc;
    desc.format = engine::render::TextureFormat::RGBA16F;
    desc.width = 1;
    desc.height = customLutMapResolution;
    desc.mip_levels = 1;
    desc.sampler.filter = engine::render::FilterMode::Bilinear;
    desc.sampler.wrap = engine::render::WrapMode::Clamp;
    desc.name = customLutTextureName;
    customLutPresetMap = Texture::from_colors(*device, desc, rows);
    if (!customLutPresetMap) {
      engine::log::once("clouds-lut-create", engine::LogLevel::Warning,
                        "VolumetricCloudsPass: could not make the \"Custom LUT Curve\" texture; clouds use the "
                        "shader's default height profile");
      return;
    }
  } else {
    device->upload_texture(customLutPresetMap->handle(), 0, -1, engine::render::PixelFormat::RGBAFloat, rows.data(),
                           rows.size_bytes());
  }
  if (Material* m = cloudsMaterial.get()) m->set_texture(ids()._CloudCurveTexture, customLutPresetMap->handle());
}

void VolumetricCloudsQorv::VolumetricCloudsPass::execute(engine::render::RenderContext& context,
                                                         engine::render::RenderingData& data) {
  (void)data;
  // Completed by the tracing work: main light, UpdateClouds, trace, composite, scene depth and
  // accumulation on both recording paths. Until then only the profiling scope is recorded.
  engine::render::CommandBuffer* cmd = engine::render::CommandBufferPool::get(profilerTag);
  { engine::render::ProfilingScope scope(*cmd, profiling_sampler); }
  context.execute(*cmd);
  engine::render::CommandBufferPool::release(cmd);
}

void VolumetricCloudsQorv::VolumetricCloudsPass::Dispose() {
  cloudsColorHandle.release();
  cloudsDepthHandle.release();
  accumulateHandle.release();
  historyHandle.release();
  cameraTempDepthHandle.release();
}

}  // namespace effects
