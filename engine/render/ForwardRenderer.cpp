/*
 * Draws one frame of a world: each enabled base camera is rendered in depth order into textures of
 * its own, then blitted into its rectangle of the output. A FrameContext per camera is filled by
 * setup_camera and handed from stage to stage; its current_color names the texture holding the
 * latest image and moves on as temporal AA and post effects write elsewhere. render_camera merges
 * the fixed stages with feature passes by event. Textures, volume stacks and previous matrices
 * live per camera between frames, while the shadow map and the shader globals are shared, so
 * cameras run strictly one after another.
 */
#include "engine/render/ForwardRenderer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/Texture.h"
#include "engine/render/pipeline/CameraGlobals.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/ColorAdjustments.h"
#include "engine/render/volume/DepthOfField.h"
#include "engine/render/volume/MotionBlur.h"
#include "engine/render/volume/VolumeManager.h"

namespace engine::render {

namespace {

// Property ids the renderer writes every frame, looked up once.
struct Ids {
  int object_to_world = shader_property_id("_ObjectToWorld");
  int world_to_object = shader_property_id("_WorldToObject");
  int prev_object_to_world = shader_property_id("_PrevObjectToWorld");
  int matrix_v = shader_property_id("_MatrixV");
  int matrix_inv_v = shader_property_id("_MatrixInvV");
  int matrix_p = shader_property_id("_MatrixP");
  int matrix_vp = shader_property_id("_MatrixVP");
  int matrix_inv_vp = shader_property_id("_MatrixInvVP");
  int nonjittered_vp = shader_property_id("_NonJitteredMatrixVP");
  int prev_vp = shader_property_id("_PrevMatrixVP");
  int camera_pos = shader_property_id("_WorldSpaceCameraPos");
  int screen_size = shader_property_id("_ScreenSize");
  int scaled_screen = shader_property_id("_ScaledScreenParams");
  int zbuffer = shader_property_id("_ZBufferParams");
  int time = shader_property_id("_Time");
  int frame_index = shader_property_id("_FrameIndex");
  int main_light_pos = shader_property_id("_MainLightPosition");
  int main_light_color = shader_property_id("_MainLightColor");
  int shadowmap = shader_property_id("_MainLightShadowmapTexture");
  int world_to_shadow = shader_property_id("_MainLightWorldToShadow");
  int shadow_params = shader_property_id("_MainLightShadowParams");
  int shadowmap_size = shader_property_id("_MainLightShadowmapSize");
  int cookie = shader_property_id("_MainLightCookieTexture");
  int world_to_light = shader_property_id("_MainLightWorldToLight");
  int cookie_format = shader_property_id("_MainLightCookieTextureFormat");
  int add_count = shader_property_id("_AdditionalLightsCount");
  int add_pos = shader_property_id("_AdditionalLightsPosition");
  int add_color = shader_property_id("_AdditionalLightsColor");
  int add_atten = shader_property_id("_AdditionalLightsAttenuation");
  int add_spot = shader_property_id("_AdditionalLightsSpotDir");
  int ambient_sh = shader_property_id("_AmbientSH");
  int glossy_env = shader_property_id("_GlossyEnvironmentCubeMap");
  int glossy_intensity = shader_property_id("_GlossyEnvironmentIntensity");
  int camera_depth = shader_property_id("_CameraDepthTexture");
  int blit_source = shader_property_id("_BlitSource");
  int blit_scale_bias = shader_property_id("_BlitScaleBias");
  int projector = shader_property_id("_ProjectorMatrix");
  int projector_clip = shader_property_id("_ProjectorClipMatrix");
  int motion = shader_property_id("_MotionVectorTexture");
  int normals = shader_property_id("_CameraNormalsTexture");
  int history = shader_property_id("_HistoryTexture");
  int taa_params = shader_property_id("_TaaParams");
  int exposure = shader_property_id("_Exposure");
  int dof_params = shader_property_id("_DofParams");
  int bokeh_params = shader_property_id("_BokehParams");
  int motion_params = shader_property_id("_MotionBlurParams");
  int post_inv_vp = shader_property_id("_PostInvVP");
};
// The table is built on the first call rather than at static initialisation, so no property id is
// requested before the program is running.
const Ids& ids() {
  static const Ids i;
  return i;
}

// Turns a space that looks along +Z into the GL view convention that looks along -Z. stage_shadows
// multiplies it in before inverting the light's pose.
const Mat4 kFlipZ = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
// Clip space (-1..1) to texture space (0..1) in x, y and z.
const Mat4 kClipToUV = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));

// Points with dot(n, p) + d >= 0 lie on the inner side. n has unit length, so that value is a
// distance in world units, which intersects relies on.
struct Plane {
  Vec3 n;
  float d;
};

// The six planes of a GL clip volume, pointing inwards.
std::array<Plane, 6> frustum_planes(const Mat4& m) {
  // glm stores columns, so a row has to be gathered across the four of them. For the identity
  // matrix r3 + r0 is (1, 0, 0, 1): normal +X and d = 1, which is zero exactly at x = -1, the left
  // side of the clip cube.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  const Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  std::array<Plane, 6> out;
  for (int i = 0; i < 6; ++i) {
    // Dividing by the normal's length makes d a real distance. A degenerate matrix can give a zero
    // normal; the substitute plane with d = 1 then rejects nothing, so the object is kept instead
    // of a division by zero spreading NaN.
    const float len = glm::length(Vec3(p[i]));
    out[static_cast<std::size_t>(i)] = len > 0.0f ? Plane{Vec3(p[i]) / len, p[i].w / len} : Plane{Vec3(0.0f), 1.0f};
  }
  return out;
}

// Conservative box test: false means the box lies fully outside one plane, true may also be
// returned for a box that sits just past a frustum corner.
bool intersects(const std::array<Plane, 6>& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    // r is the box's half size measured along the normal. With n = (1, 0, 0), d = 1 and extents of
    // 1, a centre at x = -3 gives -2 < -1 and is rejected, while x = -1.5 gives -0.5 and is kept
    // because the box still crosses the plane.
    const float r = glm::dot(glm::abs(p.n), b.extents);
    if (glm::dot(p.n, b.center) + p.d < -r) return false;
  }
  return true;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Weights for linear colour, which sum to 1. setup_lights uses the result to find the brightest
// directional light.
float luminance(const Vec3& c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// Frees the lazily made textures along with the fixed ones. Resetting the struct also drops the
// recorded size and the history flag, so nothing keeps naming a released texture.
void release_targets(GpuDevice& d, CameraTargets& t) {
  d.release(t.color);
  d.release(t.depth);
  d.release(t.depth_copy);
  d.release(t.post);
  d.release(t.motion);
  d.release(t.normals);
  d.release(t.history);
  d.release(t.taa_out);
  d.release(t.post_temp);
  t = {};
}

}  // namespace

// The stage list is written in running order, and render_camera walks it once beside the sorted
// passes, so an inserted stage must keep the events ascending. The lambdas capture this, which
// ties the list to this object's address.
ForwardRenderer::ForwardRenderer(GpuDevice& device) : device_(device), context_(device) {
  stages_ = {
      {"Main Light Shadows", pass_event::BeforeRendering, [this](FrameContext& c) { stage_shadows(c); }},
      {"Depth Normals", pass_event::BeforeRenderingPrePasses, [this](FrameContext& c) { stage_depth_normals(c); }},
      {"Opaques", pass_event::BeforeRenderingOpaques, [this](FrameContext& c) { stage_opaques(c); }},
      {"Projectors", pass_event::AfterRenderingOpaques, [this](FrameContext& c) { stage_projectors(c); }},
      {"Skybox", pass_event::BeforeRenderingSkybox, [this](FrameContext& c) { stage_skybox(c); }},
      {"Copy Depth", pass_event::BeforeRenderingSkybox, [this](FrameContext& c) { stage_copy_depth(c); }},
      {"Transparents", pass_event::BeforeRenderingTransparents, [this](FrameContext& c) { stage_transparents(c); }},
      {"Motion Vectors", pass_event::AfterRenderingTransparents, [this](FrameContext& c) { stage_motion_vectors(c); }},
      {"Post Processing", pass_event::BeforeRenderingPostProcessing, [this](FrameContext& c) { stage_post(c); }},
      {"Final Blit", pass_event::AfterRenderingPostProcessing, [this](FrameContext& c) { stage_final(c); }},
  };
  timer_ = device_.create_timer_query();
}

ForwardRenderer::~ForwardRenderer() {
  // Features release their targets while the device is still there.
  if (renderer_asset_) renderer_asset_->dispose_features();
  // The graph and the volume stacks go before the camera textures and the shadow map.
  graph_.release_all();
  stacks_.clear();
  for (auto& [cam, t] : targets_) release_targets(device_, t);
  device_.release(shadow_map_);
  device_.release(timer_);
}

// Null for a camera that has no stack yet. The stack stays owned by the renderer and is dropped at
// the end of a frame in which the camera does not render, so callers should not keep the pointer.
VolumeStack* ForwardRenderer::volume_stack_of(const Camera* c) const {
  auto it = stacks_.find(c);
  return it == stacks_.end() ? nullptr : it->second.stack.get();
}

// The pointer leads into the map entry and becomes invalid when render() erases a camera that was
// not drawn.
const CameraTargets* ForwardRenderer::targets_of(const Camera* c) const {
  auto it = targets_.find(c);
  return it == targets_.end() ? nullptr : &it->second;
}

