#pragma once
// The car builder's pieces, shared by its source files: the lofted body profile and the
// builders of the shell, the wheels, the steering wheel and the garage parts.

#include <vector>

#include <glm/vec2.hpp>

#include "content/tools/car/Car.h"

namespace content::car::detail {

// Monotone cubic interpolation (Fritsch-Carlson): smooth through the keys, never overshooting,
// so a flat run of sections stays flat and a roof never bulges above its highest key.
class Monotone {
 public:
  Monotone() = default;
  Monotone(std::vector<float> x, std::vector<float> y);
  float operator()(float x) const;

 private:
  std::vector<float> x_, y_, m_;
};

// The body's sections interpolated along z.
class Profile {
 public:
  explicit Profile(const CarDesc& d);
  // Numbers interpolated at z (clamped to the ends); glass of the stretch that contains z.
  Section at(float z) const;
  float z_min() const { return z_min_; }
  float z_max() const { return z_max_; }

 private:
  const CarDesc& d_;
  Monotone width_, bottom_, belt_, roof_, roof_width_;
  float z_min_ = 0.0f, z_max_ = 0.0f;
};

// A cross-section ring of the shell in the xy plane at z (before the end caps).
struct Ring {
  float z = 0.0f;
  std::vector<glm::vec2> points;
};

// What the parts need to know about the shell.
struct BodyInfo {
  std::vector<Ring> rings;  // rear to front
  float front_z = 0.0f, rear_z = 0.0f;   // ends of the shell
  float front_most = 0.0f, rear_most = 0.0f;  // ends with the bumpers
  float sill = 0.3f;                     // lowest underside outside the arches
  float top = 1.4f;                      // highest point of the shell (roof crown or cage)
  float max_width = 1.7f;
  // z of the shell's surface at (x, y): the front-most (or rear-most) ring containing the point,
  // else `fallback`.
  float surface_z(float x, float y, bool front, float fallback) const;
};

BodyInfo build_body(const CarDesc& d, mesh::MeshBuilder& body, CarLayout& layout);
// A wheel with its outer face toward +x, centred at the origin: submesh 0 rim, 1 tyre.
void build_wheel(const CarDesc& d, int style, mesh::MeshBuilder& out);
// Centred at the origin, facing the driver (-z); turns about local z.
void build_steering_wheel(const CarDesc& d, mesh::MeshBuilder& out);
void build_parts(const CarDesc& d, const BodyInfo& info, CarBuild& build);

}  // namespace content::car::detail
