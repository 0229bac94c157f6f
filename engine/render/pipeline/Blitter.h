#pragma once
// Full-screen blits, recorded into a command buffer. Every blit draws one triangle that covers
// the target (no vertex input) with the source bound as "_BlitSource" (sampled through the
// source's own filter) and "_BlitScaleBias" = (scale.xy, bias.zw) applied to the uv, which is
// (0,0) at the bottom-left. The camera's matrix globals are left alone.
//
// When the source is attached to the bound target (a pass drawing a table onto itself) the
// blit binds the black 1x1 texture of the source's dimension instead: sampling an attachment is
// a GL feedback loop, and the shader passes that do this never read the source.

#include "engine/core/Math.h"
#include "engine/render/pipeline/CommandBuffer.h"

namespace engine::render {

class Material;

namespace blitter {

inline const Vec4 kIdentityScaleBias{1.0f, 1.0f, 0.0f, 0.0f};

// Draws material pass `pass` from src into the bound target.
void blit_texture(CommandBuffer& cmd, const RTHandle& source, const Vec4& scale_bias, Material* material, int pass);
// Binds dst (colour, or depth for a depth-format handle) with the load and store actions, then
// draws material pass `pass` from src. Load Clear clears to (0,0,0,0) and depth 1 first.
void blit_camera(CommandBuffer& cmd, const RTHandle& source, const RTHandle& destination, LoadAction load,
                 StoreAction store, Material* material, int pass);
// The plain copy: level 0 of src, point-sampled (texelFetch), scaled to dst. Works across sizes
// and from a depth source into a colour target (R32F) or a depth target.
void blit_camera_copy(CommandBuffer& cmd, const RTHandle& source, const RTHandle& destination);

}  // namespace blitter
}  // namespace engine::render
