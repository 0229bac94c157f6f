/*
 * Converts a mesh to a little-endian byte image with a checksum, and back. The writer validates
 * the mesh, builds the whole file in memory, fills in the checksum and renames a temporary file
 * over the target. The reader checks the header, then the exact file size, then values and ranges,
 * then the checksum, and builds a Mesh only when all of them pass. Both sides use expected_size()
 * and must handle the attributes in the same order. Errors go through fail(), which fills the
 * optional message.
 */
#include "engine/render/MeshFile.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>
#include <vector>

namespace engine::render {

namespace {

constexpr std::array<char, 4> kMagic{'O', 'M', 'S', 'H'};
constexpr std::size_t kHeaderSize = 52;
// The checksum is the last header field, so the bytes it covers start right after it, at
// kHeaderSize.
constexpr std::size_t kChecksumOffset = 48;

// One bit per attribute, so they combine freely: normals and uv together are 1 + 8 = 9. The values
// are stored in files, so renumbering them would make existing files read wrongly.
enum AttributeFlag : std::uint32_t {
  kHasNormals = 1,
  kHasTangents = 2,
  kHasColors = 4,
  kHasUV = 8,
  kHasUV2 = 16,
};
constexpr std::uint32_t kKnownFlags = kHasNormals | kHasTangents | kHasColors | kHasUV | kHasUV2;

// The common reflected CRC-32, one table lookup per byte, with the register inverted at the start
// and the end. The table is built once, on the first call.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Byte order is fixed to little-endian whatever the host, so files move between machines.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Lowest byte first: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The bit pattern is stored, so a float comes back exactly as it was.
void put_f32(std::vector<std::uint8_t>& out, float f) { put_u32(out, std::bit_cast<std::uint32_t>(f)); }
template <class V>
void put_vectors(std::vector<std::uint8_t>& out, const std::vector<V>& values) {
  for (const V& v : values)
    for (int i = 0; i < V::length(); ++i) put_f32(out, v[i]);
}

std::uint32_t get_u32(const std::uint8_t* p) {
  // Each byte is widened before shifting; otherwise it would promote to signed int, and a top byte
  // of 0x80 or more would be shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
float get_f32(const std::uint8_t* p) { return std::bit_cast<float>(get_u32(p)); }

// The result is false in each case, so a caller can report and return in one statement. A null
// error pointer just drops the message.
bool fail(std::string* error, const std::string& path, const std::string& what) {
  if (error) *error = path + ": " + what;
  return false;
}

// Floats per vertex of each optional attribute, in file order.
struct AttributeInfo {
  AttributeFlag flag;
  int floats;
  const char* name;
};
constexpr std::array<AttributeInfo, 5> kAttributes{{
    {kHasNormals, 3, "normals"},
    {kHasTangents, 4, "tangents"},
    {kHasColors, 4, "colours"},
    {kHasUV, 2, "uv"},
    {kHasUV2, 2, "uv2"},
}};

// Three vertices with normals and uv take 3 + 3 + 2 = 8 floats each, 96 bytes in all; with one
// submesh (8) and three indices (12) the file is 52 + 96 + 8 + 12 = 168 bytes. The 64-bit
// arithmetic cannot overflow for counts that fit the 32-bit header fields.
std::uint64_t expected_size(std::uint32_t flags, std::uint64_t vertices, std::uint64_t indices, std::uint64_t submeshes) {
  std::uint64_t floats_per_vertex = 3;
  for (const auto& a : kAttributes)
    if (flags & a.flag) floats_per_vertex += static_cast<std::uint64_t>(a.floats);
  return kHeaderSize + vertices * floats_per_vertex * 4 + submeshes * 8 + indices * 4;
}

// Reads `count` vectors of V starting at `p`; false at the first non-finite component.
template <class V>
bool read_vectors(const std::uint8_t*& p, std::uint32_t count, std::vector<V>& out, std::size_t& bad) {
  out.resize(count);
  for (std::uint32_t v = 0; v < count; ++v) {
    for (int i = 0; i < V::length(); ++i) {
      const float f = get_f32(p);
      p += 4;
      if (!std::isfinite(f)) {
        bad = v;
        return false;
      }
      out[v][i] = f;
    }
  }
  return true;
}

}  // namespace

bool write_mesh_file(const std::string& path, const Mesh& mesh, std::string* error) {
  const std::size_t vertex_count = mesh.vertices().size();
  std::uint32_t flags = 0;
  // An empty array is allowed and leaves its flag clear; an array of the right length sets the
  // flag that later decides whether it is written.
  auto check = [&](std::size_t size, AttributeFlag flag, const char* name) {
    if (size == 0) return true;
    if (size != vertex_count)
      return fail(error, path, std::string(name) + " has " + std::to_string(size) + " entries for " +
                                   std::to_string(vertex_count) + " vertices");
    flags |= flag;
    return true;
  };
  if (!check(mesh.normals().size(), kHasNormals, "normals") || !check(mesh.tangents().size(), kHasTangents, "tangents") ||
      !check(mesh.colors().size(), kHasColors, "colours") || !check(mesh.uv().size(), kHasUV, "uv") ||
      !check(mesh.uv2().size(), kHasUV2, "uv2"))
    return false;

  const auto& indices = mesh.triangles();
  if (indices.size() % 3 != 0)
    return fail(error, path, std::to_string(indices.size()) + " indices is not a whole number of triangles");
  // The reader refuses an index past the vertices, so such a mesh is rejected before a file is
  // made from it.
  for (std::size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertex_count)
      return fail(error, path, "index " + std::to_string(i) + " names vertex " + std::to_string(indices[i]) + " of " +
                                   std::to_string(vertex_count));
  for (std::size_t s = 0; s < mesh.submeshes().size(); ++s) {
    const SubMesh& sm = mesh.submeshes()[s];
    // Added in 64 bits, because a start of 0xFFFFFFFF plus a count of 2 would wrap to 1 in 32 bits
    // and pass.
    if (static_cast<std::uint64_t>(sm.index_start) + sm.index_count > indices.size())
      return fail(error, path, "submesh " + std::to_string(s) + " reaches past the indices");
  }
  if (vertex_count > 0xFFFFFFFFu || indices.size() > 0xFFFFFFFFu)
    return fail(error, path, "too many vertices or indices for the format");

  std::vector<std::uint8_t> out;
  out.reserve(expected_size(flags, vertex_count, indices.size(), mesh.submeshes().size()));
  out.insert(out.end(), kMagic.begin(), kMagic.end());
  put_u32(out, kMeshFileVersion);
  put_u32(out, flags);
  put_u32(out, static_cast<std::uint32_t>(vertex_count));
  put_u32(out, static_cast<std::uint32_t>(indices.size()));
  put_u32(out, static_cast<std::uint32_t>(mesh.submeshes().size()));
  // Stored as the mesh holds them, not recalculated, so bounds set by hand survive.
  const Bounds& b = mesh.bounds();
  for (int i = 0; i < 3; ++i) put_f32(out, b.center[i]);
  for (int i = 0; i < 3; ++i) put_f32(out, b.extents[i]);
  // The placeholder keeps the header at its full 52 bytes, so the body starts where the checksum
  // and the reader expect it.
  put_u32(out, 0);  // checksum, filled in below
  put_vectors(out, mesh.vertices());
  // The order from here on has to match the reads in read_mesh_file; nothing in the body marks
  // where an array begins.
  if (flags & kHasNormals) put_vectors(out, mesh.normals());
  if (flags & kHasTangents) put_vectors(out, mesh.tangents());
  if (flags & kHasColors) put_vectors(out, mesh.colors());
  if (flags & kHasUV) put_vectors(out, mesh.uv());
  if (flags & kHasUV2) put_vectors(out, mesh.uv2());
  for (const SubMesh& sm : mesh.submeshes()) {
    put_u32(out, sm.index_start);
    put_u32(out, sm.index_count);
  }
  for (std::uint32_t i : indices) put_u32(out, i);
  // Taken once the body is complete, and over the body alone, so writing the result into the
  // header does not change it.
  const std::uint32_t sum = crc32(std::span(out).subspan(kHeaderSize));
  for (int i = 0; i < 4; ++i) out[kChecksumOffset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));

