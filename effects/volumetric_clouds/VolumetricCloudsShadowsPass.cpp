// The cloud shadows pass: shadow box, cookie draws and the main-light cookie globals.

#include "effects/volumetric_clouds/VolumetricCloudsShadowsPass.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/Texture.h"
#include "engine/render/pipeline/Blitter.h"
#include "engine/render/pipeline/CommandBuffer.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "effects/sky/PBSkyPrePass.h"
#include "effects/volumetric_clouds/VolumetricClouds.h"
#include "effects/volumetric_clouds/VolumetricCloudsPass.h"

namespace effects {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;
using engine::render::CommandBuffer;
using engine::render::LoadAction;
using engine::render::StoreAction;
using engine::render::TextureFormat;
using engine::render::shader_property_id;
namespace blitter = engine::render::blitter;

namespace {

// The property ids are looked up by name when the struct is built, so the per-frame code works
// with ints and not strings.
struct Ids {
  int _ShadowCookieResolution = shader_property_id("_ShadowCookieResolution");
  int _ShadowIntensity = shader_property_id("_ShadowIntensity");
  int _ShadowOpacityFallback = shader_property_id("_ShadowOpacityFallback");
  int _CloudShadowSunOrigin = shader_property_id("_CloudShadowSunOrigin");
  int _CloudShadowSunRight = shader_property_id("_CloudShadowSunRight");
  int _CloudShadowSunUp = shader_property_id("_CloudShadowSunUp");
  int _CloudShadowSunForward = shader_property_id("_CloudShadowSunForward");
  int _CameraPositionPS = shader_property_id("_CameraPositionPS");
  int _VolumetricCloudsShadowOriginToggle = shader_property_id("_VolumetricCloudsShadowOriginToggle");
  int _VolumetricCloudsShadowScale = shader_property_id("_VolumetricCloudsShadowScale");
  int _MainLightCookieTexture = shader_property_id("_MainLightCookieTexture");
  int _MainLightWorldToLight = shader_property_id("_MainLightWorldToLight");
  int _MainLightCookieTextureFormat = shader_property_id("_MainLightCookieTextureFormat");
};
// C++ builds the static once, on the first call, even if two threads arrive together.
const Ids& ids() {
  static const Ids i;
  return i;
}

constexpr const char* kStereoKeyword = "STEREO_INSTANCING_ON";

// With w = 1 the translation of the matrix applies. The resulting w is dropped without a divide,
// so this suits affine matrices only.
Vec3 transform_point(const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); }

// Zero, tiny, negative and NaN inputs all fail the comparison and give 1, so a box without width
// or height still yields a finite scale.
float safe_rcp(float v) { return v > 1e-6f ? 1.0f / v : 1.0f; }

}  // namespace

// Both calls are made for their side effect: the ids and the projection are ready before the first
// frame needs them.
VolumetricCloudsQorv::VolumetricCloudsShadowsPass::VolumetricCloudsShadowsPass(Material* material)
    : ScriptableRenderPass(profilerTag), cloudsMaterial(material) {
  (void)ids();
  (void)DirLightProj();
}

// Doubles x and y, so coordinates scaled to -0.5..0.5 land on -1..1; 0.25 becomes 0.5.
const Mat4& VolumetricCloudsQorv::VolumetricCloudsShadowsPass::DirLightProj() {
  static const Mat4 m = glm::ortho(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f);
  return m;
}

TextureFormat VolumetricCloudsQorv::VolumetricCloudsShadowsPass::CookieFormat() {
  return engine::render::SystemInfo::is_format_supported(TextureFormat::R16, engine::render::FormatUsage::Render)
             ? TextureFormat::R16
             : TextureFormat::R11G11B10F;
}

// Has to cover whatever CookieFormat returns: R16 gives Red (2), and R11G11B10F takes the default,
// RGB (0).
VolumetricCloudsQorv::VolumetricCloudsShadowsPass::LightCookieShaderFormat
VolumetricCloudsQorv::VolumetricCloudsShadowsPass::GetLightCookieShaderFormat(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8:
    case TextureFormat::R16:
    case TextureFormat::R16F:
    case TextureFormat::R32F:
      return LightCookieShaderFormat::Red;
    default:
      return LightCookieShaderFormat::RGB;  // this engine has no alpha-only formats
  }
}

