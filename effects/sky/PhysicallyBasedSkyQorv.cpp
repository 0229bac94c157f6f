// The physically based sky feature: creation, the per-camera queue and the sky settings.

#include "effects/sky/PhysicallyBasedSkyQorv.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/volume/VolumeManager.h"
#include "engine/render/volume/VolumeStack.h"
#include "effects/sky/AmbientProbePass.h"
#include "effects/sky/AtmosphericScatteringPass.h"
#include "effects/sky/Fog.h"
#include "effects/sky/PBSkyPostPass.h"
#include "effects/sky/PBSkyPrePass.h"
#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/SkyViewLUTPass.h"

namespace effects {

using engine::render::DefaultReflectionMode;
using engine::render::Material;
using engine::render::RenderSettings;
using engine::render::ShaderGlobals;

namespace {

// The stack a feature reads while it is created: the current world's current stack (its
// defaults before the first camera), none outside a runtime.
const VisualEnvironment* current_visual_environment() {
  // Null is a normal result here: create() then takes the fallback sky instead of a custom one.
  if (!engine::Runtime::has_current()) return nullptr;
  return engine::runtime().world().service<engine::VolumeManager>().stack().get<VisualEnvironment>();
}

// The sky type setting is held as an int, so both enum values are converted once for the
// comparisons below.
constexpr int kSkyTypePhysicallyBased = static_cast<int>(VisualEnvironment::SkyType::PhysicallyBased);
constexpr int kSkyTypeCustom = static_cast<int>(VisualEnvironment::SkyType::Custom);

}  // namespace

PhysicallyBasedSkyQorv::PhysicallyBasedSkyQorv() : RenderFeature("Physically Based Sky Qorv") {}

// The header only forward-declares the pass classes, and unique_ptr needs the complete types to
// delete them, so the destructor has to be defined here, after the pass headers.
PhysicallyBasedSkyQorv::~PhysicallyBasedSkyQorv() = default;

// Compares shader identity, not just the name: the material must hold the very object the registry
// returns at the time of the call. The lookup runs on each call, so a material assigned later is
// judged afresh.
Material* PhysicallyBasedSkyQorv::ValidateCloudsMaterial() const {
  Material* m = m_VolumetricCloudsMaterial.get();
  if (!m || !m->shader()) return nullptr;
  const std::shared_ptr<Shader> clouds = Shader::find(k_CloudsShaderName);
  return clouds && m->shader() == clouds ? m : nullptr;
}

void PhysicallyBasedSkyQorv::create() {
  const VisualEnvironment* env = current_visual_environment();
  const std::shared_ptr<Shader> sky = Shader::find(k_PbrSkyShaderName);
  const std::shared_ptr<Shader> lut = Shader::find(k_PbrSkyLutShaderName);
  // On a mismatch everything stays as it was. After a failed first creation there are no
  // materials, and add_render_passes() returns at its first test.
  if (!m_Shader || m_Shader != sky || !m_LutShader || m_LutShader != lut) return;

  RenderSettings& rs = RenderSettings::current();
  // An inactive feature makes no materials or passes; it only sets the skybox, returns reflections
  // to the skybox and turns the probe keyword off.
  if (!is_active()) {
    Material* custom = env ? env->customSkyMaterial.value().get() : nullptr;
    if (env && env->IsActive() && env->skyType.value() == kSkyTypeCustom && custom)
      rs.skybox = custom;
    else
      rs.skybox = m_FallbackSkyMaterial;
    rs.custom_reflection = nullptr;
    rs.default_reflection_mode = DefaultReflectionMode::Skybox;
    ShaderGlobals::disable_keyword(k_DynamicAmbientProbeKeywordName);
    return;
  }

  // A second creation makes a new pair; the old pair goes once the passes hold the new one.
  const std::shared_ptr<Material> oldSky = std::move(m_PbrSkyMaterial);
  // The old pair is held in locals until the function returns, so the raw pointers in kept passes
  // stay valid until they are overwritten below.
  const std::shared_ptr<Material> oldLut = std::move(m_PbrSkyLUTMaterial);
  m_PbrSkyMaterial = Material::create(m_Shader, k_PbrSkyMaterialName);
  m_PbrSkyLUTMaterial = Material::create(m_LutShader, "Physically Based Sky Precomputation");
  Material* skyMaterial = m_PbrSkyMaterial.get();
  Material* lutMaterial = m_PbrSkyLUTMaterial.get();

  if (!m_PBSkyPrePass) {
    m_PBSkyPrePass = std::make_unique<PBSkyPrePass>(skyMaterial, m_CelestialBodyData);
    m_PBSkyPrePass->pass_event = 150;
  }
  // Set outside the branch so that a kept pass also gets the new pair. The constructor takes only
  // the sky material, so the table material always arrives through this assignment.
  m_PBSkyPrePass->material = skyMaterial;
  m_PBSkyPrePass->lutMaterial = lutMaterial;
  if (!m_SkyViewLUTPass) {
    m_SkyViewLUTPass = std::make_unique<SkyViewLUTPass>(lutMaterial);
    m_SkyViewLUTPass->pass_event = 200;
  }
  m_SkyViewLUTPass->lutMaterial = lutMaterial;
  if (!m_AtmosphericScatteringPass) {
    m_AtmosphericScatteringPass = std::make_unique<AtmosphericScatteringPass>(lutMaterial);
    m_AtmosphericScatteringPass->pass_event = 401;
  }
  m_AtmosphericScatteringPass->lutMaterial = lutMaterial;
  // The clouds material given here is only a starting value; add_render_passes() replaces it with
  // the validated one each time it enqueues the pass.
  if (!m_AmbientProbePass) {
    m_AmbientProbePass = std::make_unique<AmbientProbePass>(m_VolumetricCloudsMaterial.get());
    m_AmbientProbePass->pass_event = 200;
  }
  if (!m_PBSkyPostPass) {
    m_PBSkyPostPass = std::make_unique<PBSkyPostPass>();
    m_PBSkyPostPass->pass_event = 1000;
  }

  // Must happen before oldSky is destroyed at return: the skybox is a weak handle and would then
  // read as none. A skybox set by other code does not match and is kept.
  if (oldSky && rs.skybox.get() == oldSky.get()) rs.skybox = skyMaterial;
}

void PhysicallyBasedSkyQorv::add_render_passes(engine::render::ScriptableRenderer& renderer,
                                               engine::render::RenderingData& data) {
  // dispose() drops the materials but keeps the pass objects, so this test is what stops the
  // feature after disposal.
  if (!m_PbrSkyMaterial || !m_PbrSkyLUTMaterial) return;
  const engine::render::CameraData& camera = data.camera_data;
  if (!camera.camera || camera.is_preview_camera()) return;
  if (!m_PBSkyPrePass || !m_SkyViewLUTPass || !m_AtmosphericScatteringPass || !m_AmbientProbePass || !m_PBSkyPostPass)
    return;  // only create() makes materials, and it makes the passes with them

  engine::VolumeStack* stack = data.volume_stack;
  const PhysicallyBasedSky* pbrSky = stack ? stack->get<PhysicallyBasedSky>() : nullptr;
  const VisualEnvironment* env = stack ? stack->get<VisualEnvironment>() : nullptr;
  const Fog* fog = stack ? stack->get<Fog>() : nullptr;
  const bool isPbrSky = pbrSky && env && env->IsActive() && env->skyType.value() == kSkyTypePhysicallyBased;

  const bool low = m_Precomputation == PrecomputationQualityMode::Low;
  // The same pass objects serve every camera, so these pointers are rewritten on each call and may
  // be null when the stack lacks the setting.
  m_PBSkyPrePass->pbrSky = pbrSky;
  m_PBSkyPrePass->visualEnvironment = env;
  m_SkyViewLUTPass->pbrSky = pbrSky;
  m_SkyViewLUTPass->visualEnvironment = env;
  m_SkyViewLUTPass->halfResolutionLuts = low;
  m_AtmosphericScatteringPass->visualEnvironment = env;
  m_AtmosphericScatteringPass->fog = fog;

  if (isPbrSky) m_PbrSkyMaterial->set_keyword(k_AtmosphericScatteringLowResolutionKeywordName, low);
  // Set even without the physically based sky, because the scattering pass holds this material and
  // can run for fog alone.
  m_PbrSkyLUTMaterial->set_keyword(k_AtmosphericScatteringLowResolutionKeywordName, low);

  if (isPbrSky) {
    renderer.enqueue_pass(m_PBSkyPrePass.get());
    renderer.enqueue_pass(m_SkyViewLUTPass.get());
  }
  const bool reflection = camera.is_reflection_camera();
  const bool fogActive = fog && fog->IsActive();
  // Testing isPbrSky first also guards the pbrSky dereference. With another sky type and active
  // fog the pass still runs; with the physically based sky, scattering off and no active fog, it
  // does not.
  if (!reflection && ((isPbrSky && pbrSky->atmosphericScattering.value()) || fogActive))
    renderer.enqueue_pass(m_AtmosphericScatteringPass.get());
  // Enqueued whatever was chosen above, so the global switches are reset for this camera too.
  renderer.enqueue_pass(m_PBSkyPostPass.get());

  // The skybox is tested as it stood before this call, since UpdateSkySettings() runs afterwards.
  // If none was set yet, the probe waits for a later call.
  if (env && env->skyAmbientMode.value() == VisualEnvironment::SkyAmbientMode::Dynamic && !reflection &&
      RenderSettings::current().skybox.get()) {
    m_AmbientProbePass->visualEnvironment = env;
    m_AmbientProbePass->cloudsMaterial = ValidateCloudsMaterial();
    m_AmbientProbePass->isPbrSky = isPbrSky;
    ShaderGlobals::enable_keyword(k_DynamicAmbientProbeKeywordName);
    renderer.enqueue_pass(m_AmbientProbePass.get());
  } else {
    // The keyword is global, so it has to be turned off explicitly or the value from an earlier
    // dynamic camera would remain.
    ShaderGlobals::disable_keyword(k_DynamicAmbientProbeKeywordName);
  }

  if (env) {
    UpdateSkySettings(isPbrSky, *env);
  } else {
    engine::log::once("sky-feature-no-environment", engine::LogLevel::Warning,
                      "PhysicallyBasedSkyQorv: the camera's volume stack has no VisualEnvironment (is it registered?); "
                      "sky settings left as they are");
  }
}

void PhysicallyBasedSkyQorv::UpdateSkySettings(bool isPbrSky, const VisualEnvironment& visualEnvVolume) {
  const int skyType = visualEnvVolume.skyType.value();
  Material* custom = visualEnvVolume.customSkyMaterial.value().get();
  const VisualEnvironment::SkyAmbientMode mode = visualEnvVolume.skyAmbientMode.value();
  RenderSettings& rs = RenderSettings::current();
  // Acts only on a change away from Dynamic or between other modes. Dynamic followed by Static
  // resets the reflection source once; further Static calls leave it alone, and so does a first
  // Static call, as the stored mode starts as Static.
  if (mode != VisualEnvironment::SkyAmbientMode::Dynamic && mode != lastSkyAmbientMode) {
    rs.custom_reflection = nullptr;
    rs.default_reflection_mode = DefaultReflectionMode::Skybox;
  }
  // The physically based and custom skies are reassigned on every call, but the fallback only when
  // the sky type changes, so a skybox that other code sets later under the same type is kept. A
  // custom type without a material also ends in the fallback branch.
  if (isPbrSky)
    rs.skybox = m_PbrSkyMaterial.get();
  else if (skyType == kSkyTypeCustom && custom)
    rs.skybox = custom;
  else if (skyType != lastSkyType)
    rs.skybox = m_FallbackSkyMaterial;
  // Stored last, because the tests above need the previous call's values. They belong to the
  // feature, not to a camera, so cameras with different settings count as changes.
  lastSkyType = skyType;
  lastSkyAmbientMode = mode;
}

void PhysicallyBasedSkyQorv::dispose() {
  if (m_SkyViewLUTPass) m_SkyViewLUTPass->Release();
  if (m_AmbientProbePass) m_AmbientProbePass->Release();
  RenderSettings& rs = RenderSettings::current();
  // The skybox would otherwise read as none (no sky at all) until some code set another.
  if (m_PbrSkyMaterial && rs.skybox.get() == m_PbrSkyMaterial.get()) rs.skybox = m_FallbackSkyMaterial;
  // Dropped only after the skybox comparison above, which needs the sky material alive. The passes
  // stay, and a later create() gives them a new pair.
  m_PbrSkyMaterial.reset();
  m_PbrSkyLUTMaterial.reset();
}

}  // namespace effects
