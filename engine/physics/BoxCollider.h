#pragma once
// A box collider: full extents `size` around `center`, both in the object's local frame (scaled by
// the object's scale when built).

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  const Vec3& center() const { return center_; }
  void set_center(const Vec3& c) { center_ = c; }
  const Vec3& size() const { return size_; }  // metres, full extents
  void set_size(const Vec3& s) { size_ = s; }

  PhysicsShapeDesc shape() const override;
  static void reflect(TypeBuilder<BoxCollider>& t);

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

}  // namespace engine
