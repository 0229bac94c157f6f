#pragma once
// The sky's precomputation pass (event 200): owns the six look-up tables and fills them with the
// precomputation material (shader "Hidden/Sky/PhysicallyBasedSkyPrecomputation", passes 0 to 3).
//
//   table                                render-target name           size High / Low
//   multiple-scattering (Hillaire)       "_MultiScatteringLUT"        32 x 32
//   sky-view (Hillaire, camera space)    "_SkyViewLUT"                256 x 144
//   ground irradiance (world space)      "_GroundIrradianceTable"     256 x 1
//   air single scattering                "_InScatteredRadianceTable0" 128 x 1024 x 32 / 64 x 512 x 16
//   aerosol single scattering            "_InScatteredRadianceTable1" same
//   multiple-scattering in-scattered     "_InScatteredRadianceTable2" same
//
// All are packed unsigned float RGB (B10G11R11; RGBA16F where the device cannot render to it),
// bilinear, clamped, without mips or depth. The expensive tables are recomputed only when the
// parameter hash (the PhysicallyBasedSky precomputation hash, the planet radius, the rendering
// space and the quality) or the tables themselves change; the sky-view table is redrawn every
// frame in camera space. The tables are published as global textures every frame.
//
// The two recording paths differ in one point: the graph path tests the parameter hash before a
// table change resets it, so a table change recomputes on that frame and again on the next.

#include <array>
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/sky/VisualEnvironment.h"

namespace effects {

class PhysicallyBasedSkyQorv::SkyViewLUTPass : public engine::render::ScriptableRenderPass {
 public:
  using Material = engine::render::Material;
  using RTHandle = engine::render::RTHandle;
  using GraphTextureHandle = engine::render::GraphTextureHandle;

  static constexpr const char* profilerTag = "Precompute Physically Based Sky";
  static constexpr int k_MultiScatteringLutWidth = 32;
  static constexpr int k_MultiScatteringLutHeight = 32;
  static constexpr int k_SkyViewLutWidth = 256;
  static constexpr int k_SkyViewLutHeight = 144;
  static constexpr int k_GroundIrradianceTableSize = 256;
  // The in-scattered tables are 4D (view angle X, altitude Y, sun zenith Z, sun azimuth W),
  // stored as 3D textures of X x (Z W) x Y.
  static constexpr int k_InScatteredRadianceTableSizeX = 128;
  static constexpr int k_InScatteredRadianceTableSizeY = 32;
  static constexpr int k_InScatteredRadianceTableSizeZ = 16;
  static constexpr int k_InScatteredRadianceTableSizeW = 64;

  explicit SkyViewLUTPass(Material* lutMaterial);

  const PhysicallyBasedSky* pbrSky = nullptr;             // handed over per camera
  const VisualEnvironment* visualEnvironment = nullptr;   // handed over per camera
  std::int32_t m_LastPrecomputationParamHash = 0;         // 0 means recompute
  std::int32_t m_LastLutDataHash = 0;                     // 0 means not seen
  engine::Ref<Material> lutMaterial;
  bool halfResolutionLuts = false;                        // Low quality
  RTHandle multiScatteringLUTHandle, skyViewLUTHandle, airSingleScatteringHandle, aerosolSingleScatteringHandle,
      multipleScatteringHandle, groundIrradianceHandle;
  // The three in-scattered tables as simultaneous colour targets.
  std::array<RTHandle, 3> lutHandles;
  static inline const engine::Vec4 m_ScaleBias{1.0f, 1.0f, 0.0f, 0.0f};
  bool lutDataChanged = false;  // set at camera set-up: the tables changed this frame

  struct PassData {
    engine::Ref<Material> lutMaterial;
    GraphTextureHandle multiScatteringLUTHandle, skyViewLUTHandle, airSingleScatteringHandle,
        aerosolSingleScatteringHandle, multipleScatteringHandle, groundIrradianceHandle;
    std::array<GraphTextureHandle, 3> lutHandles{};
    bool cameraSpaceSky = false;
    bool halfResolutionLuts = false;
    bool precomputationChanged = false;
    bool isStereoEnabled = false;
  };

  // 13, then x 23 + the identity hash of the air, aerosol, multiple-scattering and ground tables
  // (32-bit wrapping).
  std::int32_t GetLutDataHash() const;
  bool HasLutDataChanged();
  // PrecomputationHash x 529 + hash(planetRadius) x 23 + hash(renderingSpace) + half.
  std::int32_t PrecomputationParamHash() const;
  bool HasPrecomputationDataChanged();

  // The description of a table (the camera's, with the table's size and format).
  static engine::render::RenderTargetDesc TableDesc(const engine::render::RenderTargetDesc& camera, int width,
                                                    int height, int depth);
  // The tables' colour format: B10G11R11 where the device renders to it, else RGBA16F.
  static engine::render::TextureFormat TableFormat();
  // Allocates every table that is missing or whose description changed. True when the ground
  // table or a 3D table was allocated (the other two do not count as a change).
  bool AllocateTables(const engine::render::RenderTargetDesc& camera);
  // Releases the six tables and forgets both hashes.
  void Release();

  void on_camera_setup(engine::render::CommandBuffer& cmd, engine::render::RenderingData& data) override;
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  void record_render_graph(engine::render::RenderGraph& graph, engine::render::FrameData& frame) override;
  static void ExecutePass(PassData& data, engine::render::RenderGraphContext& context);

  // The drawing both paths record. `camera_color`/`camera_depth` are bound again at the end when
  // `rebind_camera` (immediate path only).
  struct DrawArgs {
    Material* lutMaterial = nullptr;
    RTHandle multiScattering, skyView, airSingle, aerosolSingle, multiple, ground;
    bool cameraSpaceSky = false;
    bool halfResolutionLuts = false;
    bool changed = false;
    bool isStereoEnabled = false;
    bool rebind_camera = false;
    RTHandle camera_color, camera_depth;
  };
  static void Draw(engine::render::CommandBuffer& cmd, const DrawArgs& args);

 private:
  bool table_change(bool allocated);
};

}  // namespace effects
