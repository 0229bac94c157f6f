#pragma once
// Draws the UI's CPU draw list with OpenGL through the GPU device and the "UI" shader: one dynamic
// vertex and index buffer, a texture per sprite image and glyph atlas page (uploaded on first
// use, re-uploaded when its version changes, released after a while unused), and one draw per
// run of commands that share a texture. Vertices are in the list's screen pixels; an
// orthographic projection maps that screen onto whatever target is bound, so a UI laid out for
// the App's screen size fills an output of another size.

#include "engine/render/GpuDevice.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiRenderer.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine::render {
class ForwardRenderer;
class Material;
}  // namespace engine::render

namespace engine {

class UiGpuRenderer {
 public:
  // The device must outlive this object and be current when it is destroyed.
  explicit UiGpuRenderer(render::GpuDevice& device);
  ~UiGpuRenderer();
  UiGpuRenderer(const UiGpuRenderer&) = delete;
  UiGpuRenderer& operator=(const UiGpuRenderer&) = delete;

  // Draws onto the bound target (its viewport set), alpha-blended over what is there. With
  // `target_encodes_srgb` (an sRGB attachment) colours and sprite texels, which are display
  // values, are decoded to linear first so the target's encoding gives them back.
  void draw(const UiDrawList& list, bool target_encodes_srgb);
  // Builds the current runtime's world UI and draws it after the renderer's cameras every frame,
  // and lets ui::world_to_screen_point project through the renderer's cameras. This object must
  // stay alive while the renderer renders, or be detached first.
  void attach(render::ForwardRenderer& renderer);
  static void detach(render::ForwardRenderer& renderer);

  std::size_t texture_count() const { return textures_.size(); }
  // Frames an unused texture is kept before it is released.
  static constexpr std::uint64_t kTextureKeepFrames = 120;

 private:
  struct GpuTexture {
    render::TextureHandle handle;
    std::uint32_t version = 0;
    std::uint64_t last_used = 0;
  };
  render::TextureHandle texture_for(const UiTextureData* data, bool srgb);
  void evict_unused();

  render::GpuDevice& device_;
  std::shared_ptr<render::Material> material_;
  render::BufferHandle vertex_buffer_, index_buffer_;
  render::VertexArrayHandle vertex_array_;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;  // key: texture id * 2 + sRGB
  UiRenderer builder_;
  std::uint64_t frame_ = 0;
};

}  // namespace engine
