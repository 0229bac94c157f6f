#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/geometric.hpp>

#include "content/tools/mesh/Desc.h"
#include "content/tools/mesh/MeshBuilder.h"
#include "content/tools/mesh/Shapes.h"

namespace content::mesh {
namespace {

// Closed shapes: the enclosed volume (positive only when every front face points outward) and
// the stored normals agreeing with the winding catch both a flipped loop and a flipped normal.
TEST(MeshKit, ClosedShapesFaceOutwardWithTheirVolume) {
  const float pi = kPi;
  const float a = 1.0f - 0.4f;  // inner box side of the rounded unit cube with bevel 0.2
  struct Case {
    const char* name;
    std::function<void(MeshBuilder&)> build;
    double volume;
    double tolerance;  // relative: polygons sit inside the curved surfaces they approximate
  } cases[] = {
      {"box", [](MeshBuilder& b) { rounded_box(b, 0, translate({1, 2, 3}), {1, 2, 3}, 0.0f); }, 6.0, 1e-6},
      {"rounded_box", [](MeshBuilder& b) { rounded_box(b, 0, glm::mat4(1.0f), {1, 1, 1}, 0.2f, 6); },
       a * a * a + 2 * 0.2 * 3 * a * a + pi * 0.04 * 3 * a + 4.0 / 3.0 * pi * 0.008, 0.01},
      {"cylinder", [](MeshBuilder& b) { cylinder(b, 0, rotate_z(90), 0.5f, -1.0f, 1.0f, 96); }, pi * 0.25 * 2.0, 0.005},
      {"torus", [](MeshBuilder& b) { torus(b, 0, glm::mat4(1.0f), 1.0f, 0.25f, 64, 32); }, 2.0 * pi * pi * 0.0625, 0.01},
      {"tube", [](MeshBuilder& b) { tube(b, 0, rounded_path({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 0.3f, 8), 0.05f, 32); },
       pi * 0.0025 * (2.0 - 2 * 0.3 + 0.5 * pi * 0.3), 0.02},
      {"extrude_L", [](MeshBuilder& b) { extrude(b, 0, glm::mat4(1.0f), {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, -1.0f, 1.0f); },
       6.0, 1e-6},
      {"mirrored_L",
       [](MeshBuilder& b) {
         MeshBuilder l(1);
         extrude(l, 0, glm::mat4(1.0f), {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, -1.0f, 1.0f);
         b.append(l, scale({-1, 1, 1}));
       },
       6.0, 1e-6},
      {"blob", [](MeshBuilder& b) { blob(b, 0, glm::mat4(1.0f), 1.0f, 3, nullptr, false); }, 4.0 / 3.0 * pi, 0.02},
      {"faceted_blob", [](MeshBuilder& b) { blob(b, 0, glm::mat4(1.0f), 1.0f, 2, [](glm::vec3 d) { return 1.0f + 0.2f * d.y; }, true); },
       0.0, 1.0},
  };
  for (const Case& c : cases) {
    MeshBuilder b(1);
    c.build(b);
    ASSERT_GT(b.triangle_count(), 0u) << c.name;
    const double v = b.signed_volume();
    EXPECT_GT(v, 0.0) << c.name;
    if (c.volume > 0.0) {
      EXPECT_NEAR(v, c.volume, c.volume * c.tolerance) << c.name;
    }
    int disagreeing = 0;
    const auto& idx = b.indices(0);
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      const auto& p = b.vertices();
      const glm::vec3 f = glm::cross(p[idx[i + 1]].position - p[idx[i]].position, p[idx[i + 2]].position - p[idx[i]].position);
      const glm::vec3 n = p[idx[i]].normal + p[idx[i + 1]].normal + p[idx[i + 2]].normal;
      if (glm::dot(f, n) <= 0.0f) ++disagreeing;
    }
    EXPECT_EQ(disagreeing, 0) << c.name << ": triangles whose normals oppose their winding";
  }
}

TEST(MeshKit, TangentsFollowTheUvLayout) {
  // A flat grid facing up with u along +x and v along +z: the tangent is +x and the bitangent
  // cross(n, t) * w must come out along +v (+z), so w is -1 in these axes.
  MeshBuilder b(1);
  std::vector<std::vector<std::uint32_t>> rows;
  for (int i = 0; i < 3; ++i) {
    rows.emplace_back();
    for (int j = 0; j < 3; ++j) {
      const glm::vec3 p(static_cast<float>(j), 0.0f, static_cast<float>(2 - i));
      rows.back().push_back(b.add(p, glm::vec2(p.x, p.z)));
    }
  }
  // Rows run toward -z here, so forward x right faces down; reversing the rows faces up.
  std::reverse(rows.begin(), rows.end());
  grid(b, 0, rows);
  b.compute_normals();
  b.compute_tangents();
  for (const Vertex& v : b.vertices()) {
    EXPECT_NEAR(glm::distance(v.normal, glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(glm::vec3(v.tangent), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(glm::cross(v.normal, glm::vec3(v.tangent)) * v.tangent.w, glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
  }
}

TEST(MeshKit, DescriptionErrorsNameTheFileAndTheField) {
  const nlohmann::json doc = nlohmann::json::parse(R"({"a": {"w": 9, "s": "x", "list": [{"v": [1, 2]}]}, "n": "text"})");
  const Fields f(doc, "cars/Test.json");
  struct Case {
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {[&] { f.number("n", 0, 1); }, "cars/Test.json: n: expected a number"},
      {[&] { f.object("a").number("w", 0.5f, 3.0f); }, "cars/Test.json: a.w: expected a number from 0.5 to 3"},
      {[&] { f.object("a").number("missing", 0, 1); }, "cars/Test.json: a.missing: missing"},
      {[&] { f.object("a").choice("s", {"y", "z"}, "y"); }, "cars/Test.json: a.s: \"x\" is not one of y, z"},
      {[&] { f.object("a").objects("list", 1)[0].vec3("v", 0, 9); }, "cars/Test.json: a.list[0].v: expected an array of 3 numbers"},
      {[&] { f.object("a").objects("list", 2); }, "cars/Test.json: a.list: expected at least 2 entries, found 1"},
  };
  for (const Case& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const DescError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(f.object("a").number("absent", 0, 1, 0.25f), 0.25f);
}

}  // namespace
}  // namespace content::mesh
