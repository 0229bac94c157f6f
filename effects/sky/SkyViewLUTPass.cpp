// The sky's precomputation pass: table allocation, the recomputation schedule and the drawing.

#include "effects/sky/SkyViewLUTPass.h"

#include "engine/core/Log.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/Blitter.h"
#include "engine/render/pipeline/SystemInfo.h"

namespace effects {

using engine::render::CommandBuffer;
using engine::render::CommandBufferPool;
using engine::render::FilterMode;
using engine::render::FormatUsage;
using engine::render::FrameData;
using engine::render::LoadAction;
using engine::render::Material;
using engine::render::ProfilingScope;
using engine::render::RenderContext;
using engine::render::RenderGraph;
using engine::render::RenderGraphContext;
using engine::render::RenderingData;
using engine::render::RenderTargetDesc;
using engine::render::RTHandle;
using engine::render::StoreAction;
using engine::render::SystemInfo;
using engine::render::TextureDimension;
using engine::render::TextureFormat;
using engine::render::WrapMode;
using engine::render::shader_property_id;

namespace {

// Shader property ids, looked up by name when the struct is built so that recording a frame needs
// no string lookups.
struct Ids {
  int airSingleScatteringTexture = shader_property_id("_AirSingleScatteringTexture");
  int aerosolSingleScatteringTexture = shader_property_id("_AerosolSingleScatteringTexture");
  int multipleScatteringTexture = shader_property_id("_MultipleScatteringTexture");
  int groundIrradianceTexture = shader_property_id("_GroundIrradianceTexture");
  int multiScatteringLUT = shader_property_id("_MultiScatteringLUT");
  int skyViewLUT = shader_property_id("_SkyViewLUT");
  int tableCoordZ = shader_property_id("PBSky_TableCoord_Z");
};
// The static is built on the first call and shared by every pass instance afterwards.
const Ids& ids() {
  static const Ids i;
  return i;
}

constexpr const char* kStereoKeyword = "STEREO_INSTANCING_ON";

}  // namespace

// Calling ids() here moves the name lookups to construction instead of the first recorded frame.
PhysicallyBasedSkyQorv::SkyViewLUTPass::SkyViewLUTPass(Material* material)
    : ScriptableRenderPass(profilerTag), lutMaterial(material) {
  (void)ids();
}

// The order of the tables counts: for identity hashes a, b, c, d the result is 13 x 279841 + a x
// 12167 + b x 529 + c x 23 + d. The sum is unsigned so that overflow wraps, which a signed int
// must not do. The multiple-scattering LUT and the sky-view table are left out, as they are in the
// result of AllocateTables.
std::int32_t PhysicallyBasedSkyQorv::SkyViewLUTPass::GetLutDataHash() const {
  std::uint32_t h = 13u;
  for (const RTHandle* t : {&airSingleScatteringHandle, &aerosolSingleScatteringHandle, &multipleScatteringHandle,
                            &groundIrradianceHandle})
    h = h * 23u + static_cast<std::uint32_t>(t->identity_hash());
  return static_cast<std::int32_t>(h);
}

// Tests and stores in one step, so a second call with the same tables answers false. A stored 0
// always reports a change; after Release the next call is therefore true even if the hash happens
// to repeat.
bool PhysicallyBasedSkyQorv::SkyViewLUTPass::HasLutDataChanged() {
  const std::int32_t h = GetLutDataHash();
  if (h == m_LastLutDataHash && m_LastLutDataHash != 0) return false;
  m_LastLutDataHash = h;
  return true;
}

// A missing component adds nothing, so without a VisualEnvironment the result is the sky's hash x
// 529 plus the quality bit. The rendering space has to be part of it, because Draw fills the
// ground table in World space only and must run again after a switch.
std::int32_t PhysicallyBasedSkyQorv::SkyViewLUTPass::PrecomputationParamHash() const {
  std::uint32_t code = pbrSky ? static_cast<std::uint32_t>(pbrSky->GetPrecomputationHashCode()) : 0u;
  code *= 529u;
  if (visualEnvironment) {
    code += visualEnvironment->planetRadius.hash() * 23u;
    code += visualEnvironment->renderingSpace.hash();
  }
  code += halfResolutionLuts ? 1u : 0u;
  return static_cast<std::int32_t>(code);
}

// Like HasLutDataChanged, this consumes the change it reports: call it once per recorded frame and
// keep the answer. Setting the stored hash to 0 is how other methods ask for a recomputation.
bool PhysicallyBasedSkyQorv::SkyViewLUTPass::HasPrecomputationDataChanged() {
  const std::int32_t code = PrecomputationParamHash();
  if (code == m_LastPrecomputationParamHash && m_LastPrecomputationParamHash != 0) return false;
  m_LastPrecomputationParamHash = code;
  return true;
}

// The packed format takes 4 bytes per texel against 8 for the fallback, and has neither alpha nor
// sign.
TextureFormat PhysicallyBasedSkyQorv::SkyViewLUTPass::TableFormat() {
  return SystemInfo::is_format_supported(TextureFormat::R11G11B10F, FormatUsage::Render) ? TextureFormat::R11G11B10F
                                                                                         : TextureFormat::RGBA16F;
}

// Starts from the camera's description and overwrites what a table needs to differ in; fields not
// named here follow the camera. The depth picks the dimension: 256 x 1 x 1 becomes a 2D texture,
// 128 x 1024 x 32 a 3D one.
RenderTargetDesc PhysicallyBasedSkyQorv::SkyViewLUTPass::TableDesc(const RenderTargetDesc& camera, int width, int height,
                                                                   int depth) {
  RenderTargetDesc d = camera;
  d.width = width;
  d.height = height;
  d.volume_depth = depth;
  d.dimension = depth > 1 ? TextureDimension::Tex3D : TextureDimension::Tex2D;
  d.graphics_format = TableFormat();
  // The tables are plain colour data, so depth, multisampling and mips inherited from the camera
  // are all switched off.
  d.set_depth_bits(0);
  d.msaa_samples = 1;
  d.use_mips = false;
  d.auto_generate_mips = false;
  return d;
}

bool PhysicallyBasedSkyQorv::SkyViewLUTPass::AllocateTables(const RenderTargetDesc& camera) {
  const auto alloc = [&](RTHandle& h, int w, int hgt, int d, const char* name) {
    return engine::render::reallocate_if_needed(h, TableDesc(camera, w, hgt, d), FilterMode::Bilinear, WrapMode::Clamp,
                                                1.0f, 0.0f, name);
  };
  alloc(multiScatteringLUTHandle, k_MultiScatteringLutWidth, k_MultiScatteringLutHeight, 1, "_MultiScatteringLUT");
  alloc(skyViewLUTHandle, k_SkyViewLutWidth, k_SkyViewLutHeight, 1, "_SkyViewLUT");
  bool changed = alloc(groundIrradianceHandle, k_GroundIrradianceTableSize, 1, 1, "_GroundIrradianceTable");
  // Low quality halves each stored axis once. Z and W share the texture's height, so their product
  // is halved, not each factor: 16 x 64 / 2 = 512. The result is 64 x 512 x 16, an eighth of the
  // texels of 128 x 1024 x 32.
  const int half = halfResolutionLuts ? 2 : 1;
  const int x = k_InScatteredRadianceTableSizeX / half;
  const int y = k_InScatteredRadianceTableSizeZ * k_InScatteredRadianceTableSizeW / half;
  const int z = k_InScatteredRadianceTableSizeY / half;
  // The call stands left of the || on purpose. With `changed` first, short-circuiting would skip
  // the allocation of this table and the following ones as soon as one had changed.
  changed = alloc(airSingleScatteringHandle, x, y, z, "_InScatteredRadianceTable0") || changed;
  changed = alloc(aerosolSingleScatteringHandle, x, y, z, "_InScatteredRadianceTable1") || changed;
  changed = alloc(multipleScatteringHandle, x, y, z, "_InScatteredRadianceTable2") || changed;
  return changed;
}

// Clearing the hashes along with the tables makes both change tests report true next time, so
// newly allocated tables are filled even when no sky parameter moved.
void PhysicallyBasedSkyQorv::SkyViewLUTPass::Release() {
  for (RTHandle* h : {&multiScatteringLUTHandle, &skyViewLUTHandle, &airSingleScatteringHandle,
                      &aerosolSingleScatteringHandle, &multipleScatteringHandle, &groundIrradianceHandle})
    h->release();
  m_LastPrecomputationParamHash = 0;
  m_LastLutDataHash = 0;
}

bool PhysicallyBasedSkyQorv::SkyViewLUTPass::table_change(bool allocated) {
  // Both tests run: HasLutDataChanged also stores the hash it saw.
  const bool seen = HasLutDataChanged();
  const bool changed = allocated || seen;
  // Forces the next parameter test to report a change. On the immediate path that test comes later
  // in the same frame, in execute, which stores the new hash again, so one table change costs one
  // recomputation there.
  if (changed) m_LastPrecomputationParamHash = 0;
  return changed;
}

// The order matters: the multiple-scattering table is drawn and put on the material before the
// sky-view, in-scattered and ground passes use that material. Everything needed comes in through
// the arguments, so both recording paths share this code.
void PhysicallyBasedSkyQorv::SkyViewLUTPass::Draw(CommandBuffer& cmd, const DrawArgs& a) {
  namespace blitter = engine::render::blitter;
  const Ids& id = ids();
  // The tables are drawn with the stereo keyword off; it comes back on at the end so that later
  // drawing finds it as before.
  if (a.isStereoEnabled) cmd.disable_shader_keyword(kStereoKeyword);
  // There is no early return: without a material the draws are skipped, but the global textures,
  // the camera target and the stereo keyword must still be set below.
  if (!a.lutMaterial) {
    engine::log::once("sky-lut-no-material", engine::LogLevel::Warning,
                      "SkyViewLUTPass: the precomputation material is gone; tables not drawn");
  }
  Material* m = a.lutMaterial;
  // DontCare discards the old contents, so pass 1 has to write the whole table.
  if (m && a.changed) blitter::blit_camera(cmd, a.multiScattering, a.multiScattering, LoadAction::DontCare, StoreAction::Store, m, 1);
  if (m) m->set_texture(id.multiScatteringLUT, a.multiScattering.texture());
  // Redrawn in camera space whether or not `changed` is set. In World space the pass is skipped,
  // though the texture is still bound.
  if (m && a.cameraSpaceSky) blitter::blit_camera(cmd, a.skyView, a.skyView, LoadAction::DontCare, StoreAction::Store, m, 0);
  cmd.set_global_texture(id.skyViewLUT, a.skyView);
  if (m && a.changed) {
    const std::array<RTHandle, 3> targets = {a.airSingle, a.aerosolSingle, a.multiple};
    // Must match the depth AllocateTables gave the 3D tables: 32 slices in High, 16 in Low.
    const int slices = k_InScatteredRadianceTableSizeY / (a.halfResolutionLuts ? 2 : 1);
    for (int s = 0; s < slices; ++s) {
      // Recorded into the same command buffer as the draw, so each draw sees its own slice number.
      cmd.set_global_int(id.tableCoordZ, s);
      // Binds slice s of all three tables at once, so one draw fills air, aerosol and multiple
      // scattering together.
      cmd.set_render_target(std::span<const RTHandle>(targets), a.airSingle, 0, s);
      blitter::blit_texture(cmd, a.airSingle, m_ScaleBias, m, 2);
    }
    // Skipped in camera space. Switching to World space alters the parameter hash, which sets
    // `changed` and fills the table then.
    if (!a.cameraSpaceSky) blitter::blit_camera(cmd, a.ground, a.ground, LoadAction::DontCare, StoreAction::Store, m, 3);
  }
  // Bound even on frames that redraw nothing, since the tables keep their contents between frames
  // and later shaders look them up by these names.
  cmd.set_global_texture(id.airSingleScatteringTexture, a.airSingle);
  cmd.set_global_texture(id.aerosolSingleScatteringTexture, a.aerosolSingle);
  cmd.set_global_texture(id.multipleScatteringTexture, a.multiple);
  cmd.set_global_texture(id.groundIrradianceTexture, a.ground);
  // The draws above leave a table bound as the render target; without this, immediate drawing that
  // follows would land in it.
  if (a.rebind_camera) cmd.set_render_target(a.camera_color, a.camera_depth);
  if (a.isStereoEnabled) cmd.enable_shader_keyword(kStereoKeyword);
}

// Has to run before execute, which draws into the handles allocated here and reads lutDataChanged.
// Resetting the parameter hash at this point is also what makes execute's own test fire.
void PhysicallyBasedSkyQorv::SkyViewLUTPass::on_camera_setup(CommandBuffer&, RenderingData& data) {
  const bool allocated = AllocateTables(data.camera_data.camera_target_descriptor);
  lutDataChanged = table_change(allocated);
}

void PhysicallyBasedSkyQorv::SkyViewLUTPass::execute(RenderContext& context, RenderingData& data) {
  // The parameter test always runs; after a reset to 0 it always reports a change.
  const bool paramChanged = HasPrecomputationDataChanged();
  // Either reason is enough. The parameter test was taken into a variable first, because inside
  // this || it could be skipped and its hash would stay unstored.
  const bool changed = paramChanged || lutDataChanged;
  lutHandles = {airSingleScatteringHandle, aerosolSingleScatteringHandle, multipleScatteringHandle};
  DrawArgs a;
  a.lutMaterial = lutMaterial.get();
  a.multiScattering = multiScatteringLUTHandle;
  a.skyView = skyViewLUTHandle;
  a.airSingle = airSingleScatteringHandle;
  a.aerosolSingle = aerosolSingleScatteringHandle;
  a.multiple = multipleScatteringHandle;
  a.ground = groundIrradianceHandle;
  a.cameraSpaceSky = visualEnvironment && visualEnvironment->renderingSpace.value() == VisualEnvironment::RenderingSpace::Camera;
  a.halfResolutionLuts = halfResolutionLuts;
  a.changed = changed;
  a.isStereoEnabled = data.camera_data.is_stereo_enabled;
  a.rebind_camera = true;
  if (data.renderer) {
    a.camera_color = data.renderer->camera_color_target();
    a.camera_depth = data.renderer->camera_depth_target();
  }
  CommandBuffer* cmd = CommandBufferPool::get(profilerTag);
  {
    // The inner block ends the profiling scope before the buffer is executed, so its end marker is
    // recorded in the same buffer as its start.
    ProfilingScope scope(*cmd, profiling_sampler);
    Draw(*cmd, a);
  }
  context.execute(*cmd);
  CommandBufferPool::release(cmd);
}

// Only records: it tests for changes, allocates and copies what the draw needs into PassData. The
// drawing happens when the graph calls ExecutePass.
void PhysicallyBasedSkyQorv::SkyViewLUTPass::record_render_graph(RenderGraph& graph, FrameData& frame) {
  PassData* d = nullptr;
  auto builder = graph.add_unsafe_pass(profilerTag, d, &profiling_sampler);
  // Tested before a table change can reset it: a table change recomputes on this frame and on
  // the next one.
  const bool paramChanged = HasPrecomputationDataChanged();
  // Allocation must come before the imports below; a table reallocated after its import would
  // leave the graph holding the old one.
  const bool allocated = AllocateTables(frame.camera.camera_target_descriptor);
  d->multiScatteringLUTHandle = graph.import_texture(multiScatteringLUTHandle);
  d->skyViewLUTHandle = graph.import_texture(skyViewLUTHandle);
  d->airSingleScatteringHandle = graph.import_texture(airSingleScatteringHandle);
  d->aerosolSingleScatteringHandle = graph.import_texture(aerosolSingleScatteringHandle);
  d->multipleScatteringHandle = graph.import_texture(multipleScatteringHandle);
  d->groundIrradianceHandle = graph.import_texture(groundIrradianceHandle);
  const bool changed = table_change(allocated);
  lutHandles = {airSingleScatteringHandle, aerosolSingleScatteringHandle, multipleScatteringHandle};
  d->lutHandles = {d->airSingleScatteringHandle, d->aerosolSingleScatteringHandle, d->multipleScatteringHandle};
  d->cameraSpaceSky =
      visualEnvironment && visualEnvironment->renderingSpace.value() == VisualEnvironment::RenderingSpace::Camera;
  d->halfResolutionLuts = halfResolutionLuts;
  // Both results are joined here, as table_change has just cleared the parameter hash but cannot
  // alter the answer already taken.
  d->precomputationChanged = changed || paramChanged;
  d->isStereoEnabled = frame.camera.is_stereo_enabled;
  d->lutMaterial = lutMaterial;
  builder.use_texture(d->multiScatteringLUTHandle, engine::render::AccessReadWrite);
  builder.use_texture(d->skyViewLUTHandle, engine::render::AccessReadWrite);
  // Draw binds global textures and switches a global keyword, which a graph pass has to declare.
  builder.allow_global_state_changes(true);
  builder.set_render_function(&ExecutePass);
}

// Static, so it cannot reach the pass's members: it sees the frame as it was recorded, even if the
// pass has since been handed another camera's settings. Graph handles are turned into real
// textures here, at execution time.
void PhysicallyBasedSkyQorv::SkyViewLUTPass::ExecutePass(PassData& d, RenderGraphContext& context) {
  DrawArgs a;
  a.lutMaterial = d.lutMaterial.get();
  a.multiScattering = context.texture(d.multiScatteringLUTHandle);
  a.skyView = context.texture(d.skyViewLUTHandle);
  a.airSingle = context.texture(d.airSingleScatteringHandle);
  a.aerosolSingle = context.texture(d.aerosolSingleScatteringHandle);
  a.multiple = context.texture(d.multipleScatteringHandle);
  a.ground = context.texture(d.groundIrradianceHandle);
  a.cameraSpaceSky = d.cameraSpaceSky;
  a.halfResolutionLuts = d.halfResolutionLuts;
  a.changed = d.precomputationChanged;
  a.isStereoEnabled = d.isStereoEnabled;
  a.rebind_camera = false;
  Draw(context.cmd, a);
}

}  // namespace effects
