/*
 * Derives the per-camera shader values in one place and publishes them either immediately through
 * ShaderGlobals or by recording into a command buffer. Both full setters share
 * camera_global_values(), so the two routes give identical numbers. The narrower setters overwrite
 * only matrices, so a caller that uses them for its own draws has to restore the camera's set
 * afterwards.
 */
#include "engine/render/pipeline/CameraGlobals.h"

#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/CommandBuffer.h"
#include "engine/render/pipeline/RenderPass.h"

namespace engine::render {

namespace {
struct Ids {
  int camera_pos = shader_property_id("_WorldSpaceCameraPos");
  int v = shader_property_id("_MatrixV");
  int inv_v = shader_property_id("_MatrixInvV");
  int p = shader_property_id("_MatrixP");
  int vp = shader_property_id("_MatrixVP");
  int inv_vp = shader_property_id("_MatrixInvVP");
  int screen_size = shader_property_id("_ScreenSize");
  int scaled_screen = shader_property_id("_ScaledScreenParams");
};
const Ids& ids() {
  // Built on the first call and reused, so the name lookups happen once.
  static const Ids i;
  return i;
}
}  // namespace

Mat4 gpu_projection_matrix(const Mat4& projection, bool render_into_texture) {
  (void)render_into_texture;
  return projection;
}

CameraGlobalValues camera_global_values(const CameraData& c) {
  CameraGlobalValues v;
  v.world_space_camera_pos = Vec4(c.world_space_camera_pos, 0.0f);
  v.view = c.view;
  v.inverse_view = glm::inverse(c.view);
  v.projection = gpu_projection_matrix(c.projection, true);
  // With column vectors the right-hand matrix applies first: world to view, then view to clip.
  v.view_projection = v.projection * c.view;
  v.inverse_view_projection = glm::inverse(v.view_projection);
  // A zero or negative size counts as 1, which keeps the reciprocals finite. For 1920x1080,
  // screen_size is about (1920, 1080, 0.00052, 0.00093) and scaled_screen_params ends in 1.00052,
  // 1.00093.
  const float w = static_cast<float>(c.pixel_width > 0 ? c.pixel_width : 1);
  const float h = static_cast<float>(c.pixel_height > 0 ? c.pixel_height : 1);
  v.screen_size = {w, h, 1.0f / w, 1.0f / h};
  v.scaled_screen_params = {w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h};
  return v;
}

void set_camera_globals(const CameraData& c) {
  const CameraGlobalValues v = camera_global_values(c);
  const Ids& i = ids();
  ShaderGlobals::set_vector(i.camera_pos, v.world_space_camera_pos);
  ShaderGlobals::set_matrix(i.v, v.view);
  ShaderGlobals::set_matrix(i.inv_v, v.inverse_view);
  ShaderGlobals::set_matrix(i.p, v.projection);
  ShaderGlobals::set_matrix(i.vp, v.view_projection);
  ShaderGlobals::set_matrix(i.inv_vp, v.inverse_view_projection);
  ShaderGlobals::set_vector(i.screen_size, v.screen_size);
  ShaderGlobals::set_vector(i.scaled_screen, v.scaled_screen_params);
}

void set_camera_globals(CommandBuffer& cmd, const CameraData& c) {
  // Computed while recording, so later changes to the camera data do not alter what this call
  // recorded.
  const CameraGlobalValues v = camera_global_values(c);
  const Ids& i = ids();
  cmd.set_global_vector(i.camera_pos, v.world_space_camera_pos);
  cmd.set_global_matrix(i.v, v.view);
  cmd.set_global_matrix(i.inv_v, v.inverse_view);
  cmd.set_global_matrix(i.p, v.projection);
  cmd.set_global_matrix(i.vp, v.view_projection);
  cmd.set_global_matrix(i.inv_vp, v.inverse_view_projection);
  cmd.set_global_vector(i.screen_size, v.screen_size);
  cmd.set_global_vector(i.scaled_screen, v.scaled_screen_params);
}

// Leaves the projection and the combined matrices as they were, so "_MatrixVP" still reflects the
// earlier view until another setter runs.
void set_view_globals(const Mat4& view) {
  ShaderGlobals::set_matrix(ids().v, view);
  ShaderGlobals::set_matrix(ids().inv_v, glm::inverse(view));
}

void set_view_projection_globals(const Mat4& view, const Mat4& projection) {
  // Takes the same steps in the same order as camera_global_values(), so equal inputs give equal
  // matrices. Camera position and screen size stay untouched.
  const Mat4 p = gpu_projection_matrix(projection, true);
  const Mat4 vp = p * view;
  ShaderGlobals::set_matrix(ids().v, view);
  ShaderGlobals::set_matrix(ids().inv_v, glm::inverse(view));
  ShaderGlobals::set_matrix(ids().p, p);
  ShaderGlobals::set_matrix(ids().vp, vp);
  ShaderGlobals::set_matrix(ids().inv_vp, glm::inverse(vp));
}

}  // namespace engine::render
