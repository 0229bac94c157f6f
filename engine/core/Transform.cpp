/*
 * Converts between local and world poses by walking the parent chain on each call; no world value
 * is cached. World setters translate their argument into the parent's space and pass it to the
 * local setters, which store it and flag the subtree. Hierarchy changes go through the object's
 * raw link, and set_parent also reports them to the world because activation may change with the
 * parent.
 */
#include "engine/core/Transform.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// Children keep their local values, but their world poses follow this one, so the flag goes down
// the whole subtree. The cost of a write therefore grows with the number of descendants.
void Transform::mark_changed() {
  has_changed = true;
  for (Object* c : object().children()) c->transform().mark_changed();
}

void Transform::set_local_position(const Vec3& p) {
  local_position_ = p;
  mark_changed();
}
void Transform::set_local_rotation(const Quat& q) {
  // Rotating a vector by a quaternion assumes unit length, and repeated products drift away from
  // it.
  local_rotation_ = glm::normalize(q);
  mark_changed();
}
void Transform::set_local_scale(const Vec3& s) {
  local_scale_ = s;
  mark_changed();
}

Transform* Transform::parent() const {
  Object* p = object().parent();
  return p ? &p->transform() : nullptr;
}

Mat4 Transform::local_to_world_matrix() const {
  // Applied right to left: scale, then rotation, then translation. The parent's matrix goes on the
  // left, so it acts last.
  Mat4 local = glm::translate(Mat4(1), local_position_) * glm::mat4_cast(local_rotation_) * glm::scale(Mat4(1), local_scale_);
  if (Transform* p = parent()) return p->local_to_world_matrix() * local;
  return local;
}

Mat4 Transform::world_to_local_matrix() const { return glm::inverse(local_to_world_matrix()); }

Vec3 Transform::position() const {
  Transform* p = parent();
  return p ? p->transform_point(local_position_) : local_position_;
}

Quat Transform::rotation() const {
  Transform* p = parent();
  return p ? p->rotation() * local_rotation_ : local_rotation_;
}

// Multiplies per axis and ignores rotation, so it is exact only while the axes line up. Under a
// parent scaled (2, 1, 1), an unscaled child turned 90 degrees about z still reports (2, 1, 1),
// although its x axis lies along the parent's y.
Vec3 Transform::lossy_scale() const {
  Transform* p = parent();
  return p ? p->lossy_scale() * local_scale_ : local_scale_;
}

Vec3 Transform::transform_point(const Vec3& v) const {
  // With position (1, 0, 0), scale 2 and no rotation, the point (1, 0, 0) becomes (3, 0, 0) in the
  // parent's space.
  Vec3 r = local_position_ + local_rotation_ * (local_scale_ * v);
  Transform* p = parent();
  return p ? p->transform_point(r) : r;
}

// An axis scaled to zero has lost its coordinate, so it yields 0 instead of infinity or NaN.
static Vec3 safe_div(const Vec3& a, const Vec3& s) {
  return {s.x != 0 ? a.x / s.x : 0.0f, s.y != 0 ? a.y / s.y : 0.0f, s.z != 0 ? a.z / s.z : 0.0f};
}

// Undoes transform_point in reverse: the ancestors first, from the root down, then this position,
// rotation and scale. With position (1, 0, 0) and scale 2, (3, 0, 0) gives (3 - 1) / 2 = 1 on x.
Vec3 Transform::inverse_transform_point(const Vec3& v) const {
  Transform* p = parent();
  Vec3 local = p ? p->inverse_transform_point(v) : v;
  return safe_div(glm::inverse(local_rotation_) * (local - local_position_), local_scale_);
}

Vec3 Transform::transform_vector(const Vec3& v) const {
  Vec3 r = local_rotation_ * (local_scale_ * v);
  Transform* p = parent();
  return p ? p->transform_vector(r) : r;
}

