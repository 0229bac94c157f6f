/*
 * Builds the three passes once a material with the right shader is present, then decides for each
 * camera which of them to enqueue and when the reflection pass runs. Creation must succeed before
 * any pass can be added; until then cameras are left without reflections. The blended settings are
 * looked up per camera and handed to the passes as a pointer just before they are enqueued.
 * Renderers are checked against a process-wide set of accepted types.
 */
#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"

#include <set>

#include "effects/screen_space_reflection/BackFaceDepthPass.h"
#include "effects/screen_space_reflection/ForwardGBufferPass.h"
#include "effects/screen_space_reflection/ScreenSpaceReflection.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionPass.h"
#include "engine/core/Log.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/VolumeStack.h"

namespace effects {

using namespace engine::render;

namespace {
// A function-local static is built on first use, so a registration made during another file's
// static initialisation still finds the set ready.
std::set<std::type_index>& accepted_renderers() {
  static std::set<std::type_index> types{std::type_index(typeid(ForwardRenderer))};
  return types;
}

bool has_ssr_shader(const Material& m) {
  const auto expected = Shader::find(ScreenSpaceReflectionQorv::ssrShaderName);
  // A shader that cannot be found makes this false, even for a material that has no shader, so two
  // nulls never count as a match.
  return expected && m.shader() == expected;
}
}  // namespace

ScreenSpaceReflectionQorv::ScreenSpaceReflectionQorv() : RenderFeature("Screen Space Reflection Qorv") {}
ScreenSpaceReflectionQorv::~ScreenSpaceReflectionQorv() = default;

void ScreenSpaceReflectionQorv::accept_renderer_type(std::type_index type) { accepted_renderers().insert(type); }

bool ScreenSpaceReflectionQorv::is_standard_renderer(const ScriptableRenderer& renderer) {
  // Compares the exact dynamic type: a class derived from an accepted renderer is refused until it
  // is registered itself.
  return accepted_renderers().count(std::type_index(typeid(renderer))) != 0;
}

void ScreenSpaceReflectionQorv::SetSSRMaterial(Material* m) {
  // Null is ignored as well, so this setter cannot empty the material.
  if (m && has_ssr_shader(*m)) material = m;
}

// Call this before create(), which makes no passes while the material is empty. `ownMaterial_`
// holds the owning reference, since `material` alone would not keep the object alive.
void ScreenSpaceReflectionQorv::use_own_material() {
  const auto shader = Shader::find(ssrShaderName);
  if (!shader) {
    engine::log::once("ssr.own-material", engine::LogLevel::Error,
                      std::string("Screen Space Reflection Qorv: no shader ") + ssrShaderName + "; no material");
    return;
  }
  ownMaterial_ = Material::create(shader, "Screen Space Reflection");
  material = ownMaterial_.get();
}

// Can be called repeatedly: existing passes are kept along with their targets, and only the
// reflection pass's two settings are refreshed.
void ScreenSpaceReflectionQorv::create() {
  Material* m = material.get();
  if (!m) return;
  if (!has_ssr_shader(*m)) {
    engine::log::error(kWrongShaderMessage);
    return;
  }
  if (!backFaceDepthPass_) {
    backFaceDepthPass_ = std::make_unique<BackFaceDepthPass>(m);
    backFaceDepthPass_->pass_event = 400;  // after the skybox
  }
  if (!screenSpaceReflectionPass_) {
    screenSpaceReflectionPass_ = std::make_unique<ScreenSpaceReflectionPass>(resolution, mipmapsMode, m);
  } else {
    screenSpaceReflectionPass_->resolution = resolution;
    screenSpaceReflectionPass_->mipmapsMode = mipmapsMode;
  }
  if (!forwardGBufferPass_) {
    forwardGBufferPass_ = std::make_unique<ForwardGBufferPass>();
    forwardGBufferPass_->pass_event = 450;  // before transparent geometry
  }
}

void ScreenSpaceReflectionQorv::add_render_passes(ScriptableRenderer& renderer, RenderingData& data) {
  if (!material.get()) {
    engine::log::error(kEmptyMaterialMessage);
    return;
  }
  // Reached with a material set but no passes when create() has not run since, or has rejected the
  // shader.
  if (!screenSpaceReflectionPass_ || !backFaceDepthPass_ || !forwardGBufferPass_) return;
  if (!is_standard_renderer(renderer)) {
    engine::log::once("ssr.renderer", engine::LogLevel::Error, kRendererMessage);
    return;
  }

  const RenderingMode mode = renderer.rendering_mode();
  const GraphicsDeviceType device = SystemInfo::graphics_device_type();
  const bool isOpenGL = device == GraphicsDeviceType::OpenGLES3 || device == GraphicsDeviceType::OpenGLCore;
  const ScreenSpaceReflection* ssr = data.volume_stack ? data.volume_stack->get<ScreenSpaceReflection>() : nullptr;
  const bool active = ssr && ssr->IsActive();
  const bool debugOpen = RenderPipelineSettings::current().debug_view_open;
  const CameraData& cam = data.camera_data;

  if (active && !cam.is_preview_camera() && !(debugOpen && !renderingDebugger)) {
    // GL devices get the G-buffer pass in every rendering mode, deferred included. It shares event
    // 450 with the Approximation reflection pass and is enqueued first, so the stable sort keeps
    // its output ready for the reflections.
    if (mode == RenderingMode::Forward || mode == RenderingMode::ForwardPlus || isOpenGL)
      renderer.enqueue_pass(forwardGBufferPass_.get());
    backFaceDepthPass_->ssrVolume = ssr;
    renderer.enqueue_pass(backFaceDepthPass_.get());
    screenSpaceReflectionPass_->ssrVolume = ssr;
    // The default for Approximation. For PBRAccumulation the zero factor is tested first, so a
    // scene view without history still gets 550; the scene-view test precedes FXAA, so a scene
    // view with FXAA gets 600.
    int event = 450;
    if (ssr->algorithm.value() == ScreenSpaceReflection::Algorithm::PBRAccumulation) {
      if (ssr->accumFactor.value() == 0.0f)
        event = 550;  // before post-processing
      else if (cam.is_scene_view_camera())
        event = 600;
      else if (cam.anti_aliasing == AntiAliasing::FastApproximate)
        event = 599;  // FXAA runs in the final blit, after 600: keep it over the result
      else
        event = 600;
    }
    screenSpaceReflectionPass_->pass_event = event;
    renderer.enqueue_pass(screenSpaceReflectionPass_.get());
    // Re-arms the debug-view message, so the next time the passes are held back it prints once
    // more.
    isLogPrinted = false;
    return;
  }
  // Held back: the effect is off, a preview camera, or the debug view is open.
  if (debugOpen && !isLogPrinted) {
    engine::log::info(kDebugViewMessage);
    isLogPrinted = true;
  }
}

// Releases the targets but keeps the pass objects and the material; a later camera setup allocates
// the targets again.
void ScreenSpaceReflectionQorv::dispose() {
  if (screenSpaceReflectionPass_) screenSpaceReflectionPass_->dispose();
  if (backFaceDepthPass_) backFaceDepthPass_->dispose();
  if (forwardGBufferPass_) forwardGBufferPass_->dispose();
}

}  // namespace effects
