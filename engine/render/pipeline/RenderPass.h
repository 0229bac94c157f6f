#pragma once
// Render passes and the renderer they are queued on.
//
// A render feature adds passes per camera with ScriptableRenderer::enqueue_pass. The renderer
// sorts the queue by `pass_event`, stably (equal events keep their enqueue order), and runs the
// passes between its built-in stages (ForwardRenderer.h lists them). Per camera:
//   1. the camera's volume stack is updated;
//   2. every active feature's add_render_passes runs, in the renderer asset's order;
//   3. the renderer decides its own prepasses (the normals texture exists from here on);
//   4. immediate path: every queued pass's on_camera_setup records into one command buffer,
//      which runs before anything is drawn; render graph: every pass's record_render_graph, in
//      queue order;
//   5. the inputs the passes asked for (configure_input, or the graph's request_input) are
//      gathered and honoured in this frame;
//   6. stages and passes run in event order: execute (immediate) or the graph's passes;
//   7. every on_camera_cleanup, into one command buffer.
//
// Before a pass's execute the renderer binds the pass's configured targets (load, then the
// configured clear) or, when none are configured, the camera colour and depth; its own stages
// bind their targets again afterwards, so a pass that binds other targets never leaks into them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/pipeline/CommandBuffer.h"
#include "engine/render/pipeline/RenderTarget.h"

namespace engine {
class World;
class VolumeStack;
}  // namespace engine

namespace engine::render {

class GpuDevice;
class RenderContext;
class RenderGraph;
struct FrameData;
struct FrameContext;

enum class RenderingMode : std::uint8_t { Forward = 0, Deferred = 1, ForwardPlus = 2 };

// What a pass needs the renderer to produce for it this frame.
enum PassInput : std::uint8_t {
  PassInputNone = 0,
  PassInputDepth = 1,   // "_CameraDepthTexture" before the pass runs
  PassInputNormal = 2,  // "_CameraNormalsTexture" (a depth-and-normals prepass)
  PassInputColor = 4,   // the camera colour as a texture (always: the camera renders into one)
  PassInputMotion = 8,  // "_MotionVectorTexture"
};

struct CameraData {
  Camera* camera = nullptr;
  CameraType camera_type = CameraType::Game;
  CameraRenderType render_type = CameraRenderType::Base;
  bool clear_depth = true;
  // The camera colour target: size after render scale, RGBA16F (HDR) or sRGB RGBA8, its MSAA,
  // and Depth32F as depth format (32 bits).
  RenderTargetDesc camera_target_descriptor;
  int pixel_width = 0, pixel_height = 0;  // camera target pixels
  float render_scale = 1.0f;
  bool is_hdr = false;
  bool is_stereo_enabled = false;  // always false here; passes still test it
  AntiAliasing anti_aliasing = AntiAliasing::None;
  Mat4 view{1.0f};                     // world to camera (the Z flip included)
  Mat4 projection{1.0f};               // the projection the depth is drawn with (jittered under TAA)
  Mat4 non_jittered_projection{1.0f};
  Vec3 world_space_camera_pos{0.0f};

  bool is_scene_view_camera() const { return camera_type == CameraType::SceneView; }
  bool is_preview_camera() const { return camera_type == CameraType::Preview; }
  bool is_reflection_camera() const { return camera_type == CameraType::Reflection; }
};

struct VisibleLight {
  Light* light = nullptr;
  LightType light_type = LightType::Directional;
  Vec3 final_color{0.0f};  // linear, times intensity
};

struct LightingData {
  // Into visible_lights; -1 without a main light. The main light is the designated sun when it
  // is active and directional, else the brightest active directional light.
  int main_light_index = -1;
  std::vector<VisibleLight> visible_lights;
  const VisibleLight* main_light() const;
};

class ScriptableRenderer;

struct RenderingData {
  CameraData camera_data;
  LightingData light_data;
  World* world = nullptr;
  ScriptableRenderer* renderer = nullptr;
  VolumeStack* volume_stack = nullptr;  // the camera's blended settings, valid for the camera
  bool use_render_graph = false;
  FrameContext* frame = nullptr;  // the renderer's own state for the camera (null in tests)
};

class ScriptableRenderPass {
 public:
  explicit ScriptableRenderPass(std::string profiling_name = {});
  virtual ~ScriptableRenderPass() = default;
  ScriptableRenderPass(const ScriptableRenderPass&) = delete;
  ScriptableRenderPass& operator=(const ScriptableRenderPass&) = delete;