Vec3 Transform::inverse_transform_vector(const Vec3& v) const {
  Transform* p = parent();
  Vec3 local = p ? p->inverse_transform_vector(v) : v;
  return safe_div(glm::inverse(local_rotation_) * local, local_scale_);
}

void Transform::set_position(const Vec3& p) {
  Transform* par = parent();
  set_local_position(par ? par->inverse_transform_point(p) : p);
}

void Transform::set_rotation(const Quat& q) {
  Transform* par = parent();
  // World rotation is parent times local, so the parent's inverse goes on the left.
  set_local_rotation(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::set_position_and_rotation(const Vec3& p, const Quat& q) {
  set_position(p);
  set_rotation(q);
}

void Transform::translate(const Vec3& d, Space space) {
  // In Self space d is rotated but not scaled, so a length of 1 moves one world unit whatever the
  // scale.
  set_position(position() + (space == Space::Self ? transform_direction(d) : d));
}

void Transform::rotate(const Vec3& e, Space space) {
  Quat q = math::euler(e);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    set_local_rotation(local_rotation_ * q);
  else
    set_rotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  Quat q = math::angle_axis(degrees, axis);
  if (space == Space::Self)
    set_local_rotation(local_rotation_ * q);
  else
    set_rotation(q * rotation());
}

// Orbits the point and turns the object by the same angle. From (1, 0, 0), 180 degrees about y
// around the origin leads to (-1, 0, 0).
void Transform::rotate_around(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = math::angle_axis(degrees, axis);
  Vec3 pos = position();
  set_position(point + q * (pos - point));
  set_rotation(q * rotation());
}

void Transform::look_at(const Vec3& target, const Vec3& world_up) {
  Vec3 d = target - position();
  // A target within about 1e-6 units gives no usable direction, so the rotation is kept.
  if (math::sqr_magnitude(d) < 1e-12f) return;
  set_rotation(math::look_rotation(d, world_up));
}

void Transform::set_parent(Transform* parent, bool world_position_stays) {
  Object& self = object();
  Object* new_parent = parent ? &parent->object() : nullptr;
  if (new_parent == self.parent()) return;
  // Refused without a message: a descendant as parent would close a loop that the recursive walks
  // never leave, and objects cannot move between worlds this way.
  if (new_parent && (new_parent->is_descendant_of(&self) || &new_parent->world() != &self.world())) return;
  // World values and activation must be read before relinking, since they depend on the old
  // parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossy_scale();
  bool was_active = self.active_in_hierarchy();
  self.set_parent_raw(new_parent);
  if (world_position_stays) {
    set_position(wp);
    set_rotation(wr);
    Vec3 ps = parent ? parent->lossy_scale() : Vec3(1);
    // World scale 2 under a parent of scale 3 is stored as 2/3, so lossy_scale reports 2 again.
    set_local_scale(safe_div(ws, ps));
  }
  // Needed when the local values are kept: no setter has run, yet the world pose may differ.
  mark_changed();
  self.world().on_activation_changed(self, was_active);
}

Transform* Transform::root() const { return &object().root()->transform(); }

int Transform::child_count() const { return int(object().children().size()); }

Transform* Transform::child(int index) const {
  const auto& ch = object().children();
  if (index < 0 || index >= int(ch.size())) return nullptr;
  return &ch[size_t(index)]->transform();
}

Transform* Transform::find(std::string_view path) const {
  Object* o = object().find_child(path);
  return o ? &o->transform() : nullptr;
}

int Transform::sibling_index() const {
  Object& self = object();
  // Top-level objects count the world's roots as their siblings.
  const auto& list = self.parent() ? self.parent()->children() : self.world().roots();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == &self) return int(i);
  return -1;
}

// Uses the raw link because set_parent returns early when the parent is unchanged.
void Transform::set_sibling_index(int index) { object().set_parent_raw(object().parent(), index); }

void Transform::detach_children() {
  // Iterates over a copy, as each set_parent call takes a child out of the live list.
  auto children = object().children();
  for (Object* c : children) c->transform().set_parent(nullptr, true);
}

}  // namespace engine