// Without settings the answer is 256 and nothing is logged. The target size and
// _ShadowCookieResolution both come from here, which keeps them equal.
int VolumetricCloudsQorv::VolumetricCloudsShadowsPass::ShadowResolution() const {
  const int n = cloudsVolume ? static_cast<int>(cloudsVolume->shadowResolution.value()) : 256;
  if (n != 64 && n != 128 && n != 256 && n != 512 && n != 1024) {
    engine::log::once("clouds-shadow-resolution", engine::LogLevel::Warning,
                      "VolumetricCloudsShadowsPass: shadowResolution " + std::to_string(n) +
                          " is not one of 64, 128, 256, 512, 1024; 256 is used");
    return 256;
  }
  return n;
}

// Acts on whatever targetLight holds at the moment, so a caller about to change the target must
// call this first.
void VolumetricCloudsQorv::VolumetricCloudsShadowsPass::ResetShadowCookie() {
  // Our lights carry no additional cookie size or offset, so the cookie is all there is to reset.
  if (Light* l = targetLight.get()) l->cookie = nullptr;
}

// Both paths start here and draw nothing on null: no main light, a disabled one, or zero
// intensity. A light that is merely off stays in targetLight, so shadows resume when it comes back
// on.
engine::render::Light* VolumetricCloudsQorv::VolumetricCloudsShadowsPass::TrackMainLight(
    const engine::render::LightingData& lights) {
  Light* main = PhysicallyBasedSkyQorv::PBSkyPrePass::GetMainLight(lights);
  if (main != targetLight.get()) {
    // This must precede the assignment; afterwards the reset would reach the new light and the old
    // one would keep its cookie.
    ResetShadowCookie();
    targetLight = main;
  }
  Light* l = targetLight.get();
  if (!l || !l->is_active_and_enabled() || l->intensity == 0.0f) {
    ResetShadowCookie();
    return nullptr;
  }
  return l;
}

// Fields not set below are inherited from the camera's descriptor. The size comes from the
// settings alone, so the screen resolution does not affect it.
engine::render::RenderTargetDesc VolumetricCloudsQorv::VolumetricCloudsShadowsPass::CookieDesc(
    const engine::render::RenderTargetDesc& camera) const {
  engine::render::RenderTargetDesc d = camera;
  d.msaa_samples = 1;
  d.depth_stencil_format = TextureFormat::None;
  d.set_depth_bits(0);
  d.use_mips = false;
  d.auto_generate_mips = false;
  d.graphics_format = CookieFormat();
  d.width = d.height = ShadowResolution();
  // A stereo camera's target can be a texture array, while the cookie is one flat slice.
  d.dimension = engine::render::TextureDimension::Tex2D;
  d.volume_depth = 1;
  return d;
}

