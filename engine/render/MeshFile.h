#pragma once
// The binary mesh file (".mesh") that the content tools write and the game loads.
//
// Layout, all little-endian, 32-bit fields:
//   0   magic "OMSH"
//   4   version (1)
//   8   attribute flags: 1 normals, 2 tangents, 4 colours, 8 uv, 16 uv2 (positions always)
//   12  vertex count
//   16  index count (a multiple of 3)
//   20  submesh count
//   24  bounds: centre xyz, extents xyz (float)
//   48  CRC-32 of every byte after this field
//   52  positions (vertex count x 3 floats), then each flagged attribute in flag order
//       (normals 3, tangents 4, colours 4, uv 2, uv2 2 floats per vertex), then the submesh
//       ranges (start, count per submesh), then the indices.
// The file size follows from the header exactly, so a truncated or padded file is caught before
// anything is read from its body. Every submesh range lies inside the indices and every index
// names a vertex; the reader checks this so that a bad file never reaches the GPU upload.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Mesh.h"

namespace engine::render {

inline constexpr std::uint32_t kMeshFileVersion = 1;

// Writes the mesh. False, with the path and the reason in *error, when an attribute array has a
// length other than the vertex count (and is not empty), an index or submesh range is out of
// range, or the file cannot be written.
bool write_mesh_file(const std::string& path, const Mesh& mesh, std::string* error = nullptr);

// Reads a mesh written by write_mesh_file; its name is the file name without directory and
// extension. Null, with "<path>: <what is wrong>" in *error, for a missing, truncated or corrupt
// file. The stored bounds are kept as written.
std::shared_ptr<Mesh> read_mesh_file(const std::string& path, std::string* error = nullptr);

}  // namespace engine::render