// The order inside a frame matters: renderer asset first, then the cameras, then freeing of unused
// targets, the overlay, visibility and last the matrices that the next frame calls previous.
void ForwardRenderer::render(World& world, const RenderOutput& output, float time, float dt) {
  ++frame_;
  seen_this_frame_.clear();
  timings_.clear();
  // Retried each frame until the shader is found, so a shader that is registered late still gets
  // picked up.
  if (!blit_shader_) blit_shader_ = Shader::find("Hidden/Blit");
  update_renderer_asset();

  std::vector<Camera*> cameras;
  for (Camera* c : world.find_all<Camera>())
    if (c->is_active_and_enabled() && c->render_type == CameraRenderType::Base) cameras.push_back(c);
  // Lower depth draws first, so a camera with higher depth lands on top where rectangles overlap.
  // Equal depths keep the lookup order.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  // Wraps a step with CPU and optional GPU timing and a debug group. The one timer query is reused
  // for every step, so timed steps must not nest while profile_gpu is on.
  auto timed = [&](const std::string& name, const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    if (profile_gpu) device_.begin_timer(timer_);
    device_.push_debug_group(name);
    f();
    device_.pop_debug_group();
    double gpu = 0.0;
    if (profile_gpu) {
      device_.end_timer();
      // Nanoseconds to milliseconds: 2,500,000 ns becomes 2.5. With no result the GPU time stays
      // 0.
      if (auto ns = device_.timer_result_ns(timer_, true)) gpu = static_cast<double>(*ns) / 1e6;
    }
    const double cpu = ms_since(t0);
    // Timings add up by name over the whole frame, so with two cameras "Opaques" is one entry
    // holding the sum of both.
    auto it = std::find_if(timings_.begin(), timings_.end(), [&](const StageTiming& s) { return s.name == name; });
    if (it == timings_.end()) timings_.push_back({name, cpu, gpu});
    else {
      it->cpu_ms += cpu;
      it->gpu_ms += gpu;
    }
    last_order_.push_back(name);
  };

  for (Camera* cam : cameras) {
    FrameContext ctx;
    ctx.device = &device_;
    ctx.world = &world;
    ctx.camera = cam;
    ctx.output = output;
    ctx.frame_index = frame_;
    // Cleared per camera, so after render() the list holds the step order of the last camera
    // drawn, unlike timings_, which covers them all.
    last_order_.clear();
    render_camera(ctx, *cam, time, dt, timed);
    // Stored only after the camera is done, since setup_camera reads the entry as last frame's
    // matrix. The stored matrix is the one without jitter.
    previous_vp_[cam] = ctx.view_projection;
  }

  // Targets of cameras that did not render this frame (disabled or destroyed) are freed.
  for (auto it = targets_.begin(); it != targets_.end();) {
    // The map key is compared as an address and never dereferenced, which is what allows the
    // camera to have been destroyed already. Its previous matrix and volume stack go too, so a
    // later camera at the same address does not inherit them.
    if (std::find(cameras.begin(), cameras.end(), it->first) == cameras.end()) {
      release_targets(device_, it->second);
      previous_vp_.erase(it->first);
      stacks_.erase(it->first);
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }

  if (ui_overlay) {
    // The last camera may have left a texture bound or a viewport of only part of the output, so
    // both are set again for the overlay.
    device_.bind_framebuffer(output.framebuffer);
    device_.set_viewport({0, 0, output.width, output.height});
    device_.push_debug_group("UI Overlay");
    ui_overlay(device_, output);
    device_.pop_debug_group();
  }
  // Runs after all cameras, so a renderer counts as visible when at least one of them kept it.
  update_visibility(world);
  for (Renderer* r : world.find_all<Renderer>()) {
    // Updated after the last camera so that all cameras of a frame measure motion from the same
    // old pose. Renderers out of view are included as well; otherwise one that comes into view
    // would show a jump from an outdated matrix.
    r->previous_local_to_world = r->transform().local_to_world_matrix();
    r->has_previous_matrix = true;
  }
}

// ---------------------------------------------------------------------------------------------
// The render pipeline's per-camera steps
// ---------------------------------------------------------------------------------------------

namespace {

// Packs the context into the form the passes receive. It needs the sizes, matrices and position in
// ctx to be final, so setup_camera calls it only after computing them.
CameraData camera_data_of(const FrameContext& ctx) {
  CameraData c;
  Camera& cam = *ctx.camera;
  c.camera = &cam;
  c.camera_type = cam.camera_type;
  c.render_type = cam.render_type;
  c.clear_depth = cam.clear_depth;
  RenderTargetDesc& d = c.camera_target_descriptor;
  // The descriptor describes the scaled render size, not the output rectangle, so textures
  // allocated from it match the camera's own targets.
  d.width = ctx.width;
  d.height = ctx.height;
  d.graphics_format = ctx.hdr ? TextureFormat::RGBA16F : TextureFormat::SRGB8_A8;
  d.set_depth_bits(32);
  d.msaa_samples = 1;
  c.pixel_width = ctx.width;
  c.pixel_height = ctx.height;
  // The same clamp as in setup_camera, so the reported scale is the one that was used: a setting
  // of 3 is reported as 2.
  c.render_scale = ctx.asset ? math::clamp(ctx.asset->render_scale, 0.1f, 2.0f) : 1.0f;
  c.is_hdr = ctx.hdr;
  c.anti_aliasing = cam.anti_aliasing;
  c.view = ctx.view;
  // projection carries the temporal AA jitter; passes that compare frames want
  // non_jittered_projection instead. The two are equal when temporal AA is off.
  c.projection = ctx.jittered_projection;
  c.non_jittered_projection = ctx.projection;
  c.world_space_camera_pos = ctx.camera_position;
  return c;
}

}  // namespace

// Returns whichever texture is current at the moment of the call, so a handle fetched before
// temporal AA or a post effect may name an older image than one fetched after. Empty outside
// render_camera.
RTHandle ForwardRenderer::camera_color_target() const {
  if (!current_ || !current_->current_color.is_set()) return {};
  return RTHandle::external(current_->current_color, "_CameraColorTexture");
}

// The attachment being drawn to; for sampling in a shader, scene_depth() gives the separate copy.
RTHandle ForwardRenderer::camera_depth_target() const {
  if (!current_ || !current_->targets) return {};
  return RTHandle::external(current_->targets->depth, "_CameraDepthAttachment");
}

RTHandle ForwardRenderer::normals_texture() const {
  // Being alive is not enough: the texture outlives the frame that asked for it, so without the
  // want_normals check a camera that no longer draws normals would hand out old ones.
  if (!current_ || !current_->targets || !current_->want_normals || !device_.is_alive(current_->targets->normals)) return {};
  return RTHandle::external(current_->targets->normals, "_CameraNormalsTexture");
}

// The copy, which can be sampled while the attachment is bound. Its content for this frame arrives
// with the early depth copy or with the Copy Depth stage, so reading it earlier gives older data.
RTHandle ForwardRenderer::scene_depth() const {
  if (!current_ || !current_->targets) return {};
  return RTHandle::external(current_->targets->depth_copy, "_CameraDepthTexture");
}

// Keeps the features in step with the quality settings. A changed asset, pipeline or level
// rebuilds all features, an asset not yet created is created, and otherwise just the features that
// ask for it are created again.
void ForwardRenderer::update_renderer_asset() {
  QualitySettings& q = QualitySettings::current();
  PipelineAsset* asset = q.current_pipeline_asset();
  std::shared_ptr<RendererAsset> wanted = asset ? asset->renderer : nullptr;
  // The level is compared as well, since two levels may share one asset and its features would
  // then miss the change.
  if (wanted != renderer_asset_ || asset != last_asset_ || q.level() != last_level_) {
    // The old features are disposed of before the new ones are created, while the old asset is
    // still held.
    if (renderer_asset_) renderer_asset_->dispose_features();
    renderer_asset_ = std::move(wanted);
    last_asset_ = asset;
    last_level_ = q.level();
    if (renderer_asset_) renderer_asset_->create_features();
    return;
  }
  if (!renderer_asset_) return;
  if (!renderer_asset_->created()) {
    renderer_asset_->create_features();
    return;
  }
  for (const auto& f : renderer_asset_->features())
    if (f->needs_create()) {
      // The flag is cleared before create() so that a request raised during create() survives
      // until the next frame.
      f->clear_needs_create();
      f->create();
    }
}

// Returns the camera's stack, blended for its current position. It is kept between frames and made
// anew only when the world's manager differs.
VolumeStack* ForwardRenderer::update_volume_stack(FrameContext& ctx) {
  VolumeManager& manager = ctx.world->service<VolumeManager>();
  CameraStack& s = stacks_[ctx.camera];
  // A stack belongs to one world's manager; a camera of another world at the same address gets
  // a fresh one.
  if (!s.stack || s.manager != &manager || s.stack->manager() != &manager) {
    s.stack = manager.create_stack();
    s.manager = &manager;
  }
  manager.update(*s.stack, ctx.camera_position);
  return s.stack.get();
}

// The result points into ctx and at this renderer, so it must not outlive the camera's turn.
// setup_lights has to have run, as the light list is built from ctx.
RenderingData ForwardRenderer::make_rendering_data(FrameContext& ctx) {
  RenderingData data;
  data.camera_data = camera_data_of(ctx);
  data.world = ctx.world;
  data.renderer = this;
  data.volume_stack = ctx.volume_stack;
  data.use_render_graph = RenderPipelineSettings::current().use_render_graph;
  data.frame = &ctx;
  // Directional lights in lookup order, then the point and spot lights the camera uses.
  LightingData& l = data.light_data;
  for (Light* light : ctx.world->find_all<Light>())
    if (light->is_active_and_enabled() && light->type == LightType::Directional)
      l.visible_lights.push_back({light, light->type, light->final_color()});
  for (const LightData& a : ctx.additional_lights)
    if (a.light) l.visible_lights.push_back({a.light, a.light->type, a.color});
  // The index refers to visible_lights, not to the world's lights. With two directional lights of
  // which the second is the main one, it becomes 1; with no main light it keeps its default.
  for (std::size_t i = 0; i < l.visible_lights.size(); ++i)
    if (ctx.main_light.light && l.visible_lights[i].light == ctx.main_light.light) l.main_light_index = static_cast<int>(i);
  return data;
}

// Creates the normals texture on first need. A size change releases it with the other targets, so
// one that is alive already has the right size and the call can be repeated freely.
void ForwardRenderer::ensure_normals(FrameContext& ctx) {
  CameraTargets& t = *ctx.targets;
  if (device_.is_alive(t.normals)) return;
  TextureDesc d;
  d.width = t.width;
  d.height = t.height;
  // Normals need signed components. Where the device can't render to the 8-bit signed format, half
  // floats take its place at twice the memory.
  d.format = device_.is_format_renderable(TextureFormat::RGBA8_SNorm) ? TextureFormat::RGBA8_SNorm : TextureFormat::RGBA16F;
  d.sampler.filter = FilterMode::Point;
  d.name = "_CameraNormalsTexture";
  t.normals = device_.create_texture(d);
}

// Runs one camera from set-up to clean-up. ctx belongs to the caller and is filled as the steps go
// along, and features, stages and passes all see that same object.
void ForwardRenderer::render_camera(FrameContext& ctx, Camera& cam, float time, float dt, const TimedFn& timed) {
  timed("Setup Camera", [&] { setup_camera(ctx, cam, time, dt); });
  // From here the target accessors and draw_renderer_list answer for this camera. The pointer is
  // cleared again at the end because ctx lives on the caller's stack.
  current_ = &ctx;

  // 1. The camera's blended volume settings.
  ctx.volume_stack = update_volume_stack(ctx);
  RenderingData data = make_rendering_data(ctx);

  // 2. Every active feature adds its passes; the queue is ordered by event, stably.
  queue_.clear();
  if (renderer_asset_)
    for (const auto& f : renderer_asset_->features())
      if (f->is_active()) f->add_render_passes(*this, data);
  // A sorted copy is used from here on, so a pass queued later can neither join this camera nor
  // invalidate the loops below.
  std::vector<ScriptableRenderPass*> queue = queue_;
  std::stable_sort(queue.begin(), queue.end(),
                   [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) { return a->pass_event < b->pass_event; });

  // 3. The renderer's own prepass decision, before the set-ups, so they see the normals texture.
  bool normals = renderer_asset_ && renderer_asset_->depth_normals_prepass;
  for (const ScriptableRenderPass* p : queue) normals = normals || (p->input() & PassInputNormal);
  if (normals) {
    ctx.want_normals = true;
    ensure_normals(ctx);
  }

  // 4. Set-ups (immediate) or recording (graph), into one buffer that runs before any drawing.
  context_.begin_camera(this);
  // Read once, so the set-up, execution and clean-up below agree on the mode for the whole camera.
  const bool use_graph = data.use_render_graph;
  // Borrowed from a pool; the get here pairs with the release after execution.
  CommandBuffer* setup = CommandBufferPool::get("Camera Setup");
  if (!use_graph) {
    for (ScriptableRenderPass* p : queue) p->on_camera_setup(*setup, data);
  } else {
    graph_.begin(frame_);
    FrameData frame;
    frame.camera = data.camera_data;
    frame.lights = data.light_data;
    frame.world = data.world;
    frame.volume_stack = data.volume_stack;
    frame.rendering = &data;
    frame.setup_cmd = setup;
    // The targets are handed over as callbacks because current_color changes while the stages run;
    // a handle fixed during recording could name a texture that is no longer current.
    frame.resources.active_color = graph_.import_dynamic("_CameraColorTexture", [this] { return camera_color_target(); });
    frame.resources.active_depth = graph_.import_dynamic("_CameraDepthAttachment", [this] { return camera_depth_target(); });
    frame.resources.camera_depth_texture = graph_.import_dynamic("_CameraDepthTexture", [this] { return scene_depth(); });
    if (ctx.want_normals)
      frame.resources.camera_normals_texture =
          graph_.import_dynamic("_CameraNormalsTexture", [this] { return normals_texture(); });
    for (ScriptableRenderPass* p : queue) {
      // Set before each recording so that graph passes carry the event of the pass that recorded
      // them. The merge in step 6 sorts by it.
      graph_.set_recording_event(p->pass_event);
      p->record_render_graph(graph_, frame);
    }
    // Has to follow all recording; the culled flags read below are its result.
    graph_.compile();
  }
  // Runs before step 5, so whatever the set-ups recorded is carried out before the first stage
  // draws.
  context_.execute(*setup);
  CommandBufferPool::release(setup);

  // 5. Inputs asked for during the set-ups are honoured in this frame. Depth for a pass after
  // the prepasses but before the skybox needs a depth prepass; later passes get the copy made
  // after the skybox.
  auto request = [&](std::uint8_t in, int event) {
    if (in & PassInputMotion) ctx.want_motion_vectors = true;
    if (in & PassInputNormal) {
      ctx.want_normals = true;
      ensure_normals(ctx);
    }
    // The lower bound is strict because a pass at BeforeRenderingPrePasses itself runs ahead of
    // the prepass stage and could not be served by it. The upper bound is inclusive because a pass
    // at BeforeRenderingSkybox still runs before the regular depth copy.
    if ((in & PassInputDepth) && event > pass_event::BeforeRenderingPrePasses && event <= pass_event::BeforeRenderingSkybox)
      ctx.want_early_depth = true;
  };
  for (const ScriptableRenderPass* p : queue) request(p->input(), p->pass_event);
  if (use_graph)
    for (const GraphPass& g : graph_.passes())
      if (!g.culled) request(g.inputs, g.event);

  // 6. Stages and passes in event order.
  std::vector<RenderPassHook> passes;
  if (!use_graph) {
    // The lambda refers to data on this function's stack, which works because the list is run and
    // dropped before the function returns. Mips are flushed after each pass, so the next one does
    // not sample outdated levels.
    for (ScriptableRenderPass* p : queue)
      passes.push_back({p->name().empty() ? "Unnamed Pass" : p->name(), p->pass_event, [this, p, &data](FrameContext&) {
                          bind_pass_targets(context_, *this, *p);
                          p->execute(context_, data);
                          context_.flush_mips();
                        }});
  } else {
    // Each surviving graph pass is wrapped by index, and the index counts culled passes too, since
    // execute_pass addresses the full list.
    const std::vector<GraphPass>& g = graph_.passes();
    for (std::size_t i = 0; i < g.size(); ++i)
      if (!g[i].culled)
        passes.push_back({g[i].name, g[i].event, [this, i](FrameContext&) { graph_.execute_pass(i, context_); }});
  }
  // Extra hooks are appended after the feature passes, and the sort is stable, so at an equal
  // event they run after them.
  if (add_passes) add_passes(ctx, passes);
  std::stable_sort(passes.begin(), passes.end(), [](const RenderPassHook& a, const RenderPassHook& b) { return a.event < b.event; });
  std::size_t next = 0;
  for (const RenderStage& stage : stages_) {
    // Passes whose event equals the stage's run before it. One at BeforeRenderingOpaques therefore
    // runs just before "Opaques", and one at AfterRenderingOpaques runs after "Opaques" but before
    // "Projectors".
    while (next < passes.size() && passes[next].event <= stage.after_event) {
      const RenderPassHook& p = passes[next++];
      timed(p.name, [&] { p.run(ctx); });
    }
    timed(stage.name, [&] { stage.run(ctx); });
  }
  // Passes with an event beyond that of the last stage run after the final blit.
  while (next < passes.size()) {
    const RenderPassHook& p = passes[next++];
    timed(p.name, [&] { p.run(ctx); });
  }

  // 7. Clean-ups.
  CommandBuffer* cleanup = CommandBufferPool::get("Camera Cleanup");
  // Clean-up goes to all queued passes in both modes, including those whose graph passes were
  // culled.
  for (ScriptableRenderPass* p : queue) p->on_camera_cleanup(*cleanup);
  context_.execute(*cleanup);
  CommandBufferPool::release(cleanup);
  if (use_graph) graph_.end();
  context_.end_camera();
  queue_.clear();
  // Cleared last, so the target accessors still work during the clean-ups.
  current_ = nullptr;
}

// Entry point for lists drawn from passes. A skybox list carries its own matrices, but a list of
// renderers depends on what the current camera has culled and is skipped with a warning when there
// is none.
void ForwardRenderer::draw_renderer_list(GpuDevice& device, const RendererList& list) {
  (void)device;
  switch (list.kind) {
    case RendererList::Kind::None: return;
    case RendererList::Kind::Skybox: draw_skybox_list(list); return;
    case RendererList::Kind::Renderers:
      if (!current_) {
        log::once("renderer-list-outside-camera", LogLevel::Warning,
                  "ForwardRenderer: a renderer list was drawn outside a camera; skipped");
        return;
      }
      draw_list(*current_, list.desc);
      return;
  }
}

// Draws the camera's visible meshes filtered by layer, queue range and pass tag. Particle systems
// are left out; they are drawn by draw_queue.
void ForwardRenderer::draw_list(FrameContext& ctx, const RendererListDesc& desc) {
  struct Item {
    MeshRenderer* r;
    Mesh* mesh;
    int submesh;
    Material* mat;
    int pass;
    int queue;
    float dist;
  };
  std::vector<Item> items;
  for (Renderer* r : ctx.visible) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !desc.layers.contains(r->object().layer())) continue;
    Mesh* mesh = mr->drawn_mesh();
    if (!mesh || mr->material_count() == 0) continue;
    const float dist = glm::length(r->world_bounds().center - ctx.camera_position);
    for (int s = 0; s < std::max(1, mesh->submesh_count()); ++s) {
      // A mesh may have more submeshes than materials; the last material then covers the rest.
      // With three submeshes and two materials, submesh 2 uses material 1.
      Material* m = mr->material_at(std::min(s, mr->material_count() - 1));
      if (!m || !m->shader()) continue;
      const int q = m->render_queue();
      // Both ends of the range are inclusive.
      if (q < desc.queue_range.lower_bound || q > desc.queue_range.upper_bound) continue;
      const int pass = m->find_pass(desc.pass_tag);
      if (pass < 0) continue;  // materials without the tag are skipped silently
      items.push_back({mr, mesh, s, m, pass, q, dist});
    }
  }
  // With sorting off, items keep the order in which cull found them.
  if (desc.sorting != SortingCriteria::None)
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      if (a.queue != b.queue) return a.queue < b.queue;
      // Any criterion other than None and CommonTransparent sorts front to back. Comparing
      // material pointers last groups equal materials, which saves state changes.
      if (desc.sorting == SortingCriteria::CommonTransparent) {
        if (a.r->sorting_order != b.r->sorting_order) return a.r->sorting_order < b.r->sorting_order;
        return a.dist > b.dist;
      }
      if (a.dist != b.dist) return a.dist < b.dist;
      return a.mat < b.mat;
    });
  for (const Item& it : items) {
    // The state block is applied on top of the state the shader resolves from the material's
    // properties, so the list's overrides win.
    const RenderState st = desc.state_block.apply(it.mat->shader()->resolve_state(it.pass, nullptr, &it.mat->properties()));
    draw_renderer(ctx, *it.r, *it.mesh, it.submesh, *it.mat, it.pass, nullptr, &st);
  }
}

