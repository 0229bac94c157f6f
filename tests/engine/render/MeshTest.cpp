#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/Mesh.h"

namespace engine::render {
namespace {

// Two triangles folded along the x axis: one flat on the ground, one standing up. Vertices 0 and
// 1 are shared, vertex 4 sits on vertex 0's position but belongs to no shared edge.
Mesh folded() {
  Mesh m("folded");
  m.set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}});
  // Clockwise seen from above (+y) and from -z: normals +y and -z.
  m.set_triangles({0, 2, 1, 0, 3, 1});
  return m;
}

TEST(Mesh, RecalculateNormalsAveragesAdjacentFacesWithoutWelding) {
  Mesh m = folded();
  m.recalculate_normals();
  ASSERT_EQ(m.normals().size(), 5u);
  const glm::vec3 shared = glm::normalize(glm::vec3(0, 1, -1));
  EXPECT_NEAR(glm::distance(m.normals()[0], shared), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(m.normals()[1], shared), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(m.normals()[2], glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(m.normals()[3], glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
  // Vertex 4 shares a position with vertex 0 but no triangle: not welded, gets the up default.
  EXPECT_EQ(m.normals()[4], glm::vec3(0, 1, 0));
}

TEST(Mesh, SettingTrianglesUpdatesBounds) {
  Mesh m;
  m.set_vertices({{-1, 0, 2}, {3, 1, 2}, {0, -2, 4}});
  EXPECT_EQ(m.bounds(), Bounds{}) << "vertices alone do not move the bounds";
  m.set_triangles({0, 1, 2});
  EXPECT_EQ(m.bounds().center, glm::vec3(1, -0.5f, 3));
  EXPECT_EQ(m.bounds().extents, glm::vec3(2, 1.5f, 1));
  EXPECT_TRUE(m.is_dirty());
}

TEST(Mesh, SubmeshesKeepTheirOwnIndices) {
  Mesh m = folded();
  m.set_triangles({2, 3, 4}, 2);
  ASSERT_EQ(m.submesh_count(), 3);
  EXPECT_EQ(m.triangles(0), (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 1}));
  EXPECT_TRUE(m.triangles(1).empty());
  EXPECT_EQ(m.triangles(2), (std::vector<std::uint32_t>{2, 3, 4}));
  EXPECT_EQ(m.submeshes()[2].index_start, 6u);
  EXPECT_TRUE(m.triangles(7).empty());
  m.set_triangles({1, 1, 1}, -1);  // ignored, logged
  EXPECT_EQ(m.submesh_count(), 3);
}

TEST(Mesh, CloneIsIndependentAndClearEmpties) {
  Mesh a = folded();
  a.set_colors(std::vector<glm::vec4>(5, glm::vec4(1, 0, 0, 0.5f)));
  auto b = a.clone();
  b->set_vertices({{9, 9, 9}});
  EXPECT_EQ(a.vertices().size(), 5u) << "dents on one car never show on another";
  EXPECT_EQ(b->colors()[0].a, 0.5f);
  a.clear();
  EXPECT_TRUE(a.vertices().empty());
  EXPECT_TRUE(a.triangles().empty());
  EXPECT_TRUE(a.colors().empty());
  EXPECT_EQ(a.submesh_count(), 0);
}

}  // namespace
}  // namespace engine::render
