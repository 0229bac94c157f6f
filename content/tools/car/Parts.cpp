// The parts the garage swaps, in car space with the body's submesh order: two roofs (a rack, a
// light bar), three spoilers (a wing on stands, a ducktail lip, a tall twin-plane rally wing), two item sets (a bull bar, a
// spare wheel) and the quad the neon glow is drawn on.

#include <cmath>

#include "content/tools/car/CarParts.h"
#include "content/tools/mesh/Shapes.h"

namespace content::car::detail {

using namespace content::mesh;

namespace {

// Car z along local x, car y along local y, car x along local z: extrusions across the car.
glm::mat4 across(glm::vec3 origin) { return frame(origin, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}); }

void roof_rack(const CarDesc& d, MeshBuilder& b) {
  const auto& m = d.roof_parts;
  const float x = 0.5f * m.width - 0.06f, y = m.y + 0.07f, len = 1.0f;
  for (float side : {-1.0f, 1.0f}) {
    tube(b, kTrim, rounded_path({{side * x, m.y + 0.01f, m.z + 0.5f * len}, {side * x, y, m.z + 0.42f * len}, {side * x, y, m.z - 0.42f * len}, {side * x, m.y + 0.01f, m.z - 0.5f * len}}, 0.05f, 2), 0.014f, 6);
    for (float f : {-0.35f, 0.35f}) rounded_box(b, kTrim, translate({side * x, m.y + 0.02f, m.z + f * len}), {0.04f, 0.04f, 0.06f}, 0.01f, 1);
  }
  for (float f : {-0.3f, 0.0f, 0.3f}) tube(b, kChrome, {{-x, y, m.z + f * len}, {x, y, m.z + f * len}}, 0.012f, 6);
  // A load: a strapped box on the bars.
  rounded_box(b, kTrim, translate({0.0f, y + 0.11f, m.z}), {0.8f * m.width, 0.2f, 0.7f}, 0.05f, 2);
}

void light_bar(const CarDesc& d, MeshBuilder& b) {
  const auto& m = d.roof_parts;
  const float z = m.z + 0.35f, y = m.y + 0.12f, half = 0.5f * m.width - 0.05f;
  rounded_box(b, kTrim, translate({0.0f, y, z}), {2.0f * half, 0.08f, 0.09f}, 0.02f, 1);
  for (float side : {-1.0f, 1.0f}) rounded_box(b, kTrim, translate({side * (half - 0.1f), m.y + 0.04f, z - 0.02f}), {0.04f, 0.1f, 0.06f}, 0.0f, 0);
  for (int i = 0; i < 4; ++i) {
    const float x = (static_cast<float>(i) - 1.5f) * (2.0f * half / 4.2f);
    cylinder(b, kChrome, translate({x, y, z + 0.045f}) * rotate_x(90.0f), 0.065f, 0.0f, 0.03f, 12);
    cylinder(b, kHeadLight, translate({x, y, z + 0.075f}) * rotate_x(90.0f), 0.055f, 0.0f, 0.006f, 12);
  }
}

void wing(const CarDesc& d, MeshBuilder& b) {
  const auto& m = d.spoiler;
  const float y = m.y + 0.16f;
  const std::vector<glm::vec2> airfoil = {{-0.17f, 0.0f}, {-0.05f, -0.012f}, {0.1f, -0.01f}, {0.16f, 0.006f}, {0.1f, 0.026f}, {-0.05f, 0.03f}};
  extrude(b, kPaint, across({0.0f, y, m.z}) * rotate_z(-6.0f), airfoil, -0.5f * m.width, 0.5f * m.width);
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * 0.5f * m.width;
    rounded_box(b, kTrim, translate({x + side * 0.006f, y + 0.01f, m.z}), {0.012f, 0.12f, 0.36f}, 0.004f, 1);
    rounded_box(b, kTrim, translate({side * 0.32f * m.width, 0.5f * (m.y + y), m.z - 0.02f}), {0.03f, y - m.y + 0.02f, 0.09f}, 0.01f, 1);
  }
}

void lip(const CarDesc& d, MeshBuilder& b) {
  const auto& m = d.spoiler;
  extrude(b, kPaint, across({0.0f, m.y - 0.01f, m.z}), {{-0.14f, 0.0f}, {0.12f, 0.0f}, {0.12f, 0.02f}, {-0.14f, 0.075f}}, -0.5f * m.width, 0.5f * m.width);
}

