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
#include "engine/render/ForwardRenderer.h"
#include "engine/render/pipeline/Blitter.h"
#include "engine/render/pipeline/CommandBuffer.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/ColorAdjustments.h"
#include "effects/sky/PBSkyPrePass.h"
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

// ---- tracing, upscaling and accumulation ---------------------------------------------------------

engine::render::RenderTargetDesc VolumetricCloudsQorv::VolumetricCloudsPass::BaseDesc(
    const engine::render::RenderTargetDesc& camera) {
  engine::render::RenderTargetDesc d = camera;
  d.msaa_samples = 1;
  d.use_mips = false;
  d.auto_generate_mips = false;
  d.set_depth_bits(0);
  d.depth_stencil_format = engine::render::TextureFormat::None;
  d.dimension = engine::render::TextureDimension::Tex2D;
  d.volume_depth = 1;
  d.width = std::max(d.width, 1);
  d.height = std::max(d.height, 1);
  return d;
}

engine::render::RenderTargetDesc VolumetricCloudsQorv::VolumetricCloudsPass::Scaled(engine::render::RenderTargetDesc d,
                                                                                    float scale) {
  // The feature clamps the scale to 0.25..1; a pass made by hand may not, and an empty target
  // would make every texel size infinite.
  if (!(scale > 0.0f)) scale = 1.0f;
  d.width = std::max(static_cast<int>(static_cast<float>(d.width) * scale), 1);
  d.height = std::max(static_cast<int>(static_cast<float>(d.height) * scale), 1);
  return d;
}

namespace {

struct TargetIds {
  int _CameraDepthTexture = shader_property_id("_CameraDepthTexture");
  int _VolumetricCloudsColorTexture = shader_property_id("_VolumetricCloudsColorTexture");
  int _VolumetricCloudsHistoryTexture = shader_property_id("_VolumetricCloudsHistoryTexture");
  int _VolumetricCloudsDepthTexture = shader_property_id("_VolumetricCloudsDepthTexture");
  int _VolumetricCloudsLightingTexture = shader_property_id("_VolumetricCloudsLightingTexture");
};
const TargetIds& target_ids() {
  static const TargetIds t;
  return t;
}

using engine::render::FilterMode;
using engine::render::LoadAction;
using engine::render::RenderTargetDesc;
using engine::render::StoreAction;
using engine::render::TextureFormat;
using engine::render::WrapMode;
namespace blitter = engine::render::blitter;

}  // namespace

void VolumetricCloudsQorv::VolumetricCloudsPass::on_camera_setup(engine::render::CommandBuffer& cmd,
                                                                 engine::render::RenderingData& data) {
  const TargetIds& id = target_ids();
  RenderTargetDesc d = BaseDesc(data.camera_data.camera_target_descriptor);
  engine::render::reallocate_if_needed(historyHandle, d, FilterMode::Point, WrapMode::Clamp,
                                       "_VolumetricCloudsHistoryTexture");
  d.graphics_format = TextureFormat::RGBA16F;
  engine::render::reallocate_if_needed(accumulateHandle, d, FilterMode::Point, WrapMode::Clamp,
                                       "_VolumetricCloudsAccumulationTexture");
  d = Scaled(d, resolutionScale);
  engine::render::reallocate_if_needed(cloudsColorHandle, d, FilterMode::Bilinear, WrapMode::Clamp,
                                       "_VolumetricCloudsLightingTexture");
  Material* material = cloudsMaterial.get();
  if (material) material->set_texture(id._VolumetricCloudsLightingTexture, cloudsColorHandle.texture());
  d.graphics_format = TextureFormat::R32F;
  engine::render::reallocate_if_needed(cloudsDepthHandle, d, FilterMode::Point, WrapMode::Clamp,
                                       "_VolumetricCloudsDepthTexture");
  // Scaled like the clouds depth: the scene depth copied through it loses resolution (pass 6 is
  // an experimental option, off by default).
  engine::render::reallocate_if_needed(cameraTempDepthHandle, d, FilterMode::Point, WrapMode::Clamp,
                                       "_CameraTempDepthTexture");

  cmd.set_global_texture(id._VolumetricCloudsColorTexture, cloudsColorHandle);
  cmd.set_global_texture(id._VolumetricCloudsLightingTexture, cloudsColorHandle);
  cmd.set_global_texture(id._VolumetricCloudsDepthTexture, cloudsDepthHandle);
  if (material) {
    material->set_texture(id._VolumetricCloudsHistoryTexture, historyHandle.texture());
    material->set_texture(id._VolumetricCloudsDepthTexture, cloudsDepthHandle.texture());
  }
  configure_input(engine::render::PassInputDepth);
  cloudsRTHandles = {cloudsColorHandle, cloudsDepthHandle};
  if (outputDepth)
    configure_target(std::span<const RTHandle>(cloudsRTHandles), cloudsColorHandle);
  else
    configure_target(cloudsColorHandle, cloudsColorHandle);
}

