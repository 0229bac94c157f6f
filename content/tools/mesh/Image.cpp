/*
 * Holds a canvas of float RGBA pixels with simple drawing and PNG output, and a software
 * rasteriser that draws orthographic views of a mesh onto it. Pixels sit in one row-major array,
 * and writes outside the canvas are dropped. render_view projects triangles into a rectangle of
 * the image, resolves visibility with its own depth buffer, then overlays wire edges tested
 * against that finished depth. Depth, coverage and edges are local to a call, so several views can
 * share one image if their rectangles do not overlap.
 */
#include "content/tools/mesh/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/render/Screenshot.h"

namespace content::mesh {

// Negative sizes become zero, and both factors are widened before multiplying so the pixel count
// is not computed in int.
Image::Image(int width, int height, glm::vec4 fill)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

glm::vec4 Image::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return glm::vec4(0.0f);
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

glm::vec4 Image::get_wrapped(int x, int y) const {
  if (width_ == 0 || height_ == 0) return glm::vec4(0.0f);
  // % keeps the sign of the dividend, so negatives need one more width: with width 8, x = -3 stays
  // -3 and becomes 5.
  x %= width_;
  y %= height_;
  return get(x < 0 ? x + width_ : x, y < 0 ? y + height_ : y);
}

void Image::set(int x, int y, glm::vec4 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = c;
}

void Image::blend(int x, int y, glm::vec4 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  glm::vec4& d = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  const float a = std::clamp(c.a, 0.0f, 1.0f);
  // Colour is mixed by the source alpha alone, while alpha accumulates: 0.5 over 0.5 gives 0.75.
  d = glm::vec4(glm::vec3(d) * (1.0f - a) + glm::vec3(c) * a, d.a + a * (1.0f - d.a));
}

void Image::line(glm::vec2 a, glm::vec2 b, glm::vec4 c) {
  // Stepping along the longer axis keeps samples at most one pixel apart, so the line has no gaps:
  // (0,0) to (10,4) takes 10 steps of (1, 0.4). The minimum of one step avoids dividing by zero
  // when both ends coincide.
  const float len = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
  const int steps = std::max(1, static_cast<int>(std::ceil(len)));
  for (int i = 0; i <= steps; ++i) {
    const glm::vec2 p = glm::mix(a, b, static_cast<float>(i) / static_cast<float>(steps));
    blend(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), c);
  }
}

// A pixel is covered when its centre lies within the radius. Radius 0.5 at (2.5, 2.5) scans pixels
// 2 to 3 on both axes but fills only (2, 2).
void Image::disc(glm::vec2 centre, float radius, glm::vec4 c) {
  const int x0 = static_cast<int>(std::floor(centre.x - radius)), x1 = static_cast<int>(std::ceil(centre.x + radius));
  const int y0 = static_cast<int>(std::floor(centre.y - radius)), y1 = static_cast<int>(std::ceil(centre.y + radius));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (glm::length(glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - centre) <= radius) blend(x, y, c);
}

// Channels are clamped, then rounded rather than truncated, so 0.5 is stored as 128.
bool Image::write_png(const std::string& path, std::string* error) const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(pixels_.size() * 4);
  for (const glm::vec4& p : pixels_)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(p[i], 0.0f, 1.0f) * 255.0f)));
  return engine::render::write_png(path, width_, height_, bytes, false, error);
}

