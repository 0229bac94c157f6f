// offroad_propsbuilder <content out dir>: the small race-scene props that the scene settings place,
// made from code rather than descriptions:
//   meshes/Balloon.mesh         a party balloon 0.9 m tall with its knot, origin at the knot
//   textures/blob_shadow.png    a soft round shadow for the blob-shadow projectors: white (no
//                               darkening) at the rim, darkest at the centre, so a multiplying
//                               projector leaves a round patch instead of a square one.

#include "content/tools/mesh/Image.h"
#include "content/tools/mesh/MeshBuilder.h"
#include "content/tools/mesh/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace content::mesh;

MeshBuilder balloon() {
  // Profile from the knot at the bottom up over the crown: a teardrop whose widest ring sits a
  // little above the middle, as an inflated balloon hangs.
  std::vector<ProfilePoint> profile;
  profile.push_back({0.0f, -0.02f, false});
  profile.push_back({0.035f, 0.0f, true});  // the knot's lip
  profile.push_back({0.02f, 0.05f, true});
  constexpr int kSteps = 16;
  for (int i = 0; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;  // 0 at the neck, 1 at the crown
    const float angle = -0.5f * kPi + t * kPi;
    // A sphere of radius 0.34 centred at 0.52, pinched toward the neck.
    const float pinch = 1.0f - 0.55f * std::pow(1.0f - t, 3.0f);
    const float r = std::max(0.02f, 0.34f * std::cos(angle) * pinch);
    const float y = 0.52f + 0.36f * std::sin(angle);
    if (i == kSteps) profile.push_back({0.0f, y, false});
    else if (i > 0) profile.push_back({r, y, false});
  }
  MeshBuilder b(1);
  lathe(b, 0, glm::mat4(1.0f), profile, 24);
  // The lathe gives the normals (creased at the knot); tangents for the lit shader.
  b.compute_tangents();
  return b;
}

Image blob_shadow(int size) {
  Image img(size, size, glm::vec4(1.0f));
  const float c = 0.5f * static_cast<float>(size - 1);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c) / c;  // 0 centre, 1 rim
      const float shade = std::clamp((d - 0.25f) / 0.7f, 0.0f, 1.0f);  // 0 darkest, 1 untouched
      const float v = 0.35f + 0.65f * shade * shade * (3.0f - 2.0f * shade);
      img.set(x, y, glm::vec4(v, v, v, 1.0f));
    }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: offroad_propsbuilder <content out dir>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out / "meshes");
  std::filesystem::create_directories(out / "textures");
  std::string error;
  if (!balloon().write((out / "meshes" / "Balloon.mesh").string(), false, &error) ||
      !blob_shadow(128).write_png((out / "textures" / "blob_shadow.png").string(), &error)) {
    std::fprintf(stderr, "offroad_propsbuilder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
