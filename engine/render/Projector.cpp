/*
 * Treats the object as a camera: the view matrix brings the world into its space, and the
 * projection matrix maps the volume between the clip distances to clip space.
 */
#include "engine/render/Projector.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace engine::render {

Mat4 Projector::view_matrix() const {
  const Transform& t = transform();
  // The object faces along its +z but view space looks down -z, so z is mirrored before the
  // inverse is taken. The object's scale is left out.
  const Mat4 to_world = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()) *
                        glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
  return glm::inverse(to_world);
}

Mat4 Projector::projection_matrix() const {
  // Near stays above zero and far stays beyond near, or the projection would divide by zero; near
  // 5 with far 1 gives far 5.005.
  const float n = std::max(near_clip, 1e-4f);
  const float f = std::max(far_clip, n * 1.001f);
  const float a = aspect_ratio > 0.0f ? aspect_ratio : 1.0f;
  if (orthographic) return glm::ortho(-orthographic_size * a, orthographic_size * a, -orthographic_size, orthographic_size, n, f);
  return glm::perspective(math::clamp(field_of_view, 0.01f, 179.0f) * math::kDeg2Rad, a, n, f);
}

void Projector::reflect(TypeBuilder<Projector>& t) {
  t.field("material", &Projector::material);
  t.field("near_clip", &Projector::near_clip);
  t.field("far_clip", &Projector::far_clip);
  t.field("field_of_view", &Projector::field_of_view);
  t.field("aspect_ratio", &Projector::aspect_ratio);
  t.field("orthographic", &Projector::orthographic);
  t.field("orthographic_size", &Projector::orthographic_size);
  t.field("ignore_layers", &Projector::ignore_layers);
}

}  // namespace engine::render
