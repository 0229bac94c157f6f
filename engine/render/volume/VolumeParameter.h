#pragma once
// Volume parameters: the typed values of a volume component. Each parameter holds a value and an
// override flag (does this profile set the value?). The per-camera stack blends the overridden
// parameters of every volume around the camera into its own instance with the parameter's
// interpolation rule, interp(from, to, t) with t the blend weight in 0..1:
//
//   kind                          value            interp                      limits
//   FloatParameter                float            lerp                        -
//   MinFloatParameter             float            lerp                        >= min
//   ClampedFloatParameter         float            lerp                        [min, max]
//   IntParameter                  int              lerp, truncated to int      -
//   ClampedIntParameter           int              lerp, truncated to int      [min, max]
//   NoInterpIntParameter          int              to when t > 0, else from    -
//   BoolParameter                 bool             to when t > 0, else from    -
//   ColorParameter                Color (HDR flag) lerp per channel            -
//   Vector2/3/4Parameter          Vec2/3/4         lerp per component          -
//   EnumParameter<E>              E                to when t > 0, else from    valid values (files)
//   TextureParameter<A>,          Ref<A>           to when t > 0, else from    -
//   CubemapParameter<A>,
//   MaterialParameter<A>
//   CurveParameter                AnimationCurve   key by key when both curves have the same key
//                                                  times, else to when t > 0; always a copy
//
// Limits are applied on every set and after every blend, so a stack never holds a value outside
// them. Every value is held by value: assigning, resetting and blending copy (curves copy their
// keys), so a curve shared by a whole class is never written through a component.
//
// Each enum gets a parameter class of its own, made from (value, override flag) alone:
//   struct FogColorParameter : EnumParameter<FogColorMode> { using EnumParameter::EnumParameter; };
// Documents write enum values by name; the names come from VolumeEnumValues<E> (any values) or
// the field registry's EnumNames<E> (values 0..n-1). Declare the names right after the enum,
// before any parameter class of it, so every use sees them.
//
// Hashes use 32-bit unsigned wrapping arithmetic: h = 17, then h = h * 23 + next for each part.

#include "engine/core/Asset.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

namespace volume_hash {

inline constexpr uint32_t kSeed = 17u;
inline constexpr uint32_t combine(uint32_t h, uint32_t next) { return h * 23u + next; }

inline uint32_t of(bool v) { return v ? 1u : 0u; }
inline uint32_t of(int v) { return static_cast<uint32_t>(v); }
// The bit pattern, with -0 read as +0 and every NaN as one NaN, so equal values hash equal.
uint32_t of(float v);
uint32_t of(const Vec2& v);
uint32_t of(const Vec3& v);
uint32_t of(const Vec4& v);
uint32_t of(const Color& v);
uint32_t of(const AnimationCurve& c);
uint32_t of(std::string_view s);
// Identity within this run (address bits folded to 32).
uint32_t of(const void* p);

template <class E>
  requires std::is_enum_v<E>
uint32_t of(E v) {
  return static_cast<uint32_t>(static_cast<std::underlying_type_t<E>>(v));
}

// An asset reference: 0 for none; otherwise the name and the identity of the target, so a
// replaced texture changes the hash even when it keeps its name.
template <class A> uint32_t of(const Ref<A>& r) {
  const A* p = r.get();
  if (!p) return 0u;
  uint32_t h = kSeed;
  if constexpr (requires { p->name(); }) h = combine(h, of(std::string_view(p->name())));
  return combine(h, of(static_cast<const void*>(p)));
}

}  // namespace volume_hash

namespace detail {
// Reports (as a warning naming the field) that a document gave a value outside a parameter's
// limits and which value was kept instead.
void note_clamped(const ReadContext& ctx, const Json& given, const Json& kept);
// A write context for values that never hold object references (messages, enum fallbacks).
WriteContext& plain_write_context();
// Logs once that two parameters of different kinds met in a blend or copy (a component whose
// parameter list differs between instances).
void note_kind_mismatch(const char* operation);
}  // namespace detail

// ---- enum names ---------------------------------------------------------------------------------

template <class E> struct EnumEntry {
  E value;
  const char* name;
};

// Names of an enum's values for documents, for enums whose values are not simply 0..n-1:
//   template <> struct VolumeEnumValues<CloudShadowResolution> {
//     static constexpr std::array entries{EnumEntry<CloudShadowResolution>{CloudShadowResolution::VeryLow64, "VeryLow64"}, ...};
//   };
template <class E> struct VolumeEnumValues;