// Draws the sky with the matrices in the list, for example into a target whose view differs from
// the camera's.
void ForwardRenderer::draw_skybox_list(const RendererList& list) {
  Material* sky = RenderSettings::current().skybox.get();
  if (!sky) return;
  if (!sky->shader() || sky->shader()->pass_count() < 1) {
    log::once("skybox-list-no-pass-" + sky->name(), LogLevel::Warning,
              "ForwardRenderer: skybox material '" + sky->name() + "' has no pass 0; skybox renderer list skipped");
    return;
  }
  // The draw sees the list's matrices; the camera's are put back after it.
  const Ids& id = ids();
  const int saved_ids[] = {id.matrix_v, id.matrix_inv_v, id.matrix_p, id.matrix_vp, id.matrix_inv_vp};
  std::vector<std::pair<int, Mat4>> saved;
  // Exactly the five matrices that a new view and projection replace are saved. They go back even
  // when the bind fails, so later draws still see the camera's view.
  for (int k : saved_ids) saved.emplace_back(k, ShaderGlobals::get_matrix(k));
  set_view_projection_globals(list.view, list.projection);
  if (sky->bind(device_, 0)) device_.draw_procedural(PrimitiveTopology::Triangles, 3);
  for (const auto& [k, m] : saved) ShaderGlobals::set_matrix(k, m);
}

