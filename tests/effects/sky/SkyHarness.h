/*
 * Sets up a small world holding a sky volume, a camera and a sun, points the sky feature at it,
 * and turns each rendered frame into text that tests can compare. A frame first blends the volumes
 * at the camera position, then lets the feature queue its passes, orders them by event, plays them
 * and describes what the context recorded. The constructor changes process-wide state (null render
 * targets, a format override, render settings, shader globals) which the destructor puts back, so
 * two harnesses must not be alive at once. Texture names carry over from frame to frame until they
 * are forgotten.
 */
#pragma once
// The sky feature driven the way the forward renderer drives it, without a GPU: a recording
// render context, placeholder render targets, a renderer whose camera targets are placeholders,
// a camera, lights and one global volume. One call renders one camera's frame through either
// recording path and returns what was queued and what was recorded, each command as a line of
// text (textures named T0, T1 ... in order of first appearance, so logs of separate runs compare).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/sky/AmbientProbePass.h"
#include "effects/sky/AtmosphericScatteringPass.h"
#include "effects/sky/Fog.h"
#include "effects/sky/PBSkyPostPass.h"
#include "effects/sky/PBSkyPrePass.h"
#include "effects/sky/PhysicallyBasedSky.h"
#include "effects/sky/PhysicallyBasedSkyQorv.h"
#include "effects/sky/SkyViewLUTPass.h"
#include "effects/sky/SkyVolumeTypes.h"
#include "effects/sky/VisualEnvironment.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/CameraGlobals.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/RenderFeature.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/Volume.h"
#include "engine/render/volume/VolumeManager.h"
#include "tests/effects/PassPlayback.h"

namespace effects::test {

using namespace engine;
using namespace engine::render;
using Sky = PhysicallyBasedSkyQorv;

// Camera targets that exist only as handles.
class PlaceholderRenderer : public ScriptableRenderer {
 public:
  // The size is fixed at 64 by 64. Changing the harness's width or height alters the camera
  // descriptor, not these targets.
  PlaceholderRenderer() {
    RenderTargetDesc c;
    c.width = c.height = 64;
    c.graphics_format = TextureFormat::RGBA16F;
    // The two handles must differ in index or generation, because the log names textures by that
    // pair and equal pairs would print as one texture.
    color = RTHandle::external(TextureHandle{90001, 90001}, c, "_CameraColorTexture");
    RenderTargetDesc d = c;
    d.set_depth_bits(32);
    depth = RTHandle::external(TextureHandle{90002, 90002}, d, "_CameraDepthAttachment");
  }
  // With has_color off this returns an empty handle, which lets a test run a frame for a camera
  // without a colour target.
  RTHandle camera_color_target() const override { return has_color ? color : RTHandle(); }
  RTHandle camera_depth_target() const override { return depth; }
  RTHandle normals_texture() const override { return {}; }
  RTHandle scene_depth() const override { return depth; }
  void draw_renderer_list(GpuDevice&, const RendererList&) override {}
  // One renderer serves all frames of a harness, so the queue is emptied before the feature adds
  // its passes again.
  void clear_queue() { queue_.clear(); }