namespace detail {
template <class E> constexpr bool has_volume_enum_values = requires { VolumeEnumValues<E>::entries; };
template <class E> constexpr bool has_enum_names = requires { EnumNames<E>::names; };

// Calls f(value, name) for every named value of E.
template <class E, class F> void for_each_enum_value(F&& f) {
  if constexpr (has_volume_enum_values<E>) {
    for (const auto& e : VolumeEnumValues<E>::entries) f(e.value, std::string_view(e.name));
  } else if constexpr (has_enum_names<E>) {
    int i = 0;
    for (const auto& n : EnumNames<E>::names) f(static_cast<E>(i++), std::string_view(n));
  }
}
void enum_unknown_name(ReadContext& ctx, const std::string& name, const std::string& allowed);
void enum_kind_error(ReadContext& ctx, const Json& j);

// The name of the value, or its integer when it has none.
template <class E> Json write_enum(E value) {
  Json out = static_cast<long long>(static_cast<std::underlying_type_t<E>>(value));
  bool named = false;
  for_each_enum_value<E>([&](E v, std::string_view n) {
    if (!named && v == value) {
      out = std::string(n);
      named = true;
    }
  });
  return out;
}

// A name, or an integer. An integer that is not a value of E becomes the nearest value (the
// lower one on a tie), with a warning; an unknown name is an error and keeps `value`.
template <class E> void read_enum(E& value, const Json& j, ReadContext& ctx) {
  using U = std::underlying_type_t<E>;
  if (j.is_string()) {
    const std::string name = j.get<std::string>();
    bool found = false;
    std::string allowed;
    for_each_enum_value<E>([&](E v, std::string_view n) {
      allowed += (allowed.empty() ? "" : ", ") + std::string(n);
      if (!found && n == name) {
        value = v;
        found = true;
      }
    });
    if (!found) enum_unknown_name(ctx, name, allowed);
    return;
  }
  if (!j.is_number_integer()) {
    enum_kind_error(ctx, j);
    return;
  }
  const long long given = j.get<long long>();
  bool any = false;
  E best{};
  long long best_distance = 0;
  for_each_enum_value<E>([&](E v, std::string_view) {
    long long d = static_cast<long long>(static_cast<U>(v)) - given;
    d = d < 0 ? -d : d;
    if (!any || d < best_distance || (d == best_distance && static_cast<U>(v) < static_cast<U>(best))) {
      best = v;
      best_distance = d;
      any = true;
    }
  });
  if (!any) {  // an enum without names: the integer as it is
    value = static_cast<E>(given);
    return;
  }
  if (best_distance != 0) note_clamped(ctx, j, write_enum(best));
  value = best;
}
}  // namespace detail

// The part of every parameter that does not depend on its value type.
class VolumeParameterBase {
 public:
  virtual ~VolumeParameterBase() = default;

  // True when this profile sets the value; the stack blends only overridden parameters.
  bool override_state() const { return override_state_; }
  void set_override_state(bool on) { override_state_ = on; }

  // 17, then x23 + hash(override flag), then x23 + hash(value).
  virtual uint32_t hash() const = 0;
  // value = limit(interp(value, to.value, t)). `to` must hold the same value type; a mismatch
  // is logged once and leaves this parameter unchanged. The override flag is left alone.
  virtual void blend_towards(const VolumeParameterBase& to, float t) = 0;
  // Takes the value and the override flag of `other` (same value type), keeping own limits.
  virtual void copy_from(const VolumeParameterBase& other) = 0;
  // Same value and override flag.
  virtual bool equals(const VolumeParameterBase& other) const = 0;

  // Documents: {"override": bool, "value": v}, either member optional, or a bare value, which
  // also sets the override flag. Values outside the limits are clamped (with a warning naming the
  // field); malformed values are errors in `ctx` and leave the parameter as it was.
  void read(const Json& j, ReadContext& ctx);
  // {"override": bool, "value": v}.
  Json write(WriteContext& ctx) const;

 protected:
  explicit VolumeParameterBase(bool override_state) : override_state_(override_state) {}
  VolumeParameterBase(const VolumeParameterBase&) = default;
  VolumeParameterBase& operator=(const VolumeParameterBase&) = default;

