#pragma once
// The clouds pass (event 450). Each frame, per camera that shows clouds, it turns the blended
// VolumetricClouds settings, the feature's settings, the camera and the main light into the
// clouds material's keywords and properties (UpdateClouds), then traces the clouds at reduced
// resolution, composites them onto the camera colour and accumulates them over frames.
//
// The shading side is complete: the sun colour, the preset re-applied on the blended settings,
// seven keywords, the properties with their formulas, the wind (one state shared by every camera,
// never saved), the distance to the cloud layer, the static ambient probe and the 1x64 height
// lookup texture "_CloudCurveTexture" (rows: density, erosion, 1 - occlusion at height i/63).
//
// The tracing side: pass 0 traces into a lighting target at resolutionScale of the camera,
// pass 1 composites it over the camera colour, pass 6 optionally writes the clouds' depth into
// the scene depth texture, and passes 2 and 3 blend the camera colour with a history of earlier
// frames. The two recording paths differ where the table below says and nowhere else:
//
//   aspect                       immediate                       render graph
//   composite source             the camera colour itself        the lighting target
//   clouds depth target          always allocated and bound      only with outputDepth
//   "_CameraDepthTexture"        none on the material (global)   the frame's depth texture
//   scene depth for pass 6       renderer's scene_depth()        frame's camera depth texture
//   cameras writing scene depth  every camera with the pass      game and scene-view only
//   temporary depth size         scaled                          full
//   accumulation and history     persistent; history in the      per-frame graph textures,
//                                camera's colour format          RGBA16F (kept by name)
//   history on the material      at set-up                       after the copy
//   texture-copy test            formats equal, 1 sample,        camera RGBA16F, 1 sample,
//                                fastCopy, CopyTexture mode      fastCopy
//   clouds globals               set-up buffer                   published after the pass
//   target afterwards            left to the pipeline            camera colour + active depth
//
// Where no texture copy is possible the history is filled with the plain copy blit, never with
// pass 2 (which would read the history it writes).
//
// Lengths are metres. Planet space is world space moved so that the planet centre, at
// (0, -R, 0), is the origin.

#include <array>
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"

namespace engine {
class ColorAdjustments;
}

namespace effects {

class VolumetricCloudsQorv::VolumetricCloudsPass : public engine::render::ScriptableRenderPass {
 public:
  using Light = engine::render::Light;
  using Material = engine::render::Material;
  using Texture = engine::render::Texture;
  using RTHandle = engine::render::RTHandle;
  using CameraData = engine::render::CameraData;
  using Vec2 = engine::Vec2;
  using Vec3 = engine::Vec3;
  using Vec4 = engine::Vec4;

  // ---- constants --------------------------------------------------------------------------------
  static constexpr const char* rasterPassProfilerTag = "Trace Volumetric Clouds";
  static constexpr const char* profilerTag = "Volumetric Clouds";
  static constexpr float earthRad = 6378100.0f;                // m, planet radius at zero curvature
  static constexpr float windNormalizationFactor = 100000.0f;  // the wind offsets wrap here
  static constexpr int customLutMapResolution = 64;            // rows of the height lookup texture
  static constexpr const char* localClouds = "_LOCAL_VOLUMETRIC_CLOUDS";
  static constexpr const char* microErosion = "_CLOUDS_MICRO_EROSION";
  static constexpr const char* lowResClouds = "_LOW_RESOLUTION_CLOUDS";
  static constexpr const char* cloudsAmbientProbe = "_CLOUDS_AMBIENT_PROBE";
  static constexpr const char* outputCloudsDepth = "_OUTPUT_CLOUDS_DEPTH";
  static constexpr const char* physicallyBasedSun = "_PHYSICALLY_BASED_SUN";
  static constexpr const char* perceptualBlending = "_PERCEPTUAL_BLENDING";
  static constexpr const char* customLutTextureName = "Custom LUT Curve";
  static inline const Vec4 m_ScaleBias{1.0f, 1.0f, 0.0f, 0.0f};
  static constexpr int kTracePass = 0, kCompositePass = 1, kAccumulatePass = 2, kCopyBackPass = 3;
  static constexpr int kSceneDepthPass = 6, kCompositeScatteringPass = 7;

  using GraphTextureHandle = engine::render::GraphTextureHandle;
  struct RasterPassData {
    engine::Ref<Material> cloudsMaterial;
    GraphTextureHandle cameraColorHandle, cameraDepthHandle;
  };
  struct PassData {
    engine::Ref<Material> cloudsMaterial;
    engine::render::Camera* camera = nullptr;
    CloudsUpscaleMode upscaleMode = CloudsUpscaleMode::Bilinear;
    float resolutionScale = 0.5f;
    bool canCopy = false;
    bool denoiseClouds = false;
    bool dynamicAmbientProbe = false;
    bool outputDepth = false;
    bool outputToSceneDepth = false;
    bool hasAtmosphericScattering = false;
    GraphTextureHandle cameraColorHandle, activeDepthHandle, cameraDepthHandle, cloudsColorHandle, cloudsDepthHandle,
        accumulateHandle, historyHandle, cameraTempDepthHandle;
  };

