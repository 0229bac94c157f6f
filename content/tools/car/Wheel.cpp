// Wheels (a lathed tyre with blocky tread and one of four rims) and the steering wheel. Both are
// built about local y and turned into place: a wheel's axle is local x with its face at +x, the
// steering wheel faces the driver at -z.

#include <cmath>

#include <glm/trigonometric.hpp>

#include "content/tools/car/CarParts.h"
#include "content/tools/mesh/Shapes.h"

namespace content::car::detail {

using namespace content::mesh;

namespace {
constexpr int kRim = 0, kTyre = 1;
constexpr int kTyreSegments = 24;
}  // namespace

void build_wheel(const CarDesc& d, int style, MeshBuilder& out) {
  const float R = d.wheel_radius, w = d.wheel_width, hw = 0.5f * w;
  const float rim_r = R * d.rim_ratio;
  MeshBuilder local(2);

  // Tyre: a closed cross-section walked anticlockwise in (r, y), so its faces point out.
  {
    const float c = std::min(0.045f, 0.3f * w);
    const float bead = rim_r - 0.005f;
    const float mid = 0.5f * (bead + R - c);
    std::vector<ProfilePoint> p;
    p.push_back({bead, -hw + 0.015f, true});
    p.push_back({mid, -hw - 0.006f});
    p.push_back({R - c, -hw});
    p.push_back({R - c + c * std::cos(glm::radians(-45.0f)), -hw + c + c * std::sin(glm::radians(-45.0f))});
    p.push_back({R, -hw + c});
    p.push_back({R + 0.003f, 0.0f});
    p.push_back({R, hw - c});
    p.push_back({R - c + c * std::cos(glm::radians(45.0f)), hw - c + c * std::sin(glm::radians(45.0f))});
    p.push_back({R - c, hw});
    p.push_back({mid, hw + 0.006f});
    p.push_back({bead, hw - 0.015f, true});
    p.push_back({bead, -hw + 0.015f, true});
    MeshBuilder tyre(1);
    lathe(tyre, 0, glm::mat4(1.0f), p, kTyreSegments);
    // Tread blocks: every other column of the tread sinks, giving lugs all round.
    const float step = 2.0f * kPi / static_cast<float>(kTyreSegments);
    for (Vertex& v : tyre.vertices()) {
      const float r = std::hypot(v.position.x, v.position.z);
      if (r < R - 1e-3f) continue;
      const int k = static_cast<int>(std::lround(std::atan2(v.position.z, v.position.x) / step));
      if (k % 2 != 0) {
        const float s = (r - 0.012f) / r;
        v.position.x *= s;
        v.position.z *= s;
      }
    }
    tyre.compute_normals();
    local.append(tyre, glm::mat4(1.0f), {kTyre});
  }

  // Rim: barrel, lip, dark brake plate behind, hub; then the style's face.
  const float face = hw - 0.03f;
  lathe(local, kRim, glm::mat4(1.0f), {{rim_r - 0.012f, face}, {rim_r - 0.012f, -hw + 0.03f}}, kTyreSegments);
  torus(local, kRim, translate({0.0f, face + 0.008f, 0.0f}), rim_r - 0.008f, 0.011f, kTyreSegments, 3);
  lathe(local, kTyre, glm::mat4(1.0f), {{rim_r - 0.012f, -hw + 0.05f}, {0.0f, -hw + 0.05f}}, kTyreSegments);
  cylinder(local, kRim, glm::mat4(1.0f), 0.065f, -hw + 0.05f, face - 0.005f, 12);
  cylinder(local, kRim, glm::mat4(1.0f), 0.035f, face - 0.005f, face + 0.01f, 10);
  auto spoke = [&](float angle, float width, float thick, float y) {
    const float r0 = 0.05f, r1 = rim_r - 0.014f;
    rounded_box(local, kRim, rotate_y(angle) * translate({0.5f * (r0 + r1), y, 0.0f}), {r1 - r0, thick, width}, 0.0f, 0);
  };
  switch (style) {
    case 0:  // five broad spokes
      for (int k = 0; k < 5; ++k) spoke(72.0f * static_cast<float>(k), 0.055f, 0.03f, face - 0.025f);
      break;
    case 1: {  // a dished disc with vent holes and lug nuts
      lathe(local, kRim, glm::mat4(1.0f),
            {{rim_r - 0.012f, face}, {rim_r * 0.82f, face - 0.03f}, {rim_r * 0.55f, face - 0.04f}, {rim_r * 0.35f, face - 0.02f},
             {0.07f, face - 0.01f}, {0.0f, face - 0.01f}},
            kTyreSegments);
      for (int k = 0; k < 6; ++k) {
        const float a = glm::radians(60.0f * static_cast<float>(k) + 30.0f);
        cylinder(local, kTyre, translate({rim_r * 0.68f * std::cos(a), face - 0.036f, rim_r * 0.68f * std::sin(a)}), 0.028f, 0.0f, 0.004f, 6);
      }
      for (int k = 0; k < 5; ++k) {
        const float a = glm::radians(72.0f * static_cast<float>(k));
        cylinder(local, kRim, translate({0.05f * std::cos(a), face - 0.01f, 0.05f * std::sin(a)}), 0.009f, 0.0f, 0.012f, 4);
      }
      break;
    }
    case 2:  // ten thin spokes in pairs
      for (int k = 0; k < 5; ++k)
        for (float off : {-7.0f, 7.0f}) spoke(72.0f * static_cast<float>(k) + off, 0.022f, 0.024f, face - 0.02f);
      break;
    default: {  // an off-road beadlock: flat steel face with six round holes, a bolted outer ring
      lathe(local, kRim, glm::mat4(1.0f),
            {{rim_r - 0.012f, face + 0.02f}, {rim_r - 0.035f, face + 0.02f}, {rim_r - 0.035f, face - 0.004f},
             {0.0f, face - 0.004f}},
            kTyreSegments);
      for (int k = 0; k < 6; ++k) {
        const float a = glm::radians(60.0f * static_cast<float>(k) + 30.0f);
        cylinder(local, kTyre, translate({rim_r * 0.55f * std::cos(a), face - 0.003f, rim_r * 0.55f * std::sin(a)}),
                 0.036f, 0.0f, 0.003f, 6);
      }
      for (int k = 0; k < 8; ++k) {
        const float a = glm::radians(45.0f * static_cast<float>(k));
        cylinder(local, kTyre, translate({(rim_r - 0.024f) * std::cos(a), face + 0.02f, (rim_r - 0.024f) * std::sin(a)}),
                 0.008f, 0.0f, 0.01f, 4);
      }
      break;
    }
  }
  local.compute_tangents();
  // Local y (the axle) becomes +x.
  out.append(local, rotate_z(-90.0f));
}

void build_steering_wheel(const CarDesc& d, MeshBuilder& out) {
  const float r = d.cabin.steering_radius;
  MeshBuilder local(kSubmeshCount);
  torus(local, kTrim, glm::mat4(1.0f), r, 0.016f, 20, 5);
  cylinder(local, kTrim, glm::mat4(1.0f), 0.045f, -0.03f, 0.01f, 12);
  cylinder(local, kChrome, glm::mat4(1.0f), 0.025f, 0.01f, 0.014f, 10);
  for (float a : {0.0f, 180.0f, 270.0f}) {
    const float ra = glm::radians(a);
    tube(local, kTrim, {{0.04f * std::cos(ra), -0.01f, 0.04f * std::sin(ra)}, {(r - 0.01f) * std::cos(ra), 0.0f, (r - 0.01f) * std::sin(ra)}}, 0.011f, 6);
  }
  local.compute_tangents();
  // Built with its axis on y and the driver's side at +y: local y becomes -z (toward the driver)
  // and local z becomes +y, so the spoke at 270 degrees points down.
  out.append(local, frame(glm::vec3(0.0f), {1, 0, 0}, {0, 0, -1}, {0, 1, 0}));
}

}  // namespace content::car::detail
