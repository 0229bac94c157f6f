#pragma once
// Maths for the game and the engine, on GLM. World axes: x right, y up, z forward (left-handed
// in use: a positive yaw turns +z toward +x). Euler angles are degrees, applied z, then x, then y,
// so a rotation from Euler (x, y, z) is q = qy * qx * qz. Every helper here is float, because the
// game's tables are computed in single precision.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// A colour with unclamped float channels (HDR values are allowed).
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  Vec4 vec4() const { return {r, g, b, a}; }
  static Color from(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  bool operator==(const Color&) const = default;
};

// An 8-bit colour; converts to Color by dividing by 255.
struct Color32 {
  unsigned char r = 0, g = 0, b = 0, a = 255;
  Color to_color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  bool operator==(const Color32&) const = default;
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1.17549435e-38f;

inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
// Lerp with t clamped to 0..1.
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float inverse_lerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
Color lerp(const Color& a, const Color& b, float t);
// t - floor(t / length) * length, in 0..length.
float repeat(float t, float length);
// length - |repeat(t, 2 length) - length|.
float ping_pong(float t, float length);
float move_towards(float current, float target, float max_delta);
Vec3 move_towards(const Vec3& current, const Vec3& target, float max_delta);
// Equality within a relative tolerance of about one in a million, or 8 epsilon near zero.
bool approximately(float a, float b);
// Shortest signed difference between two angles in degrees, in -180..180.
float delta_angle(float current, float target);
float lerp_angle(float a, float b, float t);
float move_towards_angle(float current, float target, float max_delta);
// Critically damped spring toward target; velocity is kept by the caller between calls.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float delta_time,
                  float max_speed = INFINITY);
float smooth_damp_angle(float current, float target, float& velocity, float smooth_time, float delta_time,
                        float max_speed = INFINITY);
Vec3 smooth_damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smooth_time, float delta_time,
                 float max_speed = INFINITY);
// Rounds half to even, like the game's integer displays expect.
int round_to_int(float v);
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Vector helpers.
// Unit vector, or zero when the length is at most 1e-5.
Vec3 normalize(const Vec3& v);
float magnitude(const Vec3& v);
float sqr_magnitude(const Vec3& v);
float distance(const Vec3& a, const Vec3& b);
// Unsigned angle between two vectors in degrees; 0 when either is (near) zero.
float angle(const Vec3& from, const Vec3& to);
float signed_angle(const Vec3& from, const Vec3& to, const Vec3& axis);
float angle(const Vec2& from, const Vec2& to);
Vec3 project_on_plane(const Vec3& v, const Vec3& normal);
// Spherical interpolation of directions, also of their lengths; defined for zero and opposite
// inputs (zero falls back to a linear blend, opposite vectors turn about a perpendicular axis).
Vec3 slerp(const Vec3& a, const Vec3& b, float t);

// Rotation helpers.
// Quaternion from Euler degrees (applied z, x, y).
Quat euler(float x, float y, float z);
inline Quat euler(const Vec3& e) { return euler(e.x, e.y, e.z); }
// Euler degrees, each in 0..360, such that euler(result) gives the same rotation.
Vec3 euler_angles(const Quat& q);
Quat angle_axis(float degrees, const Vec3& axis);
// Rotation whose +z looks along forward with +y as close to up as possible; identity for a
// zero forward.
Quat look_rotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
Quat from_to_rotation(const Vec3& from, const Vec3& to);
// Spherical interpolation with t clamped; the short way round.
Quat slerp(const Quat& a, const Quat& b, float t);
Quat lerp(const Quat& a, const Quat& b, float t);
Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees);
float angle(const Quat& a, const Quat& b);
inline Quat identity() { return Quat(1, 0, 0, 0); }

}  // namespace math
}  // namespace engine
