#pragma once
// Seedable random numbers for the game. One generator per runtime, so a seeded run repeats.

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint32_t seed = 12345) : gen_(seed) {}
  void seed(uint32_t s) { gen_.seed(s); }
  // An integer in [min, max); min when max <= min.
  int range(int min, int max);
  // A float in [min, max], both ends included.
  float range(float min, float max);
  // A float in [0, 1].
  float value();

 private:
  std::mt19937 gen_;
};

}  // namespace engine