void VolumetricCloudsQorv::VolumetricCloudsPass::execute(engine::render::RenderContext& context,
                                                         engine::render::RenderingData& data) {
  const TargetIds& id = target_ids();
  const Light* light = PhysicallyBasedSkyQorv::PBSkyPrePass::GetMainLight(data.light_data);
  UpdateClouds(light, data.camera_data);
  Material* material = cloudsMaterial.get();
  if (!material || !data.renderer) return;
  // None: the renderer's global "_CameraDepthTexture" applies.
  material->set_texture(id._CameraDepthTexture, engine::render::TextureHandle{});

  const RTHandle source = data.renderer->camera_color_target();
  engine::render::CommandBuffer* cmd = engine::render::CommandBufferPool::get(profilerTag);
  {
    engine::render::ProfilingScope scope(*cmd, profiling_sampler);
    // The targets configured at set-up are bound by the renderer before execute.
    blitter::blit_texture(*cmd, source, m_ScaleBias, material, kTracePass);
    blitter::blit_camera(*cmd, source, source, LoadAction::Load, StoreAction::Store, material,
                         hasAtmosphericScattering ? kCompositeScatteringPass : kCompositePass);

    if (outputToSceneDepth) {
      // Only the standard renderer exposes its scene depth texture.
      const bool standard = dynamic_cast<const engine::render::ForwardRenderer*>(data.renderer) != nullptr;
      const RTHandle sceneDepth = standard ? data.renderer->scene_depth() : RTHandle{};
      if (sceneDepth.texture().is_set()) {
        blitter::blit_camera_copy(*cmd, sceneDepth, cameraTempDepthHandle);
        cmd->set_render_target(sceneDepth, sceneDepth);
        blitter::blit_texture(*cmd, cameraTempDepthHandle, m_ScaleBias, material, kSceneDepthPass);
      }
    }

    if (denoiseClouds) {
      blitter::blit_camera(*cmd, source, accumulateHandle, LoadAction::DontCare, StoreAction::Store, material,
                           kAccumulatePass);
      blitter::blit_camera(*cmd, accumulateHandle, source, LoadAction::DontCare, StoreAction::Store, material,
                           kCopyBackPass);
      const bool copy = source.desc().graphics_format == historyHandle.desc().graphics_format &&
                        source.desc().msaa_samples == 1 && fastCopy && renderMode == CloudsRenderMode::CopyTexture;
      if (copy)
        cmd->copy_texture(source, historyHandle);
      else
        blitter::blit_camera_copy(*cmd, source, historyHandle);
    }
  }
  context.execute(*cmd);
  engine::render::CommandBufferPool::release(cmd);
}