// Second-order harmonics have 1 + 3 + 5 = 9 coefficients. Each goes up as one vector with red,
// green and blue in x, y and z.
void ForwardRenderer::upload_ambient() {
  const SphericalHarmonicsL2 sh = RenderSettings::current().effective_ambient();
  std::vector<Vec4> coeffs(9);
  for (int k = 0; k < 9; ++k) coeffs[static_cast<std::size_t>(k)] = {sh.at(0, k), sh.at(1, k), sh.at(2, k), 0.0f};
  ShaderGlobals::set_vector_array(ids().ambient_sh, std::move(coeffs));
}

// ---------------------------------------------------------------------------------------------
// Camera set-up
// ---------------------------------------------------------------------------------------------

void ForwardRenderer::setup_camera(FrameContext& ctx, Camera& cam, float time, float dt) {
  // Stands in when no pipeline asset is set, so ctx.asset is not null after this and the later
  // stages can use it without checking.
  static PipelineAsset fallback;
  ctx.asset = QualitySettings::current().current_pipeline_asset();
  if (!ctx.asset) ctx.asset = &fallback;
  int out_w = ctx.output.width, out_h = ctx.output.height;
  // A camera with a target texture takes its size from that texture, and its rectangle is then
  // relative to it instead of the window.
  if (Texture* tt = cam.target_texture.get()) {
    out_w = tt->width();
    out_h = tt->height();
  }
  // The rectangle is given in fractions of the output. On 1920 x 1080, (0.5, 0, 0.5, 1) gives x =
  // 960 and a size of 960 x 1080.
  const Vec4 r = glm::clamp(cam.rect, Vec4(0.0f), Vec4(1.0f));
  ctx.output_rect = {static_cast<int>(r.x * static_cast<float>(out_w)), static_cast<int>(r.y * static_cast<float>(out_h)),
                     std::max(1, static_cast<int>(std::lround(r.z * static_cast<float>(out_w)))),
                     std::max(1, static_cast<int>(std::lround(r.w * static_cast<float>(out_h))))};
  const float scale = math::clamp(ctx.asset->render_scale, 0.1f, 2.0f);
  // The size that is actually rendered: a 960 x 1080 rectangle at scale 0.5 draws 480 x 540 and is
  // stretched by the final blit. The minimum of 1 keeps the textures valid and the aspect ratio
  // finite.
  ctx.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(ctx.output_rect.width) * scale)));
  ctx.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(ctx.output_rect.height) * scale)));
  ctx.hdr = ctx.asset->supports_hdr && cam.allow_hdr;

  CameraTargets& t = targets_[&cam];
  const TextureFormat color_format = ctx.hdr ? TextureFormat::RGBA16F : TextureFormat::SRGB8_A8;
  // A change of size or format releases the whole set, including the lazily made normals, motion
  // and history textures. Those come back later at the new size, so no stage has to compare sizes
  // itself.
  if (t.width != ctx.width || t.height != ctx.height || t.color_format != color_format || !device_.is_alive(t.color)) {
    release_targets(device_, t);
    TextureDesc d;
    d.width = ctx.width;
    d.height = ctx.height;
    d.format = color_format;
    d.name = "_CameraColorTexture";
    t.color = device_.create_texture(d);
    // The descriptor is reused from here on. The post texture is 8-bit sRGB even in HDR mode,
    // because it receives the tone-mapped image.
    d.format = TextureFormat::SRGB8_A8;
    d.name = "_CameraPostTexture";
    t.post = device_.create_texture(d);
    d.format = TextureFormat::Depth32F;
    // Point filtering set here applies to both depth textures, since the descriptor carries it
    // along; blended depths would belong to no real surface.
    d.sampler.filter = FilterMode::Point;
    d.name = "_CameraDepthAttachment";
    t.depth = device_.create_texture(d);
    d.name = "_CameraDepthTexture";
    t.depth_copy = device_.create_texture(d);
    t.width = ctx.width;
    t.height = ctx.height;
    t.color_format = color_format;
  }
  ctx.targets = &t;
  // Each frame starts from the colour target again, wherever the previous frame's post effects
  // ended.
  ctx.current_color = t.color;
  if (const TextureDesc* cd = device_.texture_desc(t.color)) ctx.color_desc = *cd;

  const float aspect = static_cast<float>(ctx.width) / static_cast<float>(ctx.height);
  ctx.view = cam.world_to_camera_matrix();
  ctx.projection = cam.projection_matrix(aspect);
  ctx.view_projection = ctx.projection * ctx.view;  // without jitter: motion and history use it
  Mat4 jittered = ctx.projection;
  if (cam.anti_aliasing == AntiAliasing::Temporal) {
    // Halton (2, 3) sub-pixel offsets, eight per cycle.
    auto halton = [](std::uint64_t i, std::uint64_t b) {
      float f = 1.0f, r = 0.0f;
      for (std::uint64_t k = i; k > 0; k /= b) {
        f /= static_cast<float>(b);
        r += f * static_cast<float>(k % b);
      }
      return r;
    };
    // The index runs from 1 to 8, since index 0 would yield 0 in both bases. Index 3 gives 0.75
    // and 0.111, so the jitter is (0.25, -0.389) pixels; subtracting 0.5 centres the offsets on
    // the pixel.
    const std::uint64_t i = (frame_ % 8) + 1;
    ctx.jitter = {halton(i, 2) - 0.5f, halton(i, 3) - 0.5f};
    // Clip space is 2 units wide, so a pixel measures 2 / width. The offset goes into the column
    // multiplied by view depth, and under a perspective projection the divide by w turns it into
    // the same shift at every distance.
    jittered[2][0] += ctx.jitter.x * 2.0f / static_cast<float>(ctx.width);
    jittered[2][1] += ctx.jitter.y * 2.0f / static_cast<float>(ctx.height);
    // Temporal AA finds last frame's pixels through motion vectors, so they are drawn even if no
    // pass asks for them.
    ctx.want_motion_vectors = true;
  }
  ctx.jittered_projection = jittered;
  auto prev = previous_vp_.find(&cam);
  // A camera without an entry from the last frame uses its current matrix, which makes its own
  // motion zero.
  ctx.previous_view_projection = prev != previous_vp_.end() ? prev->second : ctx.view_projection;
  ctx.camera_position = cam.transform().position();
  ctx.camera_forward = cam.transform().forward();

  const Ids& id = ids();
  // The same values a pass restores after drawing with its own matrices.
  set_camera_globals(camera_data_of(ctx));
  ShaderGlobals::set_matrix(id.nonjittered_vp, ctx.view_projection);
  ShaderGlobals::set_matrix(id.prev_vp, ctx.previous_view_projection);
  // Keeps near above zero and far beyond near, so the divisions below stay finite. With near 0.1
  // and far 100 the vector is (-999, 1000, -9.99, 10): a depth of 0 gives 1 / 10 = 0.1 and a depth
  // of 1 gives 1 / 0.01 = 100.
  const float n = std::max(cam.near_clip, 1e-4f), f = std::max(cam.far_clip, n * 1.001f);
  // Linear depth from a 0..1 depth sample d: eye = 1 / (z.z * d + z.w).
  ShaderGlobals::set_vector(id.zbuffer, {1.0f - f / n, f / n, (1.0f - f / n) / f, (f / n) / f});
  ShaderGlobals::set_vector(id.time, {time, std::sin(time), std::cos(time), dt});
  // Wrapped so that the float represents the index exactly, as large integers lose their low bits
  // in a float.
  ShaderGlobals::set_float(id.frame_index, static_cast<float>(frame_ % 65536));

  // Needs the matrices and the camera position set above, as does setup_lights.
  cull(ctx);
  setup_lights(ctx);

  RenderSettings& rs = RenderSettings::current();
  // Stays an empty handle unless a custom cube map is set, and is written either way, which
  // replaces what the previous camera left in the global.
  TextureHandle env;
  if (rs.default_reflection_mode == DefaultReflectionMode::Custom)
    if (Texture* tex = rs.custom_reflection.get())
      if (tex->desc().dimension == TextureDimension::Cube) env = tex->handle();
  ShaderGlobals::set_texture(id.glossy_env, env);
  ShaderGlobals::set_float(id.glossy_intensity, rs.reflection_intensity);
  ShaderGlobals::set_texture(id.camera_depth, t.depth_copy);
  // Motion and normals are unset until their stages have drawn them, so an earlier pass cannot
  // read those of another camera.
  ShaderGlobals::set_texture(id.motion, {});
  ShaderGlobals::set_texture(id.normals, {});
}