// Works in the light's local space: points around the camera go through W, their minimum and
// maximum form the box, and L brings three of its corners back to the world.
VolumetricCloudsQorv::VolumetricCloudsShadowsPass::ShadowBox VolumetricCloudsQorv::VolumetricCloudsShadowsPass::FitShadowBox(
    const Light& light, Vec3 c, float fovDegrees, float aspect, float farClip) {
  ShadowBox box;
  const Mat4 W = light.transform().world_to_local_matrix();
  const Mat4 L = light.transform().local_to_world_matrix();
  // Half the field of view in radians. For 60 degrees the cosine is about 0.866, so a
  // shadowDistance of 8000 gives a box.distance of about 9238.
  const double h = static_cast<double>(fovDegrees) * 0.017453292 * 0.5;
  const float shadowDistance = cloudsVolume ? cloudsVolume->shadowDistance.value() : 8000.0f;
  const double cosH = std::cos(h);
  // A cosine within 1e-9 of zero would blow up the quotient, so the plain distance is used there.
  box.distance = std::abs(cosH) > 1e-9 ? static_cast<float>(static_cast<double>(shadowDistance) / cosH) : shadowDistance;

  // The far-plane corners as the camera sees them in its own axes.
  const float y = farClip * static_cast<float>(std::tan(h));
  // At 60 degrees, 16:9 and a farClip of 1000, y is about 577 and x about 1026.
  const float x = y * aspect;
  frustumCorners = {Vec3(-x, -y, farClip), Vec3(-x, y, farClip), Vec3(x, y, farClip), Vec3(x, -y, farClip)};

  // Starting both bounds at the camera keeps it inside the box, and leaves a box of zero size if
  // the loop skips all the corners.
  Vec3 lo = transform_point(W, c), hi = lo;
  for (const Vec3& k : frustumCorners) {
    const float u = glm::length(k);
    // The negated test also skips NaN, besides the zero length that a farClip of 0 gives; the
    // division by u relies on it.
    if (!(u > 0.0f)) continue;
    // A corner nearer than box.distance is used as it is, a farther one is pulled in. In the
    // example u is about 1545 and stays; a farClip of 10000 makes it about 15449, cut to 9238.
    const float len = std::min(box.distance, u);
    // Going both ways along each direction makes the points symmetric about c, so the box is
    // centred on the camera. The matrix below depends on that.
    for (const Vec3 p : {c + k / u * len, c - k / u * len}) {
      const Vec3 q = transform_point(W, p);
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
    }
  }
  // The three corners share hi.z; right differs from origin only in light-space x and up only in
  // y, so their differences are the edges of the cookie.
  box.origin = transform_point(L, Vec3(lo.x, lo.y, hi.z));
  box.right = transform_point(L, Vec3(hi.x, lo.y, hi.z));
  box.up = transform_point(L, Vec3(lo.x, hi.y, hi.z));
  box.planetRadius = VolumetricCloudsPass::PlanetRadius(cloudsVolume ? cloudsVolume->earthCurvature.value() : 0.0f);

  // The light's axes with the camera as origin. The inverse takes c to zero, the centre of the
  // projection.
  Mat4 M = L;
  M[3] = Vec4(c, 1.0f);
  // For an unscaled light and a width of 4000, a point 1000 along the light's x axis becomes 0.25
  // after the scale and 0.5 after the projection.
  const float width = glm::length(box.right - box.origin), height = glm::length(box.up - box.origin);
  box.worldToLight = DirLightProj() * glm::scale(Mat4(1.0f), Vec3(safe_rcp(width), safe_rcp(height), 1.0f)) *
                     glm::inverse(M);
  return box;
}

void VolumetricCloudsQorv::VolumetricCloudsShadowsPass::SetMaterialProperties(const ShadowBox& box, Vec3 c,
                                                                              const Light& light,
                                                                              bool originOnMaterial) {
  Material* m = cloudsMaterial.get();
  if (!m) return;
  const Ids& id = ids();
  const float R = box.planetRadius;
  m->set_float(id._ShadowCookieResolution, static_cast<float>(ShadowResolution()));
  m->set_float(id._ShadowIntensity, cloudsVolume ? cloudsVolume->shadowOpacity.value() : 1.0f);
  // Sent as the complement: a setting of 0.25 arrives as 0.75, and having no settings gives 1.
  m->set_float(id._ShadowOpacityFallback, 1.0f - (cloudsVolume ? cloudsVolume->shadowOpacityFallback.value() : 0.0f));
  // The origin and the camera are both raised by the planet radius and so share one frame. The
  // right and up edges are differences of points and need no shift.
  m->set_vector(id._CloudShadowSunOrigin, Vec4(box.origin.x, box.origin.y + R, box.origin.z, 1.0f));
  m->set_vector(id._CloudShadowSunRight, Vec4(box.right - box.origin, 0.0f));
  m->set_vector(id._CloudShadowSunUp, Vec4(box.up - box.origin, 0.0f));
  m->set_vector(id._CloudShadowSunForward, Vec4(-light.transform().forward(), 0.0f));
  m->set_vector(id._CameraPositionPS, Vec4(c.x, c.y + R, c.z, 0.0f));
  // The graph path sets the global of this name only after its draws, so there the material
  // carries the current value for them.
  if (originOnMaterial) m->set_vector(id._VolumetricCloudsShadowOriginToggle, Vec4(box.origin, 0.0f));
}

// The filter goes out to the intermediate and back because a target cannot be sampled while it is
// drawn to. The number of filter draws must stay even for the result to end in the cookie.
// DontCare drops the old contents, so a draw has to cover its whole target.
void VolumetricCloudsQorv::VolumetricCloudsShadowsPass::Draw(CommandBuffer& cmd, Material* material,
                                                             const RTHandle& cookie, const RTHandle& intermediate) {
  if (!material) return;
  // Pass 4 never reads its source: the blitter binds a dummy for a source that is the target.
  blitter::blit_camera(cmd, cookie, cookie, LoadAction::DontCare, StoreAction::Store, material, kShadowTracePass);
  blitter::blit_camera(cmd, cookie, intermediate, LoadAction::DontCare, StoreAction::Store, material, kShadowFilterPass);
  blitter::blit_camera(cmd, intermediate, cookie, LoadAction::DontCare, StoreAction::Store, material, kShadowFilterPass);
}

