/*
 * Keeps a mesh's attribute arrays, index list and submesh ranges on the CPU and turns them on
 * demand into one interleaved vertex buffer plus an index buffer. Edits store the data and raise a
 * dirty flag; no GPU work happens until upload(), which draw() calls first. upload() returns at
 * once when the copy is current, else it validates the arrays, packs them, and creates or refills
 * the buffers. The bounds come from the positions present when set_triangles or recalculate_bounds
 * runs, so positions should be set before triangles.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"

namespace engine::render {

namespace {
constexpr std::uint32_t kFloatsPerVertex = 18;  // position 3, normal 3, tangent 4, colour 4, uv 2, uv2 2
}

const VertexLayout& Mesh::gpu_layout() {
  static const VertexLayout layout = [] {
    VertexLayout l;
    // The stride is 18 * 4 = 72 bytes. Each offset is the sum of the fields before it: normal at
    // 12, tangent at 24, colour at 40, uv at 56, uv2 at 64, which ends at 72. upload() packs its
    // floats in this order, so a change here needs the same change there.
    l.strides = {kFloatsPerVertex * 4};
    l.attributes = {
        {kLocPosition, VertexFormat::Float3, 0, 0},  {kLocNormal, VertexFormat::Float3, 12, 0},
        {kLocTangent, VertexFormat::Float4, 24, 0},  {kLocColor, VertexFormat::Float4, 40, 0},
        {kLocUV0, VertexFormat::Float2, 56, 0},      {kLocUV1, VertexFormat::Float2, 64, 0},
    };
    return l;
  }();
  return layout;
}

// The handles, flags and upload counter are left at their defaults. Copied handles would be
// released by both destructors, taking the buffers away from the mesh that survives.
Mesh::Mesh(const Mesh& o)
    : Asset(o),
      vertices_(o.vertices_),
      normals_(o.normals_),
      tangents_(o.tangents_),
      colors_(o.colors_),
      uv_(o.uv_),
      uv2_(o.uv2_),
      triangles_(o.triangles_),
      submeshes_(o.submeshes_),
      bounds_(o.bounds_) {}

Mesh::~Mesh() { release_gpu(); }

std::shared_ptr<Mesh> Mesh::clone() const { return std::make_shared<Mesh>(*this); }

void Mesh::release_gpu() {
  // Handles of a device that is gone never match a live resource, so releasing through the
  // current device is safe even when it is not the one that made them.
  if (GpuDevice* d = GpuDevice::current()) {
    d->release(vao_);
    d->release(vbo_);
    d->release(ibo_);
  }
  // Cleared even when no device is current, so the next upload() takes the path that creates new
  // buffers.
  vao_ = {};
  vbo_ = {};
  ibo_ = {};
  device_ = nullptr;
  gpu_valid_ = false;
  dirty_ = true;
}

// Returns a copy, empty for a submesh that does not exist.
std::vector<std::uint32_t> Mesh::triangles(int submesh) const {
  if (submesh < 0 || submesh >= submesh_count()) return {};
  const SubMesh& s = submeshes_[static_cast<std::size_t>(submesh)];
  return {triangles_.begin() + s.index_start, triangles_.begin() + s.index_start + s.index_count};
}

void Mesh::set_vertices(std::vector<glm::vec3> v) { vertices_ = std::move(v); mark(); }
void Mesh::set_normals(std::vector<glm::vec3> v) { normals_ = std::move(v); mark(); }
void Mesh::set_tangents(std::vector<glm::vec4> v) { tangents_ = std::move(v); mark(); }
void Mesh::set_colors(std::vector<glm::vec4> v) { colors_ = std::move(v); mark(); }
void Mesh::set_uv(std::vector<glm::vec2> v) { uv_ = std::move(v); mark(); }
void Mesh::set_uv2(std::vector<glm::vec2> v) { uv2_ = std::move(v); mark(); }

void Mesh::set_triangles(std::vector<std::uint32_t> t) {
  // The size has to be read before the move on the next line empties t.
  submeshes_ = {SubMesh{0, static_cast<std::uint32_t>(t.size())}};
  triangles_ = std::move(t);
  recalculate_bounds();
  mark();
}

// Splits the indices into one list per submesh, swaps in the new list and joins them again, so the
// later ranges shift. With submeshes of 6 and 3 indices, giving submesh 0 nine indices yields
// ranges (0, 9) and (9, 3). Setting submesh 2 on a mesh that has one leaves an empty submesh 1
// between them.
void Mesh::set_triangles(std::vector<std::uint32_t> t, int submesh) {
  if (submesh < 0) {
    log::once("mesh-negative-submesh-" + name(), LogLevel::Warning,
              "Mesh '" + name() + "': set_triangles with submesh " + std::to_string(submesh) + "; skipped");
    return;
  }
  std::vector<std::vector<std::uint32_t>> parts(std::max<std::size_t>(submeshes_.size(), static_cast<std::size_t>(submesh) + 1));
  // These copies must be taken before triangles_ and submeshes_ are cleared below.
  for (int i = 0; i < submesh_count(); ++i) parts[static_cast<std::size_t>(i)] = triangles(i);
  parts[static_cast<std::size_t>(submesh)] = std::move(t);
  triangles_.clear();
  submeshes_.clear();
  for (auto& p : parts) {
    submeshes_.push_back({static_cast<std::uint32_t>(triangles_.size()), static_cast<std::uint32_t>(p.size())});
    triangles_.insert(triangles_.end(), p.begin(), p.end());
  }
  recalculate_bounds();
  mark();
}

// GPU buffers stay allocated; the next upload() finds no vertices and returns no vertex array, and
// a later refill can reuse them.
void Mesh::clear() {
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  colors_.clear();
  uv_.clear();
  uv2_.clear();
  triangles_.clear();
  submeshes_.clear();
  mark();
}

void Mesh::recalculate_normals() {
  std::vector<glm::vec3> n(vertices_.size(), glm::vec3(0.0f));
  // Rounded down to whole triangles, 8 indices to 6, so that i + 2 stays inside the array.
  const std::size_t count = triangles_.size() - triangles_.size() % 3;
  for (std::size_t i = 0; i < count; i += 3) {
    const std::uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
    const glm::vec3 e1 = vertices_[b] - vertices_[a];
    const glm::vec3 e2 = vertices_[c] - vertices_[a];
    const glm::vec3 f = glm::cross(e1, e2);
    const float len = glm::length(f);
    // Written as a negation so that a NaN length is skipped too.
    if (!(len > 0.0f)) continue;  // degenerate triangles add nothing
    // Normalized before summing, so a large triangle weighs no more than a small one.
    const glm::vec3 unit = f / len;
    n[a] += unit;
    n[b] += unit;
    n[c] += unit;
  }
  for (auto& v : n) {
    const float len = glm::length(v);
    // Vertices that no valid triangle uses, or whose face normals cancel out, get straight up
    // instead of a division by zero.
    v = len > 0.0f ? v / len : glm::vec3(0.0f, 1.0f, 0.0f);
  }
  normals_ = std::move(n);
  mark();
}

// Positions from -1 to 3 on an axis give centre 1 and extent 2. The mesh is not marked dirty,
// since bounds are not part of the GPU copy.
void Mesh::recalculate_bounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  glm::vec3 lo = vertices_[0], hi = vertices_[0];
  for (const auto& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.extents = (hi - lo) * 0.5f;
}

VertexArrayHandle Mesh::upload(GpuDevice& device) {
  if (!dirty_ && gpu_valid_ && device.is_alive(vao_)) return vao_;
  if (!device.is_alive(vao_)) {
    // First upload, or the device that had the copy is gone (releasing stale handles is a no-op).
    device.release(vbo_);
    device.release(ibo_);
    vao_ = {};
    vbo_ = {};
    ibo_ = {};
  }
  dirty_ = false;
  // Stays false on the early returns below, so a rejected mesh is checked again on the next call
  // instead of handing out the old vertex array.
  gpu_valid_ = false;
  const std::size_t n = vertices_.size();
  if (n == 0 || triangles_.empty()) return {};
  for (std::uint32_t idx : triangles_) {
    if (idx >= n) {
      log::once("mesh-bad-index-" + name(), LogLevel::Error,
                "Mesh '" + name() + "': triangle index " + std::to_string(idx) + " is past the " +
                    std::to_string(n) + " vertices; the mesh is not drawn");
      return {};
    }
  }
  // An empty array means the attribute is absent and is replaced without a message; a wrong length
  // is logged and then treated the same way.
  auto usable = [&](std::size_t size, const char* what) {
    if (size == 0) return false;
    if (size != n) {
      log::once(std::string("mesh-attr-") + what + "-" + name(), LogLevel::Warning,
                "Mesh '" + name() + "': " + std::to_string(size) + " " + what + " for " +
                    std::to_string(n) + " vertices; the " + what + " are ignored");
      return false;
    }
    return true;
  };
  const bool has_n = usable(normals_.size(), "normals");
  const bool has_t = usable(tangents_.size(), "tangents");
  const bool has_c = usable(colors_.size(), "colors");
  const bool has_uv = usable(uv_.size(), "uv");
  const bool has_uv2 = usable(uv2_.size(), "uv2");
  std::vector<float> data(n * kFloatsPerVertex);
  for (std::size_t i = 0; i < n; ++i) {
    float* d = &data[i * kFloatsPerVertex];
    // Missing attributes are filled with defaults, so the stride and layout are the same for every
    // mesh.
    const glm::vec3 nn = has_n ? normals_[i] : glm::vec3(0, 1, 0);
    const glm::vec4 t = has_t ? tangents_[i] : glm::vec4(1, 0, 0, 1);
    const glm::vec4 c = has_c ? colors_[i] : glm::vec4(1, 1, 1, 1);
    const glm::vec2 a = has_uv ? uv_[i] : glm::vec2(0);
    const glm::vec2 b = has_uv2 ? uv2_[i] : glm::vec2(0);
    const float v[kFloatsPerVertex] = {vertices_[i].x, vertices_[i].y, vertices_[i].z, nn.x, nn.y, nn.z,
                                       t.x, t.y, t.z, t.w, c.x, c.y, c.z, c.w, a.x, a.y, b.x, b.y};
    std::copy(v, v + kFloatsPerVertex, d);
  }
  const std::size_t vbytes = data.size() * sizeof(float);
  const std::size_t ibytes = triangles_.size() * sizeof(std::uint32_t);
  if (!vao_.is_set()) {
    vbo_ = device.create_buffer(vbytes, data.data(), BufferUsage::Dynamic, name());
    ibo_ = device.create_buffer(ibytes, triangles_.data(), BufferUsage::Dynamic, name());
    const BufferHandle streams[] = {vbo_};
    vao_ = device.create_vertex_array(gpu_layout(), streams, ibo_, name());
  } else {
    // Buffers grow in place, so the vertex array keeps pointing at them.
    device.update_buffer(vbo_, 0, data.data(), vbytes);
    device.update_buffer(ibo_, 0, triangles_.data(), ibytes);
  }
  device_ = &device;
  gpu_valid_ = true;
  ++uploads_;
  return vao_;
}

// upload() goes first because it returns no vertex array for an empty or invalid mesh, which ends
// the draw here.
void Mesh::draw(GpuDevice& device, int submesh, std::uint32_t instances) {
  const VertexArrayHandle vao = upload(device);
  if (!vao.is_set()) return;
  if (submesh < 0 || submesh >= submesh_count()) {
    log::once("mesh-bad-submesh-" + name(), LogLevel::Warning,
              "Mesh '" + name() + "': no submesh " + std::to_string(submesh) + "; draw skipped");
    return;
  }
  const SubMesh& s = submeshes_[static_cast<std::size_t>(submesh)];
  device.draw(vao, PrimitiveTopology::Triangles, s.index_start, s.index_count, true, IndexType::U32, instances);
}

}  // namespace engine::render
