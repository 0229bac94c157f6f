#pragma once
// The render graph: the second way a pass can record its work. While recording, a pass adds
// graph passes, each with a pass-data record it fills now and a static render function that
// reads the record later, when the graph executes:
//
//   struct TintData { Material* material; GraphTextureHandle color; };
//   static void run_tint(TintData& d, RenderGraphContext& ctx) {
//     blitter::blit_texture(ctx.cmd, ctx.texture(d.color), blitter::kIdentityScaleBias, d.material, 0);
//   }
//   void TintPass::record_render_graph(RenderGraph& graph, FrameData& frame) {
//     TintData* d = nullptr;
//     auto b = graph.add_raster_pass("Tint", d);
//     d->material = material_;
//     d->color = frame.resources.active_color;
//     b.set_render_attachment(d->color, 0, AccessReadWrite);
//     b.set_render_function(&run_tint);
//   }
//
// Per camera the renderer records every queued pass in queue order, compiles, then executes the
// graph's passes in the order they were added, each at the pass event of the pass that added
// it, between the built-in stages. Compilation culls a pass only when culling is allowed, it
// changes no global state, publishes nothing and writes nothing but transient textures that no
// later kept pass reads. Imported textures may be used without being declared.
//
// Transient textures (create_texture) are taken from a pool by name and description and kept
// from frame to frame, so a pass that reads last frame's transient of the same name sees it;
// textures of different names are never shared. A transient nobody asked for during a whole
// frame is freed.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/pipeline/CommandBuffer.h"
#include "engine/render/pipeline/RenderPass.h"
#include "engine/render/pipeline/RenderTarget.h"

namespace engine::render {

class RenderContext;
class RenderGraph;

enum AccessFlags : std::uint8_t { AccessNone = 0, AccessRead = 1, AccessWrite = 2, AccessReadWrite = 3 };

struct GraphTextureHandle {
  int index = -1;
  bool is_valid() const { return index >= 0; }
  friend bool operator==(const GraphTextureHandle&, const GraphTextureHandle&) = default;
};

struct GraphTextureDesc {
  int width = 1, height = 1;  // pixels
  TextureFormat format = TextureFormat::RGBA8;  // a depth format makes a depth texture
  std::string name;
  bool clear_buffer = false;  // cleared to clear_color (depth: 1) before its first use each frame
  Vec4 clear_color{0.0f};
  FilterMode filter = FilterMode::Point;
  WrapMode wrap = WrapMode::Repeat;
  int msaa_samples = 1;
  TextureDimension dimension = TextureDimension::Tex2D;
  int volume_depth = 1;
  bool use_mips = false;

  GraphTextureDesc() = default;
  // Size, format (the depth format for depth descriptions), samples and dimension of `d`.
  GraphTextureDesc(const RenderTargetDesc& d, std::string name);
  RenderTargetDesc target_desc() const;
  friend bool operator==(const GraphTextureDesc&, const GraphTextureDesc&) = default;
};

// The camera's textures as graph resources. active_color follows the camera colour at the time
// a pass runs (post-processing swaps it).
struct ResourceData {
  GraphTextureHandle active_color;
  GraphTextureHandle active_depth;          // the depth attachment
  GraphTextureHandle camera_depth_texture;  // "_CameraDepthTexture"
  GraphTextureHandle camera_normals_texture;  // invalid without a normals prepass
};

struct FrameData {
  ResourceData resources;
  CameraData camera;
  LightingData lights;
  World* world = nullptr;
  VolumeStack* volume_stack = nullptr;
  // The same camera as the immediate path sees it, and the camera's set-up buffer: what the
  // default recording of an immediate-only pass uses.
  RenderingData* rendering = nullptr;
  CommandBuffer* setup_cmd = nullptr;
};

class RenderGraphContext {
 public:
  RenderGraphContext(RenderGraph& graph, RenderContext& context, CommandBuffer& cmd)
      : cmd(cmd), render_context(context), graph_(graph) {}
  CommandBuffer& cmd;
  RenderContext& render_context;
  // The texture behind a graph handle now; missing for an invalid handle.
  RTHandle texture(GraphTextureHandle h) const;
  CommandBuffer& native_command_buffer() { return cmd; }

 private:
  RenderGraph& graph_;
};

// What the graph knows of one added pass (inspectable after recording).
struct GraphPass {
  enum class Kind : std::uint8_t { Raster, Unsafe };
  std::string name;
  int event = 0;
  Kind kind = Kind::Unsafe;
  std::vector<std::pair<GraphTextureHandle, std::uint8_t>> textures;  // declared use
  std::array<GraphTextureHandle, kMaxColorAttachments> color_attachments{};
  std::array<std::uint8_t, kMaxColorAttachments> color_access{};
  GraphTextureHandle depth_attachment;
  std::uint8_t depth_access = AccessNone;
  std::vector<RendererList> renderer_lists;
  std::vector<std::pair<GraphTextureHandle, int>> published;  // set as global textures after the pass
  bool global_state_changes = false;
  bool allow_culling = true;
  std::uint8_t inputs = PassInputNone;
  bool culled = false;
  std::string sampler;  // profiling scope name (empty: none of its own)

