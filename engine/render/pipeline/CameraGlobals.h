#pragma once
// The built-in per-camera shader globals. The renderer sets them for each camera before its
// first pass with these functions, and a pass that changes them for its own draws (a cube-face
// probe) restores them with the same functions, so the restored values equal the originals bit
// for bit:
//   "_WorldSpaceCameraPos" = (position, 0)
//   "_MatrixV" = view, "_MatrixInvV" = inverse(view), "_MatrixP" = the GPU projection,
//   "_MatrixVP" = P x V, "_MatrixInvVP" = inverse(P x V)
//   "_ScreenSize" = (w, h, 1/w, 1/h), "_ScaledScreenParams" = (w, h, 1 + 1/w, 1 + 1/h)
// with P the projection the depth is drawn with (jittered under temporal AA) and w x h the
// camera target in pixels.

#include "engine/core/Math.h"

namespace engine::render {

class CommandBuffer;
struct CameraData;

// The projection as the GPU takes it. On GL rendering into a texture needs no flip, so this is
// the matrix itself either way.
Mat4 gpu_projection_matrix(const Mat4& projection, bool render_into_texture);

struct CameraGlobalValues {
  Vec4 world_space_camera_pos{0.0f};
  Mat4 view{1.0f}, inverse_view{1.0f}, projection{1.0f}, view_projection{1.0f}, inverse_view_projection{1.0f};
  Vec4 screen_size{0.0f}, scaled_screen_params{0.0f};
};
CameraGlobalValues camera_global_values(const CameraData& camera);

// Sets them now.
void set_camera_globals(const CameraData& camera);
// Records them into a buffer.
void set_camera_globals(CommandBuffer& cmd, const CameraData& camera);
// "_MatrixV" and "_MatrixInvV" now.
void set_view_globals(const Mat4& view);
// The five matrices now.
void set_view_projection_globals(const Mat4& view, const Mat4& projection);

}  // namespace engine::render
