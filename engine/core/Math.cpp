/*
 * Stateless single-precision helpers for blending, stepping, damping, angles and rotations; the
 * damping functions write only to the caller's velocity. Angles cross the interface in degrees and
 * become radians at the GLM and cmath calls. The wrapped-angle functions rest on repeat:
 * delta_angle folds a difference with it, and move_towards_angle and smooth_damp_angle use that to
 * shift the target before calling the plain float versions. Vector lengths are tested for zero
 * before being divided by.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
  t = clamp01(t);
  return a + (b - a) * t;
}

Color lerp(const Color& a, const Color& b, float t) {
  t = clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Floor, unlike truncation, makes negative t wrap upwards: repeat(-30, 360) is -30 + 360 = 330. A
// zero length returns early because it would be a divisor.
float repeat(float t, float length) {
  if (length == 0.0f) return 0.0f;
  // Rounding can leave the difference slightly outside the range, hence the clamp.
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Folds a sawtooth of period 2 * length into a triangle: ping_pong(5, 3) keeps t = 5, then gives 3
// - |5 - 3| = 1.
float ping_pong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float move_towards(float current, float target, float max_delta) {
  // Returning target itself makes repeated steps end exactly on it instead of hovering around it.
  if (std::fabs(target - current) <= max_delta) return target;
  return current + sign(target - current) * max_delta;
}

Vec3 move_towards(const Vec3& current, const Vec3& target, float max_delta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  // The zero test matters when max_delta is negative: the first test then fails even at the
  // target, and the division below would be by zero.
  if (len <= max_delta || len == 0.0f) return target;
  return current + d / len * max_delta;
}

bool approximately(float a, float b) {
  // The comparison is strict, so two zeros count as equal only thanks to the kEpsilon floor.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}

float delta_angle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  // The upper half of the circle becomes a negative turn: from 10 to 350 the wrapped 340 becomes
  // -20. Exactly half a turn stays +180.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped back into 0..360: lerp_angle(350, 10, 0.5) is 350 + 20 * 0.5 = 360.
float lerp_angle(float a, float b, float t) {
  float d = repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return a + d * clamp01(t);
}

float move_towards_angle(float current, float target, float max_delta) {
  float d = delta_angle(current, target);
  if (-max_delta < d && d < max_delta) return target;
  // Moves target to within half a turn of current, so the linear step takes the short way round.
  target = current + d;
  return move_towards(current, target, max_delta);
}

// Here exp is a rational approximation of e^-x that stays stable for long steps. With current 0,
// target 10, velocity 0, smooth_time 1 and delta_time 0.5: omega is 2, x is 1, exp about 0.368,
// change and temp are both -10, so output is 10 - 20 * 0.368 = 2.63 and velocity about 7.37.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float delta_time,
                  float max_speed) {
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float x = omega * delta_time;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  // The caller's target is kept for the overshoot test, because target is overwritten with the
  // speed-limited one below.
  float original_to = target;
  float max_change = max_speed * smooth_time;
  change = clamp(change, -max_change, max_change);
  target = current - change;
  float temp = (velocity + omega * change) * delta_time;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the (adjusted) target.
  if ((original_to - current > 0.0f) == (output > original_to)) {
    output = original_to;
    velocity = delta_time > 0.0f ? (output - original_to) / delta_time : 0.0f;
  }
  return output;
}

float smooth_damp_angle(float current, float target, float& velocity, float smooth_time, float delta_time,
                        float max_speed) {
  // From 350 towards 10 the spring is given 370, so it runs on through 360 and the result may
  // leave 0..360.
  target = current + delta_angle(current, target);
  return smooth_damp(current, target, velocity, smooth_time, delta_time, max_speed);
}

Vec3 smooth_damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smooth_time, float delta_time,
                 float max_speed) {
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float x = omega * delta_time;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  Vec3 original_to = target;
  float max_change = max_speed * smooth_time;
  float len = glm::length(change);
  // Limits the length of the vector, not each component, so the direction of travel is kept.
  if (len > max_change && len > 0.0f) change = change / len * max_change;
  Vec3 adjusted = current - change;
  Vec3 temp = (velocity + omega * change) * delta_time;
  velocity = (velocity - omega * temp) * exp;
  Vec3 output = adjusted + (change + temp) * exp;
  // A positive dot product means output lies beyond the target as seen from current, the vector
  // form of the float overshoot test.
  if (glm::dot(original_to - current, output - original_to) > 0.0f) {
    output = original_to;
    velocity = delta_time > 0.0f ? (output - original_to) / delta_time : Vec3(0);
  }
  return output;
}

// Half to even (2.5 gives 2, 3.5 gives 4) holds under the default floating-point rounding mode,
// which nearbyint follows. The value must fit in an int.
int round_to_int(float v) { return static_cast<int>(std::nearbyint(v)); }

Vec3 normalize(const Vec3& v) {
  float len = glm::length(v);
  // The exact zero vector doubles as a failure signal: angle_axis, look_rotation and
  // from_to_rotation compare against it.
  return len > 1e-5f ? v / len : Vec3(0);
}

float magnitude(const Vec3& v) { return glm::length(v); }
float sqr_magnitude(const Vec3& v) { return glm::dot(v, v); }
float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

float angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(sqr_magnitude(from) * sqr_magnitude(to));
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the quotient just past 1, where acos gives NaN.
  float d = clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * kRad2Deg;
}

float signed_angle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float a = angle(from, to);
  // The sign tells which side of axis the turn is on: from +z to +x about +y the cross product is
  // +y, so the angle is +90. A zero product counts as positive.
  float s = glm::dot(axis, glm::cross(from, to));
  return s < 0.0f ? -a : a;
}

float angle(const Vec2& from, const Vec2& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.0f;
  float d = clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * kRad2Deg;
}

Vec3 project_on_plane(const Vec3& v, const Vec3& normal) {
  float n2 = glm::dot(normal, normal);
  if (n2 < kEpsilon) return v;
  // Dividing by the squared length means normal need not be a unit vector: (1, 2, 3) with normal
  // (0, 2, 0) gives (1, 0, 3).
  return v - normal * (glm::dot(v, normal) / n2);
}

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
  t = clamp01(t);
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
  Vec3 na = a / la, nb = b / lb;
  float d = clamp(glm::dot(na, nb), -1.0f, 1.0f);
  float len = la + (lb - la) * t;
  // For nearly parallel directions the cross product is too short to give a reliable axis, so
  // blend and renormalize.
  if (d > 0.9995f) return normalize(na + (nb - na) * t) * len;
  Vec3 axis;
  float theta = std::acos(d);
  if (d < -0.9995f) {
    // Opposite: any perpendicular axis is a valid great circle; pick a stable one.
    axis = glm::cross(na, std::fabs(na.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    axis = glm::normalize(axis);
  } else {
    axis = glm::normalize(glm::cross(na, nb));
  }
  Quat r = glm::angleAxis(theta * t, axis);
  return (r * na) * len;
}

Quat euler(float x, float y, float z) {
  Quat qx = glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

static float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // A tiny negative remainder plus 360 can round to exactly 360, which must read as 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vec3 euler_angles(const Quat& q) {
  // R = Ry * Rx * Rz; with m(row, col): m(1,2) = -sin x, m(1,0) = cos x sin z, m(1,1) = cos x cos z,
  // m(0,2) = sin y cos x, m(2,2) = cos y cos x.
  Mat3 m = glm::mat3_cast(glm::normalize(q));
  // GLM matrices are indexed column first, so this swaps the order to match the formulas above.
  auto at = [&](int row, int col) { return m[col][row]; };
  float sx = clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // At x = +-90 degrees cos x vanishes and y and z turn about the same axis. Fixing z at 0
    // leaves m(2,0) = -sin y and m(0,0) = cos y, from which y follows.
    z = 0.0f;
    y = std::atan2(-at(2, 0), at(0, 0));
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat angle_axis(float degrees, const Vec3& axis) {
  Vec3 n = normalize(axis);
  if (n == Vec3(0)) return identity();
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat look_rotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = normalize(forward);
  if (f == Vec3(0)) return identity();
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Up parallel to forward: choose any right vector perpendicular to forward.
    r = glm::cross(std::fabs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  // Recomputing up from forward and right makes the three columns perpendicular even when the
  // given up is tilted.
  Vec3 u = glm::cross(f, r);
  Mat3 m(r, u, f);  // columns: local x, y, z in world space
  return glm::normalize(glm::quat_cast(m));
}

Quat from_to_rotation(const Vec3& from, const Vec3& to) {
  Vec3 a = normalize(from), b = normalize(to);
  if (a == Vec3(0) || b == Vec3(0)) return identity();
  float d = glm::dot(a, b);
  if (d > 0.999999f) return identity();
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(a, std::fabs(a.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  Vec3 axis = glm::normalize(glm::cross(a, b));
  return glm::angleAxis(std::acos(clamp(d, -1.0f, 1.0f)), axis);
}

Quat slerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  // b and -b are the same rotation; taking the one on a's side gives the shorter arc.
  Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(glm::slerp(a, bb, t));
}

Quat lerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                             a.z + (bb.z - a.z) * t));
}

float angle(const Quat& a, const Quat& b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  // Near 1 acos is dominated by rounding, so rotations less than about 0.16 degrees apart read as
  // 0, and rotate_towards then returns its target.
  if (d > 0.999999f) return 0.0f;
  return std::acos(std::min(d, 1.0f)) * 2.0f * kRad2Deg;
}

Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees) {
  float a = angle(from, to);
  if (a == 0.0f) return to;
  // The fraction of the arc to cover: 30 of 90 degrees gives t = 1/3.
  return slerp(from, to, std::min(1.0f, max_degrees / a));
}

}  // namespace engine::math
