#include "engine/render/volume/Volume.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/volume/VolumeComponentRegistry.h"
#include "engine/render/volume/VolumeManager.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Volume::distance_to(const Vec3& world_point) const {
  const Transform& t = transform();
  const Vec3 scale = glm::abs(t.lossy_scale());
  // Work in the shape's rotated frame with world units: the offset from the shape's centre,
  // rotated into the object's axes; the extents scaled by the object's scale.
  const Vec3 world_center = t.transform_point(center);
  const Vec3 local = glm::inverse(t.rotation()) * (world_point - world_center);
  if (shape == VolumeShape::Sphere) {
    const float r = std::fabs(radius) * std::max(scale.x, std::max(scale.y, scale.z));
    return std::max(0.0f, glm::length(local) - r);
  }
  const Vec3 half = glm::abs(size) * scale * 0.5f;
  const Vec3 outside = glm::max(glm::abs(local) - half, Vec3(0.0f));
  return glm::length(outside);
}

float Volume::influence_at(const Vec3& world_point) const {
  const float w = math::clamp01(weight);
  if (!(w > 0.0f)) return 0.0f;
  if (is_global) return w;
  const float d = distance_to(world_point);
  if (d <= 0.0f) return w;  // inside; a NaN distance fails both tests and reads as outside
  const float reach = blend_distance > 0.0f ? blend_distance : 0.0f;
  if (!(d < reach)) return 0.0f;
  return w * (1.0f - d / reach);
}

void Volume::on_enable() { world().service<VolumeManager>().add_volume(*this); }

void Volume::on_disable() {
  // At teardown the manager may already be gone; never make one then.
  if (VolumeManager* m = world().find_service<VolumeManager>()) m->remove_volume(*this);
}

void Volume::reflect(TypeBuilder<Volume>& t) {
  t.field("is_global", &Volume::is_global);
  t.field("priority", &Volume::priority);
  t.field("weight", &Volume::weight);
  t.field("blend_distance", &Volume::blend_distance);
  t.field("shape", &Volume::shape);
  t.field("center", &Volume::center);
  t.field("size", &Volume::size);
  t.field("radius", &Volume::radius);
  t.field("profile", &Volume::profile);
}

void register_volume_types() {
  register_component<Volume>("Volume");
  VolumeComponentRegistry::instance();  // registers the built-in components
}

}  // namespace engine
