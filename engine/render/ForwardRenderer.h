#pragma once
// The forward renderer. Each enabled base camera renders as an ordered list of stages, each sitting
// at a pass event; passes added per camera (the render pipeline's features) are sorted by event,
// stably, and run between the stages: every pass whose event is at most a stage's `after_event`
// runs before that stage. The built-in stages, in order:
//
//   after 0     "Main Light Shadows"   shadow map of the main directional light
//   after 150   "Depth Normals"        on request: "_CameraNormalsTexture" (attachment-2 layout);
//                                      depth only ("DepthOnly") when a pass between 150 and 350
//                                      asked for the depth texture, then "_CameraDepthTexture"
//   after 250   "Opaques"              clear, then queues 0..2500 front to back ("Forward" pass)
//   after 300   "Projectors"           projector materials over the opaque receivers
//   after 350   "Skybox"               the global skybox material's pass 0 where nothing was drawn
//   after 350   "Copy Depth"           "_CameraDepthTexture" for the passes of 400 and later
//   after 450   "Transparents"         queues 2501.. back to front, particles included
//   after 500   "Motion Vectors"       on request (and for temporal AA): "_MotionVectorTexture",
//                                      camera plus per-object motion in uv units, RG16F
//   after 550   "Post Processing"      temporal AA (Temporal cameras), depth of field and motion
//                                      blur (from the camera's volume stack), then tonemapping
//                                      with the colour adjustments' exposure (HDR)
//   after 600   "Final Blit"           upscale of the current colour to the output, through FXAA
//                                      for FastApproximate cameras
//
// Before the first stage the camera is set up (targets, per-camera globals, lights, culling);
// then the render pipeline's per-camera steps run (pipeline/RenderPass.h): the volume stack,
// the features' passes, their set-ups or graph recording. The ambient probe is uploaded when
// the opaques are drawn, so a pass before them may rebuild it. The UI overlay hook runs once per
// frame after every camera, onto the output.
//
// The renderer's features come from the current pipeline asset's renderer asset; a change of
// quality level or of that asset disposes the old features and creates the new ones at the
// start of the next frame.
//
// Per-camera globals: "_MatrixV", "_MatrixP", "_MatrixVP", "_MatrixInvVP", "_MatrixInvV",
// "_NonJitteredMatrixVP", "_PrevMatrixVP", "_WorldSpaceCameraPos" (pos, 0), "_ScreenSize"
// (w, h, 1/w, 1/h), "_ScaledScreenParams" (w, h, 1+1/w, 1+1/h), "_ZBufferParams", "_Time"
// (t, sin t, cos t, dt), "_FrameIndex"; per draw: "_ObjectToWorld", "_WorldToObject",
// "_PrevObjectToWorld".

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/ShaderValue.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/RenderFeature.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/RenderPass.h"

namespace engine {
class World;
class VolumeStack;
}

