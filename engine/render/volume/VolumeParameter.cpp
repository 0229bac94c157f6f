/*
 * Holds the parts of volume parameters that need no template: hashing, reading and writing
 * documents, their diagnostics, and the integer and curve blend rules. Reading and writing handle
 * the override flag here and leave the value to the virtual `read_value` and `write_value`. The
 * blend rules return new values, which `blend_towards` in the header then limits and stores.
 */
#include "engine/render/volume/VolumeParameter.h"

#include "engine/core/Log.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {

namespace volume_hash {

uint32_t of(float v) {
  if (v == 0.0f) v = 0.0f;                          // -0 hashes as +0
  if (std::isnan(v)) return 0x7fc00000u;            // one NaN
  return std::bit_cast<uint32_t>(v);
}

// The order of the components matters, since each step multiplies what came before: (0, 0) gives
// (17 x 23 + 0) x 23 + 0 = 8993.
uint32_t of(const Vec2& v) { return combine(combine(kSeed, of(v.x)), of(v.y)); }
uint32_t of(const Vec3& v) { return combine(combine(combine(kSeed, of(v.x)), of(v.y)), of(v.z)); }
uint32_t of(const Vec4& v) { return combine(combine(combine(combine(kSeed, of(v.x)), of(v.y)), of(v.z)), of(v.w)); }
uint32_t of(const Color& c) { return combine(combine(combine(combine(kSeed, of(c.r)), of(c.g)), of(c.b)), of(c.a)); }

uint32_t of(const AnimationCurve& c) {
  uint32_t h = combine(kSeed, static_cast<uint32_t>(c.length()));
  for (const Keyframe& k : c.keys()) {
    h = combine(h, of(k.time));
    h = combine(h, of(k.value));
    h = combine(h, of(k.in_tangent));
    h = combine(h, of(k.out_tangent));
  }
  return h;
}

uint32_t of(std::string_view s) {
  uint32_t h = kSeed;
  // The cast keeps bytes above 127 from being sign-extended where `char` is signed, so the hash is
  // the same on every platform. "a" gives 17 x 23 + 97 = 488, and an empty string gives 17.
  for (char ch : s) h = combine(h, static_cast<unsigned char>(ch));
  return h;
}

uint32_t of(const void* p) {
  // Widened to 64 bits before the shift below, because shifting a 32-bit address by 32 would be
  // undefined.
  auto bits = reinterpret_cast<std::uintptr_t>(p);
  return static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(static_cast<uint64_t>(bits) >> 32);
}

}  // namespace volume_hash

namespace detail {

namespace {
// Index parts join without a dot: "fog", "[2]", "value" becomes "fog[2].value".
std::string field_path(const ReadContext& ctx) {
  std::string out;
  for (const std::string& part : ctx.field_path) {
    if (!out.empty() && !part.empty() && part.front() != '[') out += '.';
    out += part;
  }
  return out.empty() ? "(value)" : out;
}

class PlainWriteContext final : public WriteContext {
 public:
  std::string object_path(const Object*) override { return ""; }
  std::string template_name(const Object*) override { return ""; }
};
}  // namespace

void note_clamped(const ReadContext& ctx, const Json& given, const Json& kept) {
  log::warning("volume parameter " + field_path(ctx) + ": " + given.dump() + " is outside its limits; " +
               kept.dump() + " is used");
}

WriteContext& plain_write_context() {
  static PlainWriteContext ctx;
  return ctx;
}

void note_kind_mismatch(const char* operation) {
  // The operation is part of the log key, so a blend mismatch and a copy mismatch are each
  // reported once.
  log::once(std::string("volume-parameter-kind-") + operation, LogLevel::Error,
            std::string("volume parameter ") + operation +
                " between parameters of different kinds skipped (a component declares different parameters per instance)");
}

void enum_unknown_name(ReadContext& ctx, const std::string& name, const std::string& allowed) {
  ctx.error("unknown value \"" + name + "\" (expected one of " + allowed + ")");
}

void enum_kind_error(ReadContext& ctx, const Json& j) { ctx.error(kind_error("an enum name or integer", j)); }

}  // namespace detail

