/*
 * Paints square RGBA textures from noise and random strokes. A static table of names and sizes
 * drives everything: make_texture looks the name up, then runs the painter for it at the table's
 * size. Most painters are a colour function of uv that fill evaluates once per pixel; some then
 * stamp strokes over that base or over a plain one. Tiling rests on two habits: noise is given a
 * period equal to its cell count across the texture, and strokes that cross an edge are wrapped by
 * modulo. Seeds are fixed numbers, a different one for each noise layer, so that layers do not
 * line up.
 */
#include "content/tools/texture/Textures.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "content/tools/mesh/Noise.h"

namespace content::texture {

using content::mesh::Image;
using content::mesh::Rng;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// Built on the first call and unchanged afterwards, so references and pointers into it stay valid
// for the rest of the program.
const std::vector<TextureSpec>& texture_specs() {
  static const std::vector<TextureSpec> specs = {
      {"dirt_road", 1024, false}, {"gravel", 512, false},       {"grass", 1024, false},
      {"sand", 1024, false},      {"rock", 512, false},         {"bark", 512, false},
      {"leaves", 512, false},     {"grass_blades", 512, true},  {"cloud_billboard", 512, true},
  };
  return specs;
}

// For size 1024 the top level is 4194304 bytes and the mip chain adds a third, 1398101, giving
// 5592405. Widening each factor first keeps the product out of int arithmetic.
std::size_t gpu_bytes(const TextureSpec& s) {
  const std::size_t top = static_cast<std::size_t>(s.size) * static_cast<std::size_t>(s.size) * 4;
  return top + top / 3;
}

// The result points into the static table; the caller must not free it.
const TextureSpec* find_texture(const std::string& name) {
  for (const TextureSpec& s : texture_specs())
    if (name == s.name) return &s;
  return nullptr;
}

namespace {

constexpr float kTau = 6.28318530718f;

// Tiling noise over the unit square: `cells` lattice cells across the texture.
float tfbm(vec2 uv, int cells, std::uint32_t seed, int octaves, float gain = 0.5f) {
  // The last argument is the lattice period. It must equal the factor uv is scaled by, or the
  // noise would not meet itself at uv 0 and 1.
  return mesh::fbm(uv * static_cast<float>(cells), seed, octaves, gain, cells);
}

// Clamping t keeps noise that strays outside 0..1 from pushing the colour past a or b.
vec3 mix3(vec3 a, vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

template <class F>
Image fill(int size, F&& f) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples sit at pixel centres: for size 512 the first is 0.5/512 and the last 511.5/512, so
      // the step across a tiled edge is one pixel like any other.
      const vec2 uv((static_cast<float>(x) + 0.5f) / static_cast<float>(size), (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
      img.set(x, y, f(uv));
    }
  return img;
}

// Pebbles: one stone per lattice cell (some cells empty), a tint of the ground toward grey,
// rounded by a soft falloff from its centre.
vec3 pebbles(vec2 uv, int cells, std::uint32_t seed, vec3 ground, float coverage, float* mask) {
  const mesh::Cells c = mesh::cells(uv * static_cast<float>(cells), seed, cells);
  // Radius in lattice cells, derived from the cell's id. A unit value of 0.5 gives 0.29: the stone
  // is solid out to 0.13 from its centre and gone at 0.29.
  const float size = 0.18f + 0.22f * mesh::unit(c.id);
  const float in = 1.0f - mesh::smoothstep(size * 0.45f, size, c.f1);
  // The id is scrambled differently here and for the shade, so that presence, size and brightness
  // vary independently.
  const bool present = mesh::unit(c.id * 2654435761u) < coverage;
  const float shade = 0.8f + 0.4f * mesh::unit(c.id ^ 0x9e3779b9u);
  const float t = c.f1 / size;
  const vec3 stone = glm::mix(ground * 1.15f, vec3(0.56f, 0.53f, 0.49f), 0.45f) * shade * (1.08f - 0.3f * t * t);
  if (mask) *mask = present ? in : 0.0f;
  return present ? mix3(ground, stone, in) : ground;
}

Image dirt_road(int n) {
  return fill(n, [&](vec2 uv) {
    const float broad = tfbm(uv, 6, 11, 5) * 0.5f + 0.5f;
    vec3 c = mix3({0.40f, 0.30f, 0.21f}, {0.56f, 0.44f, 0.31f}, broad);
    c *= 0.92f + 0.16f * (tfbm(uv, 48, 12, 3) * 0.5f + 0.5f);
    // Two worn tracks where the wheels run, wandering a little along the road.
    float track = 0.0f;
    for (float lane : {0.3f, 0.7f}) {
      // The sine makes two whole periods along v, so the track meets itself when tiled. Adding
      // lane to the phase keeps the two tracks from swaying in step.
      const float centre = lane + 0.018f * std::sin(kTau * (uv.y * 2.0f + lane)) + 0.01f * tfbm({uv.x, uv.y}, 4, 13, 2);
      const float d = std::fabs(uv.x - centre);
      track = std::max(track, 1.0f - mesh::smoothstep(0.045f, 0.075f, d));
      // Ridges of pushed-up dirt at the track edges.
      const float ridge = std::exp(-std::pow((d - 0.08f) / 0.012f, 2.0f));
      c *= 1.0f + 0.08f * ridge;
    }
    float stone = 0.0f;
    // Needs the final track value, so it follows the lane loop. Coverage falls from 0.35 on open
    // dirt to 0.07 in the middle of a track.
    c = pebbles(uv, 72, 14, c, 0.35f * (1.0f - 0.8f * track), &stone);
    // Compacted, darker and finely treaded in the tracks.
    const float tread = 0.5f + 0.5f * std::sin(kTau * uv.y * 180.0f + 3.0f * std::sin(kTau * uv.x * 8.0f));
    c = mix3(c, c * (0.74f + 0.04f * tread), track * 0.9f);
    // Damp patches and the loose edge of the road.
    const float damp = mesh::smoothstep(0.25f, 0.55f, tfbm(uv, 3, 15, 3));
    c *= 1.0f - 0.18f * damp;
    const float edge = 1.0f - mesh::smoothstep(0.0f, 0.06f, std::min(uv.x, 1.0f - uv.x));
    c = mix3(c, vec3(0.36f, 0.31f, 0.22f), edge * 0.6f);
    return vec4(c, 1.0f);
  });
}

Image gravel(int n) {
  return fill(n, [&](vec2 uv) {
    vec3 c = mix3({0.42f, 0.38f, 0.32f}, {0.55f, 0.5f, 0.42f}, tfbm(uv, 8, 21, 4) * 0.5f + 0.5f);
    c = pebbles(uv, 40, 22, c, 0.8f, nullptr);
    // The second, finer layer takes the first as its ground, so small stones lie on the large ones
    // and pick up their tint.
    c = pebbles(uv, 90, 23, c, 0.5f, nullptr);
    return vec4(c, 1.0f);
  });
}

Image grass(int n) {
  Image img = fill(n, [&](vec2 uv) {
    const float broad = tfbm(uv, 4, 31, 4) * 0.5f + 0.5f;
    vec3 c = mix3({0.18f, 0.31f, 0.09f}, {0.33f, 0.45f, 0.15f}, broad);
    c *= 0.85f + 0.3f * (tfbm(uv, 16, 35, 3) * 0.5f + 0.5f);
    const float dry = mesh::smoothstep(0.3f, 0.7f, tfbm(uv, 6, 32, 3) * 0.5f + 0.5f);
    c = mix3(c, vec3(0.45f, 0.44f, 0.2f), dry * 0.35f);
    return vec4(c, 1.0f);
  });
  // Blades: short strokes, wrapping at the edges so the texture still tiles.
  Rng rng(34);
  // The stroke count grows with the area and the length with n, which keeps the look the same at
  // other sizes; 1024 gives 104857 strokes.
  const int blades = n * n / 10;
  for (int i = 0; i < blades; ++i) {
    const vec2 p(rng.range(0.0f, static_cast<float>(n)), rng.range(0.0f, static_cast<float>(n)));
    const float a = rng.range(0.0f, kTau);
    const float len = rng.range(3.0f, 8.0f) * static_cast<float>(n) / 1024.0f;
    const float light = rng.range(0.55f, 1.5f);
    const vec3 tint = rng.chance(0.12f) ? vec3(0.45f, 0.42f, 0.18f) : vec3(0.22f, 0.40f, 0.11f);
    const vec4 col(tint * light, 0.85f);
    for (int s = 0; s <= 6; ++s) {
      const vec2 q = p + vec2(std::cos(a), std::sin(a)) * (len * static_cast<float>(s) / 6.0f);
      // The double modulo brings negative positions back into range: -3 becomes n - 3.
      const int x = (static_cast<int>(q.x) % n + n) % n, y = (static_cast<int>(q.y) % n + n) % n;
      img.blend(x, y, col);
    }
  }
  return img;
}

Image sand(int n) {
  return fill(n, [&](vec2 uv) {
    const float broad = tfbm(uv, 4, 41, 4) * 0.5f + 0.5f;
    vec3 c = mix3({0.80f, 0.66f, 0.45f}, {0.90f, 0.78f, 0.56f}, broad);
    const float warp = 1.6f * tfbm(uv, 3, 42, 3);
    const float ripple = std::sin(kTau * (uv.y * 28.0f + warp + 0.3f * std::sin(kTau * uv.x * 2.0f)));
    // The sixth power brightens just the crests: a ripple of 0.5 adds almost nothing. Without the
    // max, the even power would brighten the troughs as well.
    c *= 1.0f + 0.06f * ripple + 0.04f * std::pow(std::max(0.0f, ripple), 6.0f);
    // At 1024 pixels neighbouring texels land 4 steps apart on this 4096 grid, so each gets its
    // own grain.
    c *= 0.97f + 0.06f * mesh::unit(mesh::hash(static_cast<std::int32_t>(uv.x * 4096.0f), static_cast<std::int32_t>(uv.y * 4096.0f), 43));
    return vec4(c, 1.0f);
  });
}

Image rock(int n) {
  return fill(n, [&](vec2 uv) {
    // Weathered stone: broad tone and grain, faint plates, sharp branching cracks.
    const mesh::Cells plates = mesh::cells(uv * 5.0f, 51, 5);
    // f2 - f1 drops to zero where two cells are equally near, which draws the plate borders.
    const float seam = 1.0f - mesh::smoothstep(0.0f, 0.05f, plates.f2 - plates.f1);
    vec3 c = mix3({0.36f, 0.34f, 0.31f}, {0.6f, 0.57f, 0.52f}, tfbm(uv, 4, 52, 5) * 0.5f + 0.5f);
    c *= 0.9f + 0.2f * mesh::unit(plates.id);
    c *= 0.8f + 0.4f * (tfbm(uv, 32, 53, 3) * 0.5f + 0.5f);
    const vec2 warp(tfbm(uv, 4, 56, 3), tfbm(uv + 0.37f, 4, 57, 3));
    // The warp itself tiles, so q still advances by exactly 1 across the texture and the crack
    // noise keeps its period.
    const vec2 q = uv + 0.05f * warp;
    // Noise crossing zero gives a value near 1, so thresholding just below 1 leaves thin branching
    // lines: a crack starts at |noise| under 0.035 and is full under 0.005.
    const float line = 1.0f - std::fabs(mesh::gradient_noise(q * 6.0f, 55, 6));
    const float fine = 1.0f - std::fabs(mesh::gradient_noise(q * 14.0f, 58, 14));
    const float crack = std::max(mesh::smoothstep(0.965f, 0.995f, line), 0.5f * mesh::smoothstep(0.975f, 0.997f, fine));
    c = mix3(c, c * 0.4f, std::max(crack, 0.15f * seam));
    const float lichen = mesh::smoothstep(0.35f, 0.5f, tfbm(uv, 10, 54, 4));
    c = mix3(c, vec3(0.5f, 0.52f, 0.3f), lichen * 0.5f);
    return vec4(c, 1.0f);
  });
}

Image bark(int n) {
  return fill(n, [&](vec2 uv) {
    // 24 cells across but 3 along v stretch the noise into vertical fibres; the period is given
    // per axis to match.
    const float fibres = mesh::fbm(vec2(uv.x * 24.0f, uv.y * 3.0f), 61, 4, 0.5f, glm::ivec2(24, 3)) * 0.5f + 0.5f;
    const float ridges = mesh::ridged(vec2(uv.x * 12.0f, uv.y * 2.0f), 62, 3, 0.5f, glm::ivec2(12, 2));
    vec3 c = mix3({0.22f, 0.15f, 0.1f}, {0.42f, 0.31f, 0.21f}, fibres);
    c = mix3(c, c * 0.4f, mesh::smoothstep(0.75f, 0.95f, ridges));
    const mesh::Cells k = mesh::cells(uv * 4.0f, 63, 4);
    // Roughly three cells in ten carry a knot, which fades out 0.16 cells from its centre, or 0.04
    // of the texture width.
    if (mesh::unit(k.id) < 0.3f) c = mix3(c, vec3(0.12f, 0.08f, 0.05f), 1.0f - mesh::smoothstep(0.08f, 0.16f, k.f1));
    return vec4(c, 1.0f);
  });
}

Image leaves(int n) {
  Image img = fill(n, [&](vec2 uv) {
    const vec3 c = mix3({0.06f, 0.14f, 0.04f}, {0.12f, 0.22f, 0.06f}, tfbm(uv, 6, 71, 3) * 0.5f + 0.5f);
    return vec4(c, 1.0f);
  });
  Rng rng(72);
  const float scale = static_cast<float>(n) / 512.0f;
  for (int i = 0; i < 2600; ++i) {
    const vec2 p(rng.range(0.0f, static_cast<float>(n)), rng.range(0.0f, static_cast<float>(n)));
    const float a = rng.range(0.0f, kTau), len = rng.range(6.0f, 13.0f) * scale, wid = len * rng.range(0.35f, 0.5f);
    const float light = rng.range(0.6f, 1.35f);
    const vec3 col = vec3(0.16f, 0.32f, 0.08f) * light + vec3(rng.range(0.0f, 0.06f), 0.0f, 0.0f);
    const vec2 ax(std::cos(a), std::sin(a)), ay(-ax.y, ax.x);
    // The half width is at most half of len, so a square of radius len encloses the leaf at any
    // angle.
    const int r = static_cast<int>(std::ceil(len));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const vec2 d(static_cast<float>(dx), static_cast<float>(dy));
        const float u = glm::dot(d, ax) / len, v = glm::dot(d, ay) / wid;
        if (u * u + v * v > 1.0f) continue;
        // Darker along the midrib and toward the edge.
        const float shade = (1.0f - 0.35f * (u * u + v * v)) * (std::fabs(v) < 0.08f ? 0.8f : 1.0f);
        const int x = ((static_cast<int>(p.x) + dx) % n + n) % n, y = ((static_cast<int>(p.y) + dy) % n + n) % n;
        // Overwrites instead of blending: later leaves cover earlier ones, and the dark base shows
        // through the gaps.
        img.set(x, y, vec4(col * shade, 1.0f));
      }
  }
  return img;
}

Image grass_blades(int n) {
  // The clear background is green, not black, so filtering across a blade's edge does not bring in
  // a dark fringe.
  Image img(n, n, vec4(0.22f, 0.36f, 0.12f, 0.0f));
  Rng rng(81);
  const float fn = static_cast<float>(n);
  for (int i = 0; i < 170; ++i) {
    const float x0 = rng.range(0.0f, fn), h = rng.range(0.35f, 0.95f) * fn, lean = rng.range(-0.25f, 0.25f) * h;
    const float w0 = rng.range(2.5f, 5.0f) * fn / 512.0f;
    const float light = rng.range(0.7f, 1.3f);
    const vec3 col = vec3(0.22f, 0.40f, 0.12f) * light;
    // One step per pixel of height leaves no empty rows in a blade.
    const int steps = static_cast<int>(h);
    for (int s = 0; s < steps; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(steps);
      const float cx = x0 + lean * t * t, cy = fn - 1.0f - h * t;  // rows grow downward: the root at the bottom
      const float w = w0 * (1.0f - t);
      for (int dx = -static_cast<int>(std::ceil(w)); dx <= static_cast<int>(std::ceil(w)); ++dx) {
        if (std::fabs(static_cast<float>(dx)) > w) continue;
        const int x = ((static_cast<int>(cx) + dx) % n + n) % n;
        // Only x wraps. Height is at most 0.95 of the image, so the rows stay inside it.
        img.set(x, static_cast<int>(cy), vec4(col * (0.75f + 0.35f * t), 1.0f));
      }
    }
  }
  return img;
}

Image cloud_billboard(int n) {
  return fill(n, [&](vec2 uv) {
    const vec2 p = uv * 2.0f - 1.0f;
    // A flat-bottomed puff: wider than tall, denser at the middle.
    const float r = std::sqrt(p.x * p.x * 0.8f + std::pow(p.y * 1.4f + 0.15f, 2.0f));
    // No period is passed here: a billboard is not tiled.
    const float billow = mesh::fbm(vec3(uv * 5.0f, 0.5f), 91, 5) * 0.5f + 0.5f;
    const float density = (1.0f - r) * 1.6f + (billow - 0.5f) * 1.1f;
    // The second factor cuts the puff off between about 0.55 and 0.75 of the height, with the
    // billows making that flat base uneven.
    const float alpha = mesh::smoothstep(0.05f, 0.55f, density) * (1.0f - mesh::smoothstep(0.55f, 0.75f, uv.y + 0.1f * (billow - 0.5f)));
    // Lit from above: white tops, grey undersides (row 0 is the top).
    const float lit = 1.0f - 0.35f * mesh::smoothstep(0.25f, 0.8f, uv.y) + 0.1f * (billow - 0.5f);
    return vec4(vec3(0.96f, 0.97f, 1.0f) * lit, alpha);
  });
}

}  // namespace

Image make_texture(const std::string& name) {
  const TextureSpec* s = find_texture(name);
  if (!s) return Image(0, 0);
  const int n = s->size;
  if (name == "dirt_road") return dirt_road(n);
  if (name == "gravel") return gravel(n);
  if (name == "grass") return grass(n);
  if (name == "sand") return sand(n);
  if (name == "rock") return rock(n);
  if (name == "bark") return bark(n);
  if (name == "leaves") return leaves(n);
  if (name == "grass_blades") return grass_blades(n);
  // Reached by whichever table name has no line above, so a new table entry needs its own line or
  // it gets the cloud.
  return cloud_billboard(n);
}

}  // namespace content::texture
