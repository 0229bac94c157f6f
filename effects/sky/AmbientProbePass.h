#pragma once
// The sky reflection probe (event 200, after the precomputation pass): renders the current sky
// into a 128-pixel cube once per camera and frame, composites the volumetric clouds into it
// (clouds shader pass 8) when the clouds are on, and publishes the cube as the scene's
// environment reflection ("_GlossyEnvironmentCubeMap", "_SkyTexture", "_SkyTextureMipCounts",
// and in the dynamic ambient mode the Custom reflection mode with the probe as its texture).
//
// Faces are drawn from the world origin with the fixed face table below; V(f) is the table
// matrix with its third column negated, so with a plain GL projection each face lands in the GL
// cube layout and samplerCube lookups by world direction need no flips. The physically based
// sky is drawn with sky shader pass 1, any other sky with a skybox renderer list. Afterwards the
// camera's own globals are restored with the formulas the renderer set them with.
//
// The two recording paths differ in when they read and what they declare: the immediate path
// tests the clouds at set-up and again at execution, makes renderer lists only for a sky that is
// not physically based and reads the camera and the ambient mode at execution; the graph path
// tests once, makes all six lists, and captures everything at recording.

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/sky/VisualEnvironment.h"

namespace engine::render {
class Texture;
}

namespace effects {

class PhysicallyBasedSkyQorv::AmbientProbePass : public engine::render::ScriptableRenderPass {
 public:
  using Mat4 = engine::Mat4;
  using Material = engine::render::Material;
  using RTHandle = engine::render::RTHandle;
  using RendererList = engine::render::RendererList;
  using GraphTextureHandle = engine::render::GraphTextureHandle;

  static constexpr const char* profilerTag = "Update Environment Reflection";
  static constexpr int reflectionResolution = 128;

  explicit AmbientProbePass(Material* cloudsMaterial);

  const VisualEnvironment* visualEnvironment = nullptr;  // set per camera by the feature
  engine::Ref<Material> cloudsMaterial;                  // the clouds material, or none
  bool isPbrSky = false;
  RTHandle probeColorHandle;  // "_GlossyEnvironmentCubeMap"
  RTHandle skyColorHandle;    // "_SkyTexture"; only while clouds are composited
  std::array<RendererList, 6> rendererListHandles{};
  std::array<Mat4, 6> skyViewMatrices{};

  // The face table (no translation: the probe is drawn from the world origin).
  static const Mat4& frontView();
  static const Mat4& backView();
  static const Mat4& upView();
  static const Mat4& downView();
  static const Mat4& rightView();
  static const Mat4& leftView();
  // In cube-face order +X, -X, +Y, -Y, +Z, -Z.
  static const std::array<Mat4, 6>& skyViews();
  // skyViews()[f] with its third column negated.
  static Mat4 FaceView(int face);
  static const Mat4& skyProjectionMatrix();  // 90 degrees, aspect 1, near 0.1, far 10
  static inline const engine::Vec4 m_ScaleBias{1.0f, 1.0f, 0.0f, 0.0f};
  static inline const engine::Vec4 skyViewScreenParams{128.0f, 128.0f, 1.0f + 1.0f / 128.0f, 1.0f + 1.0f / 128.0f};
  static inline const engine::Vec4 skyViewScreenSize{128.0f, 128.0f, 1.0f / 128.0f, 1.0f / 128.0f};

  struct PassData {
    engine::Ref<Material> cloudsMaterial;
    GraphTextureHandle probeColorHandle, skyColorHandle;
    engine::Vec3 cameraPositionWS{0.0f};
    engine::Vec4 cameraScreenParams{0.0f}, cameraScreenSize{0.0f};
    Mat4 worldToCameraMatrix{1.0f}, projectionMatrix{1.0f};
    std::array<RendererList, 6> rendererListHandles{};
    std::array<Mat4, 6> skyViewMatrices{};
    Mat4 skyProjectionMatrix{1.0f};
    bool isDynamicAmbientMode = false;
    bool isPbrSky = false;
    bool hasVolumetricClouds = false;
    bool isStereoEnabled = false;
    int skyTextureMipCounts = 0;
  };

  // Clouds are composited when the material is set and "VOLUMETRIC_CLOUDS" is on.
  bool HasVolumetricClouds() const;
  // The cube description: the camera's, 128 x 128 cube, B10G11R11 with auto mips, no depth.
  static engine::render::RenderTargetDesc CubeDesc(const engine::render::RenderTargetDesc& camera);
  void AllocateCubes(const engine::render::RenderTargetDesc& camera, bool clouds);
  // Releases both cubes; a custom reflection that is the probe is cleared (mode Skybox).
  void Release();

  void on_camera_setup(engine::render::CommandBuffer& cmd, engine::render::RenderingData& data) override;
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  void record_render_graph(engine::render::RenderGraph& graph, engine::render::FrameData& frame) override;
  static void ExecutePass(PassData& data, engine::render::RenderGraphContext& context);

  // The texture asset the render settings hold as the custom reflection for a probe cube (one
  // per cube, dropped when the cube is released), so a released probe reads as none there.
  static engine::render::Texture* ReflectionTextureFor(const RTHandle& probe);

 private:
  // Steps 1 to 10, shared by both paths. `lists` are used for a sky that is not physically
  // based; `camera` makes them at execution when `lists` is null.
  struct RenderArgs {
    Material* cloudsMaterial = nullptr;
    RTHandle probe, sky;
    engine::Vec3 cameraPositionWS{0.0f};
    engine::Vec4 cameraScreenParams{0.0f}, cameraScreenSize{0.0f};
    Mat4 worldToCameraMatrix{1.0f}, projectionMatrix{1.0f};
    const std::array<RendererList, 6>* lists = nullptr;
    engine::render::Camera* camera = nullptr;
    std::array<Mat4, 6>* skyViewMatrices = nullptr;
    bool isDynamicAmbientMode = false;
    bool isPbrSky = false;
    bool hasVolumetricClouds = false;
    bool isStereoEnabled = false;
    int skyTextureMipCounts = 0;
  };
  static void Render(engine::render::CommandBuffer& cmd, RenderArgs& args);
  // Drops the texture asset of a cube that is gone, taking it out of the render settings.
  static void forget_view(engine::render::TextureHandle h);
  bool dynamic_mode() const;
};

}  // namespace effects