  virtual void read_value(const Json& j, ReadContext& ctx) = 0;
  virtual Json write_value(WriteContext& ctx) const = 0;

 private:
  bool override_state_ = false;
};

template <class T> class VolumeParameter : public VolumeParameterBase {
 public:
  using value_type = T;

  explicit VolumeParameter(T value = T{}, bool override_state = false)
      : VolumeParameterBase(override_state), value_(std::move(value)) {}

  const T& value() const { return value_; }
  // Stores a copy of v, kept within the limits.
  void set_value(T v) { value_ = limit(std::move(v)); }

  // The blend rule; the default takes the target as soon as it has any weight.
  virtual T interp(const T& from, const T& to, float t) const { return t > 0.0f ? to : from; }
  // v kept within the limits; the identity for kinds without limits.
  virtual T limit(T v) const { return v; }

  uint32_t hash() const override {
    using volume_hash::combine;
    return combine(combine(volume_hash::kSeed, volume_hash::of(override_state())), volume_hash::of(value_));
  }
  void blend_towards(const VolumeParameterBase& to, float t) override {
    const auto* other = dynamic_cast<const VolumeParameter<T>*>(&to);
    if (!other) {
      detail::note_kind_mismatch("blend");
      return;
    }
    set_value(interp(value_, other->value_, t));
  }
  void copy_from(const VolumeParameterBase& other) override {
    const auto* o = dynamic_cast<const VolumeParameter<T>*>(&other);
    if (!o) {
      detail::note_kind_mismatch("copy");
      return;
    }
    set_value(o->value_);
    set_override_state(o->override_state());
  }
  bool equals(const VolumeParameterBase& other) const override {
    const auto* o = dynamic_cast<const VolumeParameter<T>*>(&other);
    return o && o->override_state() == override_state() && same(o->value_, value_);
  }

 protected:
  void read_value(const Json& j, ReadContext& ctx) override {
    if constexpr (std::is_enum_v<T>) {
      detail::read_enum(value_, j, ctx);
    } else {
      T raw = value_;
      Codec<T>::read(raw, j, ctx);  // leaves raw as it was on a malformed value
      T kept = limit(raw);
      if (!same(kept, raw)) detail::note_clamped(ctx, j, Codec<T>::write(kept, detail::plain_write_context()));
      value_ = std::move(kept);
    }
  }
  Json write_value(WriteContext& ctx) const override {
    if constexpr (std::is_enum_v<T>)
      return detail::write_enum(value_);
    else
      return Codec<T>::write(value_, ctx);
  }
  static bool same(const T& a, const T& b) {
    if constexpr (std::is_enum_v<T>)
      return a == b;
    else
      return Codec<T>::equal(a, b);
  }

  T value_;
};

// ---- numbers ------------------------------------------------------------------------------------

class FloatParameter : public VolumeParameter<float> {
 public:
  explicit FloatParameter(float value = 0.0f, bool override_state = false) : VolumeParameter(value, override_state) {}
  float interp(const float& from, const float& to, float t) const override { return from + (to - from) * t; }
};

// At least `min` (NaN reads as min).
class MinFloatParameter : public FloatParameter {
 public:
  MinFloatParameter(float value, float min, bool override_state = false) : FloatParameter(value, override_state), min_(min) {
    set_value(value);
  }
  float min() const { return min_; }
  float limit(float v) const override { return !(v >= min_) ? min_ : v; }

 private:
  float min_;
};

// Within [min, max] (NaN reads as min).
class ClampedFloatParameter : public FloatParameter {
 public:
  ClampedFloatParameter(float value, float min, float max, bool override_state = false)
      : FloatParameter(value, override_state), min_(min), max_(max) {
    set_value(value);
  }
  float min() const { return min_; }
  float max() const { return max_; }
  float limit(float v) const override { return !(v >= min_) ? min_ : (v > max_ ? max_ : v); }

 private:
  float min_, max_;
};

// Lerped in float and truncated toward zero: 16 to 128 at t = 0.3 gives 49.
class IntParameter : public VolumeParameter<int> {
 public:
  explicit IntParameter(int value = 0, bool override_state = false) : VolumeParameter(value, override_state) {}
  int interp(const int& from, const int& to, float t) const override;
};