  bool writes(GraphTextureHandle h) const;
  bool reads(GraphTextureHandle h) const;
};

class RenderGraphBuilder {
 public:
  RenderGraphBuilder(RenderGraph& graph, std::size_t pass) : graph_(&graph), pass_(pass) {}
  RenderGraphBuilder& use_texture(GraphTextureHandle h, std::uint8_t access = AccessRead);
  RenderGraphBuilder& set_render_attachment(GraphTextureHandle h, int index, std::uint8_t access = AccessWrite);
  RenderGraphBuilder& set_render_attachment_depth(GraphTextureHandle h, std::uint8_t access = AccessWrite);
  RenderGraphBuilder& use_renderer_list(const RendererList& list);
  RenderGraphBuilder& allow_global_state_changes(bool allow);
  RenderGraphBuilder& allow_pass_culling(bool allow);
  RenderGraphBuilder& publish_global_texture(GraphTextureHandle h, int property_id);
  // PassInput flags the renderer must honour before this pass (the camera depth texture...).
  RenderGraphBuilder& request_input(std::uint8_t inputs);
  // A static function (no captures): it gets the pass's record and the context.
  template <class T> RenderGraphBuilder& set_render_function(void (*fn)(T&, RenderGraphContext&));

 private:
  RenderGraph* graph_;
  std::size_t pass_;
};

class RenderGraph {
 public:
  RenderGraph() = default;
  ~RenderGraph();
  RenderGraph(const RenderGraph&) = delete;
  RenderGraph& operator=(const RenderGraph&) = delete;

  // Adds a pass whose colour and depth attachments are bound before its render function.
  template <class T> RenderGraphBuilder add_raster_pass(std::string name, T*& data, const ProfilingSampler* sampler = nullptr) {
    return add_typed<T>(std::move(name), data, sampler, GraphPass::Kind::Raster);
  }
  // Adds a pass that binds what it needs itself through the native command buffer.
  template <class T> RenderGraphBuilder add_unsafe_pass(std::string name, T*& data, const ProfilingSampler* sampler = nullptr) {
    return add_typed<T>(std::move(name), data, sampler, GraphPass::Kind::Unsafe);
  }
  template <class T> RenderGraphBuilder add_pass(std::string name, T*& data, const ProfilingSampler* sampler = nullptr) {
    return add_unsafe_pass<T>(std::move(name), data, sampler);
  }

  // A persistent target as a graph resource; it resolves back to the handle when passes run.
  GraphTextureHandle import_texture(const RTHandle& handle);
  // A transient texture, reused from the pool by (name, description).
  GraphTextureHandle create_texture(const GraphTextureDesc& desc);
  // A resource whose texture is asked for when a pass runs (the renderer's camera targets).
  GraphTextureHandle import_dynamic(std::string name, std::function<RTHandle()> resolve);
  RTHandle resolve(GraphTextureHandle h) const;

  // --- the renderer's side
  void begin(std::uint64_t frame_index);
  void set_recording_event(int event) { event_ = event; }
  void compile();
  const std::vector<GraphPass>& passes() const { return passes_; }
  void execute_pass(std::size_t index, RenderContext& context);
  // Ends the camera: transients go back to the pool; ones unused for a frame are freed.
  void end();
  void release_all();
  std::size_t pooled_texture_count() const { return pool_.size(); }

 private:
  friend class RenderGraphBuilder;
  struct DataBox {
    virtual ~DataBox() = default;
  };
  template <class T> struct TypedBox : DataBox {
    T value{};
  };
  struct Resource {
    enum class Kind : std::uint8_t { Imported, Dynamic, Transient } kind = Kind::Imported;
    std::string name;
    RTHandle imported;
    std::function<RTHandle()> dynamic;
    GraphTextureDesc desc;
    int pool_index = -1;
    bool cleared = false;
  };
  struct Pooled {
    GraphTextureDesc desc;
    RTHandle handle;
    std::uint64_t last_used = 0;
    bool in_use = false;
  };
  struct PassRuntime {
    std::unique_ptr<DataBox> data;
    std::function<void(RenderGraphContext&)> run;
  };

  template <class T>
  RenderGraphBuilder add_typed(std::string name, T*& data, const ProfilingSampler* sampler, GraphPass::Kind kind) {
    auto box = std::make_unique<TypedBox<T>>();
    data = &box->value;
    GraphPass p;
    p.name = std::move(name);
    p.event = event_;
    p.kind = kind;
    if (sampler) p.sampler = sampler->name;
    passes_.push_back(std::move(p));
    runtime_.push_back(PassRuntime{std::move(box), {}});
    return RenderGraphBuilder(*this, passes_.size() - 1);
  }
  bool valid(GraphTextureHandle h) const { return h.index >= 0 && static_cast<std::size_t>(h.index) < resources_.size(); }
  void clear_transients_for(std::size_t pass, CommandBuffer& cmd);

  std::vector<GraphPass> passes_;
  std::vector<PassRuntime> runtime_;
  std::vector<Resource> resources_;
  std::vector<Pooled> pool_;
  std::uint64_t frame_ = 0;
  int event_ = 0;
};

template <class T>
RenderGraphBuilder& RenderGraphBuilder::set_render_function(void (*fn)(T&, RenderGraphContext&)) {
  auto& rt = graph_->runtime_[pass_];
  auto* box = dynamic_cast<RenderGraph::TypedBox<T>*>(rt.data.get());
  if (!box || !fn) {
    log::error("RenderGraph: pass '" + graph_->passes_[pass_].name +
               "' was given a render function for another pass-data type; it will not run");
    return *this;
  }
  rt.run = [fn, box](RenderGraphContext& ctx) { fn(box->value, ctx); };
  return *this;
}

}  // namespace engine::render
