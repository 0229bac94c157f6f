#include "engine/core/Random.h"

namespace engine {

int Random::range(int min, int max) {
  if (max <= min) return min;
  uint32_t span = uint32_t(int64_t(max) - int64_t(min));
  return int(int64_t(min) + int64_t(gen_() % span));
}

float Random::value() {
  // 24 random bits over [0, 2^24] inclusive, so 1.0 can come out.
  uint32_t r = gen_() % ((1u << 24) + 1u);
  return float(r) / float(1u << 24);
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
