#pragma once
// A capsule collider: a cylinder with hemispherical caps along a local axis (`direction` 0 x,
// 1 y, 2 z); `height` is the full length including the caps (at least twice the radius).

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
 public:
  const Vec3& center() const { return center_; }
  void set_center(const Vec3& c) { center_ = c; }
  float radius() const { return radius_; }  // metres
  void set_radius(float r) { radius_ = r; }
  float height() const { return height_; }  // metres, caps included
  void set_height(float h) { height_ = h; }
  int direction() const { return direction_; }
  void set_direction(int axis) { direction_ = axis; }

  PhysicsShapeDesc shape() const override;
  static void reflect(TypeBuilder<CapsuleCollider>& t);

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