// Prepares both targets for execute, from one descriptor so that their sizes and formats match for
// the filter draws.
void VolumetricCloudsQorv::VolumetricCloudsShadowsPass::on_camera_setup(CommandBuffer&,
                                                                        engine::render::RenderingData& data) {
  const engine::render::RenderTargetDesc d = CookieDesc(data.camera_data.camera_target_descriptor);
  engine::render::reallocate_if_needed(shadowTextureHandle, d, engine::render::FilterMode::Bilinear,
                                       engine::render::WrapMode::Clamp, "_VolumetricCloudsShadowTexture");
  engine::render::reallocate_if_needed(intermediateShadowTextureHandle, d, engine::render::FilterMode::Bilinear,
                                       engine::render::WrapMode::Clamp, "_VolumetricCloudsShadowTempTexture");
  configure_target(shadowTextureHandle);
}

namespace {
// These defaults apply when there is no camera object or no pixel size.
struct CameraView {
  float fov = 60.0f, aspect = 1.0f, farClip = 1000.0f;
};
CameraView camera_view(const engine::render::CameraData& cam) {
  CameraView v;
  if (cam.camera) {
    v.fov = cam.camera->field_of_view;
    v.farClip = cam.camera->far_clip;
  }
  // 1920 by 1080 gives about 1.78; the test keeps a zero height out of the division.
  if (cam.pixel_width > 0 && cam.pixel_height > 0)
    v.aspect = static_cast<float>(cam.pixel_width) / static_cast<float>(cam.pixel_height);
  return v;
}
}  // namespace

void VolumetricCloudsQorv::VolumetricCloudsShadowsPass::execute(engine::render::RenderContext& context,
                                                                engine::render::RenderingData& data) {
  Light* light = TrackMainLight(data.light_data);
  // Leaving here, before a command buffer is taken from the pool, means there is nothing to
  // release.
  if (!light) return;
  const engine::render::CameraData& cam = data.camera_data;
  const Ids& id = ids();
  CommandBuffer* cmd = engine::render::CommandBufferPool::get(profilerTag);
  {
    // The enclosing braces end the profiling scope before the buffer it was built on is executed
    // and released.
    engine::render::ProfilingScope scope(*cmd, profiling_sampler);
    // The cookie is a single slice, not one per eye, so instancing is off for the draws and
    // restored afterwards for later passes.
    if (cam.is_stereo_enabled) cmd->disable_shader_keyword(kStereoKeyword);
    const Vec3 c = cam.world_space_camera_pos;
    const CameraView v = camera_view(cam);
    const ShadowBox box = FitShadowBox(*light, c, v.fov, v.aspect, v.farClip);
    SetMaterialProperties(box, c, *light, false);
    // Recorded ahead of Draw, because in this path the material is not given the toggle.
    cmd->set_global_vector(id._VolumetricCloudsShadowOriginToggle, Vec4(box.origin, 0.0f));
    cmd->set_global_vector(id._VolumetricCloudsShadowScale, Vec4(glm::length(box.right - box.origin),
                                                                 glm::length(box.up - box.origin), 0.0f, 0.0f));
    light->cookie = nullptr;
    cmd->set_global_matrix(id._MainLightWorldToLight, box.worldToLight);
    cmd->set_global_texture(id._MainLightCookieTexture, shadowTextureHandle);
    // Read from the allocated target itself, so the number describes the texture bound above.
    cmd->set_global_float(id._MainLightCookieTextureFormat,
                          static_cast<float>(GetLightCookieShaderFormat(shadowTextureHandle.desc().graphics_format)));
    cmd->enable_shader_keyword(LIGHT_COOKIES);
    Draw(*cmd, cloudsMaterial.get(), shadowTextureHandle, intermediateShadowTextureHandle);
    if (cam.is_stereo_enabled) cmd->enable_shader_keyword(kStereoKeyword);
  }
  context.execute(*cmd);
  engine::render::CommandBufferPool::release(cmd);
}