void VolumetricCloudsQorv::VolumetricCloudsPass::record_render_graph(engine::render::RenderGraph& graph,
                                                                     engine::render::FrameData& frame) {
  using engine::render::AccessNone;
  using engine::render::AccessRead;
  using engine::render::AccessReadWrite;
  using engine::render::AccessWrite;
  const TargetIds& id = target_ids();
  Material* material = cloudsMaterial.get();
  const engine::render::CameraData& camera = frame.camera;

  {
    RasterPassData* d = nullptr;
    auto b = graph.add_raster_pass(rasterPassProfilerTag, d, &profiling_sampler);
    const Light* light = PhysicallyBasedSkyQorv::PBSkyPrePass::GetMainLight(frame.lights);
    UpdateClouds(light, camera);
    d->cameraColorHandle = frame.resources.active_color;
    d->cameraDepthHandle = frame.resources.camera_depth_texture;
    RenderTargetDesc desc = Scaled(BaseDesc(camera.camera_target_descriptor), resolutionScale);
    desc.graphics_format = TextureFormat::RGBA16F;
    engine::render::reallocate_if_needed(cloudsColorHandle, desc, FilterMode::Bilinear, WrapMode::Clamp,
                                         "_VolumetricCloudsLightingTexture");
    if (material) material->set_texture(id._VolumetricCloudsLightingTexture, cloudsColorHandle.texture());
    const GraphTextureHandle lighting = graph.import_texture(cloudsColorHandle);
    if (outputDepth) {
      desc.graphics_format = TextureFormat::R32F;
      engine::render::reallocate_if_needed(cloudsDepthHandle, desc, FilterMode::Point, WrapMode::Clamp,
                                           "_VolumetricCloudsDepthTexture");
      if (material) material->set_texture(id._VolumetricCloudsDepthTexture, cloudsDepthHandle.texture());
      b.set_render_attachment(graph.import_texture(cloudsDepthHandle), 1, AccessWrite);
    }
    d->cloudsMaterial = material;
    b.request_input(engine::render::PassInputDepth);
    b.use_texture(d->cameraColorHandle, AccessReadWrite);
    b.use_texture(d->cameraDepthHandle, AccessRead);
    b.set_render_attachment(lighting, 0, AccessWrite);
    b.set_render_function(&ExecuteRasterPass);
  }

  PassData* d = nullptr;
  auto b = graph.add_unsafe_pass(profilerTag, d, &profiling_sampler);
  d->cameraColorHandle = frame.resources.active_color;
  d->activeDepthHandle = frame.resources.active_depth;
  d->cameraDepthHandle = frame.resources.camera_depth_texture;
  RenderTargetDesc full = BaseDesc(camera.camera_target_descriptor);
  full.graphics_format = TextureFormat::RGBA16F;
  engine::render::GraphTextureDesc history(full, "_VolumetricCloudsHistoryTexture");
  history.filter = FilterMode::Point;
  history.wrap = WrapMode::Clamp;
  engine::render::GraphTextureDesc accumulation = history;
  accumulation.name = "_VolumetricCloudsAccumulationTexture";
  d->accumulateHandle = graph.create_texture(accumulation);
  d->historyHandle = graph.create_texture(history);
  d->cloudsColorHandle = graph.import_texture(cloudsColorHandle);
  b.publish_global_texture(d->cloudsColorHandle, id._VolumetricCloudsColorTexture);
  b.publish_global_texture(d->cloudsColorHandle, id._VolumetricCloudsLightingTexture);
  if (outputDepth) {
    d->cloudsDepthHandle = graph.import_texture(cloudsDepthHandle);
    b.use_texture(d->cloudsDepthHandle, AccessWrite);
    b.publish_global_texture(d->cloudsDepthHandle, id._VolumetricCloudsDepthTexture);
  }
  const bool gameOrSceneView =
      camera.camera_type == engine::render::CameraType::Game || camera.is_scene_view_camera();
  if (outputToSceneDepth) {
    RenderTargetDesc temp = full;
    temp.graphics_format = TextureFormat::R32F;
    engine::render::GraphTextureDesc t(temp, "_CameraTempDepthTexture");
    t.filter = FilterMode::Point;
    t.wrap = WrapMode::Clamp;
    d->cameraTempDepthHandle = graph.create_texture(t);
    b.use_texture(d->cameraTempDepthHandle, AccessWrite);
  }
  d->cloudsMaterial = material;
  d->camera = camera.camera;
  d->upscaleMode = upscaleMode;
  d->resolutionScale = resolutionScale;
  d->canCopy = camera.camera_target_descriptor.graphics_format == TextureFormat::RGBA16F &&
               camera.camera_target_descriptor.msaa_samples == 1 && fastCopy;
  d->denoiseClouds = denoiseClouds;
  d->dynamicAmbientProbe = dynamicAmbientProbe;
  d->outputDepth = outputDepth;
  d->outputToSceneDepth = outputToSceneDepth && gameOrSceneView;
  d->hasAtmosphericScattering = hasAtmosphericScattering;
  b.request_input(engine::render::PassInputDepth);
  b.use_texture(d->cameraColorHandle, AccessReadWrite);
  b.use_texture(d->activeDepthHandle, AccessNone);
  b.use_texture(d->cameraDepthHandle, AccessRead);
  b.use_texture(d->cloudsColorHandle, AccessWrite);
  b.use_texture(d->accumulateHandle, AccessWrite);
  b.use_texture(d->historyHandle, AccessReadWrite);
  b.set_render_function(&ExecutePass);
}

