#pragma once
// A keyframe curve: keys of time, value and in/out tangents, evaluated as cubic Hermite segments
// and clamped to the first and last value outside the keyed range.

#include <cstddef>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0, value = 0, in_tangent = 0, out_tangent = 0;
  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  static AnimationCurve constant(float t0, float t1, float v);

  float evaluate(float t) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  void set_keys(std::vector<Keyframe> keys);
  void add_key(const Keyframe& k);
  std::size_t length() const { return keys_.size(); }
  bool operator==(const AnimationCurve&) const = default;

 private:
  std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace engine
