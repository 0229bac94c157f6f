#pragma once
// The clouds ambient probe pass (event 449, Dynamic ambient mode only): the current skybox drawn
// around the world origin into a 16-pixel cube with auto-generated mips, in the camera target's
// colour format, bound on the clouds material as "_VolumetricCloudsAmbientProbe". The clouds
// pass that follows reads it under "_CLOUDS_AMBIENT_PROBE".
//
// Faces use the sky reflection probe's face table (V(f) is the table matrix with its third
// column negated, so the faces land in the GL cube layout), the same 90-degree projection and
// the same set and restore of the camera globals; the sun disk is off while the faces are drawn.
//
// The paths differ in when the cube is bound (immediate: at set-up; graph: after the faces),
// when the renderer lists are made (at execution per face; at recording, all six) and where the
// camera values of the restore come from (the camera at execution; captured at recording).

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"

namespace effects {

class VolumetricCloudsQorv::VolumetricCloudsAmbientPass : public engine::render::ScriptableRenderPass {
 public:
  using Mat4 = engine::Mat4;
  using Vec4 = engine::Vec4;
  using RTHandle = engine::render::RTHandle;
  using RendererList = engine::render::RendererList;
  using GraphTextureHandle = engine::render::GraphTextureHandle;

  static constexpr const char* profilerTag = "Volumetric Clouds Ambient Probe";
  static constexpr int probeResolution = 16;  // pixels per face
  static inline const Vec4 skyViewScreenParams{16.0f, 16.0f, 1.0f + 1.0f / 16.0f, 1.0f + 1.0f / 16.0f};
  static inline const Vec4 skyViewScreenSize{16.0f, 16.0f, 1.0f / 16.0f, 1.0f / 16.0f};

  explicit VolumetricCloudsAmbientPass(Material* material);

  engine::Ref<Material> cloudsMaterial;
  RTHandle probeColorHandle;  // "_VolumetricCloudsAmbientProbe"
  std::array<RendererList, 6> rendererListHandles{};
  std::array<Mat4, 6> skyViewMatrices{};  // V(f), rewritten at every execution

  struct PassData {
    engine::Ref<Material> cloudsMaterial;
    GraphTextureHandle probeColorHandle;
    engine::Vec3 cameraPositionWS{0.0f};
    Vec4 cameraScreenParams{0.0f}, cameraScreenSize{0.0f};
    Mat4 worldToCameraMatrix{1.0f}, projectionMatrix{1.0f};
    std::array<RendererList, 6> rendererListHandles{};
    std::array<Mat4, 6> skyViewMatrices{};
    Mat4 skyProjectionMatrix{1.0f};
    bool isStereoEnabled = false;
  };

  // The face table of the sky probe, in cube-face order +X, -X, +Y, -Y, +Z, -Z.
  static const std::array<Mat4, 6>& skyViews();
  static const Mat4& skyProjectionMatrix();  // 90 degrees, aspect 1, near 0.1, far 10
  // The cube: the camera's description with 1 sample, auto mips, cube, 16 x 16, no depth.
  static engine::render::RenderTargetDesc CubeDesc(const engine::render::RenderTargetDesc& camera);
  void AllocateCube(const engine::render::RenderTargetDesc& camera);

  void on_camera_setup(engine::render::CommandBuffer& cmd, engine::render::RenderingData& data) override;
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  void record_render_graph(engine::render::RenderGraph& graph, engine::render::FrameData& frame) override;
  static void ExecutePass(PassData& data, engine::render::RenderGraphContext& context);
  // Releases the probe cube.
  void Dispose();

 private:
  // Steps 1 to 6; `lists` null makes the skybox lists from `camera` per face; `bind` binds the
  // cube on the material after the faces (the graph path).
  struct RenderArgs {
    Material* material = nullptr;
    RTHandle probe;
    engine::Vec3 cameraPositionWS{0.0f};
    Vec4 cameraScreenParams{0.0f}, cameraScreenSize{0.0f};
    Mat4 worldToCameraMatrix{1.0f}, projectionMatrix{1.0f};
    const std::array<RendererList, 6>* lists = nullptr;
    engine::render::Camera* camera = nullptr;
    std::array<Mat4, 6>* skyViewMatrices = nullptr;
    bool bindAfterFaces = false;
    bool isStereoEnabled = false;
  };
  static void Render(engine::render::CommandBuffer& cmd, RenderArgs& args);
};

}  // namespace effects
