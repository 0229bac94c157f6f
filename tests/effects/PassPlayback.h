#pragma once
// Plays one camera's sorted pass queue as the renderer does, on either path: immediate (every
// set-up into one buffer, then every execute) or through a render graph (record every pass at its
// event, compile, run the set-up buffer, then every graph pass). The effects' recording tests use
// it so that both paths are driven the same way everywhere.

#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/RenderPass.h"

#include <cstdint>
#include <vector>

namespace effects::test {

// `renderer` gives the camera targets the graph imports (camera_color_target,
// camera_depth_target, scene_depth). Returns the compiled graph's passes (none on the immediate
// path). `g` may be kept across frames (pooled targets) or be a fresh graph.
template <class Renderer>
std::vector<engine::render::GraphPass> play_pass_queue(const std::vector<engine::render::ScriptableRenderPass*>& queue,
                                                       engine::render::RenderingData& data,
                                                       engine::render::RenderContext& context, Renderer& renderer,
                                                       bool graph, engine::render::RenderGraph& g,
                                                       std::uint64_t frame_index) {
  using namespace engine::render;
  CommandBuffer setup("Camera Setup");
  if (!graph) {
    for (auto* p : queue) p->on_camera_setup(setup, data);
    context.execute(setup);
    for (auto* p : queue) p->execute(context, data);
    return {};
  }
  g.begin(frame_index);
  FrameData fd;
  fd.camera = data.camera_data;
  fd.lights = data.light_data;
  fd.world = data.world;
  fd.volume_stack = data.volume_stack;
  fd.rendering = &data;
  fd.setup_cmd = &setup;
  fd.resources.active_color = g.import_dynamic("_CameraColorTexture", [&renderer] { return renderer.camera_color_target(); });
  fd.resources.active_depth = g.import_dynamic("_CameraDepthAttachment", [&renderer] { return renderer.camera_depth_target(); });
  fd.resources.camera_depth_texture = g.import_dynamic("_CameraDepthTexture", [&renderer] { return renderer.scene_depth(); });
  for (auto* p : queue) {
    g.set_recording_event(p->pass_event);
    p->record_render_graph(g, fd);
  }
  g.compile();
  context.execute(setup);
  for (std::size_t i = 0; i < g.passes().size(); ++i) g.execute_pass(i, context);
  std::vector<GraphPass> passes = g.passes();
  g.end();
  return passes;
}

}  // namespace effects::test