// Fills ctx.visible, from which the camera's draw lists, prepasses and projectors take their
// renderers. The shadow stage does its own culling.
void ForwardRenderer::cull(FrameContext& ctx) {
  const Camera& cam = *ctx.camera;
  // Uses the matrix without jitter, so an object at the edge of the view does not flicker in and
  // out with the sub-pixel offsets.
  const auto planes = frustum_planes(ctx.view_projection);
  for (Renderer* r : ctx.world->find_all<Renderer>()) {
    if (!r->is_active_and_enabled()) continue;
    const int layer = r->object().layer();
    if (!cam.culling_mask.contains(layer)) continue;
    // Renderers with nothing to draw are dropped before the bounds test. They therefore count as
    // not visible for the visibility callbacks too.
    if (auto* mr = dynamic_cast<MeshRenderer*>(r); mr && !mr->drawn_mesh()) continue;
    if (auto* ps = dynamic_cast<ParticleSystem*>(r); ps && ps->particle_count() == 0) continue;
    const Bounds b = r->world_bounds();
    if (!intersects(planes, b)) continue;
    // A positive distance for the layer replaces the far plane, while zero or less means no limit
    // of its own. The range check on the layer guards the array index.
    const float limit = (layer >= 0 && layer < 32 && cam.layerCullDistances[static_cast<std::size_t>(layer)] > 0.0f)
                            ? cam.layerCullDistances[static_cast<std::size_t>(layer)]
                            : cam.far_clip;
    // Measures depth along the view direction to the centre of the bounds, not the straight
    // distance. With a limit of 50, an object 40 ahead and 40 to the side is kept although it is
    // about 57 away.
    if (glm::dot(b.center - ctx.camera_position, ctx.camera_forward) > limit) continue;
    ctx.visible.push_back(r);
    // Collected over all cameras, so a renderer seen by two of them appears twice;
    // update_visibility removes the repeats.
    seen_this_frame_.push_back(r);
  }
}

// Picks the main light, its cookie and the nearest point and spot lights, then publishes them as
// globals. stage_shadows and make_rendering_data read the choice from ctx.
void ForwardRenderer::setup_lights(FrameContext& ctx) {
  const Ids& id = ids();
  std::vector<Light*> lights;
  for (Light* l : ctx.world->find_all<Light>())
    if (l->is_active_and_enabled()) lights.push_back(l);
  Light* main = nullptr;
  // An enabled directional sun from the settings wins whatever its brightness. Otherwise the
  // brightest directional light is taken.
  if (Light* sun = RenderSettings::current().sun.get())
    if (sun->is_active_and_enabled() && sun->type == LightType::Directional) main = sun;
  if (!main) {
    // Starting below zero lets even a black light be chosen, and the strict comparison keeps the
    // first of equally bright ones.
    float best = -1.0f;
    for (Light* l : lights)
      if (l->type == LightType::Directional && luminance(l->final_color()) > best) {
        best = luminance(l->final_color());
        main = l;
      }
  }
  ctx.main_light = {};
  if (main) {
    ctx.main_light = {main, main->final_color()};
    // w = 0 marks a direction, and the vector points towards the light, hence the minus sign.
    ShaderGlobals::set_vector(id.main_light_pos, Vec4(-main->transform().forward(), 0.0f));
    ShaderGlobals::set_vector(id.main_light_color, Vec4(ctx.main_light.color, 1.0f));
  } else {
    // Without a main light the direction is still a valid unit vector and the black colour removes
    // its contribution, so shaders need no special case.
    ShaderGlobals::set_vector(id.main_light_pos, {0.0f, 1.0f, 0.0f, 0.0f});
    ShaderGlobals::set_vector(id.main_light_color, {0.0f, 0.0f, 0.0f, 0.0f});
  }

  // Cookie of the main light.
  Texture* cookie = main ? main->cookie.get() : nullptr;
  const bool cookies = cookie && ctx.asset->supports_light_cookies;
  ShaderGlobals::set_keyword("_LIGHT_COOKIES", cookies);
  if (cookies) {
    // Scales so that the cookie spans -1 to 1 across its size: with a size of 10 the factor is
    // 0.2, and a point 5 units off the axis lands on 1. A size of zero or less leaves units as
    // they are.
    const float s = main->cookie_size > 0.0f ? 2.0f / main->cookie_size : 1.0f;
    const Transform& lt = main->transform();
    const Mat4 to_world = glm::translate(Mat4(1.0f), lt.position()) * glm::mat4_cast(lt.rotation());
    ShaderGlobals::set_texture(id.cookie, cookie->handle());
    ShaderGlobals::set_matrix(id.world_to_light, glm::scale(Mat4(1.0f), Vec3(s, s, 1.0f)) * glm::inverse(to_world));
    ShaderGlobals::set_float(id.cookie_format, 0.0f);
  } else {
    ShaderGlobals::set_texture(id.cookie, {});
  }

  // Point and spot lights touching the view, nearest first.
  const auto planes = frustum_planes(ctx.view_projection);
  struct Cand {
    Light* l;
    float d2;
  };
  std::vector<Cand> cands;
  for (Light* l : lights) {
    // Directional lights other than the main one are not uploaded here. A range of zero is dropped
    // as well, which keeps the division by range squared further down valid.
    if (l == main || l->type == LightType::Directional || l->range <= 0.0f) continue;
    const Vec3 p = l->transform().position();
    // The light's reach is tested as a box around its range, so a light outside the view still
    // counts when it can touch something inside.
    if (!intersects(planes, Bounds{p, Vec3(l->range)})) continue;
    const Vec3 d = p - ctx.camera_position;
    // The squared distance sorts the same way as the distance and needs no square root.
    cands.push_back({l, glm::dot(d, d)});
  }
  std::stable_sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.d2 < b.d2; });
  // The upper limit of 8 matches the length of the arrays below, which are written by index. A
  // setting of 20 with eleven candidates still keeps only the eight nearest.
  const std::size_t max_lights = static_cast<std::size_t>(math::clamp(ctx.asset->max_additional_lights, 0, 8));
  if (cands.size() > max_lights) cands.resize(max_lights);
  // The arrays go up at full length with unused slots at neutral values; the separate count tells
  // how many are in use.
  std::vector<Vec4> pos(8, Vec4(0.0f)), col(8, Vec4(0.0f)), att(8, Vec4(0.0f)), spot(8, Vec4(0.0f, 0.0f, 1.0f, 0.0f));
  ctx.additional_lights.clear();
  for (std::size_t i = 0; i < cands.size(); ++i) {
    Light* l = cands[i].l;
    const Vec3 c = l->final_color();
    ctx.additional_lights.push_back({l, c});
    pos[i] = Vec4(l->transform().position(), 1.0f);
    col[i] = Vec4(c, 1.0f);
    // Meant for a cone factor of cos * scale + offset. Scale 0 and offset 1 make it 1 in every
    // direction, which is what a point light needs.
    float scale = 0.0f, offset = 1.0f;
    if (l->type == LightType::Spot) {
      const float outer = std::cos(math::clamp(l->spot_angle, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad);
      const float inner = std::cos(math::clamp(std::min(l->inner_spot_angle, l->spot_angle), 0.0f, 179.0f) * 0.5f * math::kDeg2Rad);
      // The factor becomes 0 at the outer cone and 1 at the inner one. For angles of 60 and 30
      // degrees the cosines are 0.866 and 0.966, giving a scale of about 10.01 and an offset of
      // about -8.67. The lower bound avoids dividing by zero when both angles are equal.
      scale = 1.0f / std::max(inner - outer, 1e-3f);
      offset = -outer * scale;
    }
    // x is the inverse squared range, 0.01 for a range of 10, so that squared distance times x
    // reaches 1 at the edge of the light.
    att[i] = {1.0f / (l->range * l->range), scale, offset, 0.0f};
    spot[i] = Vec4(l->transform().forward(), 0.0f);
  }
  ShaderGlobals::set_int(id.add_count, static_cast<int>(cands.size()));
  ShaderGlobals::set_vector_array(id.add_pos, std::move(pos));
  ShaderGlobals::set_vector_array(id.add_color, std::move(col));
  ShaderGlobals::set_vector_array(id.add_atten, std::move(att));
  ShaderGlobals::set_vector_array(id.add_spot, std::move(spot));
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void ForwardRenderer::draw_renderer(FrameContext& ctx, Renderer& r, Mesh& mesh, int submesh, Material& m, int pass,
                                    const PropertySheet* extra, const RenderState* state) {
  (void)ctx;
  const Ids& id = ids();
  // Values for this draw alone are passed with the bind, so the globals shared with other draws
  // stay untouched.
  PropertySheet sheet;
  // Particle billboards are built in world space; everything else draws through its transform.
  const Mat4 model = dynamic_cast<ParticleSystem*>(&r) ? Mat4(1.0f) : r.transform().local_to_world_matrix();
  sheet.set(id.object_to_world, model);
  sheet.set(id.world_to_object, glm::inverse(model));
  // With no earlier matrix the current one is used, so a new object shows no motion of its own.
  // Particles do the same, as their vertices are already in world space.
  sheet.set(id.prev_object_to_world,
            (r.has_previous_matrix && !dynamic_cast<ParticleSystem*>(&r)) ? r.previous_local_to_world : model);
  // Applied last so that the caller's values win; the shadow and projector stages pass their own
  // matrices this way.
  if (extra)
    for (const auto& [k, v] : extra->values()) sheet.set(k, v);
  // If the material cannot be bound, the mesh is not drawn with whatever state is left from the
  // draw before.
  if (!m.bind(device_, pass, &sheet, state)) return;
  mesh.draw(device_, submesh);
}

// Called at the start of each drawing stage, because passes and prepasses in between may have
// bound other targets.
void ForwardRenderer::bind_camera_targets(FrameContext& ctx) {
  FramebufferDesc fb;
  fb.colors[0].texture = ctx.current_color;
  fb.depth.texture = ctx.targets->depth;
  device_.bind_render_targets(fb);
}

// Collects the visible meshes and particle systems whose material has a "Forward" pass and a queue
// within the inclusive range, sorts them and draws them.
void ForwardRenderer::draw_queue(FrameContext& ctx, int min_queue, int max_queue, bool back_to_front) {
  struct Item {
    Renderer* r;
    Mesh* mesh;
    int submesh;
    Material* mat;
    int pass;
    int queue;
    float dist;
  };
  std::vector<Item> items;
  for (Renderer* r : ctx.visible) {
    const float dist = glm::length(r->world_bounds().center - ctx.camera_position);
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      Mesh* mesh = mr->drawn_mesh();
      if (!mesh || mr->material_count() == 0) continue;
      const int subs = std::max(1, mesh->submesh_count());
      for (int s = 0; s < subs; ++s) {
        Material* m = mr->material_at(std::min(s, mr->material_count() - 1));
        if (!m) continue;
        const int q = m->render_queue();
        if (q < min_queue || q > max_queue) continue;
        const int pass = m->find_pass("Forward");
        if (pass < 0) continue;
        items.push_back({r, mesh, s, m, pass, q, dist});
      }
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
      Material* m = ps->shared_material();
      if (!m) continue;
      const int q = m->render_queue();
      if (q < min_queue || q > max_queue) continue;
      const int pass = m->find_pass("Forward");
      if (pass < 0) continue;
      // The null mesh marks a particle system. Its geometry is built only when the item's turn
      // comes to be drawn.
      items.push_back({r, nullptr, 0, m, pass, q, dist});
    }
  }
  // The queue comes first in both modes. Blending needs the farthest surface drawn first, with
  // sorting_order overruling distance; opaque surfaces go nearest first so that the depth test can
  // reject hidden pixels early.
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (back_to_front) {
      if (a.r->sorting_order != b.r->sorting_order) return a.r->sorting_order < b.r->sorting_order;
      return a.dist > b.dist;
    }
    if (a.dist != b.dist) return a.dist < b.dist;
    return a.mat < b.mat;
  });
  for (const Item& it : items) {
    Mesh* mesh = it.mesh;
    // Only the particle branch stores a null mesh, which makes the static_cast valid. The camera
    // position is passed in, so the mesh is built separately for each camera.
    if (!mesh) mesh = static_cast<ParticleSystem*>(it.r)->build_mesh(ctx.camera_position);
    draw_renderer(ctx, *it.r, *mesh, it.submesh, *it.mat, it.pass);
  }
}

