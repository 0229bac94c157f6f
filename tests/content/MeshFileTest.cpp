/*
 * Writes meshes with write_mesh_file, reads them back with read_mesh_file and compares, then gives
 * both functions input they must refuse. full_mesh() supplies the common example: the round trip
 * compares against it, the writer cases spoil copies of it, and the reader cases damage the bytes
 * of its file. The tests share one scratch directory per process, so they keep to separate file
 * names. A refusal is checked by the result and by the error text, which must hold the path and
 * the reason.
 */
#include "engine/render/MeshFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include <unistd.h>

namespace engine::render {
namespace {

namespace fs = std::filesystem;

// The process id keeps test processes that run at once out of each other's files. A directory that
// already exists is no error, so every test may call this.
fs::path temp_dir() {
  fs::path d = fs::temp_directory_path() / ("mesh_file_test_" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

// Four vertices with every attribute, three submeshes (the middle one empty) and bounds that
// differ from the vertices' own, so that the test sees the stored bounds come back.
Mesh full_mesh() {
  Mesh m("quad");
  m.set_vertices({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0.5f, 1}});
  m.set_normals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0.6f, 0.8f, 0}});
  m.set_tangents({{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, -1}, {0, 0, 1, 1}});
  m.set_colors({{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 0}, {0.25f, 0.5f, 0.75f, 1}});
  m.set_uv({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // Values outside 0 to 1 and one as small as 1e-7 would expose clamping or a loss of float
  // precision in the file.
  m.set_uv2({{0.5f, 0.5f}, {0.25f, 0}, {1e-7f, 3}, {-2, 7}});
  m.set_triangles({0, 2, 1}, 0);
  m.set_triangles({}, 1);
  m.set_triangles({0, 3, 2, 2, 3, 1}, 2);
  m.set_bounds({{0.5f, 0.5f, 0.5f}, {2, 2, 2}});
  return m;
}

std::vector<std::uint8_t> read_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}
void write_bytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// Stores v least significant byte first, so 4 becomes 04 00 00 00. at() throws if an edit reaches
// past the end, where [] would write out of bounds.
void put_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(MeshFile, RoundTripKeepsEveryAttributeSubmeshAndTheStoredBounds) {
  const fs::path path = temp_dir() / "round_trip.mesh";
  const Mesh m = full_mesh();
  std::string error;
  ASSERT_TRUE(write_mesh_file(path.string(), m, &error)) << error;
  EXPECT_FALSE(fs::exists(path.string() + ".part"));
  auto r = read_mesh_file(path.string(), &error);
  ASSERT_TRUE(r) << error;
  // The name comes from the file's stem; full_mesh() called the mesh "quad".
  EXPECT_EQ(r->name(), "round_trip");
  EXPECT_EQ(r->vertices(), m.vertices());
  EXPECT_EQ(r->normals(), m.normals());
  EXPECT_EQ(r->tangents(), m.tangents());
  EXPECT_EQ(r->colors(), m.colors());
  EXPECT_EQ(r->uv(), m.uv());
  EXPECT_EQ(r->uv2(), m.uv2());
  ASSERT_EQ(r->submesh_count(), 3);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(r->triangles(s), m.triangles(s)) << "submesh " << s;
  EXPECT_EQ(r->bounds(), m.bounds());
}

TEST(MeshFile, AbsentAttributesStayAbsent) {
  const fs::path path = temp_dir() / "positions_only.mesh";
  Mesh m;
  m.set_vertices({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  m.set_triangles({0, 1, 2});
  ASSERT_TRUE(write_mesh_file(path.string(), m));
  auto r = read_mesh_file(path.string());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->vertices(), m.vertices());
  EXPECT_TRUE(r->normals().empty());
  EXPECT_TRUE(r->uv2().empty());
  EXPECT_EQ(r->triangles(), m.triangles());

  // A mesh without vertices or submeshes is valid too. It goes to the same path, so the write must
  // also replace the longer file there completely.
  Mesh empty;
  ASSERT_TRUE(write_mesh_file(path.string(), empty));
  r = read_mesh_file(path.string());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->vertices().empty());
  EXPECT_EQ(r->submesh_count(), 0);
}

TEST(MeshFile, WriterRefusesInconsistentMeshes) {
  const fs::path path = temp_dir() / "refused.mesh";
  Mesh short_normals = full_mesh();
  short_normals.set_normals({{0, 1, 0}});
  Mesh bad_index = full_mesh();
  // Fills the submesh that full_mesh() leaves empty; with 4 vertices the highest valid index is 3.
  bad_index.set_triangles({0, 1, 9}, 1);
  struct Case {
    const Mesh* mesh;
    const char* fragment;
  } cases[] = {{&short_normals, "normals has 1 entries for 4 vertices"}, {&bad_index, "names vertex 9"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(write_mesh_file(path.string(), *c.mesh, &error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

// Each case breaks a valid file of full_mesh() in one way. Offsets follow the documented layout:
// a 52-byte header, then 4 vertices x 18 floats, 3 submesh ranges and 9 indices.
TEST(MeshFile, BrokenFilesAreRefusedWithTheFileAndTheReason) {
  const fs::path dir = temp_dir();
  const fs::path good = dir / "good.mesh";
  ASSERT_TRUE(write_mesh_file(good.string(), full_mesh()));
  const std::vector<std::uint8_t> valid = read_bytes(good);
  // Each attribute is stored for all vertices before the next one begins. Positions, normals,
  // tangents and colours take 3 + 3 + 4 + 4 floats a vertex, so uv starts at 52 + 224 = 276. The
  // submesh ranges start at 52 + 288 = 340 and the indices at 364, for 400 bytes in all. If these
  // sizes change, the check below stops the test before an edit hits the wrong field.
  constexpr std::size_t kPositions = 52, kUV = kPositions + 4 * 4 * (3 + 3 + 4 + 4);
  constexpr std::size_t kSubmeshes = kPositions + 4 * 4 * 18, kIndices = kSubmeshes + 3 * 8;
  ASSERT_EQ(valid.size(), kIndices + 9 * 4);

  using Edit = std::function<void(std::vector<std::uint8_t>&)>;
  struct Case {
    const char* name;
    Edit edit;
    const char* fragment;
  };
  // The edits leave the stored checksum as it was, yet only the last case expects a checksum
  // error, so the reader must report the more specific reasons first. That last flip turns v of
  // vertex 0 from 0 into a tiny finite number, which only the checksum can notice. Submesh 2
  // starts at index 3, so a count of 7 ends at 10, past the 9 indices.
  const std::vector<Case> cases = {
      {"empty", [](auto& b) { b.clear(); }, "truncated header"},
      {"half_header", [](auto& b) { b.resize(30); }, "truncated header"},
      {"bad_magic", [](auto& b) { b[0] = 'X'; }, "bad magic"},
      {"future_version", [](auto& b) { put_u32(b, 4, 2); }, "unsupported version 2"},
      {"unknown_flag", [](auto& b) { put_u32(b, 8, 31 | 64); }, "unknown attribute flags 64"},
      {"truncated_body", [](auto& b) { b.resize(b.size() - 4); }, "truncated"},
      {"trailing_bytes", [](auto& b) { b.push_back(0); }, "trailing bytes"},
      {"huge_vertex_count", [](auto& b) { put_u32(b, 12, 0xFFFFFFFFu); }, "truncated"},
      {"partial_triangle", [](auto& b) { put_u32(b, 16, 8); }, "not a whole number of triangles"},
      {"negative_extent", [](auto& b) { put_u32(b, 36, std::bit_cast<std::uint32_t>(-1.0f)); }, "bad bounds"},
      {"nan_position",
       [](auto& b) { put_u32(b, kPositions + 2 * 12 + 4, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN())); },
       "position of vertex 2 is not a finite number"},
      {"infinite_uv", [](auto& b) { put_u32(b, kUV, std::bit_cast<std::uint32_t>(INFINITY)); }, "uv of vertex 0"},
      {"submesh_past_end", [](auto& b) { put_u32(b, kSubmeshes + 2 * 8 + 4, 7); }, "submesh 2"},
      {"index_out_of_range", [](auto& b) { put_u32(b, kIndices + 5 * 4, 4); }, "index 5 names vertex 4 of 4"},
      {"flipped_uv_bit", [](auto& b) { b[kUV + 5] ^= 0x10; }, "checksum mismatch"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = valid;
    c.edit(bytes);
    const fs::path path = dir / (std::string(c.name) + ".mesh");
    write_bytes(path, bytes);
    std::string error;
    EXPECT_EQ(read_mesh_file(path.string(), &error), nullptr) << c.name;
    EXPECT_NE(error.find(path.string()), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.name << ": " << error;
  }

  std::string error;
  EXPECT_EQ(read_mesh_file((dir / "missing.mesh").string(), &error), nullptr);
  EXPECT_NE(error.find("missing.mesh: cannot read"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::render
