// offroad_spritegen <sprites dir>
// Writes the front end's UI sprites as <name>.png: the four medals of the level cards (gold,
// silver, bronze, and the empty ring of a track not yet placed on) and the lock of the shop.
// Drawn white-on-colour with soft edges, so an Image's colour tints them.

#include "content/tools/mesh/Image.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using content::mesh::Image;

constexpr int kSize = 128;  // texels, square

// Coverage of a filled circle of radius r at distance d, with a one-texel soft edge.
float cover(float d, float r) { return std::fmin(1.0f, std::fmax(0.0f, r - d + 0.5f)); }

// A medal: rim, face and a five-pointed star embossed in a lighter shade.
Image medal(glm::vec3 face, glm::vec3 rim, bool empty) {
  Image img(kSize, kSize, glm::vec4(0.0f));
  const glm::vec2 c(kSize / 2.0f - 0.5f);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const glm::vec2 p{float(x), float(y)};
      const float d = glm::distance(p, c);
      const float outer = cover(d, 60.0f);
      if (outer <= 0.0f) continue;
      if (empty) {
        // A thin grey ring: no place recorded yet.
        const float ring = outer * (1.0f - cover(d, 52.0f));
        if (ring > 0.0f) img.set(x, y, glm::vec4(rim, ring * 0.9f));
        continue;
      }
      const float inner = cover(d, 50.0f);
      glm::vec3 col = glm::mix(rim, face, inner);
      // Light from the upper left on the face.
      const float shade = 0.85f + 0.3f * glm::dot(glm::normalize(p - c + glm::vec2(0.001f)), glm::vec2(-0.7f, -0.7f)) *
                                      (d / 60.0f);
      col *= shade;
      // The star: inside when the polar radius is under the star's edge at that angle.
      const glm::vec2 q = p - c;
      const float a = std::atan2(q.x, -q.y);
      const float sector = 2.0f * 3.14159265f / 5.0f;
      const float t = std::fmod(std::fabs(a) + sector / 2.0f, sector) - sector / 2.0f;
      const float edge = 34.0f * (0.42f + 0.58f * std::pow(std::fabs(std::cos(t * 2.5f)), 6.0f));
      if (glm::length(q) < edge && inner > 0.5f) col = glm::mix(col, glm::vec3(1.0f), 0.35f);
      img.set(x, y, glm::vec4(glm::clamp(col, 0.0f, 1.0f), outer));
    }
  return img;
}

// A padlock: a shackle arc over a rounded body with a keyhole.
Image lock() {
  Image img(kSize, kSize, glm::vec4(0.0f));
  const glm::vec3 body(0.93f, 0.72f, 0.2f), shackle(0.82f, 0.84f, 0.88f), hole(0.15f, 0.1f, 0.05f);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const glm::vec2 p{float(x), float(y)};
      // Shackle: a ring of radius 26..36 around (64, 52), upper half and the legs down to the body.
      const float d = glm::distance(p, glm::vec2(63.5f, 52.0f));
      const float ring = cover(d, 34.0f) * (1.0f - cover(d, 24.0f));
      if (ring > 0.0f && p.y < 64.0f) img.set(x, y, glm::vec4(shackle, ring));
      // Body: a rounded rectangle from (24, 58) to (104, 118).
      const glm::vec2 lo(34.0f, 68.0f), hi(94.0f, 108.0f);
      const glm::vec2 nearest = glm::clamp(p, lo, hi);
      const float bd = glm::distance(p, nearest);
      const float b = cover(bd, 10.0f);
      if (b > 0.0f) {
        glm::vec3 col = body * (0.8f + 0.25f * (1.0f - (p.y - 58.0f) / 60.0f));
        const float k = std::fmax(cover(glm::distance(p, glm::vec2(63.5f, 84.0f)), 8.0f),
                                  (std::fabs(p.x - 63.5f) < 3.5f && p.y > 84.0f && p.y < 102.0f) ? 1.0f : 0.0f);
        col = glm::mix(col, hole, k);
        img.set(x, y, glm::vec4(glm::clamp(col, 0.0f, 1.0f), b));
      }
    }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: offroad_spritegen <sprites dir>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const struct {
    const char* name;
    Image image;
  } sprites[] = {
      {"Medal_Gold", medal({1.0f, 0.8f, 0.25f}, {0.75f, 0.52f, 0.1f}, false)},
      {"Medal_Silver", medal({0.86f, 0.88f, 0.92f}, {0.55f, 0.57f, 0.62f}, false)},
      {"Medal_Bronze", medal({0.85f, 0.52f, 0.26f}, {0.55f, 0.3f, 0.12f}, false)},
      {"Medal_None", medal({0.0f, 0.0f, 0.0f}, {0.6f, 0.62f, 0.66f}, true)},
      {"Lock", lock()},
  };
  for (const auto& s : sprites) {
    std::string error;
    if (!s.image.write_png((dir / (std::string(s.name) + ".png")).string(), &error)) {
      std::fprintf(stderr, "offroad_spritegen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