// Draws the main light's depth map for this camera and publishes the values needed to sample it.
// The single map is overwritten by the next camera, so it is valid only during this one's turn.
void ForwardRenderer::stage_shadows(FrameContext& ctx) {
  // Keywords are global and persist, so they are switched off first. A return along the way then
  // leaves this camera without shadows instead of with the previous one's.
  ShaderGlobals::disable_keyword("_MAIN_LIGHT_SHADOWS");
  ShaderGlobals::disable_keyword("_SHADOWS_SOFT");
  ctx.shadow_map = {};
  Light* light = ctx.main_light.light;
  // Shadows beyond the far plane could not be seen, so the smaller distance gives the map more
  // detail.
  const float distance = std::min(ctx.asset->shadow_distance, ctx.camera->far_clip);
  if (!light || !light->casts_shadows() || distance <= 0.0f) {
    ShaderGlobals::set_texture(ids().shadowmap, {});
    return;
  }
  const ShadowResolution tier =
      light->shadow_resolution == ShadowResolution::FromQuality ? ctx.asset->main_light_shadow_resolution : light->shadow_resolution;
  // The wanted size is capped by what the device can allocate.
  const int size = std::min(shadow_map_size(tier), device_.caps().max_texture_size);
  // The map is recreated only when the size changes or the texture is gone; cameras that use the
  // same size share it.
  if (size != shadow_map_size_ || !device_.is_alive(shadow_map_)) {
    device_.release(shadow_map_);
    TextureDesc d;
    d.width = d.height = size;
    d.format = TextureFormat::Depth32F;
    d.sampler.filter = FilterMode::Point;
    d.name = "_MainLightShadowmapTexture";
    shadow_map_ = device_.create_texture(d);
    shadow_map_size_ = size;
  }

  // An orthographic box around the part of the view the shadows cover.
  const Camera& cam = *ctx.camera;
  const float aspect = static_cast<float>(ctx.width) / static_cast<float>(ctx.height);
  // Half the height of the view at the shadow distance. The clamp on the angle keeps the tangent
  // finite and positive.
  const float half_h = std::tan(math::clamp(cam.field_of_view, 1.0f, 170.0f) * 0.5f * math::kDeg2Rad) * distance;
  // The sphere around the box from the camera to `distance`, as wide as the view at its far end.
  const float radius = 0.5f * std::sqrt(distance * distance + 4.0f * half_h * half_h * (1.0f + aspect * aspect));
  const Vec3 center = ctx.camera_position + ctx.camera_forward * (distance * 0.5f);
  // When the light points almost straight up or down, Y would be nearly parallel to it and give no
  // usable up vector, so Z takes its place.
  const Vec3 dir = light->transform().forward();
  // Snap the centre to whole texels along the light's axes, so the shadow does not crawl.
  const Quat rot = math::look_rotation(dir, std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
  // World size of one shadow texel: a radius of 47.9 and a map of 2048 give about 0.047.
  const float texel = 2.0f * radius / static_cast<float>(size);
  // Into the light's axes, down to a multiple of the texel, and back to world space. With a texel
  // of 0.05, a coordinate of 1.23 becomes 24 * 0.05 = 1.2.
  Vec3 local = glm::inverse(rot) * center;
  local = glm::floor(local / texel) * texel;
  const Vec3 snapped = rot * local;
  // The eye sits two radii in front of the centre and the depth range is four radii, so the
  // covered sphere fills the middle half. The spare radius on the light's side holds casters that
  // stand outside the sphere but throw shadows into it.
  const Vec3 eye = snapped - dir * (radius * 2.0f);
  const Mat4 view = glm::inverse(glm::translate(Mat4(1.0f), eye) * glm::mat4_cast(rot) * kFlipZ);
  const Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.0f, radius * 4.0f);
  const Mat4 lvp = proj * view;

  FramebufferDesc fb;
  fb.depth.texture = shadow_map_;
  if (!device_.bind_render_targets(fb)) return;
  device_.clear(ClearDepth, {}, 1.0f);
  // The light's matrix is passed per draw, so the camera's global matrix needs no restoring
  // afterwards.
  PropertySheet extra;
  extra.set(ids().matrix_vp, lvp);
  const auto planes = frustum_planes(lvp);
  // Goes through all mesh renderers of the world instead of ctx.visible, because an object outside
  // the view can still cast a shadow into it.
  for (MeshRenderer* r : ctx.world->find_all<MeshRenderer>()) {
    if (!r->is_active_and_enabled() || !r->cast_shadows) continue;
    Mesh* mesh = r->drawn_mesh();
    if (!mesh || r->material_count() == 0) continue;
    if (!intersects(planes, r->world_bounds())) continue;
    const int subs = std::max(1, mesh->submesh_count());
    for (int s = 0; s < subs; ++s) {
      Material* m = r->material_at(std::min(s, r->material_count() - 1));
      // Queues above 2500 count as transparent and cast no shadow, the same limit that separates
      // the opaque and transparent stages.
      if (!m || m->render_queue() > 2500) continue;
      const int pass = m->find_pass("ShadowCaster");
      if (pass >= 0) draw_renderer(ctx, *r, *mesh, s, *m, pass, &extra);
    }
  }

  ctx.shadow_map = shadow_map_;
  ctx.world_to_shadow = kClipToUV * lvp;
  const float depth_range = radius * 4.0f;
  // World units turned into the map's 0..1 depth. With a light bias of 0.05, a texel of 0.047 and
  // a range of 191.5 this is about 0.0005. Adding one texel keeps some bias even when the light's
  // own is zero.
  const float bias = (std::max(light->shadow_bias, 0.0f) + texel) / depth_range;
  ShaderGlobals::set_texture(ids().shadowmap, shadow_map_);
  ShaderGlobals::set_matrix(ids().world_to_shadow, ctx.world_to_shadow);
  // The receiver's offset along its normal is the light's normal bias in texels; the shader adds
  // a depth bias that grows with the surface's slope to the light, in units of one texel.
  const float normal_offset = std::max(light->shadow_normal_bias, 0.0f) * texel;
  ShaderGlobals::set_vector(ids().shadow_params,
                            {math::clamp01(light->shadow_strength), bias, normal_offset, texel / depth_range});
  const float s = static_cast<float>(size);
  ShaderGlobals::set_vector(ids().shadowmap_size, {1.0f / s, 1.0f / s, s, s});
  // Switched on last, when the map and all its parameters are in place.
  ShaderGlobals::enable_keyword("_MAIN_LIGHT_SHADOWS");
  ShaderGlobals::set_keyword("_SHADOWS_SOFT", light->shadows == LightShadows::Soft && ctx.asset->supports_soft_shadows);
}