void rally_wing(const CarDesc& d, MeshBuilder& b) {
  const auto& m = d.spoiler;
  const float low = m.y + 0.3f, high = m.y + 0.4f;
  const std::vector<glm::vec2> airfoil = {{-0.2f, 0.0f}, {-0.06f, -0.014f}, {0.12f, -0.012f}, {0.19f, 0.007f}, {0.12f, 0.03f}, {-0.06f, 0.034f}};
  const std::vector<glm::vec2> flap = {{-0.1f, 0.0f}, {0.0f, -0.008f}, {0.1f, 0.004f}, {0.0f, 0.018f}};
  extrude(b, kPaint, across({0.0f, low, m.z - 0.02f}) * rotate_z(-8.0f), airfoil, -0.52f * m.width, 0.52f * m.width);
  extrude(b, kPaint, across({0.0f, high, m.z - 0.17f}) * rotate_z(-18.0f), flap, -0.52f * m.width, 0.52f * m.width);
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * 0.52f * m.width;
    // End plates tall enough to carry both planes, and swan-neck stands from the tailgate.
    rounded_box(b, kTrim, translate({x + side * 0.007f, 0.5f * (low + high), m.z - 0.08f}), {0.014f, high - low + 0.14f, 0.5f}, 0.006f, 1);
    tube(b, kTrim, rounded_path({{side * 0.3f * m.width, m.y, m.z + 0.02f}, {side * 0.3f * m.width, low - 0.1f, m.z + 0.02f}, {side * 0.3f * m.width, low + 0.02f, m.z - 0.04f}}, 0.06f, 3), 0.018f, 8);
  }
}

void bull_bar(const CarDesc& d, const BodyInfo& info, MeshBuilder& b) {
  const float z = info.front_most + 0.09f;
  const float y0 = std::max(info.sill, d.front_bumper.y - 0.15f), y1 = d.head.y + 0.12f;
  const float x = std::min(0.5f * info.max_width - 0.2f, d.head.x + 0.05f);
  tube(b, kChrome, rounded_path({{-x, y0, z - 0.02f}, {-x, y1, z}, {x, y1, z}, {x, y0, z - 0.02f}}, 0.12f, 4), 0.03f, 10);
  for (float f : {-0.35f, 0.35f}) tube(b, kChrome, {{f * x, y0 + 0.02f, z}, {f * x, y1, z}}, 0.022f, 8);
  tube(b, kChrome, {{-x, 0.5f * (y0 + y1), z}, {x, 0.5f * (y0 + y1), z}}, 0.022f, 8);
  for (float side : {-1.0f, 1.0f}) tube(b, kTrim, {{side * 0.7f * x, y0 + 0.05f, z}, {side * 0.7f * x, y0 + 0.05f, info.front_most - 0.12f}}, 0.025f, 6);
}

void spare_wheel(const CarDesc& d, const BodyInfo& info, MeshBuilder& b) {
  MeshBuilder wheel(2);
  build_wheel(d, 0, wheel);
  if (d.spare.flat) {
    // Lying in the bed: the axle points up.
    b.append(wheel, translate({0.0f, d.spare.y + 0.5f * d.wheel_width, d.spare.z}) * rotate_z(90.0f), {kChrome, kTrim});
  } else {
    // On the tail: the axle points back, the face outward.
    const float z = std::min(d.spare.z, info.rear_most - 0.5f * d.wheel_width - 0.03f);
    b.append(wheel, translate({0.0f, d.spare.y, z}) * rotate_y(90.0f), {kChrome, kTrim});
    rounded_box(b, kTrim, translate({0.0f, d.spare.y, 0.5f * (z + info.rear_most)}), {0.12f, 0.12f, std::fabs(info.rear_most - z) + 0.1f}, 0.02f, 1);
  }
}

}  // namespace

void build_parts(const CarDesc& d, const BodyInfo& info, CarBuild& build) {
  roof_rack(d, build.roofs[0]);
  light_bar(d, build.roofs[1]);
  wing(d, build.spoilers[0]);
  lip(d, build.spoilers[1]);
  rally_wing(d, build.spoilers[2]);
  bull_bar(d, info, build.items[0]);
  spare_wheel(d, info, build.items[1]);
  for (MeshBuilder& m : build.roofs) m.compute_tangents();
  for (MeshBuilder& m : build.spoilers) m.compute_tangents();
  for (MeshBuilder& m : build.items) m.compute_tangents();

  // The neon quad lies just above the ground under the whole car, facing up.
  const float hx = 0.5f * info.max_width + 0.25f;
  const float z0 = info.rear_most - 0.15f, z1 = info.front_most + 0.15f;
  MeshBuilder& n = build.neon;
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  const std::uint32_t a = n.add({-hx, 0.03f, z0}, {0, 0}, up), b = n.add({-hx, 0.03f, z1}, {0, 1}, up);
  const std::uint32_t c = n.add({hx, 0.03f, z1}, {1, 1}, up), e = n.add({hx, 0.03f, z0}, {1, 0}, up);
  n.quad(0, a, b, c, e);
  n.compute_tangents();
}

}  // namespace content::car::detail