namespace engine::render {

class Camera;
class Light;
class Material;
class Mesh;
class Renderer;
class Shader;

namespace pass_event {
inline constexpr int BeforeRendering = 0;
inline constexpr int BeforeRenderingShadows = 50;
inline constexpr int AfterRenderingShadows = 100;
inline constexpr int BeforeRenderingPrePasses = 150;
inline constexpr int AfterRenderingPrePasses = 200;
inline constexpr int BeforeRenderingOpaques = 250;
inline constexpr int AfterRenderingOpaques = 300;
inline constexpr int BeforeRenderingSkybox = 350;
inline constexpr int AfterRenderingSkybox = 400;
inline constexpr int BeforeRenderingTransparents = 450;
inline constexpr int AfterRenderingTransparents = 500;
inline constexpr int BeforeRenderingPostProcessing = 550;
inline constexpr int AfterRenderingPostProcessing = 600;
inline constexpr int AfterRendering = 1000;
}  // namespace pass_event

// Where the frame ends up: a framebuffer (none = the window's back buffer) of that size.
struct RenderOutput {
  FramebufferHandle framebuffer;
  int width = 0, height = 0;  // pixels
  // True when the output stores display values without encoding them itself (a plain RGBA8
  // texture or a linear back buffer): the final blit then applies the sRGB curve.
  bool encode_srgb = true;
};

// A camera's render targets, reallocated when their size or formats change.
struct CameraTargets {
  int width = 0, height = 0;
  TextureFormat color_format = TextureFormat::None;
  TextureHandle color;        // camera colour (HDR or LDR)
  TextureHandle depth;        // Depth32F
  TextureHandle depth_copy;   // "_CameraDepthTexture"
  TextureHandle post;         // LDR result of post-processing
  TextureHandle motion;       // "_MotionVectorTexture", made on first request
  TextureHandle normals;      // "_CameraNormalsTexture", made on first request
  TextureHandle history;      // temporal AA history (colour format)
  TextureHandle taa_out;      // temporal AA resolve target
  TextureHandle post_temp;    // post-processing ping-pong target (colour format), on first use
  bool history_valid = false;
};

struct LightData {
  Light* light = nullptr;
  Vec3 color{0.0f};  // linear, times intensity
};

// Everything a stage (or a pass of the pipeline) knows about the camera being rendered.
struct FrameContext {
  GpuDevice* device = nullptr;
  World* world = nullptr;
  Camera* camera = nullptr;
  PipelineAsset* asset = nullptr;
  RenderOutput output;
  CameraTargets* targets = nullptr;
  int width = 0, height = 0;  // camera target pixels (render scale applied)
  // The camera target's description: size after render scale, RGBA16F when HDR else sRGB RGBA8
  // (linear values), one sample, no mips; its depth is Depth32F.
  TextureDesc color_desc;
  TextureFormat depth_format = TextureFormat::Depth32F;
  Viewport output_rect;       // where on the output this camera lands
  bool hdr = false;
  Mat4 view{1.0f}, projection{1.0f}, view_projection{1.0f}, previous_view_projection{1.0f};
  Mat4 jittered_projection{1.0f};  // what the depth is drawn with (the projection without TAA)
  Vec3 camera_position{0.0f};
  Vec3 camera_forward{0.0f, 0.0f, 1.0f};
  TextureHandle current_color;  // follows post-processing
  // Inputs passes ask for, honoured in the same frame (set them from add_passes).
  bool want_motion_vectors = false;
  bool want_normals = false;
  bool want_early_depth = false;  // a pass before the skybox asked for "_CameraDepthTexture"
  VolumeStack* volume_stack = nullptr;  // the camera's blended volume settings
  TextureHandle motion_vectors;  // after "Motion Vectors" when requested
  TextureHandle normals;         // after "Depth Normals" when requested
  Vec2 jitter{0.0f};             // temporal AA sub-pixel offset, pixels
  std::vector<Renderer*> visible;  // culled for this camera
  LightData main_light;
  std::vector<LightData> additional_lights;
  TextureHandle shadow_map;  // none without main-light shadows
  Mat4 world_to_shadow{1.0f};
  std::uint64_t frame_index = 0;
};

struct RenderStage {
  std::string name;
  int after_event = 0;
  std::function<void(FrameContext&)> run;
};

// A pass added for one camera (the pipeline's extension point).
struct RenderPassHook {
  std::string name;
  int event = 0;
  std::function<void(FrameContext&)> run;
};

struct StageTiming {
  std::string name;
  double cpu_ms = 0.0;
  double gpu_ms = 0.0;  // only when profiling with GPU timers
};

class ForwardRenderer final : public ScriptableRenderer {
 public:
  explicit ForwardRenderer(GpuDevice& device);
  ~ForwardRenderer();
  ForwardRenderer(const ForwardRenderer&) = delete;
  ForwardRenderer& operator=(const ForwardRenderer&) = delete;

  // --- the standard renderer's accessors (valid while a camera renders)
  RenderingMode rendering_mode() const override { return RenderingMode::Forward; }
  RTHandle camera_color_target() const override;
  RTHandle camera_depth_target() const override;
  RTHandle normals_texture() const override;
  RTHandle scene_depth() const override;
  void draw_renderer_list(GpuDevice& device, const RendererList& list) override;

  // The renderer asset whose features run (the current pipeline asset's, as of the last frame).
  RendererAsset* renderer_asset() const { return renderer_asset_.get(); }
  // The graph passes of the last camera recorded in graph mode (tests).
  const std::vector<GraphPass>& last_graph_passes() const { return graph_.passes(); }
  // The volume stack a camera was rendered with last; null before its first frame.
  VolumeStack* volume_stack_of(const Camera* c) const;
  RenderContext& render_context() { return context_; }

