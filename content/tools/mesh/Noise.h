#pragma once
// Deterministic randomness for the content tools: the same seed gives the same bytes on every
// machine (our own generator and hashes; the standard library's distributions are not portable).

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/ext/vector_int2.hpp>
#include <glm/vec3.hpp>

namespace content::mesh {

// PCG32 (O'Neill): small state, good statistics, fixed output for a seed.
class Rng {
 public:
  explicit Rng(std::uint64_t seed, std::uint64_t stream = 54u);
  std::uint32_t next();
  float uniform();                     // [0, 1)
  float range(float lo, float hi);     // [lo, hi)
  int below(int n);                    // [0, n), 0 when n <= 0
  bool chance(float p) { return uniform() < p; }

 private:
  std::uint64_t state_ = 0, inc_ = 0;
};

std::uint32_t hash(std::uint32_t x);
std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed);
std::uint32_t hash(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed);
// A float in [0, 1) from a hash.
float unit(std::uint32_t h);

// Gradient noise in about [-1, 1]. A period > 0 (lattice cells) makes it tile with that period,
// for textures that wrap.
float gradient_noise(glm::vec2 p, std::uint32_t seed, int period = 0);
// The same with its own period on each axis (a stretched pattern that still tiles).
float gradient_noise(glm::vec2 p, std::uint32_t seed, glm::ivec2 period);
float gradient_noise(glm::vec3 p, std::uint32_t seed);
// Fractal sums of gradient noise, normalised to about [-1, 1]: octaves at doubling frequency
// and `gain` times the amplitude. The period doubles with the frequency, so tiling holds.
float fbm(glm::vec2 p, std::uint32_t seed, int octaves, float gain = 0.5f, int period = 0);
float fbm(glm::vec2 p, std::uint32_t seed, int octaves, float gain, glm::ivec2 period);
float fbm(glm::vec3 p, std::uint32_t seed, int octaves, float gain = 0.5f);
// Ridged fractal (sharp crests) in [0, 1].
float ridged(glm::vec2 p, std::uint32_t seed, int octaves, float gain = 0.5f, int period = 0);
float ridged(glm::vec2 p, std::uint32_t seed, int octaves, float gain, glm::ivec2 period);

struct Cells {
  float f1 = 0.0f, f2 = 0.0f;  // distances to the nearest and second nearest feature point (cells)
  std::uint32_t id = 0;        // hash of the nearest cell
};
// Cellular (Worley) noise: one jittered feature point per lattice cell.
Cells cells(glm::vec2 p, std::uint32_t seed, int period = 0);

float smoothstep(float edge0, float edge1, float x);

}  // namespace content::mesh
