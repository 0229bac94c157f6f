#pragma once
// A sphere collider of `radius` around `center` (local frame; the largest scale axis scales it).

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
 public:
  const Vec3& center() const { return center_; }
  void set_center(const Vec3& c) { center_ = c; }
  float radius() const { return radius_; }  // metres
  void set_radius(float r) { radius_ = r; }

  PhysicsShapeDesc shape() const override;
  static void reflect(TypeBuilder<SphereCollider>& t);

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
};

}  // namespace engine
