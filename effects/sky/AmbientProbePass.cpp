// The sky reflection probe: cube allocation, the six faces, the clouds composite, publishing and
// the restore of the camera's globals.

#include "effects/sky/AmbientProbePass.h"

#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/Texture.h"
#include "engine/render/pipeline/Blitter.h"
#include "engine/render/pipeline/CameraGlobals.h"
#include "engine/render/pipeline/SystemInfo.h"

namespace effects {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;
using engine::render::CommandBuffer;
using engine::render::CommandBufferPool;
using engine::render::DefaultReflectionMode;
using engine::render::FilterMode;
using engine::render::RenderSettings;
using engine::render::RenderTargetDesc;
using engine::render::RTHandle;
using engine::render::RendererList;
using engine::render::ShaderGlobals;
using engine::render::TextureDimension;
using engine::render::TextureFormat;
using engine::render::WrapMode;
using engine::render::shader_property_id;

namespace {

// Shader property ids, looked up by name once and then reused for every frame.
struct Ids {
  int glossyEnvironmentCubeMap = shader_property_id("_GlossyEnvironmentCubeMap");
  int skyTexture = shader_property_id("_SkyTexture");
  int worldSpaceCameraPos = shader_property_id("_WorldSpaceCameraPos");
  int disableSunDisk = shader_property_id("_DisableSunDisk");
  int inverseViewProjection = shader_property_id("_MatrixInvVP");
  int scaledScreenParams = shader_property_id("_ScaledScreenParams");
  int screenSize = shader_property_id("_ScreenSize");
  int skyTextureMipCounts = shader_property_id("_SkyTextureMipCounts");
};
const Ids& ids() {
  static const Ids i;
  return i;
}

constexpr const char* kCloudsKeyword = "VOLUMETRIC_CLOUDS";
constexpr const char* kStereoKeyword = "STEREO_INSTANCING_ON";
// Pass indices handed to the blitter with the skybox and the clouds material. They must follow the
// order of passes in those shaders.
constexpr int kSkyCubeFacePass = 1;
constexpr int kCloudsCubeFacePass = 8;

// glm matrices are built column by column, so each argument is the image of one world axis. The
// last column leaves out any translation: the faces only rotate.
Mat4 columns(Vec3 c0, Vec3 c1, Vec3 c2) {
  return Mat4(Vec4(c0, 0.0f), Vec4(c1, 0.0f), Vec4(c2, 0.0f), Vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

// Takes clip space back to world space. The projection is converted to the GPU's form first, so
// the inverse matches what is really rasterised.
Mat4 inverse_view_projection(const Mat4& projection, const Mat4& view) {
  return glm::inverse(engine::render::gpu_projection_matrix(projection, true) * view);
}

// Texture assets naming probe cubes, by cube; see ReflectionTextureFor.
std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<engine::render::Texture>>& probe_views() {
  // One map serves every pass instance. The key holds the generation as well as the index, so a
  // new texture that reuses an old index does not find the old view.
  static std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<engine::render::Texture>> m;
  return m;
}

}  // namespace

// Taken alone this matrix looks along +Z: it sends (0,0,1) to (0,0,-1), the viewing direction of a
// glm projection. FaceView's Z flip turns it to -Z. The four side views also map world up to view
// down, which gives the row order cube faces use.
const Mat4& PhysicallyBasedSkyQorv::AmbientProbePass::frontView() {
  static const Mat4 m = columns({-1, 0, 0}, {0, -1, 0}, {0, 0, -1});
  return m;
}
const Mat4& PhysicallyBasedSkyQorv::AmbientProbePass::backView() {
  static const Mat4 m = columns({1, 0, 0}, {0, -1, 0}, {0, 0, 1});
  return m;
}
const Mat4& PhysicallyBasedSkyQorv::AmbientProbePass::upView() {
  static const Mat4 m = columns({1, 0, 0}, {0, 0, -1}, {0, -1, 0});
  return m;
}
const Mat4& PhysicallyBasedSkyQorv::AmbientProbePass::downView() {
  static const Mat4 m = columns({1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  return m;
}
const Mat4& PhysicallyBasedSkyQorv::AmbientProbePass::rightView() {
  static const Mat4 m = columns({0, 0, -1}, {0, -1, 0}, {1, 0, 0});
  return m;
}
const Mat4& PhysicallyBasedSkyQorv::AmbientProbePass::leftView() {
  static const Mat4 m = columns({0, 0, 1}, {0, -1, 0}, {-1, 0, 0});
  return m;
}
// The index is used directly as the cube face: +X, -X, +Y, -Y, +Z, -Z. The back view comes before
// the front view because the Z flip in FaceView swaps the two.
const std::array<Mat4, 6>& PhysicallyBasedSkyQorv::AmbientProbePass::skyViews() {
  static const std::array<Mat4, 6> v = {rightView(), leftView(), upView(), downView(), backView(), frontView()};
  return v;
}

Mat4 PhysicallyBasedSkyQorv::AmbientProbePass::FaceView(int face) {
  if (face < 0 || face > 5) {
    engine::log::once("sky-probe-face", engine::LogLevel::Warning,
                      "AmbientProbePass: cube face " + std::to_string(face) + " does not exist; +X is used");
    face = 0;
  }
  // The scale stands on the right, so world Z is mirrored before the rotation. For face 4, (0,0,1)
  // becomes (0,0,-1), which the back view leaves as it is: the face looks along +Z.
  return skyViews()[static_cast<std::size_t>(face)] * glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
}

// A 90 degree square view reaches exactly 45 degrees to each side, so the six faces meet without
// gap or overlap.
const Mat4& PhysicallyBasedSkyQorv::AmbientProbePass::skyProjectionMatrix() {
  static const Mat4 p = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 10.0f);
  return p;
}

// Touching the function statics here builds them with the pass instead of in the middle of its
// first frame.
PhysicallyBasedSkyQorv::AmbientProbePass::AmbientProbePass(Material* clouds)
    : ScriptableRenderPass(profilerTag), cloudsMaterial(clouds) {
  (void)ids();
  (void)skyViews();
  (void)skyProjectionMatrix();
}

// Needs both the material and the global keyword. The keyword can change between two calls, so
// callers that must agree within a frame have to store the result.
bool PhysicallyBasedSkyQorv::AmbientProbePass::HasVolumetricClouds() const {
  return cloudsMaterial.get() != nullptr && ShaderGlobals::is_keyword_enabled(kCloudsKeyword);
}

bool PhysicallyBasedSkyQorv::AmbientProbePass::dynamic_mode() const {
  return visualEnvironment && visualEnvironment->skyAmbientMode.value() == VisualEnvironment::SkyAmbientMode::Dynamic;
}

// Starts from the camera's descriptor, so whatever is not overridden here follows the camera.
// Faces must be square, and the mip chain gives blurrier levels for rough reflections.
RenderTargetDesc PhysicallyBasedSkyQorv::AmbientProbePass::CubeDesc(const RenderTargetDesc& camera) {
  RenderTargetDesc d = camera;
  d.msaa_samples = 1;
  d.use_mips = true;
  d.auto_generate_mips = true;
  d.dimension = TextureDimension::Cube;
  d.width = d.height = reflectionResolution;
  d.volume_depth = 1;
  // The packed format takes half the memory of RGBA16F and has no alpha; the larger one is used
  // where the platform cannot render to it.
  d.graphics_format = engine::render::SystemInfo::is_format_supported(TextureFormat::R11G11B10F,
                                                                      engine::render::FormatUsage::Render)
                          ? TextureFormat::R11G11B10F
                          : TextureFormat::RGBA16F;
  d.set_depth_bits(0);
  return d;
}

void PhysicallyBasedSkyQorv::AmbientProbePass::AllocateCubes(const RenderTargetDesc& camera, bool clouds) {
  const RenderTargetDesc d = CubeDesc(camera);
  // The old handle is read before the reallocation, since afterwards the probe names the new
  // texture and the stale view could no longer be found.
  const engine::render::TextureHandle old = probeColorHandle.texture();
  if (engine::render::reallocate_if_needed(probeColorHandle, d, FilterMode::Trilinear, WrapMode::Clamp, 1.0f, 0.0f,
                                           "_GlossyEnvironmentCubeMap"))
    forget_view(old);
  // The second cube is needed only with clouds. Turning them off leaves an existing one allocated.
  if (clouds)
    engine::render::reallocate_if_needed(skyColorHandle, d, FilterMode::Trilinear, WrapMode::Clamp, 1.0f, 0.0f,
                                         "_SkyTexture");
}

engine::render::Texture* PhysicallyBasedSkyQorv::AmbientProbePass::ReflectionTextureFor(const RTHandle& probe) {
  const engine::render::TextureHandle h = probe.texture();
  if (!h.is_set()) return nullptr;
  // A first lookup inserts an empty entry, which the next line fills. The map owns the view, so
  // the returned pointer is good until forget_view erases that entry.
  auto& view = probe_views()[{h.index, h.generation}];
  if (!view) view = engine::render::Texture::view(h, engine::render::to_texture_desc(probe.desc(), probe.sampler(), probe.name()));
  return view.get();
}

void PhysicallyBasedSkyQorv::AmbientProbePass::forget_view(engine::render::TextureHandle h) {
  if (!h.is_set()) return;
  auto& views = probe_views();
  auto it = views.find({h.index, h.generation});
  if (it == views.end()) return;
  RenderSettings& rs = RenderSettings::current();
  // Only a reflection that is this very view is reset; one set by other code stays. This has to
  // come before the erase, while the view still exists for the comparison.
  if (rs.custom_reflection.get() == it->second.get()) {
    rs.custom_reflection = nullptr;
    rs.default_reflection_mode = DefaultReflectionMode::Skybox;
  }
  views.erase(it);  // every other reference to the view reads as none from here on
}

void PhysicallyBasedSkyQorv::AmbientProbePass::Release() {
  // Must precede the release, because the probe's handle is the key to its view.
  forget_view(probeColorHandle.texture());
  probeColorHandle.release();
  skyColorHandle.release();
}

// Shared by execute and ExecutePass, which differ only in how they fill the arguments. The
// numbered steps depend on their order: global state is changed for the cube, the cube is drawn
// and published, and the camera's state is put back last.
void PhysicallyBasedSkyQorv::AmbientProbePass::Render(CommandBuffer& cmd, RenderArgs& a) {
  namespace blitter = engine::render::blitter;
  const Ids& id = ids();
  // Each face is a single view, so stereo instancing is switched off until the last step.
  if (a.isStereoEnabled) cmd.disable_shader_keyword(kStereoKeyword);                       // 1
  // The sky is drawn from the origin, and the screen values have to describe a cube face instead
  // of the camera's target. Step 9 undoes all four.
  cmd.set_global_vector(id.worldSpaceCameraPos, Vec4(0.0f));                              // 2
  cmd.set_global_float(id.disableSunDisk, 1.0f);
  cmd.set_global_vector(id.scaledScreenParams, skyViewScreenParams);
  cmd.set_global_vector(id.screenSize, skyViewScreenSize);

  // With clouds the plain sky goes to its own cube, so the clouds pass can read it through
  // _SkyTexture while writing to the probe.
  const RTHandle& drawn = a.hasVolumetricClouds ? a.sky : a.probe;
  const Mat4& P = skyProjectionMatrix();
  Material* skybox = RenderSettings::current().skybox.get();
  for (int f = 0; f < 6; ++f) {                                                            // 3
    const std::size_t fi = static_cast<std::size_t>(f);
    cmd.set_render_target(drawn, 0, f);
    const Mat4 V = FaceView(f);
    // Kept for the clouds loop, which must use the same view for each face.
    if (a.skyViewMatrices) (*a.skyViewMatrices)[fi] = V;
    cmd.set_view_matrix(V);
    cmd.set_global_matrix(id.inverseViewProjection, inverse_view_projection(P, V));
    if (a.isPbrSky) {
      if (skybox) {
        blitter::blit_texture(cmd, a.probe, m_ScaleBias, skybox, kSkyCubeFacePass);
      } else {
        engine::log::once("sky-probe-no-skybox", engine::LogLevel::Warning,
                          "AmbientProbePass: no skybox material while drawing the sky; face left as it was");
      }
    } else if (a.lists) {
      // The lists were built at recording time from the same face views and projection, in face
      // order.
      cmd.draw_renderer_list((*a.lists)[fi]);
    } else {
      cmd.draw_renderer_list(RendererList::skybox(a.camera, P, V));
    }
  }
  cmd.set_global_texture(id.skyTexture, drawn);                                            // 4
  cmd.set_global_float(id.skyTextureMipCounts,                                             // 5
                       a.isDynamicAmbientMode ? static_cast<float>(a.skyTextureMipCounts) : 0.0f);
  if (a.hasVolumetricClouds) {                                                             // 6
    // The probe receives the finished sky first, so it is complete even if there is no clouds
    // material to draw over it.
    cmd.copy_texture(a.sky, a.probe);
    for (int f = 0; f < 6; ++f) {
      const Mat4 V = a.skyViewMatrices ? (*a.skyViewMatrices)[static_cast<std::size_t>(f)] : FaceView(f);
      // The globals still hold the last face of the first loop, so both matrices are set again for
      // each face.
      cmd.set_view_matrix(V);
      cmd.set_global_matrix(id.inverseViewProjection, inverse_view_projection(P, V));
      cmd.set_render_target(a.probe, 0, f);
      if (a.cloudsMaterial) blitter::blit_texture(cmd, a.probe, m_ScaleBias, a.cloudsMaterial, kCloudsCubeFacePass);
    }
  }
  // At this point the probe holds the final image on either path, drawn directly or copied and
  // composited.
  cmd.set_global_texture(id.glossyEnvironmentCubeMap, a.probe);                            // 7

  // These settings are changed at once on the CPU, not recorded in the command buffer like the
  // steps around them.
  RenderSettings& rs = RenderSettings::current();                                          // 8
  if (a.isDynamicAmbientMode) {
    rs.default_reflection_mode = DefaultReflectionMode::Custom;
    rs.custom_reflection = ReflectionTextureFor(a.probe);
  } else {
    rs.custom_reflection = nullptr;
  }

  // Without this, later passes of the camera would work with the view of face 5, a position at the
  // origin and the cube's screen size.
  cmd.set_global_vector(id.worldSpaceCameraPos, Vec4(a.cameraPositionWS, 0.0f));           // 9
  cmd.set_global_float(id.disableSunDisk, 0.0f);
  cmd.set_view_matrix(a.worldToCameraMatrix);
  cmd.set_global_matrix(id.inverseViewProjection, inverse_view_projection(a.projectionMatrix, a.worldToCameraMatrix));
  cmd.set_global_vector(id.scaledScreenParams, a.cameraScreenParams);
  cmd.set_global_vector(id.screenSize, a.cameraScreenSize);
  if (a.isStereoEnabled) cmd.enable_shader_keyword(kStereoKeyword);                        // 10
}

void PhysicallyBasedSkyQorv::AmbientProbePass::on_camera_setup(CommandBuffer&, engine::render::RenderingData& data) {
  // Allocation comes first, as the next line needs the probe's handle to exist.
  AllocateCubes(data.camera_data.camera_target_descriptor, HasVolumetricClouds());
  configure_target(probeColorHandle, probeColorHandle);
}

// The path without a render graph. It fills the arguments from the current camera and leaves lists
// unset, so Render builds each face's skybox list itself.
void PhysicallyBasedSkyQorv::AmbientProbePass::execute(engine::render::RenderContext& context,
                                                       engine::render::RenderingData& data) {
  const engine::render::CameraData& cam = data.camera_data;
  const engine::render::CameraGlobalValues g = engine::render::camera_global_values(cam);
  RenderArgs a;
  a.cloudsMaterial = cloudsMaterial.get();
  a.probe = probeColorHandle;
  a.sky = skyColorHandle;
  a.cameraPositionWS = cam.world_space_camera_pos;
  a.cameraScreenParams = g.scaled_screen_params;
  a.cameraScreenSize = g.screen_size;
  a.worldToCameraMatrix = cam.view;
  a.projectionMatrix = cam.projection;
  a.camera = cam.camera;
  a.skyViewMatrices = &skyViewMatrices;
  a.isDynamicAmbientMode = dynamic_mode();
  a.isPbrSky = isPbrSky;
  a.hasVolumetricClouds = HasVolumetricClouds();
  if (a.hasVolumetricClouds && !skyColorHandle.texture().is_set()) {
    // The keyword came on after the set-up allocated the cubes: draw without clouds this frame.
    engine::log::once("sky-probe-no-sky-cube", engine::LogLevel::Warning,
                      "AmbientProbePass: clouds are on but the sky cube was not allocated at set-up; clouds skipped");
    a.hasVolumetricClouds = false;
  }
  a.isStereoEnabled = cam.is_stereo_enabled;
  // Chosen after the clouds decision above is final, so the count belongs to the cube that Render
  // draws the sky into.
  a.skyTextureMipCounts = (a.hasVolumetricClouds ? skyColorHandle : probeColorHandle).mip_count();
  CommandBuffer* cmd = CommandBufferPool::get(profilerTag);
  {
    // The inner block closes the profiling scope before the buffer is executed, so its end marker
    // is recorded too.
    engine::render::ProfilingScope scope(*cmd, profiling_sampler);
    Render(*cmd, a);
  }
  context.execute(*cmd);
  CommandBufferPool::release(cmd);
}

// Runs while the graph is being recorded and draws nothing. What ExecutePass will need is copied
// into the pass data, because that function has no access to this object.
void PhysicallyBasedSkyQorv::AmbientProbePass::record_render_graph(engine::render::RenderGraph& graph,
                                                                   engine::render::FrameData& frame) {
  PassData* d = nullptr;
  auto builder = graph.add_unsafe_pass(profilerTag, d, &profiling_sampler);
  const engine::render::CameraData& cam = frame.camera;
  // Asked once and stored, so the allocation here and the later drawing follow the same answer.
  d->hasVolumetricClouds = HasVolumetricClouds();
  AllocateCubes(cam.camera_target_descriptor, d->hasVolumetricClouds);
  d->cloudsMaterial = cloudsMaterial;
  d->probeColorHandle = graph.import_texture(probeColorHandle);
  d->skyColorHandle = graph.import_texture(skyColorHandle);
  builder.use_texture(d->probeColorHandle, engine::render::AccessWrite);
  builder.use_texture(d->skyColorHandle, engine::render::AccessWrite);
  const engine::render::CameraGlobalValues g = engine::render::camera_global_values(cam);
  d->cameraPositionWS = cam.world_space_camera_pos;
  d->cameraScreenParams = g.scaled_screen_params;
  d->cameraScreenSize = g.screen_size;
  d->worldToCameraMatrix = cam.view;
  d->projectionMatrix = cam.projection;
  for (int f = 0; f < 6; ++f) {
    const std::size_t fi = static_cast<std::size_t>(f);
    skyViewMatrices[fi] = FaceView(f);
    rendererListHandles[fi] = RendererList::skybox(cam.camera, skyProjectionMatrix(), skyViewMatrices[fi]);
    // Each list is declared to the graph, as the textures are, because the pass will draw it.
    builder.use_renderer_list(rendererListHandles[fi]);
  }
  d->rendererListHandles = rendererListHandles;
  d->skyViewMatrices = skyViewMatrices;
  d->skyProjectionMatrix = skyProjectionMatrix();
  d->isDynamicAmbientMode = dynamic_mode();
  d->isPbrSky = isPbrSky;
  d->isStereoEnabled = cam.is_stereo_enabled;
  d->skyTextureMipCounts = (d->hasVolumetricClouds ? skyColorHandle : probeColorHandle).mip_count();
  // Render sets global shader values, matrices and keywords, which a graph pass must ask
  // permission for.
  builder.allow_global_state_changes(true);
  builder.set_render_function(&ExecutePass);
}

// Turns graph handles back into real textures and passes the recorded values on. No camera is set:
// with the lists present, Render never reaches the branch that uses it.
void PhysicallyBasedSkyQorv::AmbientProbePass::ExecutePass(PassData& d, engine::render::RenderGraphContext& context) {
  RenderArgs a;
  a.cloudsMaterial = d.cloudsMaterial.get();
  a.probe = context.texture(d.probeColorHandle);
  a.sky = context.texture(d.skyColorHandle);
  a.cameraPositionWS = d.cameraPositionWS;
  a.cameraScreenParams = d.cameraScreenParams;
  a.cameraScreenSize = d.cameraScreenSize;
  a.worldToCameraMatrix = d.worldToCameraMatrix;
  a.projectionMatrix = d.projectionMatrix;
  a.lists = &d.rendererListHandles;
  a.skyViewMatrices = &d.skyViewMatrices;
  a.isDynamicAmbientMode = d.isDynamicAmbientMode;
  a.isPbrSky = d.isPbrSky;
  a.hasVolumetricClouds = d.hasVolumetricClouds && a.sky.texture().is_set();  // allocated at recording
  a.isStereoEnabled = d.isStereoEnabled;
  a.skyTextureMipCounts = d.skyTextureMipCounts;
  Render(context.cmd, a);
}

}  // namespace effects
