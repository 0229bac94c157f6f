// The clouds ambient probe pass: the skybox into a small cube, bound on the clouds material.

#include "effects/volumetric_clouds/VolumetricCloudsAmbientPass.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/CameraGlobals.h"
#include "engine/render/pipeline/CommandBuffer.h"
#include "engine/render/pipeline/RenderContext.h"
#include "effects/sky/AmbientProbePass.h"

namespace effects {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;
using engine::render::CommandBuffer;
using engine::render::shader_property_id;

namespace {

// Looks up each shader property by name once, so the per-face code passes integers instead of
// strings.
struct Ids {
  int worldSpaceCameraPos = shader_property_id("_WorldSpaceCameraPos");
  int disableSunDisk = shader_property_id("_DisableSunDisk");
  int inverseViewProjection = shader_property_id("_MatrixInvVP");
  int scaledScreenParams = shader_property_id("_ScaledScreenParams");
  int screenSize = shader_property_id("_ScreenSize");
  int ambientProbe = shader_property_id("_VolumetricCloudsAmbientProbe");
};
const Ids& ids() {
  static const Ids i;
  return i;
}

constexpr const char* kStereoKeyword = "STEREO_INSTANCING_ON";

// Maps clip space back to world space. The view is applied first and the projection second, hence
// the product order inside the inverse. Both the cube faces and the restored camera go through
// here, so they share the same projection conversion.
Mat4 inverse_view_projection(const Mat4& projection, const Mat4& view) {
  return glm::inverse(engine::render::gpu_projection_matrix(projection, true) * view);
}

// The scale stands on the right, so it mirrors world z before the face's view is applied: a point
// at (0, 0, 5) reaches the view as (0, 0, -5). Render and record_render_graph both call this,
// which keeps the matrices set while drawing equal to those the renderer lists were made with.
Mat4 face_view(int f) {
  return VolumetricCloudsQorv::VolumetricCloudsAmbientPass::skyViews()[static_cast<std::size_t>(f)] *
         glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
}

}  // namespace

const std::array<Mat4, 6>& VolumetricCloudsQorv::VolumetricCloudsAmbientPass::skyViews() {
  // The same table, in the same order, as the sky reflection probe.
  return PhysicallyBasedSkyQorv::AmbientProbePass::skyViews();
}

// A 90 degree field of view at aspect 1 covers exactly one cube face, since tan(45) is 1, so the
// six faces meet without gap or overlap.
const Mat4& VolumetricCloudsQorv::VolumetricCloudsAmbientPass::skyProjectionMatrix() {
  static const Mat4 p = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 10.0f);
  return p;
}

// Touching the three statics here builds them at construction instead of during the first frame.
VolumetricCloudsQorv::VolumetricCloudsAmbientPass::VolumetricCloudsAmbientPass(Material* material)
    : ScriptableRenderPass(profilerTag), cloudsMaterial(material) {
  (void)ids();
  (void)skyViews();
  (void)skyProjectionMatrix();
}

// Starts from the camera's target, so fields not set below, such as the colour format, carry over.
// What is overridden turns it into a square, single-sampled cube with mips and no depth.
engine::render::RenderTargetDesc VolumetricCloudsQorv::VolumetricCloudsAmbientPass::CubeDesc(
    const engine::render::RenderTargetDesc& camera) {
  engine::render::RenderTargetDesc d = camera;
  d.msaa_samples = 1;
  d.use_mips = true;
  d.auto_generate_mips = true;
  d.dimension = engine::render::TextureDimension::Cube;
  d.width = d.height = probeResolution;
  d.volume_depth = 1;
  d.depth_stencil_format = engine::render::TextureFormat::None;
  d.set_depth_bits(0);
  return d;
}

// Runs each time the pass is set up or recorded, before the handle is used, so the cube follows
// changes in the camera's descriptor.
void VolumetricCloudsQorv::VolumetricCloudsAmbientPass::AllocateCube(const engine::render::RenderTargetDesc& camera) {
  engine::render::reallocate_if_needed(probeColorHandle, CubeDesc(camera), engine::render::FilterMode::Trilinear,
                                       engine::render::WrapMode::Clamp, 1.0f, 0.0f, "_VolumetricCloudsAmbientProbe");
}