class ClampedIntParameter : public IntParameter {
 public:
  ClampedIntParameter(int value, int min, int max, bool override_state = false)
      : IntParameter(value, override_state), min_(min), max_(max) {
    set_value(value);
  }
  int min() const { return min_; }
  int max() const { return max_; }
  int limit(int v) const override { return v < min_ ? min_ : (v > max_ ? max_ : v); }

 private:
  int min_, max_;
};

// An int that switches instead of blending (ids, modes stored as ints).
class NoInterpIntParameter : public VolumeParameter<int> {
 public:
  explicit NoInterpIntParameter(int value = 0, bool override_state = false) : VolumeParameter(value, override_state) {}
};

class BoolParameter : public VolumeParameter<bool> {
 public:
  explicit BoolParameter(bool value = false, bool override_state = false) : VolumeParameter(value, override_state) {}
};

// ---- colours and vectors ------------------------------------------------------------------------

// `hdr` marks a colour whose channels may exceed 1 (an intensity rather than a display colour);
// it is editor data and does not limit the value.
class ColorParameter : public VolumeParameter<Color> {
 public:
  explicit ColorParameter(Color value = Color(), bool hdr = false, bool override_state = false)
      : VolumeParameter(value, override_state), hdr_(hdr) {}
  bool hdr() const { return hdr_; }
  Color interp(const Color& from, const Color& to, float t) const override {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
  }

 private:
  bool hdr_;
};

class Vector2Parameter : public VolumeParameter<Vec2> {
 public:
  explicit Vector2Parameter(Vec2 value = Vec2(0.0f), bool override_state = false) : VolumeParameter(value, override_state) {}
  Vec2 interp(const Vec2& from, const Vec2& to, float t) const override { return from + (to - from) * t; }
};

class Vector3Parameter : public VolumeParameter<Vec3> {
 public:
  explicit Vector3Parameter(Vec3 value = Vec3(0.0f), bool override_state = false) : VolumeParameter(value, override_state) {}
  Vec3 interp(const Vec3& from, const Vec3& to, float t) const override { return from + (to - from) * t; }
};

class Vector4Parameter : public VolumeParameter<Vec4> {
 public:
  explicit Vector4Parameter(Vec4 value = Vec4(0.0f), bool override_state = false) : VolumeParameter(value, override_state) {}
  Vec4 interp(const Vec4& from, const Vec4& to, float t) const override { return from + (to - from) * t; }
};

// ---- enums --------------------------------------------------------------------------------------

// Switches to the target value at any weight above 0. Documents write the value's name.
template <class E> class EnumParameter : public VolumeParameter<E> {
  static_assert(std::is_enum_v<E>);

 public:
  explicit EnumParameter(E value = E{}, bool override_state = false) : VolumeParameter<E>(value, override_state) {}
};

// ---- references ---------------------------------------------------------------------------------

// A reference to an asset of type A (a texture, a cube map, a material): none, or the asset.
// Blending takes the target as soon as it has any weight; a destroyed asset reads as none.
// Documents give the asset's name.
template <class A> class AssetParameter : public VolumeParameter<Ref<A>> {
  static_assert(std::is_base_of_v<Asset, A>, "asset parameters reference engine::Asset types");

 public:
  explicit AssetParameter(Ref<A> value = nullptr, bool override_state = false)
      : VolumeParameter<Ref<A>>(std::move(value), override_state) {}
  A* get() const { return this->value_.get(); }
};

template <class A> class TextureParameter : public AssetParameter<A> {
 public:
  using AssetParameter<A>::AssetParameter;
};
template <class A> class CubemapParameter : public AssetParameter<A> {
 public:
  using AssetParameter<A>::AssetParameter;
};
template <class A> class MaterialParameter : public AssetParameter<A> {
 public:
  using AssetParameter<A>::AssetParameter;
};

// ---- curves -------------------------------------------------------------------------------------

// Owns its curve: every set, reset and blend copies keys into it.
class CurveParameter : public VolumeParameter<AnimationCurve> {
 public:
  explicit CurveParameter(AnimationCurve value = AnimationCurve(), bool override_state = false)
      : VolumeParameter(std::move(value), override_state) {}
  float evaluate(float time) const { return value_.evaluate(time); }
  // Key by key (time kept; value and tangents lerped) when both curves have the same key times,
  // otherwise the target as soon as t > 0.
  AnimationCurve interp(const AnimationCurve& from, const AnimationCurve& to, float t) const override;
};

}  // namespace engine
