#pragma once
// Position, rotation and scale of an object relative to its parent. Every object has exactly one,
// as its first component. World values are computed from the chain of parents on demand.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Transform() = default;
  Transform(const Transform&) = default;

  // Local pose, relative to the parent (metres, unit quaternion, scale factors).
  const Vec3& local_position() const { return local_position_; }
  const Quat& local_rotation() const { return local_rotation_; }
  const Vec3& local_scale() const { return local_scale_; }
  void set_local_position(const Vec3& p);
  void set_local_rotation(const Quat& q);
  void set_local_scale(const Vec3& s);
  Vec3 local_euler_angles() const { return math::euler_angles(local_rotation_); }
  void set_local_euler_angles(const Vec3& e) { set_local_rotation(math::euler(e)); }

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossy_scale() const;
  void set_position(const Vec3& p);
  void set_rotation(const Quat& q);
  void set_position_and_rotation(const Vec3& p, const Quat& q);
  Vec3 euler_angles() const { return math::euler_angles(rotation()); }
  void set_euler_angles(const Vec3& e) { set_rotation(math::euler(e)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  void set_forward(const Vec3& f) { set_rotation(math::look_rotation(f)); }

  Mat4 local_to_world_matrix() const;
  Mat4 world_to_local_matrix() const;
  // Points are moved, rotated and scaled; directions only rotated; vectors rotated and scaled.
  Vec3 transform_point(const Vec3& p) const;
  Vec3 inverse_transform_point(const Vec3& p) const;
  Vec3 transform_direction(const Vec3& d) const { return rotation() * d; }
  Vec3 inverse_transform_direction(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 transform_vector(const Vec3& v) const;
  Vec3 inverse_transform_vector(const Vec3& v) const;

  void translate(const Vec3& d, Space space = Space::Self);
  void rotate(const Vec3& euler_degrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void rotate_around(const Vec3& point, const Vec3& axis, float degrees);
  void look_at(const Vec3& target, const Vec3& world_up = Vec3(0, 1, 0));
  void look_at(const Transform& target, const Vec3& world_up = Vec3(0, 1, 0)) { look_at(target.position(), world_up); }

  // Hierarchy.
  Transform* parent() const;
  // Re-parents (nullptr: to the top level). With world_position_stays the world pose is kept,
  // otherwise the local values are.
  void set_parent(Transform* parent, bool world_position_stays = true);
  Transform* root() const;
  int child_count() const;
  Transform* child(int index) const;
  Transform* find(std::string_view path) const;
  int sibling_index() const;
  void set_sibling_index(int index);
  void detach_children();

  // Set by every write to this transform or an ancestor; cleared by whoever consumes it
  // (physics uses it to notice teleports).
  bool has_changed = true;

 private:
  void mark_changed();
  Vec3 local_position_{0};
  Quat local_rotation_{1, 0, 0, 0};
  Vec3 local_scale_{1};
};

}  // namespace engine
