/*
 * Builds a camera's view and projection matrices from its fields and its object's transform, and
 * maps points between viewport and world with them. The matrices are rebuilt on each call, so a
 * changed field takes effect at once. The two point mappings undo each other only when given the
 * same aspect. Static lookups find cameras in a world.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"

namespace engine::render {

namespace {
const Mat4 kFlipZ = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
}

Mat4 Camera::camera_to_world_matrix() const {
  // Position and rotation only: a scaled camera object must not scale the view.
  const Transform& t = transform();
  // Applied right to left: flip Z, rotate, translate. The view point (0, 0, -5) becomes (0, 0, 5),
  // so the camera looks along its object's own +Z.
  return glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()) * kFlipZ;
}

Mat4 Camera::world_to_camera_matrix() const { return glm::inverse(camera_to_world_matrix()); }

float Camera::aspect(int w, int h) const {
  const float pw = static_cast<float>(w) * rect.z;
  const float ph = static_cast<float>(h) * rect.w;
  // A 1920x1080 target with a rect 0.5 wide and 1 high gives 960 / 1080, about 0.89.
  return ph > 0.0f ? pw / ph : 1.0f;
}

Mat4 Camera::projection_matrix(float aspect) const {
  const float n = std::max(near_clip, 1e-4f);
  // Keeps far beyond near, since the projection divides by their difference: near 0.3 with far 0.1
  // gives far 0.3003.
  const float f = std::max(far_clip, n * 1.001f);
  const float a = aspect > 0.0f ? aspect : 1.0f;
  if (orthographic) {
    const float h = orthographic_size;
    return glm::ortho(-h * a, h * a, -h, h, n, f);
  }
  const float fov = math::clamp(field_of_view, 0.01f, 179.0f);
  return glm::perspective(fov * math::kDeg2Rad, a, n, f);
}

Vec3 Camera::viewport_to_world_point(const Vec3& p, float aspect) const {
  const Mat4 inv = glm::inverse(projection_matrix(aspect) * world_to_camera_matrix());
  // Find the clip depth of a point p.z metres in front, then unproject.
  const Vec4 view(0.0f, 0.0f, -p.z, 1.0f);
  const Vec4 clip = projection_matrix(aspect) * view;
  const float ndc_z = clip.w != 0.0f ? clip.z / clip.w : 0.0f;
  Vec4 w = inv * Vec4(p.x * 2.0f - 1.0f, p.y * 2.0f - 1.0f, ndc_z, 1.0f);
  return w.w != 0.0f ? Vec3(w) / w.w : Vec3(w);
}

Vec3 Camera::world_to_viewport_point(const Vec3& p, float aspect) const {
  const Vec4 v = world_to_camera_matrix() * Vec4(p, 1.0f);
  const Vec4 c = projection_matrix(aspect) * v;
  // Under perspective c.w equals -v.z, so it is zero in the camera's own plane. Behind the camera
  // the returned z is negative and x and y come out mirrored, so callers need to check z first.
  if (c.w == 0.0f) return {0.5f, 0.5f, -v.z};
  return {c.x / c.w * 0.5f + 0.5f, c.y / c.w * 0.5f + 0.5f, -v.z};
}

Camera* Camera::main() {
  if (!Runtime::has_current()) return nullptr;
  for (Object* o : Runtime::current().world().find_all_with_tag("MainCamera"))
    for (Camera* c : o->get_components<Camera>())
      if (c->is_active_and_enabled()) return c;
  return nullptr;
}

std::vector<Camera*> Camera::all_cameras(const World& world) { return world.find_all<Camera>(); }

void Camera::reflect(TypeBuilder<Camera>& t) {
  // The string is the registered name; renaming the C++ member does not change it.
  t.field("field_of_view", &Camera::field_of_view);
  t.field("near_clip", &Camera::near_clip);
  t.field("far_clip", &Camera::far_clip);
  t.field("layerCullDistances", &Camera::layerCullDistances);
  t.field("culling_mask", &Camera::culling_mask);
  t.field("depth", &Camera::depth);
  t.field("rect", &Camera::rect);
  t.field("clear_flags", &Camera::clear_flags);
  t.field("background_color", &Camera::background_color);
  t.field("orthographic", &Camera::orthographic);
  t.field("orthographic_size", &Camera::orthographic_size);
  t.field("allow_hdr", &Camera::allow_hdr);
  t.field("msaa_samples", &Camera::msaa_samples);
  t.field("camera_type", &Camera::camera_type);
  t.field("render_type", &Camera::render_type);
  t.field("clear_depth", &Camera::clear_depth);
  t.field("anti_aliasing", &Camera::anti_aliasing);
  t.field("taa_quality", &Camera::taa_quality);
  t.field("target_texture", &Camera::target_texture);
}

}  // namespace engine::render