// The render function is static and sees only PassData, so the values it needs are worked out here
// and copied into d.
void VolumetricCloudsQorv::VolumetricCloudsShadowsPass::record_render_graph(engine::render::RenderGraph& graph,
                                                                            engine::render::FrameData& frame) {
  Light* light = TrackMainLight(frame.lights);
  if (!light) return;
  PassData* d = nullptr;
  auto b = graph.add_unsafe_pass(profilerTag, d, &profiling_sampler);
  const engine::render::CameraData& cam = frame.camera;
  const Vec3 c = cam.world_space_camera_pos;
  const CameraView v = camera_view(cam);
  const ShadowBox box = FitShadowBox(*light, c, v.fov, v.aspect, v.farClip);

  const engine::render::RenderTargetDesc desc = CookieDesc(cam.camera_target_descriptor);
  // The cookie belongs to this object and is imported, so it outlives the frame's graph and
  // Dispose can recognise it. The intermediate matters only between the two filter draws.
  engine::render::reallocate_if_needed(shadowTextureHandle, desc, engine::render::FilterMode::Bilinear,
                                       engine::render::WrapMode::Clamp, "_VolumetricCloudsShadowTexture");
  d->shadowTexture = graph.import_texture(shadowTextureHandle);
  engine::render::GraphTextureDesc temp(desc, "_VolumetricCloudsShadowTempTexture");
  // The first filter draw overwrites the texture, so a clear would be wasted.
  temp.clear_buffer = false;
  d->intermediateShadowTexture = graph.create_texture(temp);

  SetMaterialProperties(box, c, *light, true);
  light->cookie = nullptr;
  d->cloudsMaterial = cloudsMaterial;
  d->mainLightWorldToLight = box.worldToLight;
  d->mainLightCookieTextureFormat = static_cast<float>(GetLightCookieShaderFormat(desc.graphics_format));
  d->shadowOriginToggle = Vec4(box.origin, 0.0f);
  d->shadowScale = Vec4(glm::length(box.right - box.origin), glm::length(box.up - box.origin), 0.0f, 0.0f);
  d->isStereoEnabled = cam.is_stereo_enabled;
  b.use_texture(d->shadowTexture, engine::render::AccessWrite);
  b.use_texture(d->intermediateShadowTexture, engine::render::AccessWrite);
  // ExecutePass sets globals and switches keywords, which the graph has to be told about.
  b.allow_global_state_changes(true);
  b.set_render_function(&ExecutePass);
}

// Has to leave the same globals behind as execute, so a global added to one path belongs in the
// other too.
void VolumetricCloudsQorv::VolumetricCloudsShadowsPass::ExecutePass(PassData& d,
                                                                    engine::render::RenderGraphContext& context) {
  CommandBuffer& cmd = context.cmd;
  const Ids& id = ids();
  const RTHandle cookie = context.texture(d.shadowTexture);
  if (d.isStereoEnabled) cmd.disable_shader_keyword(kStereoKeyword);
  Draw(cmd, d.cloudsMaterial.get(), cookie, context.texture(d.intermediateShadowTexture));
  cmd.set_global_vector(id._VolumetricCloudsShadowOriginToggle, d.shadowOriginToggle);
  cmd.set_global_vector(id._VolumetricCloudsShadowScale, d.shadowScale);
  cmd.set_global_texture(id._MainLightCookieTexture, cookie);
  cmd.set_global_matrix(id._MainLightWorldToLight, d.mainLightWorldToLight);
  cmd.set_global_float(id._MainLightCookieTextureFormat, d.mainLightCookieTextureFormat);
  cmd.enable_shader_keyword(LIGHT_COOKIES);
  if (d.isStereoEnabled) cmd.enable_shader_keyword(kStereoKeyword);
}

// The targets are released last, since the comparison below needs the cookie's texture.
void VolumetricCloudsQorv::VolumetricCloudsShadowsPass::Dispose() {
  ResetShadowCookie();
  // The lit shaders must not sample a deleted cookie: drop the global when it names ours.
  const engine::render::TextureHandle mine = shadowTextureHandle.texture();
  // The is_set test keeps an unset handle from matching an unset global. A cookie installed by
  // other code is left alone, keyword included.
  if (mine.is_set() &&
      engine::render::ShaderGlobals::get_texture(ids()._MainLightCookieTexture) == mine) {
    engine::render::ShaderGlobals::set_texture(ids()._MainLightCookieTexture, {});
    engine::render::ShaderGlobals::disable_keyword(LIGHT_COOKIES);
  }
  shadowTextureHandle.release();
  intermediateShadowTextureHandle.release();
}

}  // namespace effects