// (x0, y0) is the top-left corner of the w by h target rectangle, and neither size may be
// negative. The view's axes are used as given, so pixels_per_metre is true to scale only if they
// are unit length. Colours repeat when there are more submeshes than entries.
void render_view(Image& image, int x0, int y0, int w, int h, const MeshBuilder& mesh, const OrthoView& view,
                 const std::vector<glm::vec4>& colors, bool wire) {
  std::vector<float> depth(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), -std::numeric_limits<float>::infinity());
  // Light comes from the viewer's upper left and turns with the view, so views from different
  // sides are lit alike.
  const glm::vec3 light = glm::normalize(view.toward_viewer + 0.7f * view.up - 0.5f * view.right);
  // Gives pixel x and y inside the rectangle, with y flipped to grow downward, and a depth that is
  // larger when nearer. At w = 200 and 100 pixels per metre, a point 0.5 m right of the centre
  // lands at x = 150.
  auto project = [&](glm::vec3 p) {
    const glm::vec3 d = p - view.centre;
    return glm::vec3(static_cast<float>(w) * 0.5f + glm::dot(d, view.right) * view.pixels_per_metre,
                     static_cast<float>(h) * 0.5f - glm::dot(d, view.up) * view.pixels_per_metre, glm::dot(p, view.toward_viewer));
  };
  struct Edge {
    glm::vec3 a, b;
  };
  std::vector<Edge> edges;
  // Front faces with a z-buffer first, as the GPU draws them with back faces culled; then back
  // faces only where no front face covers the pixel: those are holes a player would see through.
  std::vector<unsigned char> covered(depth.size(), 0);
  // The pass loop must stay outside the submesh loop: back faces may be tested only once every
  // submesh has marked its coverage.
  for (int pass = 0; pass < 2; ++pass)
    for (int s = 0; s < mesh.submesh_count(); ++s) {
      const glm::vec4 base = colors.empty() ? glm::vec4(0.8f) : colors[static_cast<std::size_t>(s) % colors.size()];
      const auto& idx = mesh.indices(s);
      for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const glm::vec3 pa = mesh.vertices()[idx[i]].position, pb = mesh.vertices()[idx[i + 1]].position,
                        pc = mesh.vertices()[idx[i + 2]].position;
        const glm::vec3 n = glm::normalize(glm::cross(pb - pa, pc - pa));
        const bool front = glm::dot(n, view.toward_viewer) > 0.0f;
        if (front != (pass == 0)) continue;
        // Front faces get 0.3 ambient plus up to 0.7 diffuse, so a normal with dot 0.5 to the
        // light is scaled by 0.65. Back faces are flat magenta to stand out.
        const glm::vec4 col = front ? glm::vec4(glm::vec3(base) * (0.3f + 0.7f * std::max(0.0f, glm::dot(n, light))), 1.0f)
                                    : glm::vec4(0.8f, 0.0f, 0.8f, 1.0f);
        const glm::vec3 a = project(pa), b = project(pb), c = project(pc);
        if (wire && front) edges.insert(edges.end(), {{a, b}, {b, c}, {c, a}});
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Faces seen edge-on project to almost no area, which would blow up the divisions below.
        // Their wire edges are already queued.
        if (std::fabs(area) < 1e-9f) continue;
        // Clipping the box to the rectangle keeps the depth and coverage indices in range.
        const int bx0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int bx1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int by0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int by1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = by0; y <= by1; ++y)
          for (int x = bx0; x <= bx1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Barycentric weights; dividing by the signed area makes them positive inside the
            // triangle for either winding on screen.
            const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            const float w2 = 1.0f - w0 - w1;
            if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            if (!front) {
              if (covered[at] == 0) image.set(x0 + x, y0 + y, col);
              continue;
            }
            const float z = w0 * a.z + w1 * b.z + w2 * c.z;
            // At equal depth the triangle drawn first stays.
            if (z <= depth[at]) continue;
            depth[at] = z;
            covered[at] = 1;
            image.set(x0 + x, y0 + y, col);
          }
      }
    }
  for (const Edge& e : edges) {
    const float len = std::max(std::fabs(e.b.x - e.a.x), std::fabs(e.b.y - e.a.y));
    const int steps = std::max(1, static_cast<int>(std::ceil(len)));
    for (int i = 0; i <= steps; ++i) {
      const glm::vec3 p = glm::mix(e.a, e.b, static_cast<float>(i) / static_cast<float>(steps));
      const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
      // Tested against the view rectangle, not the image, so wires do not spill into a
      // neighbouring view.
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      // The 0.01 tolerance stops an edge from being hidden by its own faces through rounding:
      // against depth 2.0, 1.995 is drawn and 1.98 is skipped.
      if (p.z + 0.01f < depth[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]) continue;
      image.blend(x0 + x, y0 + y, glm::vec4(0.0f, 0.0f, 0.0f, 0.35f));
    }
  }
}

}  // namespace content::mesh