  // Written beside the target and renamed, so a reader never sees half a file.
  const std::string temp = path + ".part";
  {
    // The enclosing block closes the stream before the rename, which Windows can refuse for an
    // open file.
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return fail(error, path, "cannot open for writing");
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!f) return fail(error, path, "write failed");
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return fail(error, path, "cannot replace the file");
  }
  return true;
}

std::shared_ptr<Mesh> read_mesh_file(const std::string& path, std::string* error) {
  std::error_code ec;
  const auto file_size = std::filesystem::file_size(path, ec);
  if (ec) {
    fail(error, path, "cannot read the file (" + ec.message() + ")");
    return nullptr;
  }
  // Also keeps the subtraction of kHeaderSize further down from wrapping around.
  if (file_size < kHeaderSize) {
    fail(error, path, "truncated header (" + std::to_string(file_size) + " bytes)");
    return nullptr;
  }
  std::ifstream f(path, std::ios::binary);
  std::array<std::uint8_t, kHeaderSize> header{};
  if (!f.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()))) {
    fail(error, path, "cannot read the header");
    return nullptr;
  }
  if (std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0) {
    fail(error, path, "not a mesh file (bad magic)");
    return nullptr;
  }
  const std::uint32_t version = get_u32(&header[4]);
  if (version != kMeshFileVersion) {
    fail(error, path, "unsupported version " + std::to_string(version) + " (expected " + std::to_string(kMeshFileVersion) + ")");
    return nullptr;
  }
  const std::uint32_t flags = get_u32(&header[8]);
  // An unknown bit could stand for data whose size expected_size() cannot count, so the file is
  // refused rather than misread.
  if (flags & ~kKnownFlags) {
    fail(error, path, "unknown attribute flags " + std::to_string(flags & ~kKnownFlags));
    return nullptr;
  }
  const std::uint32_t vertex_count = get_u32(&header[12]);
  const std::uint32_t index_count = get_u32(&header[16]);
  const std::uint32_t submesh_count = get_u32(&header[20]);
  if (index_count % 3 != 0) {
    fail(error, path, "index count " + std::to_string(index_count) + " is not a whole number of triangles");
    return nullptr;
  }
  const std::uint64_t want = expected_size(flags, vertex_count, index_count, submesh_count);
  // Must come before the arrays are sized and read. A header that claims billions of vertices in a
  // small file fails here without a large allocation, and the pointer reads below rely on the body
  // holding exactly what the counts describe.
  if (want != file_size) {
    fail(error, path, (file_size < want ? "truncated: " : "trailing bytes: ") + std::to_string(file_size) +
                          " bytes where the header describes " + std::to_string(want));
    return nullptr;
  }
  std::vector<std::uint8_t> body(static_cast<std::size_t>(file_size - kHeaderSize));
  if (!body.empty() && !f.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(body.size()))) {
    fail(error, path, "cannot read the body");
    return nullptr;
  }

  Bounds bounds;
  // The centre sits at bytes 24, 28 and 32, the extents at 36, 40 and 44.
  for (int i = 0; i < 3; ++i) bounds.center[i] = get_f32(&header[24 + 4 * static_cast<std::size_t>(i)]);
  for (int i = 0; i < 3; ++i) bounds.extents[i] = get_f32(&header[36 + 4 * static_cast<std::size_t>(i)]);
  // A negative extent would put min() above max(), so it is refused along with NaN and infinity.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(bounds.center[i]) || !std::isfinite(bounds.extents[i]) || bounds.extents[i] < 0.0f) {
      fail(error, path, "bad bounds");
      return nullptr;
    }

  const std::uint8_t* p = body.data();
  std::size_t bad = 0;
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec4> tangents, colors;
  std::vector<glm::vec2> uv, uv2;
  // Captures bad by reference, so it reports the vertex at which the failing read_vectors call
  // stopped.
  auto bad_value = [&](const char* what) {
    fail(error, path, std::string(what) + " of vertex " + std::to_string(bad) + " is not a finite number");
    return nullptr;
  };
  if (!read_vectors(p, vertex_count, positions, bad)) return bad_value("position");
  // The flag is tested first, so an absent attribute leaves p in place for the next one and its
  // array stays empty.
  if ((flags & kHasNormals) && !read_vectors(p, vertex_count, normals, bad)) return bad_value("normal");
  if ((flags & kHasTangents) && !read_vectors(p, vertex_count, tangents, bad)) return bad_value("tangent");
  if ((flags & kHasColors) && !read_vectors(p, vertex_count, colors, bad)) return bad_value("colour");
  if ((flags & kHasUV) && !read_vectors(p, vertex_count, uv, bad)) return bad_value("uv");
  if ((flags & kHasUV2) && !read_vectors(p, vertex_count, uv2, bad)) return bad_value("uv2");

  // Each entry is 8 bytes, a start and a count. The counts were already matched to the file size,
  // so the check here concerns where a range points.
  std::vector<SubMesh> submeshes(submesh_count);
  for (std::uint32_t s = 0; s < submesh_count; ++s, p += 8) {
    submeshes[s] = {get_u32(p), get_u32(p + 4)};
    if (static_cast<std::uint64_t>(submeshes[s].index_start) + submeshes[s].index_count > index_count) {
      fail(error, path, "submesh " + std::to_string(s) + " (indices " + std::to_string(submeshes[s].index_start) + " + " +
                            std::to_string(submeshes[s].index_count) + ") reaches past the " + std::to_string(index_count) +
                            " indices");
      return nullptr;
    }
  }
  std::vector<std::uint32_t> indices(index_count);
  for (std::uint32_t i = 0; i < index_count; ++i, p += 4) {
    indices[i] = get_u32(p);
    if (indices[i] >= vertex_count) {
      fail(error, path, "index " + std::to_string(i) + " names vertex " + std::to_string(indices[i]) + " of " +
                            std::to_string(vertex_count));
      return nullptr;
    }
  }
  // Checked last so that a broken structure is reported by name rather than as a checksum.
  if (crc32(body) != get_u32(&header[kChecksumOffset])) {
    fail(error, path, "checksum mismatch (the file is corrupt)");
    return nullptr;
  }

  auto mesh = std::make_shared<Mesh>(std::filesystem::path(path).stem().string());
  // Positions go in before the indices because set_triangles derives bounds from them.
  mesh->set_vertices(std::move(positions));
  mesh->set_normals(std::move(normals));
  mesh->set_tangents(std::move(tangents));
  mesh->set_colors(std::move(colors));
  mesh->set_uv(std::move(uv));
  mesh->set_uv2(std::move(uv2));
  // A mesh with no submeshes has no indices in memory either; stray indices become one submesh.
  if (submeshes.empty() && index_count > 0) mesh->set_triangles(std::move(indices));
  // Submeshes are added in order, each from its own slice, which packs the indices again: ranges
  // (3, 3) and (0, 3) become (0, 3) and (3, 3). Indices shared by two ranges are duplicated and
  // indices in no range are dropped. With no submeshes the loop does not run, so the indices moved
  // away above are not touched.
  for (std::uint32_t s = 0; s < submesh_count; ++s)
    mesh->set_triangles({indices.begin() + submeshes[s].index_start,
                         indices.begin() + submeshes[s].index_start + submeshes[s].index_count},
                        static_cast<int>(s));
  // Has to come last, since each set_triangles call replaces the bounds with recalculated ones.
  mesh->set_bounds(bounds);
  return mesh;
}

}  // namespace engine::render