// Shared by the depth, normals and motion passes. Items are drawn in visible order without
// sorting, since the depth test settles what remains.
void ForwardRenderer::draw_opaques_with_pass(FrameContext& ctx, const char* tag, bool depth_write) {
  for (Renderer* r : ctx.visible) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr) continue;
    Mesh* mesh = mr->drawn_mesh();
    if (!mesh || mr->material_count() == 0) continue;
    for (int s = 0; s < std::max(1, mesh->submesh_count()); ++s) {
      Material* m = mr->material_at(std::min(s, mr->material_count() - 1));
      if (!m || !m->shader() || m->render_queue() > 2500) continue;
      const int pass = m->find_pass(tag);
      if (pass < 0) continue;  // materials without the pass are skipped silently
      // Starts from the material's own state and replaces only the depth test and write. LessEqual
      // lets a surface pass against the depth it wrote itself earlier, which the motion pass
      // needs.
      RenderState st = m->shader()->resolve_state(pass, nullptr, &m->properties());
      st.depth_test = CompareFunction::LessEqual;
      st.depth_write = depth_write;
      draw_renderer(ctx, *r, *mesh, s, *m, pass, nullptr, &st);
    }
  }
}

// Optional prepass. When normals are wanted they take priority, because that pass fills the depth
// as well and a separate depth pass would be redundant.
void ForwardRenderer::stage_depth_normals(FrameContext& ctx) {
  CameraTargets& t = *ctx.targets;
  if (ctx.want_normals) {
    ensure_normals(ctx);
    FramebufferDesc fb;
    fb.colors[0].texture = t.normals;
    fb.depth.texture = t.depth;
    if (!device_.bind_render_targets(fb)) return;
    // Zero normals mark pixels that no opaque surface covers.
    device_.clear(ClearColor | ClearDepth, {0, 0, 0, 0}, 1.0f);
    draw_opaques_with_pass(ctx, "DepthNormals", true);
    ctx.normals = t.normals;
    ShaderGlobals::set_texture(ids().normals, t.normals);
  } else if (ctx.want_early_depth) {
    FramebufferDesc fb;
    fb.depth.texture = t.depth;
    if (!device_.bind_render_targets(fb)) return;
    device_.clear(ClearDepth, {}, 1.0f);
    draw_opaques_with_pass(ctx, "DepthOnly", true);
  }
  // The opaques clear and redraw the depth; this copy serves the passes before the skybox.
  if (ctx.want_early_depth) {
    device_.copy_texture(t.depth, t.depth_copy);
    ShaderGlobals::set_texture(ids().camera_depth, t.depth_copy);
  }
}

// Runs after the transparents, yet the depth it tests against also served the opaques, so motion
// belongs to visible opaque surfaces. The texture is made on the first frame that needs it.
void ForwardRenderer::stage_motion_vectors(FrameContext& ctx) {
  if (!ctx.want_motion_vectors) return;
  CameraTargets& t = *ctx.targets;
  if (!device_.is_alive(t.motion)) {
    TextureDesc d;
    d.width = t.width;
    d.height = t.height;
    d.format = TextureFormat::RG16F;
    d.sampler.filter = FilterMode::Point;
    d.name = "_MotionVectorTexture";
    t.motion = device_.create_texture(d);
  }
  FramebufferDesc fb;
  fb.colors[0].texture = t.motion;
  fb.depth.texture = t.depth;
  if (!device_.bind_render_targets(fb)) return;
  // Pixels that nothing draws into keep zero motion. The depth is not cleared, as the test depends
  // on it.
  device_.clear(ClearColor, {0, 0, 0, 0});
  // Against the opaque depth, without writing it: only the visible surface of each pixel.
  draw_opaques_with_pass(ctx, "MotionVectors", false);
  ctx.motion_vectors = t.motion;
  ShaderGlobals::set_texture(ids().motion, t.motion);
}

// Blends the current image with the accumulated history and makes the result current. It needs
// ctx.motion_vectors, so it has to run after the motion stage.
void ForwardRenderer::temporal_aa(FrameContext& ctx) {
  CameraTargets& t = *ctx.targets;
  if (!taa_shader_) taa_shader_ = Shader::find("Hidden/TemporalAA");
  Shader* taa = taa_shader_.get();
  if (!taa) {
    log::once("renderer-no-taa", LogLevel::Error, "ForwardRenderer: shader 'Hidden/TemporalAA' not found; temporal AA skipped");
    return;
  }
  // The history and the resolve target are created together, because the shader reads one while it
  // writes the other.
  if (!device_.is_alive(t.history)) {
    TextureDesc d;
    d.width = t.width;
    d.height = t.height;
    d.format = t.color_format;
    d.name = "_HistoryTexture";
    t.history = device_.create_texture(d);
    d.name = "_TaaResolve";
    t.taa_out = device_.create_texture(d);
    t.history_valid = false;
  }
  // With no usable history the current image becomes the first one and is shown unfiltered.
  // Blending starts in the next frame.
  if (!t.history_valid) {
    device_.copy_texture(ctx.current_color, t.history);
    t.history_valid = true;
    return;
  }
  FramebufferDesc fb;
  fb.colors[0].texture = t.taa_out;
  if (!device_.bind_render_targets(fb)) return;
  // One value per quality step: quality 3 sends 0.9, and a setting of 9 is clamped to step 4 and
  // sends 0.93.
  static const float kFeedback[5] = {0.8f, 0.85f, 0.88f, 0.9f, 0.93f};
  const int q = math::clamp(ctx.camera->taa_quality, 0, 4);
  PropertySheet sheet;
  sheet.set(ids().blit_source, ctx.current_color);
  sheet.set(ids().blit_scale_bias, Vec4(1.0f, 1.0f, 0.0f, 0.0f));
  sheet.set(ids().history, t.history);
  sheet.set(ids().motion, ctx.motion_vectors);
  sheet.set(ids().taa_params, Vec4(kFeedback[q], static_cast<float>(q), 0.0f, 0.0f));
  Shader::BindOptions o;
  o.per_draw = &sheet;
  if (!taa->bind(device_, 0, o)) return;
  device_.draw_procedural(PrimitiveTopology::Triangles, 3);
  // The history is taken before depth of field, motion blur and tone mapping, so those effects do
  // not build up from frame to frame.
  device_.copy_texture(t.taa_out, t.history);
  ctx.current_color = t.taa_out;
}

void ForwardRenderer::stage_opaques(FrameContext& ctx) {
  // The probe is read here, not at camera start: a pass before the opaques may rebuild it.
  upload_ambient();
  bind_camera_targets(ctx);
  const Camera& cam = *ctx.camera;
  const Color bg = gamma_to_linear(cam.background_color);
  switch (cam.clear_flags) {
    // The skybox case clears the colour too, so the background is defined even when no sky
    // material is set and stage_skybox returns early.
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: device_.clear(ClearColor | ClearDepth, bg.vec4(), 1.0f); break;
    case CameraClearFlags::Depth: device_.clear(ClearDepth, {}, 1.0f); break;
    case CameraClearFlags::Nothing: break;
  }
  // Ends at 2500 and the transparents start at 2501, so each queue value belongs to exactly one of
  // the two stages.
  draw_queue(ctx, INT_MIN, 2500, false);
}

// Draws the opaque meshes inside each projector's frustum a second time, using the projector's
// material on top of the finished opaque image.
void ForwardRenderer::stage_projectors(FrameContext& ctx) {
  std::vector<Projector*> projectors;
  for (Projector* p : ctx.world->find_all<Projector>())
    if (p->is_active_and_enabled() && p->material) projectors.push_back(p);
  if (projectors.empty()) return;
  bind_camera_targets(ctx);
  for (Projector* p : projectors) {
    Material* m = p->material.get();
    const Mat4 pv = p->view_matrix();
    const Mat4 pvp = p->projection_matrix() * pv;
    const auto planes = frustum_planes(pvp);
    PropertySheet extra;
    // Takes a world position to 0..1 texture coordinates in the projector's view, after the divide
    // by w.
    extra.set(ids().projector, kClipToUV * pvp);
    // z becomes the distance from the projector as a fraction of its far plane: with far 20, a
    // point 10 ahead has view z = -10 and gets 0.5. The minimum prevents a division by zero.
    extra.set(ids().projector_clip, glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f / std::max(p->far_clip, 1e-3f))) * pv);
    for (Renderer* r : ctx.visible) {
      auto* mr = dynamic_cast<MeshRenderer*>(r);
      if (!mr || p->ignore_layers.contains(r->object().layer())) continue;
      Mesh* mesh = mr->drawn_mesh();
      // The renderer's own material only decides whether it receives the projection; the draw
      // below uses the projector's.
      Material* own = mr->shared_material();
      if (!mesh || !own || own->render_queue() > 2500) continue;
      if (!intersects(planes, r->world_bounds())) continue;
      for (int s = 0; s < std::max(1, mesh->submesh_count()); ++s) draw_renderer(ctx, *r, *mesh, s, *m, 0, &extra);
    }
  }
}

// Follows the opaques and uses the camera's global matrices, unlike draw_skybox_list, which sets
// its own. The three vertices come without a mesh.
void ForwardRenderer::stage_skybox(FrameContext& ctx) {
  if (ctx.camera->clear_flags != CameraClearFlags::Skybox) return;
  Material* sky = RenderSettings::current().skybox.get();
  if (!sky || !sky->shader()) return;
  bind_camera_targets(ctx);
  if (sky->bind(device_, 0)) device_.draw_procedural(PrimitiveTopology::Triangles, 3);
}

