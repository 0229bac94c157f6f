/*
 * Records full-screen draws into a command buffer; nothing is drawn until that buffer runs. The
 * camera variants bind their destination first, while blit_texture relies on the caller having
 * bound one.
 */
#include "engine/render/pipeline/Blitter.h"

namespace engine::render::blitter {

void blit_texture(CommandBuffer& cmd, const RTHandle& source, const Vec4& scale_bias, Material* material, int pass) {
  cmd.blit(source.texture(), scale_bias, material, pass);
}

void blit_camera(CommandBuffer& cmd, const RTHandle& source, const RTHandle& destination, LoadAction load,
                 StoreAction store, Material* material, int pass) {
  cmd.set_render_target(destination, load, store);
  // Clears only the aspect the target has: a depth handle gives (true, false), a colour handle
  // (false, true).
  if (load == LoadAction::Clear)
    cmd.clear_render_target(destination.desc().is_depth(), !destination.desc().is_depth(), Vec4(0.0f));
  cmd.blit(source.texture(), kIdentityScaleBias, material, pass);
}

void blit_camera_copy(CommandBuffer& cmd, const RTHandle& source, const RTHandle& destination) {
  cmd.set_render_target(destination, LoadAction::DontCare, StoreAction::Store);
  cmd.blit(source.texture(), kIdentityScaleBias, nullptr, 0);
}

}  // namespace engine::render::blitter