// Shared by execute and ExecutePass. It changes global shader state for the six faces and then
// writes the camera's values back from the arguments, not from a saved copy, so a caller has to
// fill in the camera fields or later passes inherit wrong globals.
void VolumetricCloudsQorv::VolumetricCloudsAmbientPass::Render(CommandBuffer& cmd, RenderArgs& a) {
  const Ids& id = ids();
  // The faces are drawn as single views, so the stereo variant is off while they render and comes
  // back on at the end for stereo cameras.
  if (a.isStereoEnabled) cmd.disable_shader_keyword(kStereoKeyword);
  // A zero position puts the viewer at the world origin for the faces.
  cmd.set_global_vector(id.worldSpaceCameraPos, Vec4(0.0f));
  cmd.set_global_float(id.disableSunDisk, 1.0f);
  cmd.set_global_vector(id.scaledScreenParams, skyViewScreenParams);
  cmd.set_global_vector(id.screenSize, skyViewScreenSize);
  const Mat4& P = skyProjectionMatrix();
  for (int f = 0; f < 6; ++f) {
    const std::size_t fi = static_cast<std::size_t>(f);
    // Mip 0 of face f; the descriptor asks for the lower mips to be generated automatically.
    cmd.set_render_target(a.probe, 0, f);
    const Mat4 V = face_view(f);
    if (a.skyViewMatrices) (*a.skyViewMatrices)[fi] = V;
    cmd.set_view_matrix(V);
    cmd.set_global_matrix(id.inverseViewProjection, inverse_view_projection(P, V));
    // The render graph path brings lists made while recording; without them the skybox list is
    // made here from the same two matrices.
    cmd.draw_renderer_list(a.lists ? (*a.lists)[fi] : RendererList::skybox(a.camera, P, V));
  }
  // The graph path binds the cube here, once its faces are drawn. The other path has bound it in
  // on_camera_setup and leaves the flag off.
  if (a.bindAfterFaces && a.material) a.material->set_texture(id.ambientProbe, a.probe.texture());
  // From here on the camera's own state returns. Each global changed above needs its counterpart
  // below.
  cmd.set_global_vector(id.worldSpaceCameraPos, Vec4(a.cameraPositionWS, 0.0f));
  cmd.set_global_float(id.disableSunDisk, 0.0f);
  cmd.set_view_matrix(a.worldToCameraMatrix);
  cmd.set_global_matrix(id.inverseViewProjection, inverse_view_projection(a.projectionMatrix, a.worldToCameraMatrix));
  cmd.set_global_vector(id.scaledScreenParams, a.cameraScreenParams);
  cmd.set_global_vector(id.screenSize, a.cameraScreenSize);
  if (a.isStereoEnabled) cmd.enable_shader_keyword(kStereoKeyword);
}

void VolumetricCloudsQorv::VolumetricCloudsAmbientPass::on_camera_setup(CommandBuffer&,
                                                                        engine::render::RenderingData& data) {
  // Allocation comes first, because the texture bound and the target configured next are read from
  // the handle it may replace.
  AllocateCube(data.camera_data.camera_target_descriptor);
  if (Material* m = cloudsMaterial.get()) m->set_texture(ids().ambientProbe, probeColorHandle.texture());
  configure_target(probeColorHandle, probeColorHandle);
}

