#pragma once
// A float RGBA picture for the content tools: procedural textures and the preview plots that
// let us look at what the tools make without a GPU (top-down track maps, orthographic car views
// with flat shading and wire edges).

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "content/tools/mesh/MeshBuilder.h"

namespace content::mesh {

class Image {
 public:
  Image(int width, int height, glm::vec4 fill = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  int width() const { return width_; }
  int height() const { return height_; }
  // Row 0 is the top row. Out-of-range reads give transparent black; writes are ignored.
  glm::vec4 get(int x, int y) const;
  void set(int x, int y, glm::vec4 c);
  // Wrapping read, for tiling textures.
  glm::vec4 get_wrapped(int x, int y) const;
  // Alpha-over blend of c (straight alpha) onto the pixel.
  void blend(int x, int y, glm::vec4 c);
  void line(glm::vec2 a, glm::vec2 b, glm::vec4 c);
  void disc(glm::vec2 centre, float radius, glm::vec4 c);
  // Writes 8-bit RGBA, values clamped to [0, 1] and stored as given (textures hold sRGB-encoded
  // colours already). False with the reason in *error.
  bool write_png(const std::string& path, std::string* error = nullptr) const;

 private:
  int width_, height_;
  std::vector<glm::vec4> pixels_;
};

// An orthographic view: screen x along `right`, screen y along `up` (drawn upward); a point is
// nearer the viewer the larger dot(position, toward_viewer).
struct OrthoView {
  glm::vec3 right{1, 0, 0};
  glm::vec3 up{0, 1, 0};
  glm::vec3 toward_viewer{0, 0, -1};
  glm::vec3 centre{0.0f};     // world point at the middle of the panel
  float pixels_per_metre = 100.0f;
};

// Draws the mesh into the panel (x0, y0, w, h) of the image with a z-buffer, flat-shaded by a
// light from the viewer's upper left, one colour per submesh (cycling), and optionally its
// triangle edges. Back faces are culled as on the GPU; where nothing but a back face covers a
// pixel it is drawn magenta, marking holes and inverted windings.
void render_view(Image& image, int x0, int y0, int w, int h, const MeshBuilder& mesh, const OrthoView& view,
                 const std::vector<glm::vec4>& submesh_colors, bool wire);

}  // namespace content::mesh
