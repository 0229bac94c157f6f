#pragma once
// The render context plays command buffers back on the GPU device, at once, in record order.
//
// Besides the plain translation of each command it keeps three rules the passes rely on:
//  - auto mips: a target whose description asks for auto-generated mips gets its chain rebuilt
//    after drawing into mip 0 ends (another texture is bound, it is copied or blitted from, or
//    the buffer ends), so the next sample or copy sees the new mips;
//  - self-blits: a blit whose source is attached to the bound target binds the black default
//    texture of the source's dimension instead;
//  - store actions: leaving a target whose store action was DontCare invalidates it.
// Temporary targets (get_temporary_rt) live in the context until released by id or until the
// camera ends; releasing an id that names no temporary does nothing.
//
// A context made without a device records instead of drawing: every command it is given, and
// every target bound through bind_target, is appended to recorded() in order, and the commands
// that change process-wide state (globals, keywords, view matrices) are applied as on a device.
// Pass and feature tests run whole frames through it without a GPU and compare the logs.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GpuDevice.h"
#include "engine/render/pipeline/CommandBuffer.h"
#include "engine/render/pipeline/RenderTarget.h"

namespace engine::render {

class ScriptableRenderer;
class Shader;

class RenderContext {
 public:
  explicit RenderContext(GpuDevice& device);
  // The recording context (no device).
  RenderContext();
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  // The device; only valid when has_device().
  GpuDevice& device() { return *device_; }
  bool has_device() const { return device_ != nullptr; }
  // Recording context: everything executed or bound so far, in order.
  const std::vector<Command>& recorded() const { return recorded_; }
  void clear_recorded() { recorded_.clear(); }
  // The renderer whose visible renderers the renderer lists draw; set per camera.
  void begin_camera(ScriptableRenderer* renderer);
  // Frees the temporaries and finishes pending mips.
  void end_camera();

  void execute(CommandBuffer& cmd);
  void execute_command(const Command& c);
  // Binds a target with load and store actions (what the renderer does before a pass runs).
  void bind_target(const FramebufferDesc& target, LoadAction color_load = LoadAction::Load,
                   StoreAction color_store = StoreAction::Store, LoadAction depth_load = LoadAction::Load,
                   StoreAction depth_store = StoreAction::Store);
  // Rebuilds the mips of every pending auto-mip target.
  void flush_mips();

  std::size_t temporary_count() const { return temporaries_.size(); }
  // Blits that bound the dummy source because their source was the target (tests, statistics).
  std::uint64_t dummy_source_blits() const { return dummy_source_blits_; }

 private:
  void leave_target();
  void flush_mips_except(const FramebufferDesc* keep);
  void flush_mips_of(TextureHandle t);
  void blit(const cmd::Blit& b);
  void record(const Command& c);

  GpuDevice* device_ = nullptr;
  std::vector<Command> recorded_;
  ScriptableRenderer* renderer_ = nullptr;
  std::shared_ptr<Shader> blit_shader_;
  std::vector<TextureHandle> pending_mips_;
  std::unordered_map<int, RTHandle> temporaries_;
  bool color_dont_care_ = false, depth_dont_care_ = false;
  int open_samples_ = 0;
  std::uint64_t dummy_source_blits_ = 0;
};

}  // namespace engine::render
