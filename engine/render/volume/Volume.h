#pragma once
// A volume: a component that contributes its profile's settings to the cameras around it.
// Global volumes reach every camera; local volumes reach cameras inside their shape (a box or a
// sphere placed by the object's transform) fully, and cameras within `blend_distance` metres
// outside it with a weight falling linearly to 0 at that distance. Each camera's stack blends
// the enabled volumes by ascending priority (equal priorities in creation order), so a higher
// priority is blended later and wins.
//
// The volume takes part while it is enabled and its object is active in the hierarchy; it
// announces itself to its world's VolumeManager when enabled.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/volume/VolumeProfile.h"

#include <array>

namespace engine {

enum class VolumeShape { Box = 0, Sphere = 1 };
template <> struct EnumNames<VolumeShape> { static constexpr std::array names{"Box", "Sphere"}; };

class Volume : public Component {
 public:
  Volume() = default;
  Volume(const Volume&) = default;

  // Reaches every camera (true) or only cameras in and near its shape.
  bool is_global = true;
  // Blend order: higher priorities are blended later and so win over lower ones.
  float priority = 0.0f;
  // Overall influence, 0..1 (values outside are clamped when blending).
  float weight = 1.0f;
  // Local volumes: metres outside the shape over which the influence fades to 0.
  float blend_distance = 0.0f;
  // Local volumes: the shape in the object's local space (scaled, rotated and placed by its
  // transform). `center` is the shape's centre, `size` the box's full edge lengths, `radius` the
  // sphere's radius (scaled by the largest axis of the object's scale).
  VolumeShape shape = VolumeShape::Box;
  Vec3 center{0.0f};
  Vec3 size{1.0f};
  float radius = 0.5f;

  // This volume's own profile instance. Edit it freely: no other volume sees the change.
  VolumeProfile profile;
  // Replaces `profile` by a copy of `shared` (a profile asset).
  void set_profile(const VolumeProfile& shared) { profile = shared; }

  // Distance in metres from a world point to the shape, 0 inside it (or on its surface).
  float distance_to(const Vec3& world_point) const;
  // The blend weight this volume has for a camera at `world_point`: weight (clamped to 0..1),
  // times the distance factor for local volumes; 0 when it does not reach the point.
  float influence_at(const Vec3& world_point) const;

  void on_enable() override;
  void on_disable() override;

  static void reflect(TypeBuilder<Volume>& t);
};

// Registers Volume with the field registry (scene documents) and makes sure the built-in volume
// component types are registered. Call once at start-up; calling again does nothing.
void register_volume_types();

}  // namespace engine
