// The clouds feature: creation, the per-camera decision and queue, disposal.

#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/ColorAdjustments.h"
#include "engine/render/volume/VolumeManager.h"
#include "engine/render/volume/VolumeStack.h"
#include "effects/volumetric_clouds/CloudNoise.h"
#include "effects/volumetric_clouds/VolumetricClouds.h"
#include "effects/volumetric_clouds/VolumetricCloudsAmbientPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsShadowsPass.h"

namespace effects {

using engine::render::ShaderGlobals;

namespace {

// Compares shader objects, not names, so the lookup runs on each call. If the clouds shader can't
// be found the answer is false, whatever material is passed in.
bool uses_clouds_shader(const engine::render::Material* m) {
  if (!m || !m->shader()) return false;
  const std::shared_ptr<engine::render::Shader> clouds = engine::render::Shader::find(VolumetricCloudsQorv::shaderName);
  return clouds && m->shader() == clouds;
}

// The stack a feature reads while it is created: the current world's current stack (its
// defaults before the first camera), none outside a runtime.
const VolumetricClouds* current_clouds() {
  if (!engine::Runtime::has_current()) return nullptr;
  return engine::runtime().world().service<engine::VolumeManager>().stack().get<VolumetricClouds>();
}

// With no current pipeline asset, the answer is the default that a newly built PipelineAsset
// carries.
bool pipeline_supports_light_cookies() {
  const engine::render::PipelineAsset* asset = engine::render::QualitySettings::current().current_pipeline_asset();
  return asset ? asset->supports_light_cookies : engine::render::PipelineAsset{}.supports_light_cookies;
}

}  // namespace

VolumetricCloudsQorv::VolumetricCloudsQorv() : RenderFeature("Volumetric Clouds Qorv") {}

// Defined here rather than in the header because the unique_ptr members need the complete pass
// types to delete them, and the header only declares those types.
VolumetricCloudsQorv::~VolumetricCloudsQorv() = default;

void VolumetricCloudsQorv::SetCloudsMaterial(Material* m) {
  // A rejected material is dropped silently. Null is rejected too, so this setter can't clear the
  // material.
  if (uses_clouds_shader(m)) material = m;
}

void VolumetricCloudsQorv::SetResolutionScale(float v) {
  // NaN is tested first because fmax(NaN, 0.25) returns 0.25, which would turn NaN into the lowest
  // scale. With the test, NaN gives 1, 0.1 gives 0.25 and 3 gives 1.
  resolutionScale = std::isnan(v) ? kMaxResolutionScale : std::fmin(std::fmax(v, kMinResolutionScale), kMaxResolutionScale);
}

bool VolumetricCloudsQorv::HasValidMaterial() const { return uses_clouds_shader(material.get()); }

bool VolumetricCloudsQorv::CloudsVisible(const VolumetricClouds* clouds) const {
  // The volume's own switch comes first: renderingDebugger can't bring back clouds whose state is
  // off.
  if (!clouds || !clouds->state.value()) return false;
  return !engine::render::RenderPipelineSettings::current().debug_view_open || renderingDebugger;
}

void VolumetricCloudsQorv::create() {
  if (!HasValidMaterial()) return;
  Material* m = material.get();

  // A starting value only, since add_render_passes sets the keyword again for each camera. Without
  // a runtime there is no stack, so the keyword starts off.
  ShaderGlobals::set_keyword(VOLUMETRIC_CLOUDS, CloudsVisible(current_clouds()) && is_active());

  // Editor data is not clamped on load; a scale of 0 would ask for empty targets.
  SetResolutionScale(resolutionScale);
  if (!m_VolumetricCloudsPass) {
    m_VolumetricCloudsPass = std::make_unique<VolumetricCloudsPass>(m, resolutionScale);
    m_VolumetricCloudsPass->pass_event = 450;
  }
  // Assigned outside the block above so that a repeated create() refreshes a kept pass. The scale
  // and upscale mode are not handed over per camera, so a change made through their setters
  // reaches the pass only at the next create().
  m_VolumetricCloudsPass->resolutionScale = resolutionScale;
  m_VolumetricCloudsPass->upscaleMode = upscaleMode;
  m_VolumetricCloudsPass->dynamicAmbientProbe = ambientProbe == CloudsAmbientMode::Dynamic;

  if (!m_VolumetricCloudsAmbientPass) {
    m_VolumetricCloudsAmbientPass = std::make_unique<VolumetricCloudsAmbientPass>(m);
    // One below the clouds pass at 450, whose shading uses the sky cube rendered here.
    // add_render_passes enqueues the two the other way round, so their order rests on these event
    // numbers.
    m_VolumetricCloudsAmbientPass->pass_event = 449;
  }
  if (!m_VolumetricCloudsShadowsPass) {
    m_VolumetricCloudsShadowsPass = std::make_unique<VolumetricCloudsShadowsPass>(m);
    m_VolumetricCloudsShadowsPass->pass_event = 0;
  }
  // The material asset names only its shader: the noise volumes are ours, made on the device.
  if (engine::render::GpuDevice* device = engine::render::GpuDevice::current()) CloudNoise::BindDefaults(*device, *m);
}

void VolumetricCloudsQorv::add_render_passes(engine::render::ScriptableRenderer& renderer,
                                             engine::render::RenderingData& data) {
  // A missing material stops; a foreign one does not: the passes keep the material they were
  // made with.
  if (!material.get() || !m_VolumetricCloudsPass) return;

  engine::VolumeStack* stack = data.volume_stack;
  // A camera without a stack leaves this null, which CloudsVisible treats as hidden, so the code
  // below the visibility test can dereference it.
  VolumetricClouds* clouds = stack ? stack->get<VolumetricClouds>() : nullptr;
  const engine::ColorAdjustments* colorAdjustments = stack ? stack->get<engine::ColorAdjustments>() : nullptr;

  const engine::render::CameraData& camera = data.camera_data;
  const bool reflection = camera.is_reflection_camera() && reflectionProbe;

  if (!CloudsVisible(clouds)) {
    ShaderGlobals::disable_keyword(VOLUMETRIC_CLOUDS);
    return;
  }
  // Every camera type switches the keyword, preview cameras included, though they get no pass.
  ShaderGlobals::enable_keyword(VOLUMETRIC_CLOUDS);
  const bool gameOrSceneView = camera.camera_type == engine::render::CameraType::Game || camera.is_scene_view_camera();
  // A reflection camera with reflectionProbe off ends here: the keyword is on, but nothing is
  // enqueued.
  if (!gameOrSceneView && !reflection) return;

  // One pass object serves all cameras, so these fields are assigned unconditionally; one skipped
  // here would keep the previous camera's value.
  VolumetricCloudsPass& pass = *m_VolumetricCloudsPass;
  pass.cloudsVolume = clouds;
  pass.colorAdjustments = colorAdjustments;
  pass.dynamicAmbientProbe = ambientProbe == CloudsAmbientMode::Dynamic;
  pass.renderMode = preferredRenderMode;
  pass.resetWindOnStart = resetOnStart;
  // Writing into the scene depth needs the clouds' own depth first, so depthTexture forces it:
  // with outputDepth false and depthTexture true, both pass flags are true.
  pass.outputDepth = depthTexture || outputDepth;
  pass.outputToSceneDepth = depthTexture;
  pass.sunAttenuation = sunAttenuation;
  pass.hasAtmosphericScattering = false;
  m_VolumetricCloudsShadowsPass->cloudsVolume = clouds;

  renderer.enqueue_pass(&pass);
  // The shadows travel through the main light's cookie, so the volume's shadow switch alone is not
  // enough.
  if (clouds->shadows.value() && pipeline_supports_light_cookies())
    renderer.enqueue_pass(m_VolumetricCloudsShadowsPass.get());
  // Reflection cameras don't render the sky cube themselves, yet the clouds pass still has
  // dynamicAmbientProbe set for them in Dynamic mode.
  if (ambientProbe == CloudsAmbientMode::Dynamic && !reflection)
    renderer.enqueue_pass(m_VolumetricCloudsAmbientPass.get());
}

void VolumetricCloudsQorv::dispose() {
  // The passes are null if create() never had a valid material. Only their targets are released;
  // the objects stay, and a later create() reuses them.
  if (m_VolumetricCloudsPass) m_VolumetricCloudsPass->Dispose();
  if (m_VolumetricCloudsAmbientPass) m_VolumetricCloudsAmbientPass->Dispose();
  if (m_VolumetricCloudsShadowsPass) m_VolumetricCloudsShadowsPass->Dispose();
}

}  // namespace effects