  RTHandle color, depth;
  bool has_color = true;
};

// The result of one frame. The queue holds the names after sorting by event, and both queue and
// log are filled on either recording path.
struct SkyFrame {
  std::vector<std::string> queue;   // pass names in event order
  std::vector<std::string> log;     // everything the passes recorded, in order
  std::vector<GraphPass> graph;     // graph path: the passes as recorded
  // Lines of the log that start with `prefix`.
  std::vector<std::string> lines(const std::string& prefix) const {
    // The match is on leading characters, so "global _A" also finds "global _AB = 1". End the
    // prefix with " =" to pin one property.
    std::vector<std::string> out;
    for (const auto& l : log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  int count(const std::string& prefix) const { return static_cast<int>(lines(prefix).size()); }
};

// Owns the runtime, the volume stack, the fallback material and the feature. The raw pointers to
// volume, components, camera and sun refer to things inside the runtime's world and are valid as
// long as rt is.
class SkyHarness {
 public:
  SkyHarness() {
    // Switched on first and off last, so the whole life of the runtime and the feature falls
    // inside it.
    set_null_render_targets(true);
    // As on a desktop GL device, the tables' packed float format can be rendered to.
    SystemInfo::overrides().format_supported = [](TextureFormat f, FormatUsage u) -> std::optional<bool> {
      // Forces the answer for this one pair of format and usage. The empty optional leaves other
      // queries without an override.
      if (f == TextureFormat::R11G11B10F && u == FormatUsage::Render) return true;
      return std::nullopt;
    };
    register_volume_types();
    register_sky_volume_types();
    RenderSettings::reset();
    ShaderGlobals::clear();
    rt = std::make_unique<Runtime>();
    manager = &rt->world().service<VolumeManager>();
    stack = manager->create_stack();

    Object* v = rt->world().create_object("Sky Volume");
    volume = v->add_component<Volume>();
    env = volume->profile.add<VisualEnvironment>();
    pbr = volume->profile.add<PhysicallyBasedSky>();
    // Fog is in the profile from the start but stays off until set_fog(true), since its enabled
    // parameter defaults to false.
    fog = volume->profile.add<Fog>();
    set_sky_type(4);

    Object* c = rt->world().create_object("Camera");
    c->transform().set_position({0.0f, 2.0f, 0.0f});
    // The target has the camera's own height of 2, so the view is level and runs along +Z.
    c->transform().look_at({0.0f, 2.0f, 10.0f});
    camera = c->add_component<Camera>();

    Object* s = rt->world().create_object("Sun");
    sun = s->add_component<Light>();
    sun->shadows = LightShadows::Soft;
    // The forward vector dips about 66 degrees below the horizon: atan(1 / sqrt(0.2² + 0.4²)) =
    // atan(2.236).
    sun->transform().set_forward(glm::normalize(Vec3(0.2f, -1.0f, 0.4f)));
    RenderSettings::current().sun = sun;

    // The feature and the render settings are handed the raw pointer, so this shared pointer has
    // to keep the material alive until both have been reset.
    fallback = Material::create(Shader::find("Skybox/Procedural"), "Fallback Sky");
    feature = std::make_unique<Sky>();
    feature->m_Shader = Shader::find(Sky::k_PbrSkyShaderName);
    feature->m_LutShader = Shader::find(Sky::k_PbrSkyLutShaderName);
    feature->m_Precomputation = Sky::PrecomputationQualityMode::Low;
    feature->m_FallbackSkyMaterial = fallback.get();
    RenderSettings::current().skybox = fallback.get();
  }
  ~SkyHarness() {
    // The feature is disposed while the runtime still exists, and the stack goes before the
    // runtime because the manager that created it is a service of that world.
    if (feature) feature->dispose();
    feature.reset();
    stack.reset();
    rt.reset();
    RenderSettings::reset();
    ShaderGlobals::clear();
    SystemInfo::reset_overrides();
    set_null_render_targets(false);
  }

  // Turns on the override state together with the value, so the parameter counts as set by this
  // volume and not as an untouched default.
  template <class P, class V> static void set(P& parameter, V value) {
    parameter.set_value(value);
    parameter.set_override_state(true);
  }
  void set_sky_type(int type) { set(env->skyType, type); }
  void set_space(VisualEnvironment::RenderingSpace s) { set(env->renderingSpace, s); }
  void set_ambient(VisualEnvironment::SkyAmbientMode m) { set(env->skyAmbientMode, m); }
  void set_fog(bool on) { set(fog->enabled, on); }

  // The light data the renderer would hand over: every active directional light, the main one
  // at `main_index` (-1 none; by default the sun when it is active).
  LightingData lights(int main_index = -2) const {
    // The list takes active lights of every type; the search for the sun below is what asks for a
    // directional one. Indices count active lights, so disabling one shifts those behind it.
    LightingData l;
    for (Light* light : Light::all_lights(rt->world()))
      if (light->is_active_and_enabled()) l.visible_lights.push_back({light, light->type, light->final_color()});
    // -2 means "look for the sun". The result stays -1 when the sun is disabled or is not
    // directional.
    if (main_index == -2) {
      l.main_light_index = -1;
      for (std::size_t i = 0; i < l.visible_lights.size(); ++i)
        if (l.visible_lights[i].light == sun && sun->type == LightType::Directional) l.main_light_index = static_cast<int>(i);
    } else {
      // Used as given, without a range check, so pass -1 or an index that exists in
      // visible_lights.
      l.main_light_index = main_index;
    }
    return l;
  }

  CameraData camera_data() const {
    CameraData c;
    c.camera = camera;
    c.camera_type = camera->camera_type;
    RenderTargetDesc& d = c.camera_target_descriptor;
    d.width = width;
    d.height = height;
    d.graphics_format = TextureFormat::RGBA16F;
    d.set_depth_bits(32);
    c.pixel_width = width;
    c.pixel_height = height;
    c.is_hdr = true;
    c.view = camera->world_to_camera_matrix();
    // Both sizes are converted before dividing, as integer division would turn 64 / 128 into 0.
    // The height must not be zero.
    c.projection = camera->projection_matrix(static_cast<float>(width) / static_cast<float>(height));
    c.non_jittered_projection = c.projection;
    c.world_space_camera_pos = camera->transform().position();
    return c;
  }

  // One camera frame. The pipeline's own camera globals are set first, as the renderer does.
  SkyFrame frame(bool graph, int main_index = -2) {
    SkyFrame out;
    // Parameter changes made since the last frame reach the stack here, so this has to come before
    // the feature reads it.
    manager->update(*stack, camera->transform().position());
    RenderingData data;
    data.camera_data = camera_data();
    data.light_data = lights(main_index);
    data.world = &rt->world();
    data.renderer = &renderer;
    data.volume_stack = stack.get();
    data.use_render_graph = graph;
    set_camera_globals(data.camera_data);

    renderer.clear_queue();
    if (feature->is_active()) feature->add_render_passes(renderer, data);
    // A copy, so sorting leaves the renderer's own queue in the order of insertion.
    std::vector<ScriptableRenderPass*> queue = renderer.active_render_pass_queue();
    // The sort is stable: passes with the same event keep the order in which the feature added
    // them.
    std::stable_sort(queue.begin(), queue.end(),
                     [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) { return a->pass_event < b->pass_event; });
    for (auto* p : queue) out.queue.push_back(p->name());

    // Drops the commands of earlier frames, so the log covers this frame alone.
    context.clear_recorded();
    // Advances on the graph path only. The first graph frame plays as 1, and direct frames in
    // between leave the number as it is.
    if (graph) ++frame_index;
    RenderGraph g;
    out.graph = play_pass_queue(queue, data, context, renderer, graph, g, frame_index);
    for (const Command& c : context.recorded()) out.log.push_back(describe(c));
    return out;
  }

  // Textures by first appearance in one log: T0, T1 ...; none is "-".
  std::string tex(TextureHandle t) {
    if (!t.is_set()) return "-";
    // The generation is part of the key, so a slot reused for a new texture gets a new name.
    const auto key = std::make_pair(t.index, t.generation);
    auto it = names_.find(key);
    if (it == names_.end()) it = names_.emplace(key, "T" + std::to_string(names_.size())).first;
    return it->second;
  }
  // Call this between two logs of the same harness that are to be compared, so that numbering
  // starts at T0 again.
  void forget_names() { names_.clear(); }

  // Naming is a side effect of printing: a texture gets its number when it is first streamed, so
  // the order of output within a command decides the numbers.
  std::string describe(const Command& c) {
    std::ostringstream o;
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, cmd::SetRenderTarget>) {
            o << "target";
            // Unset colour slots are skipped without a mark, so the text does not show which slot
            // a texture was bound to.
            for (const Attachment& a : x.target.colors)
              if (a.texture.is_set()) o << ' ' << tex(a.texture) << ':' << a.mip << ':' << a.layer;
            if (x.target.depth.texture.is_set()) o << " depth " << tex(x.target.depth.texture);
            o << " load " << static_cast<int>(x.color_load) << " store " << static_cast<int>(x.color_store);
          } else if constexpr (std::is_same_v<T, cmd::SetGlobal>) {
            o << "global " << shader_property_name(x.id) << " = " << value(x.value);
          } else if constexpr (std::is_same_v<T, cmd::SetKeyword>) {
            o << "keyword " << x.keyword << (x.enabled ? " on" : " off");
          } else if constexpr (std::is_same_v<T, cmd::SetViewMatrix>) {
            o << "view " << matrix(x.view);
          } else if constexpr (std::is_same_v<T, cmd::Blit>) {
            const Material* m = x.material.get();
            o << "blit " << (m ? m->name() : std::string("copy")) << " pass " << x.pass << " src " << tex(x.source);
          } else if constexpr (std::is_same_v<T, cmd::DrawRendererList>) {
            o << "list " << (x.list.kind == RendererList::Kind::Skybox ? "skybox " + matrix(x.list.view) : "renderers");
          } else if constexpr (std::is_same_v<T, cmd::CopyTexture>) {
            o << "copy " << tex(x.source) << " > " << tex(x.destination);
          } else if constexpr (std::is_same_v<T, cmd::BeginSample>) {
            o << "begin " << x.name;
          } else if constexpr (std::is_same_v<T, cmd::EndSample>) {
            o << "end " << x.name;
          } else {
            // Commands without a format of their own are logged by their variant index, so their
            // number and position still count in a comparison.
            o << "other " << c.index();
          }
        },
        c);
    return o.str();
  }
  std::string value(const ShaderValue& v) {
    std::ostringstream o;
    // Nine significant digits tell any two different floats apart.
    o.precision(9);
    if (const float* f = std::get_if<float>(&v)) o << *f;
    else if (const int* i = std::get_if<int>(&v)) o << "int " << *i;
    else if (const Vec4* x = std::get_if<Vec4>(&v)) o << '(' << x->x << ' ' << x->y << ' ' << x->z << ' ' << x->w << ')';
    else if (const Mat4* m = std::get_if<Mat4>(&v)) o << matrix(*m);
    else if (const TextureHandle* t = std::get_if<TextureHandle>(&v)) o << tex(*t);
    else o << "?";
    return o.str();
  }
  static std::string matrix(const Mat4& m) {
    std::ostringstream o;
    // Matrices get six digits, so differences beyond that do not show in the log.
    o.precision(6);
    o << '[';
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) o << (c || r ? " " : "") << m[c][r];
    o << ']';
    return o.str();
  }

  std::unique_ptr<Runtime> rt;
  VolumeManager* manager = nullptr;
  std::unique_ptr<VolumeStack> stack;
  Volume* volume = nullptr;
  VisualEnvironment* env = nullptr;
  PhysicallyBasedSky* pbr = nullptr;
  Fog* fog = nullptr;
  Camera* camera = nullptr;
  Light* sun = nullptr;
  std::shared_ptr<Material> fallback;
  std::unique_ptr<Sky> feature;
  PlaceholderRenderer renderer;
  RenderContext context;
  int width = 64, height = 64;

 private:
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> names_;
  std::uint64_t frame_index = 0;
};

}  // namespace effects::test