  // Renders every enabled base camera of the world (ascending depth), then the UI overlay, then
  // the visibility callbacks. A camera with a target texture renders into it, the others into
  // the output.
  void render(World& world, const RenderOutput& output, float time, float delta_time);

  const std::vector<RenderStage>& stages() const { return stages_; }
  // Called per camera after set-up; append passes to run between the stages.
  std::function<void(FrameContext&, std::vector<RenderPassHook>&)> add_passes;
  // Draws the UI onto the output after all cameras.
  std::function<void(GpuDevice&, const RenderOutput&)> ui_overlay;

  // The order the last camera ran: stage and pass names (tests).
  const std::vector<std::string>& last_order() const { return last_order_; }
  // Per-stage times of the last frame, summed over cameras.
  const std::vector<StageTiming>& last_timings() const { return timings_; }
  bool profile_gpu = false;  // measure GPU time per stage with timer queries (waits each stage)
  std::uint64_t frame_index() const { return frame_; }
  // The targets a camera rendered into last (tests).
  const CameraTargets* targets_of(const Camera* c) const;

  // Draws one renderer's mesh with a material pass (the shared draw path of every stage).
  void draw_renderer(FrameContext& ctx, Renderer& r, Mesh& mesh, int submesh, Material& m, int pass,
                     const PropertySheet* extra = nullptr, const RenderState* state = nullptr);

 private:
  using TimedFn = std::function<void(const std::string&, const std::function<void()>&)>;
  void update_renderer_asset();
  void render_camera(FrameContext& ctx, Camera& cam, float time, float dt, const TimedFn& timed);
  RenderingData make_rendering_data(FrameContext& ctx);
  VolumeStack* update_volume_stack(FrameContext& ctx);
  void ensure_normals(FrameContext& ctx);
  void setup_camera(FrameContext& ctx, Camera& cam, float time, float dt);
  void cull(FrameContext& ctx);
  void setup_lights(FrameContext& ctx);
  void stage_shadows(FrameContext& ctx);
  void stage_opaques(FrameContext& ctx);
  void stage_projectors(FrameContext& ctx);
  void stage_skybox(FrameContext& ctx);
  void stage_copy_depth(FrameContext& ctx);
  void stage_transparents(FrameContext& ctx);
  void stage_depth_normals(FrameContext& ctx);
  void stage_motion_vectors(FrameContext& ctx);
  void temporal_aa(FrameContext& ctx);
  void draw_opaques_with_pass(FrameContext& ctx, const char* tag, bool depth_write);
  void stage_post(FrameContext& ctx);
  void upload_ambient();
  void post_effects(FrameContext& ctx);
  void draw_list(FrameContext& ctx, const RendererListDesc& desc);
  void draw_skybox_list(const RendererList& list);
  void stage_final(FrameContext& ctx);
  void bind_camera_targets(FrameContext& ctx);
  void draw_queue(FrameContext& ctx, int min_queue, int max_queue, bool back_to_front);
  void update_visibility(World& world);
  void blit(TextureHandle src, const std::string& pass, bool encode_srgb, const PropertySheet* extra = nullptr);

  GpuDevice& device_;
  std::vector<RenderStage> stages_;
  std::map<const Camera*, CameraTargets> targets_;
  std::map<const Camera*, Mat4> previous_vp_;
  TextureHandle shadow_map_;
  int shadow_map_size_ = 0;
  std::shared_ptr<Shader> blit_shader_;
  std::shared_ptr<Shader> taa_shader_;
  std::shared_ptr<Shader> post_shader_;
  RenderContext context_;
  RenderGraph graph_;
  std::shared_ptr<RendererAsset> renderer_asset_;
  const PipelineAsset* last_asset_ = nullptr;
  int last_level_ = -1;
  FrameContext* current_ = nullptr;  // the camera being rendered
  struct CameraStack {
    const void* manager = nullptr;
    std::unique_ptr<VolumeStack> stack;
  };
  std::map<const Camera*, CameraStack> stacks_;
  std::vector<std::string> last_order_;
  std::vector<StageTiming> timings_;
  std::vector<Renderer*> seen_this_frame_;
  std::vector<Ref<Renderer>> visible_last_frame_;
  std::uint64_t frame_ = 0;
  QueryHandle timer_;
};

}  // namespace engine::render
