/*
 * Turns seeds and coordinates into repeatable random values. Rng is a stream whose result depends
 * on the draws before it, while hash() depends only on its arguments, so the noise functions can
 * be sampled in any order. gradient_noise() blends hashed lattice gradients, fbm() and ridged()
 * stack octaves of it, and cells() places feature points with the same hash. Tiling works by
 * wrapping the lattice index before it is hashed.
 */
#include "content/tools/mesh/Noise.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace content::mesh {

// The increment must be odd for the generator to run through its full period. The first next()
// moves the zero state on to inc_, and the second mixes the seed in before anything is drawn.
Rng::Rng(std::uint64_t seed, std::uint64_t stream) : inc_((stream << 1u) | 1u) {
  next();
  state_ += seed;
  next();
}

std::uint32_t Rng::next() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  // Rotates right by the top five bits of the old state. The mask matters when rot is 0: the left
  // shift becomes 0 instead of 32, which would be undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215 / 16777216
// and never rounds up to 1.
float Rng::uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
float Rng::range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
int Rng::below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

std::uint32_t hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  return hash(static_cast<std::uint32_t>(x) * 0x8da6b343U ^ hash(static_cast<std::uint32_t>(y) * 0xd8163841U ^ hash(seed)));
}
std::uint32_t hash(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
  return hash(static_cast<std::uint32_t>(z) * 0xcb1ab31fU ^ hash(x, y, seed));
}
float unit(std::uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

float smoothstep(float e0, float e1, float x) {
  // Equal edges make a hard step instead of 0 / 0. Swapped edges give a falling curve:
  // smoothstep(1, 0, 0.25) has t = 0.75 and returns about 0.84.
  if (e1 == e0) return x < e0 ? 0.0f : 1.0f;
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

namespace {

float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

int wrap(int i, int period) {
  if (period <= 0) return i;
  const int m = i % period;
  // The remainder keeps the sign of i: with period 4, -1 stays -1 and is moved to 3, the last
  // cell.
  return m < 0 ? m + period : m;
}

float grad2(std::uint32_t h, float x, float y) {
  // Eight unit-ish directions.
  switch (h & 7u) {
    case 0: return x + y;
    case 1: return x - y;
    case 2: return -x + y;
    case 3: return -x - y;
    case 4: return 1.4142f * x;
    case 5: return -1.4142f * x;
    case 6: return 1.4142f * y;
    default: return -1.4142f * y;
  }
}

float grad3(std::uint32_t h, float x, float y, float z) {
  switch (h % 12u) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x + z;
    case 5: return -x + z;
    case 6: return x - z;
    case 7: return -x - z;
    case 8: return y + z;
    case 9: return -y + z;
    case 10: return y - z;
    default: return -y - z;
  }
}

}  // namespace

float gradient_noise(glm::vec2 p, std::uint32_t seed, int period) { return gradient_noise(p, seed, glm::ivec2(period)); }

float gradient_noise(glm::vec2 p, std::uint32_t seed, glm::ivec2 period) {
  const float fx = std::floor(p.x), fy = std::floor(p.y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float x = p.x - fx, y = p.y - fy;
  auto g = [&](int dx, int dy) {
    // Only the hashed index wraps; the offset to the corner does not, so the pattern continues
    // smoothly across the tile border.
    return grad2(hash(wrap(ix + dx, period.x), wrap(iy + dy, period.y), seed), x - static_cast<float>(dx), y - static_cast<float>(dy));
  };
  const float u = fade(x), v = fade(y);
  const float a = g(0, 0) + u * (g(1, 0) - g(0, 0));
  const float b = g(0, 1) + u * (g(1, 1) - g(0, 1));
  return a + v * (b - a);
}

float gradient_noise(glm::vec3 p, std::uint32_t seed) {
  const glm::vec3 f = glm::floor(p);
  const int ix = static_cast<int>(f.x), iy = static_cast<int>(f.y), iz = static_cast<int>(f.z);
  const glm::vec3 d = p - f;
  auto g = [&](int dx, int dy, int dz) {
    return grad3(hash(ix + dx, iy + dy, iz + dz, seed), d.x - static_cast<float>(dx), d.y - static_cast<float>(dy), d.z - static_cast<float>(dz));
  };
  const float u = fade(d.x), v = fade(d.y), w = fade(d.z);
  auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
  const float x00 = lerp(g(0, 0, 0), g(1, 0, 0), u), x10 = lerp(g(0, 1, 0), g(1, 1, 0), u);
  const float x01 = lerp(g(0, 0, 1), g(1, 0, 1), u), x11 = lerp(g(0, 1, 1), g(1, 1, 1), u);
  return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

float fbm(glm::vec2 p, std::uint32_t seed, int octaves, float gain, int period) { return fbm(p, seed, octaves, gain, glm::ivec2(period)); }

float fbm(glm::vec2 p, std::uint32_t seed, int octaves, float gain, glm::ivec2 period) {
  float sum = 0.0f, amp = 1.0f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    // Each octave gets its own seed, so octaves are not scaled copies of one pattern. Doubling p
    // and period together keeps the tile: a period of 4 becomes 8 as p + 4 becomes 2p + 8.
    sum += amp * gradient_noise(p, seed + static_cast<std::uint32_t>(o) * 1013u, period);
    norm += amp;
    amp *= gain;
    p *= 2.0f;
    period *= 2;
  }
  return norm > 0.0f ? sum / norm : 0.0f;
}

float fbm(glm::vec3 p, std::uint32_t seed, int octaves, float gain) {
  float sum = 0.0f, amp = 1.0f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * gradient_noise(p, seed + static_cast<std::uint32_t>(o) * 1013u);
    norm += amp;
    amp *= gain;
    p *= 2.0f;
  }
  return norm > 0.0f ? sum / norm : 0.0f;
}

float ridged(glm::vec2 p, std::uint32_t seed, int octaves, float gain, int period) {
  return ridged(p, seed, octaves, gain, glm::ivec2(period));
}

float ridged(glm::vec2 p, std::uint32_t seed, int octaves, float gain, glm::ivec2 period) {
  float sum = 0.0f, amp = 1.0f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    // Crests lie where the noise crosses zero; squaring narrows them, so noise of 0.5 is already
    // down to 0.25.
    const float n = 1.0f - std::fabs(gradient_noise(p, seed + static_cast<std::uint32_t>(o) * 7919u, period));
    sum += amp * n * n;
    norm += amp;
    amp *= gain;
    p *= 2.0f;
    period *= 2;
  }
  return norm > 0.0f ? sum / norm : 0.0f;
}

Cells cells(glm::vec2 p, std::uint32_t seed, int period) {
  const int ix = static_cast<int>(std::floor(p.x)), iy = static_cast<int>(std::floor(p.y));
  Cells c{1e9f, 1e9f, 0};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = ix + dx, cy = iy + dy;
      const std::uint32_t h = hash(wrap(cx, period), wrap(cy, period), seed);
      // The point stays in its unwrapped cell so that distances hold across the border, while the
      // wrapped hash gives it the same jitter and id on both sides. Rehashing h supplies the
      // second coordinate.
      const glm::vec2 feature(static_cast<float>(cx) + unit(h), static_cast<float>(cy) + unit(hash(h)));
      const float d = glm::length(feature - p);
      if (d < c.f1) {
        c.f2 = c.f1;
        c.f1 = d;
        c.id = h;
      } else if (d < c.f2) {
        c.f2 = d;
      }
    }
  return c;
}

}  // namespace content::mesh