  // Where the pass runs; settable each time it is enqueued (one pass object serves every camera).
  int pass_event = 300;
  ProfilingSampler profiling_sampler;
  const std::string& name() const { return profiling_sampler.name; }

  // --- configuration (kept on the pass until changed)
  void configure_target(const RTHandle& color);
  void configure_target(const RTHandle& color, const RTHandle& depth);
  void configure_target(std::span<const RTHandle> colors, const RTHandle& depth);
  // Back to the camera's colour and depth.
  void reset_target();
  void configure_clear(std::uint8_t clear_flags, const Vec4& color = Vec4(0.0f));
  // PassInput flags; replaces the previous request.
  void configure_input(std::uint8_t inputs) { input_ = inputs; }

  std::uint8_t input() const { return input_; }
  bool overrides_camera_target() const { return overrides_target_; }
  const std::vector<RTHandle>& color_targets() const { return colors_; }
  const RTHandle& depth_target() const { return depth_; }
  std::uint8_t clear_flags() const { return clear_flags_; }
  const Vec4& clear_color() const { return clear_color_; }
  // The attachments the configured targets make (colour and depth by their formats).
  FramebufferDesc configured_framebuffer() const;

  // --- the immediate path
  virtual void on_camera_setup(CommandBuffer& cmd, RenderingData& data) {
    (void)cmd;
    (void)data;
  }
  virtual void execute(RenderContext& context, RenderingData& data) {
    (void)context;
    (void)data;
  }
  virtual void on_camera_cleanup(CommandBuffer& cmd) { (void)cmd; }

  // --- the render-graph path
  // The default serves passes that have only the immediate path: it runs on_camera_setup now
  // (into the set-up buffer) and adds an unsafe graph pass, allowed to change global state, that
  // runs execute where the graph reaches it.
  virtual void record_render_graph(RenderGraph& graph, FrameData& frame);

 private:
  std::vector<RTHandle> colors_;
  RTHandle depth_;
  bool overrides_target_ = false;
  std::uint8_t clear_flags_ = ClearNone;
  Vec4 clear_color_{0.0f};
  std::uint8_t input_ = PassInputNone;
};

// The renderer the features add passes to. ForwardRenderer is the standard renderer.
class ScriptableRenderer {
 public:
  virtual ~ScriptableRenderer() = default;

  // Queues a pass for the current camera (null is ignored).
  void enqueue_pass(ScriptableRenderPass* pass);
  const std::vector<ScriptableRenderPass*>& active_render_pass_queue() const { return queue_; }

  virtual RenderingMode rendering_mode() const { return RenderingMode::Forward; }
  // The current camera colour (it changes when post-processing swaps targets); missing outside
  // a camera.
  virtual RTHandle camera_color_target() const = 0;
  virtual RTHandle camera_depth_target() const = 0;
  // The depth-and-normals prepass target; missing when this camera renders none.
  virtual RTHandle normals_texture() const = 0;
  // The scene depth texture ("_CameraDepthTexture").
  virtual RTHandle scene_depth() const = 0;
  // Draws a renderer list with the current camera's visible renderers.
  virtual void draw_renderer_list(GpuDevice& device, const RendererList& list) = 0;

 protected:
  std::vector<ScriptableRenderPass*> queue_;
};

// Binds what the renderer binds before a pass's execute: its configured targets (loaded, then
// cleared as configured), else the renderer's camera colour and depth.
void bind_pass_targets(RenderContext& context, const ScriptableRenderer& renderer, const ScriptableRenderPass& pass);

}  // namespace engine::render