  VolumetricCloudsPass(Material* material, float resolutionScale);
  ~VolumetricCloudsPass() override;

  // ---- handed over by the feature (per camera unless noted) -------------------------------------
  VolumetricClouds* cloudsVolume = nullptr;  // the camera stack's blended settings
  const engine::ColorAdjustments* colorAdjustments = nullptr;  // may be absent
  CloudsRenderMode renderMode = CloudsRenderMode::BlitTexture;
  float resolutionScale = 0.5f;                             // at creation only
  CloudsUpscaleMode upscaleMode = CloudsUpscaleMode::Bilinear;  // at creation only
  bool dynamicAmbientProbe = false;
  bool resetWindOnStart = false;
  bool outputDepth = false;
  bool outputToSceneDepth = false;
  bool sunAttenuation = false;
  bool hasAtmosphericScattering = false;

  // ---- results and state ------------------------------------------------------------------------
  bool denoiseClouds = false;  // temporal accumulation runs this frame
  engine::Ref<Material> cloudsMaterial;
  std::shared_ptr<Texture> customLutPresetMap;  // made on first use when a GPU device exists
  std::array<Vec4, customLutMapResolution> customLutColorArray{};  // rows of the lookup texture
  bool prevIsPlaying = false;
  float prevTotalTime = -1.0f;  // s; -1: no previous update
  float verticalShapeOffset = 0.0f;
  float verticalErosionOffset = 0.0f;
  Vec2 windVector{0.0f};
  bool fastCopy = false;  // the platform reports basic texture-copy support

  // Render targets (allocated by the tracing; released by Dispose).
  RTHandle cloudsColorHandle;      // "_VolumetricCloudsLightingTexture"
  RTHandle cloudsDepthHandle;      // "_VolumetricCloudsDepthTexture"
  RTHandle accumulateHandle;       // "_VolumetricCloudsAccumulationTexture"
  RTHandle historyHandle;          // "_VolumetricCloudsHistoryTexture"
  RTHandle cameraTempDepthHandle;  // "_CameraTempDepthTexture"
  std::array<RTHandle, 2> cloudsRTHandles{};  // the immediate path's attachments (lighting, depth)

  // The play state and the wind clock. By default a running game is playing and the clock is the
  // game time (the real time since start-up when not playing); tests inject both.
  std::function<bool()> isPlaying;
  std::function<float(bool playing)> currentTime;

  // ---- shading ----------------------------------------------------------------------------------
  // The per-frame entry: "_SunColor" (with sunAttenuation), the preset re-applied, the material
  // properties, then denoiseClouds. `mainLight` may be null. Without cloudsVolume or material it
  // logs once and does nothing.
  void UpdateClouds(const Light* mainLight, const CameraData& camera);
  // Keywords, properties and the wind, then the ambient probe and the lookup texture.
  void UpdateMaterialProperties(const CameraData& camera);
  // In the static ambient mode, the scene's global ambient probe as the seven "clouds_SH*" vectors.
  void SetupAmbientProbeIfNeeded(Material& material);
  // Fills customLutColorArray from the height curves and uploads it as "_CloudCurveTexture".
  void PrepareCustomLutData(const VolumetricClouds& volume);

  // Planet radius for a layer curvature: 6378100 x (1 - 0.975 min(curvature, 1)), 6378100 below 0.
  static float PlanetRadius(float earthCurvature);
  // Distance from `originPS` (planet space) to the layer between the radii lower and upper: up to
  // the lower bound from below, 0 inside, down to the upper bound from above.
  static float GetCloudNearPlane(Vec3 originPS, float lower, float upper);
  // Near and far distances along a ray from radial distance r, at cosChi to the local vertical,
  // to a sphere around the planet centre; (-1, -1) when it misses.
  static Vec2 IntersectSphere(float radius, float cosChi, float r, float rcpR);
  static float square(float x) { return x * x; }

  // ---- recording --------------------------------------------------------------------------------
  // The camera description with 1 sample, no mips and no depth buffer.
  static engine::render::RenderTargetDesc BaseDesc(const engine::render::RenderTargetDesc& camera);
  // Width and height times `scale`, truncated (never below one pixel).
  static engine::render::RenderTargetDesc Scaled(engine::render::RenderTargetDesc d, float scale);

  // Immediate path: the five targets, the clouds globals, the depth input, the attachments.
  void on_camera_setup(engine::render::CommandBuffer& cmd, engine::render::RenderingData& data) override;
  // Immediate path: shading values, trace, composite, scene depth and accumulation.
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  // Graph path: the raster pass "Trace Volumetric Clouds", then the unsafe pass "Volumetric Clouds".
  void record_render_graph(engine::render::RenderGraph& graph, engine::render::FrameData& frame) override;
  static void ExecuteRasterPass(RasterPassData& data, engine::render::RenderGraphContext& context);
  static void ExecutePass(PassData& data, engine::render::RenderGraphContext& context);
  // Releases the five targets that exist.
  void Dispose();

 private:
  float now(bool playing) const;
  bool playing() const;
};

}  // namespace effects