void VolumetricCloudsQorv::VolumetricCloudsPass::ExecuteRasterPass(RasterPassData& d,
                                                                   engine::render::RenderGraphContext& context) {
  Material* material = d.cloudsMaterial.get();
  if (!material) return;
  material->set_texture(target_ids()._CameraDepthTexture, context.texture(d.cameraDepthHandle).texture());
  blitter::blit_texture(context.cmd, context.texture(d.cameraColorHandle), m_ScaleBias, material, kTracePass);
}

void VolumetricCloudsQorv::VolumetricCloudsPass::ExecutePass(PassData& d, engine::render::RenderGraphContext& context) {
  Material* material = d.cloudsMaterial.get();
  if (!material) return;
  engine::render::CommandBuffer& cmd = context.cmd;
  const RTHandle color = context.texture(d.cameraColorHandle);
  blitter::blit_camera(cmd, context.texture(d.cloudsColorHandle), color, LoadAction::Load, StoreAction::Store, material,
                       d.hasAtmosphericScattering ? kCompositeScatteringPass : kCompositePass);
  if (d.outputToSceneDepth) {
    const RTHandle depth = context.texture(d.cameraDepthHandle);
    const RTHandle temp = context.texture(d.cameraTempDepthHandle);
    if (depth.texture().is_set() && temp.texture().is_set()) {
      blitter::blit_camera_copy(cmd, depth, temp);
      cmd.set_render_target(depth, depth);
      blitter::blit_texture(cmd, temp, m_ScaleBias, material, kSceneDepthPass);
    }
  }
  if (d.denoiseClouds) {
    const RTHandle accumulation = context.texture(d.accumulateHandle);
    const RTHandle history = context.texture(d.historyHandle);
    blitter::blit_camera(cmd, color, accumulation, LoadAction::DontCare, StoreAction::Store, material, kAccumulatePass);
    blitter::blit_camera(cmd, accumulation, color, LoadAction::DontCare, StoreAction::Store, material, kCopyBackPass);
    if (d.canCopy)
      cmd.copy_texture(color, history);
    else
      blitter::blit_camera_copy(cmd, color, history);
    material->set_texture(target_ids()._VolumetricCloudsHistoryTexture, history.texture());
  }
  cmd.set_render_target(color, context.texture(d.activeDepthHandle));
}

void VolumetricCloudsQorv::VolumetricCloudsPass::Dispose() {
  cloudsColorHandle.release();
  cloudsDepthHandle.release();
  accumulateHandle.release();
  historyHandle.release();
  cameraTempDepthHandle.release();
}

}  // namespace effects