void VolumeParameterBase::read(const Json& j, ReadContext& ctx) {
  if (!j.is_object()) {  // a bare value: this profile sets it
    read_value(j, ctx);
    set_override_state(true);
    return;
  }
  // The two members are independent: {"value": 3} sets the value and leaves the override flag as
  // it was.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "override") {
      if (it.value().is_boolean()) {
        set_override_state(it.value().get<bool>());
      } else {
        // The path is extended just for the report and restored afterwards, so later messages name
        // the right field.
        ctx.field_path.push_back("override");
        ctx.error(detail::kind_error("a boolean", it.value()));
        ctx.field_path.pop_back();
      }
    } else if (it.key() == "value") {
      read_value(it.value(), ctx);
    } else {
      ctx.field_path.push_back(it.key());
      ctx.error("unknown member (expected \"override\" or \"value\")");
      ctx.field_path.pop_back();
    }
  }
}

Json VolumeParameterBase::write(WriteContext& ctx) const {
  // The flag is written even when false, because a bare value would switch the override on when
  // read back.
  return Json{{"override", override_state()}, {"value", write_value(ctx)}};
}

int IntParameter::interp(const int& from, const int& to, float t) const {
  // In float, like the float kinds, so a blend gives the same integer on every platform.
  const float span = static_cast<float>(static_cast<int64_t>(to) - static_cast<int64_t>(from));
  // The span was taken in 64 bits because `to - from` can overflow an int. From 5 to 0 at t = 0.5,
  // the span is -5 and v is 2.5, which gives 2; from 0 to -5 it gives -2.
  const float v = static_cast<float>(from) + span * t;
  // Converting an out-of-range float to int is undefined, so both ends are caught first. The
  // negated comparison also sends NaN to INT32_MIN. The upper bound is 2^31 because INT32_MAX has
  // no exact float form.
  if (!(v > -2147483648.0f)) return INT32_MIN;
  if (!(v < 2147483648.0f)) return INT32_MAX;
  return static_cast<int>(v);  // truncation toward zero
}

namespace {
// Putting an infinity through the lerp could give NaN, for example from inf - inf or inf x 0.
float lerp_tangent(float a, float b, float t) {
  // A stepped (infinite) tangent cannot be blended: the target's tangent wins.
  if (!std::isfinite(a) || !std::isfinite(b)) return b;
  return a + (b - a) * t;
}
}  // namespace

AnimationCurve CurveParameter::interp(const AnimationCurve& from, const AnimationCurve& to, float t) const {
  // Needed before the key comparison, since curves with different key times return `to` below even
  // at zero weight.
  if (t <= 0.0f) return from;
  if (t >= 1.0f) return to;
  const auto& a = from.keys();
  const auto& b = to.keys();
  bool same_times = a.size() == b.size();
  // Times are compared exactly, and the size check comes first so that `b[i]` stays in range. Two
  // empty curves count as matching and blend to an empty curve.
  for (size_t i = 0; same_times && i < a.size(); ++i) same_times = a[i].time == b[i].time;
  if (!same_times) return to;
  // Built in a fresh list, so neither input is changed. Values 2 and 6 at t = 0.25 give 2 + 4 x
  // 0.25 = 3.
  std::vector<Keyframe> keys(a.size());
  for (size_t i = 0; i < a.size(); ++i)
    keys[i] = {a[i].time, a[i].value + (b[i].value - a[i].value) * t, lerp_tangent(a[i].in_tangent, b[i].in_tangent, t),
               lerp_tangent(a[i].out_tangent, b[i].out_tangent, t)};
  return AnimationCurve(std::move(keys));
}

}  // namespace engine