void VolumetricCloudsQorv::VolumetricCloudsAmbientPass::execute(engine::render::RenderContext& context,
                                                                engine::render::RenderingData& data) {
  const engine::render::CameraData& cam = data.camera_data;
  const engine::render::CameraGlobalValues g = engine::render::camera_global_values(cam);
  RenderArgs a;
  a.material = cloudsMaterial.get();
  a.probe = probeColorHandle;
  a.cameraPositionWS = cam.world_space_camera_pos;
  a.cameraScreenParams = g.scaled_screen_params;
  a.cameraScreenSize = g.screen_size;
  a.worldToCameraMatrix = cam.view;
  a.projectionMatrix = cam.projection;
  a.camera = cam.camera;
  a.skyViewMatrices = &skyViewMatrices;
  a.isStereoEnabled = cam.is_stereo_enabled;
  CommandBuffer* cmd = engine::render::CommandBufferPool::get(profilerTag);
  {
    // The inner block ends the profiling scope before the buffer is executed, so the scope closes
    // while the buffer is still being recorded.
    engine::render::ProfilingScope scope(*cmd, profiling_sampler);
    Render(*cmd, a);
  }
  context.execute(*cmd);
  engine::render::CommandBufferPool::release(cmd);
}

// Only gathers what drawing will need; the drawing itself happens in ExecutePass when the graph
// runs. Camera values are copied into the pass data for that reason.
void VolumetricCloudsQorv::VolumetricCloudsAmbientPass::record_render_graph(engine::render::RenderGraph& graph,
                                                                            engine::render::FrameData& frame) {
  PassData* d = nullptr;
  auto b = graph.add_unsafe_pass(profilerTag, d, &profiling_sampler);
  const engine::render::CameraData& cam = frame.camera;
  // Must precede the import below, which takes the handle as it stands.
  AllocateCube(cam.camera_target_descriptor);
  d->cloudsMaterial = cloudsMaterial;
  d->probeColorHandle = graph.import_texture(probeColorHandle);
  b.use_texture(d->probeColorHandle, engine::render::AccessWrite);
  const engine::render::CameraGlobalValues g = engine::render::camera_global_values(cam);
  d->cameraPositionWS = cam.world_space_camera_pos;
  d->cameraScreenParams = g.scaled_screen_params;
  d->cameraScreenSize = g.screen_size;
  d->worldToCameraMatrix = cam.view;
  d->projectionMatrix = cam.projection;
  for (int f = 0; f < 6; ++f) {
    const std::size_t fi = static_cast<std::size_t>(f);
    skyViewMatrices[fi] = face_view(f);
    rendererListHandles[fi] = RendererList::skybox(cam.camera, skyProjectionMatrix(), skyViewMatrices[fi]);
    // Declares the list to the graph, so it is known as an input of this pass before execution.
    b.use_renderer_list(rendererListHandles[fi]);
  }
  // The arrays are copied too: the members are overwritten at the next recording, while the pass
  // data keeps this one's matrices and lists.
  d->rendererListHandles = rendererListHandles;
  d->skyViewMatrices = skyViewMatrices;
  d->skyProjectionMatrix = skyProjectionMatrix();
  d->isStereoEnabled = cam.is_stereo_enabled;
  // Needed because Render sets global vectors, matrices and a keyword.
  b.allow_global_state_changes(true);
  b.set_render_function(&ExecutePass);
}

// Rebuilds the arguments from the pass data alone and turns the graph's handle into a real
// texture, which is possible only while the graph executes.
void VolumetricCloudsQorv::VolumetricCloudsAmbientPass::ExecutePass(PassData& d,
                                                                    engine::render::RenderGraphContext& context) {
  RenderArgs a;
  a.material = d.cloudsMaterial.get();
  a.probe = context.texture(d.probeColorHandle);
  a.cameraPositionWS = d.cameraPositionWS;
  a.cameraScreenParams = d.cameraScreenParams;
  a.cameraScreenSize = d.cameraScreenSize;
  a.worldToCameraMatrix = d.worldToCameraMatrix;
  a.projectionMatrix = d.projectionMatrix;
  a.lists = &d.rendererListHandles;
  a.skyViewMatrices = &d.skyViewMatrices;
  a.bindAfterFaces = true;
  a.isStereoEnabled = d.isStereoEnabled;
  Render(context.cmd, a);
}

void VolumetricCloudsQorv::VolumetricCloudsAmbientPass::Dispose() { probeColorHandle.release(); }

}  // namespace effects