// Done for every camera, requested or not. A copy is needed because the transparents sample depth
// while the attachment is still bound. It replaces an early copy made from the prepass.
void ForwardRenderer::stage_copy_depth(FrameContext& ctx) {
  device_.copy_texture(ctx.targets->depth, ctx.targets->depth_copy);
  ShaderGlobals::set_texture(ids().camera_depth, ctx.targets->depth_copy);
}

void ForwardRenderer::stage_transparents(FrameContext& ctx) {
  bind_camera_targets(ctx);
  draw_queue(ctx, 2501, INT_MAX, true);
}

// Draws src over the target and viewport that are already bound, so the caller must bind them
// first. Values in extra override the defaults.
void ForwardRenderer::blit(TextureHandle src, const std::string& pass_name, bool encode_srgb, const PropertySheet* extra) {
  if (!blit_shader_) {
    log::once("renderer-no-blit", LogLevel::Error, "ForwardRenderer: shader 'Hidden/Blit' not found; nothing reaches the output");
    return;
  }
  const int pass = blit_shader_->find_pass(pass_name);
  PropertySheet sheet;
  sheet.set(ids().blit_source, src);
  // Scale 1 and offset 0: the whole source is used.
  sheet.set(ids().blit_scale_bias, Vec4(1.0f, 1.0f, 0.0f, 0.0f));
  if (extra)
    for (const auto& [k, v] : extra->values()) sheet.set(k, v);
  std::set<std::string, std::less<>> keywords;
  if (encode_srgb) keywords.insert("_LINEAR_TO_SRGB_CONVERSION");
  Shader::BindOptions o;
  o.per_draw = &sheet;
  // The sRGB keyword is passed with this bind only, so it does not stay on for other blits.
  o.material_keywords = &keywords;
  if (blit_shader_->bind(device_, pass, o)) device_.draw_procedural(PrimitiveTopology::Triangles, 3);
}

// The order is temporal AA, then depth of field and motion blur, then tone mapping, so the effects
// work on the HDR values. Without HDR there is nothing to tone map and the current image goes on
// as it is.
void ForwardRenderer::stage_post(FrameContext& ctx) {
  // When another mode is active the history is marked invalid. Switching temporal AA back on then
  // starts from a new image instead of blending in an old one.
  if (ctx.camera->anti_aliasing == AntiAliasing::Temporal) temporal_aa(ctx);
  else ctx.targets->history_valid = false;
  post_effects(ctx);
  if (!ctx.hdr) return;
  FramebufferDesc fb;
  fb.colors[0].texture = ctx.targets->post;
  if (!device_.bind_render_targets(fb)) return;
  PropertySheet extra;
  // Exposure is given in stops: 1 doubles the brightness and -1 halves it. Without an active
  // adjustment the value is left out of the sheet.
  if (ctx.volume_stack)
    if (const auto* ca = ctx.volume_stack->get<ColorAdjustments>(); ca && ca->is_active())
      extra.set(ids().exposure, std::exp2(ca->post_exposure.value()));
  blit(ctx.current_color, "Tonemap", false, &extra);
  ctx.current_color = ctx.targets->post;
}

// Depth of field runs first, then motion blur on its result. Both alternate between two textures,
// since a pass cannot read the texture it is drawing into.
void ForwardRenderer::post_effects(FrameContext& ctx) {
  if (!ctx.volume_stack) return;
  const auto* dof = ctx.volume_stack->get<DepthOfField>();
  const auto* blur = ctx.volume_stack->get<MotionBlur>();
  const bool want_dof = dof && dof->is_active();
  const bool want_blur = blur && blur->is_active();
  if (!want_dof && !want_blur) return;
  if (!post_shader_) post_shader_ = Shader::find("Hidden/PostProcess");
  if (!post_shader_) {
    log::once("renderer-no-post", LogLevel::Error,
              "ForwardRenderer: shader 'Hidden/PostProcess' not found; depth of field and motion blur skipped");
    return;
  }
  CameraTargets& t = *ctx.targets;
  // The second texture of the pair has the same format as the camera's colour, so HDR values
  // survive the effects.
  if (!device_.is_alive(t.post_temp)) {
    TextureDesc d;
    d.width = t.width;
    d.height = t.height;
    d.format = t.color_format;
    d.name = "_PostTempTexture";
    t.post_temp = device_.create_texture(d);
  }
  // Draws `pass` from the current colour into `dst`.
  auto draw = [&](const char* pass, TextureHandle src, TextureHandle dst, const PropertySheet& params) {
    // Returns whether something was drawn. Callers move current_color only on true, so a failed
    // effect leaves the previous image in use.
    FramebufferDesc fb;
    fb.colors[0].texture = dst;
    if (!device_.bind_render_targets(fb)) return false;
    // Works on a copy because the caller reuses params for the second Gaussian pass.
    PropertySheet sheet = params;
    sheet.set(ids().blit_source, src);
    sheet.set(ids().blit_scale_bias, Vec4(1.0f, 1.0f, 0.0f, 0.0f));
    sheet.set(ids().camera_depth, t.depth_copy);
    Shader::BindOptions o;
    o.per_draw = &sheet;
    if (!post_shader_->bind(device_, post_shader_->find_pass(pass), o)) return false;
    device_.draw_procedural(PrimitiveTopology::Triangles, 3);
    return true;
  };
  // The colour that is not current (the camera target is free once post-processing starts).
  auto other = [&] { return ctx.current_color == t.post_temp ? t.color : t.post_temp; };
  if (want_dof) {
    PropertySheet p;
    if (dof->mode.value() == DepthOfFieldMode::Gaussian) {
      // The end is kept at least 0.001 beyond the start, so the ramp between them has a width:
      // start 10 and end 5 become 10 and 10.001.
      p.set(ids().dof_params, Vec4(dof->gaussian_start.value(), std::max(dof->gaussian_end.value(), dof->gaussian_start.value() + 1e-3f),
                                   dof->gaussian_max_radius.value(), 0.0f));
      // Separable: across into the other target, then down back into the current one.
      const TextureHandle cur = ctx.current_color, tmp = other();
      // The second pass writes back into the texture the first one read, so current_color stays as
      // it was. If the first pass fails, the second is skipped and the image is left unchanged.
      if (draw("GaussianH", cur, tmp, p)) draw("GaussianV", tmp, cur, p);
    } else {
      p.set(ids().bokeh_params, Vec4(dof->focus_distance.value(), dof->aperture.value(), dof->focal_length.value(), 0.0f));
      const TextureHandle dst = other();
      // Bokeh is a single pass, so here the result stays in the other texture and that one becomes
      // current.
      if (draw("Bokeh", ctx.current_color, dst, p)) ctx.current_color = dst;
    }
  }
  if (want_blur) {
    // Samples by quality: setting 1 takes 8, and values outside 0 to 2 are clamped.
    static const float kSamples[3] = {4.0f, 8.0f, 16.0f};
    const int q = math::clamp(static_cast<int>(blur->quality.value()), 0, 2);
    PropertySheet p;
    p.set(ids().motion_params, Vec4(blur->intensity.value(), blur->max_length.value(), kSamples[q], 0.0f));
    // Inverse of the matrix without jitter, to match the previous view-projection, which is stored
    // without it too. Mixing the two kinds would show up as motion in a still image.
    p.set(ids().post_inv_vp, glm::inverse(ctx.view_projection));
    // Asked for again because depth of field may have switched textures: after a bokeh pass the
    // current one is post_temp, and the blur goes to the camera's colour target.
    const TextureHandle dst = other();
    if (draw("MotionBlur", ctx.current_color, dst, p)) ctx.current_color = dst;
  }
}

// Brings the current image to its destination, scaled from render size to the output rectangle.
// FXAA is done within this same draw instead of in a pass of its own.
void ForwardRenderer::stage_final(FrameContext& ctx) {
  if (Texture* tt = ctx.camera->target_texture.get()) {
    FramebufferDesc fb;
    fb.colors[0].texture = tt->handle();
    if (!device_.bind_render_targets(fb)) return;
    // Set after the target is bound, so the rectangle applies to this target. No sRGB keyword is
    // used on this path; it is left to the output framebuffer below.
    device_.set_viewport(ctx.output_rect);
    blit(ctx.current_color, ctx.camera->anti_aliasing == AntiAliasing::FastApproximate ? "FXAA" : "Blit", false);
    return;
  }
  device_.bind_framebuffer(ctx.output.framebuffer);
  // Limits the draw to the camera's own rectangle, so cameras can share one output side by side.
  device_.set_viewport(ctx.output_rect);
  const bool fxaa = ctx.camera->anti_aliasing == AntiAliasing::FastApproximate;
  blit(ctx.current_color, fxaa ? "FXAA" : "Blit", ctx.output.encode_srgb);
}

void ForwardRenderer::update_visibility(World& world) {
  (void)world;
  // Callbacks go in a stable order: first sight this frame (camera order, then lookup order).
  std::set<Renderer*> seen(seen_this_frame_.begin(), seen_this_frame_.end());
  // First the renderers that dropped out of view are told. The Ref yields null for one destroyed
  // since the last frame, and that one is skipped.
  for (const Ref<Renderer>& r : visible_last_frame_)
    if (Renderer* p = r.get(); p && !seen.count(p)) p->set_visible_this_frame(false);
  std::vector<Ref<Renderer>> now;
  std::set<Renderer*> added;
  // Keeps the first sight of each renderer. The set alone would order them by address, which can
  // change from run to run.
  for (Renderer* r : seen_this_frame_)
    if (added.insert(r).second) now.emplace_back(r);
  // Works through the Refs instead of raw pointers, because a callback may destroy a renderer that
  // comes later in the list.
  for (const Ref<Renderer>& r : now)
    if (Renderer* p = r.get()) p->set_visible_this_frame(true);
  // Stored after the callbacks, as the baseline for next frame's comparison.
  visible_last_frame_ = std::move(now);
}

}  // namespace engine::render
