#pragma once
// The field registry. Every component type declares once, in a static `reflect` function, its
// fields (name, type; the default is what a fresh component holds) and its bindable operations
// (name and argument kind). The registry drives scene and template loading and writing,
// instantiation (copy and reference remapping), UI bindings and tests: there is no per-type
// parsing code anywhere.
//
//   struct FrictionCurve { float extremumSlip = 0.4f; ...
//     static void reflect(RecordBuilder<FrictionCurve>& r) { r.field("extremumSlip", &FrictionCurve::extremumSlip); } };
//
//   class EasyCarController : public Component { ...
//     static void reflect(TypeBuilder<EasyCarController>& t) {
//       t.field("maxSpeed", &EasyCarController::maxSpeed);
//       t.operation("Throttle", &EasyCarController::Throttle); } };
//
//   engine::register_component<EasyCarController>("EasyCarController");   // once, at start-up
//
// Value kinds: bool, int, float, double, string, enums (EnumNames<E>), Vec2/3/4, Quat (Euler
// degrees in files), Color (float RGBA), Color32, KeyCode (name or code), LayerMask, keyframe
// curves, std::vector and std::array of any of these, records (types with a static reflect), and
// references: Ref<Object> (an object path in the document, or {"template": name}), Ref<T> for a
// component type T (the first T on the object at that path), and Ref<A> for an asset type A (by
// name).

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

using Json = nlohmann::json;

// A set of layers as a bit mask.
struct LayerMask {
  uint32_t bits = 0xffffffffu;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t b) : bits(b) {}
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;
  // Every layer but "Ignore Raycast": the default mask of ray casts.
  static constexpr LayerMask default_raycast() { return LayerMask(~(1u << 2)); }
};

// Names of an enum's values, in value order starting at 0, for files:
//   template <> struct EnumNames<DriveType> { static constexpr std::array names{"Front", "Rear"}; };
template <class E> struct EnumNames;

// While reading a document: resolves references and collects errors. The document loader
// implements it and prefixes errors with the file, the object path and the field.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  virtual Object* resolve_object(const std::string& path) = 0;
  virtual Object* resolve_template(const std::string& name) = 0;
  virtual Asset* resolve_asset(std::type_index type, const std::string& name) = 0;
  virtual void error(const std::string& message) = 0;
  // The element or member being read, for error messages ("wheels[2].radius").
  std::vector<std::string> field_path;
};

class WriteContext {
 public:
  virtual ~WriteContext() = default;
  // The path of an object inside the document being written, or "" when it is outside it.
  virtual std::string object_path(const Object* o) = 0;
  // The template name when `o` is the root of a template, else "".
  virtual std::string template_name(const Object* o) = 0;
};

using RemapTable = std::unordered_map<const Referable*, Referable*>;

// Type-erased operations on values of one C++ type.
struct ValueType {
  std::string name;
  std::function<void(void* value, const Json& j, ReadContext& ctx)> read;
  std::function<Json(const void* value, WriteContext& ctx)> write;
  std::function<void(void* value, const RemapTable& table)> remap;  // empty when it holds no refs
  std::function<bool(const void* a, const void* b)> equal;
};

struct FieldInfo {
  std::string name;
  const ValueType* type = nullptr;
  std::function<void*(void* owner)> address;  // owner is the most-derived object (component or record)
};

// Argument of a bound operation.
using BoundArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;
enum class ArgKind { None, Bool, Int, Float, String, Object };

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component& target, const BoundArg& arg)> invoke;
};

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::function<void*(Component*)> downcast;  // Component* to the most-derived object, as void*
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* field(std::string_view n) const;
  const OperationInfo* operation(std::string_view n) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index t) const;
  const TypeInfo* of(const Component& c) const { return find(std::type_index(typeid(c))); }
  const std::string& name_of(const Component& c) const;
  std::vector<const TypeInfo*> all() const;
  TypeInfo& add(TypeInfo info);

  // Copies a component through its copy constructor; null for an unregistered type.
  std::unique_ptr<Component> clone(const Component& c) const;
  // Points every reference field of `c` found in `table` at its replacement.
  void remap(Component& c, const RemapTable& table) const;
  // Calls a bound operation by name; false (and a log line) when the type or operation is unknown.
  bool invoke(Component& target, std::string_view operation, const BoundArg& arg) const;

 private:
  std::map<std::string, TypeInfo, std::less<>> by_name_;
  std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

// ---- value codecs -------------------------------------------------------------------------------

template <class T> struct Codec;  // specialised below; read/write/remap for one C++ type
template <class T> const ValueType& value_type();

template <class T> class RecordBuilder {
 public:
  template <class M, class C>
  RecordBuilder& field(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = &value_type<M>();
    f.address = [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); };
    fields.push_back(std::move(f));
    return *this;
  }
  std::vector<FieldInfo> fields;
};

template <class T>
concept Record = requires(RecordBuilder<T>& b) { T::reflect(b); } && !std::is_base_of_v<Component, T>;

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using element = T; };
template <class T> struct IsArray : std::false_type {};
template <class T, size_t N> struct IsArray<std::array<T, N>> : std::true_type {
  using element = T;
  static constexpr size_t size = N;
};

namespace detail {
std::string kind_error(const char* expected, const Json& j);
const std::vector<FieldInfo>& record_fields_for(std::type_index t, const std::function<std::vector<FieldInfo>()>& make);
void read_fields(void* owner, const std::vector<FieldInfo>& fields, const Json& j, ReadContext& ctx);
Json write_fields(const void* owner, const std::vector<FieldInfo>& fields, WriteContext& ctx);
void remap_fields(void* owner, const std::vector<FieldInfo>& fields, const RemapTable& table);
bool equal_fields(const void* a, const void* b, const std::vector<FieldInfo>& fields);
}  // namespace detail

// Builds the ValueType of T once.
template <class T> const ValueType& value_type() {
  static const ValueType vt = [] {
    ValueType v;
    v.name = Codec<T>::name();
    v.read = [](void* p, const Json& j, ReadContext& ctx) { Codec<T>::read(*static_cast<T*>(p), j, ctx); };
    v.write = [](const void* p, WriteContext& ctx) { return Codec<T>::write(*static_cast<const T*>(p), ctx); };
    if constexpr (requires(T& t, const RemapTable& tb) { Codec<T>::remap(t, tb); })
      v.remap = [](void* p, const RemapTable& tb) { Codec<T>::remap(*static_cast<T*>(p), tb); };
    v.equal = [](const void* a, const void* b) { return Codec<T>::equal(*static_cast<const T*>(a), *static_cast<const T*>(b)); };
    return v;
  }();
  return vt;
}

template <class T> struct CodecEq {
  static bool equal(const T& a, const T& b) {
    if constexpr (requires { a == b; })
      return a == b;
    else
      return false;
  }
};

#define ENGINE_SIMPLE_CODEC(T, NAME)                                    \
  template <> struct Codec<T> : CodecEq<T> {                             \
    static std::string name() { return NAME; }                           \
    static void read(T& v, const Json& j, ReadContext& ctx);             \
    static Json write(const T& v, WriteContext& ctx);                    \
  };
ENGINE_SIMPLE_CODEC(bool, "bool")
ENGINE_SIMPLE_CODEC(int, "int")
ENGINE_SIMPLE_CODEC(uint32_t, "uint")
ENGINE_SIMPLE_CODEC(float, "float")
ENGINE_SIMPLE_CODEC(double, "double")
ENGINE_SIMPLE_CODEC(std::string, "string")
ENGINE_SIMPLE_CODEC(Vec2, "Vec2")
ENGINE_SIMPLE_CODEC(Vec3, "Vec3")
ENGINE_SIMPLE_CODEC(Vec4, "Vec4")
ENGINE_SIMPLE_CODEC(Quat, "Quat")
ENGINE_SIMPLE_CODEC(Color, "Color")
ENGINE_SIMPLE_CODEC(Color32, "Color32")
ENGINE_SIMPLE_CODEC(KeyCode, "KeyCode")
ENGINE_SIMPLE_CODEC(LayerMask, "LayerMask")
ENGINE_SIMPLE_CODEC(AnimationCurve, "AnimationCurve")
#undef ENGINE_SIMPLE_CODEC

// Enums with names.
template <class E>
  requires std::is_enum_v<E> && requires { EnumNames<E>::names; }
struct Codec<E> : CodecEq<E> {
  static std::string name() { return "enum"; }
  static void read(E& v, const Json& j, ReadContext& ctx) {
    const auto& names = EnumNames<E>::names;
    if (j.is_string()) {
      for (size_t i = 0; i < names.size(); ++i)
        if (j.get<std::string>() == names[i]) {
          v = E(int(i));
          return;
        }
      std::string allowed;
      for (auto n : names) allowed += std::string(allowed.empty() ? "" : ", ") + n;
      ctx.error("unknown value \"" + j.get<std::string>() + "\" (expected one of " + allowed + ")");
    } else if (j.is_number_integer()) {
      long long i = j.get<long long>();
      if (i < 0 || i >= (long long)names.size())
        ctx.error("enum value " + std::to_string(i) + " out of range");
      else
        v = E(int(i));
    } else {
      ctx.error(detail::kind_error("an enum name", j));
    }
  }
  static Json write(const E& v, WriteContext&) {
    size_t i = size_t(int(v));
    const auto& names = EnumNames<E>::names;
    return i < names.size() ? Json(names[i]) : Json(int(v));
  }
};

// Records.
template <Record T> struct Codec<T> {
  static const std::vector<FieldInfo>& fields() {
    return detail::record_fields_for(std::type_index(typeid(T)), [] {
      RecordBuilder<T> b;
      T::reflect(b);
      return b.fields;
    });
  }
  static std::string name() { return "record"; }
  static void read(T& v, const Json& j, ReadContext& ctx) { detail::read_fields(&v, fields(), j, ctx); }
  static Json write(const T& v, WriteContext& ctx) { return detail::write_fields(&v, fields(), ctx); }
  static void remap(T& v, const RemapTable& t) { detail::remap_fields(&v, fields(), t); }
  static bool equal(const T& a, const T& b) { return detail::equal_fields(&a, &b, fields()); }
};

// Sequences.
template <class T>
  requires IsVector<T>::value
struct Codec<T> {
  using E = typename IsVector<T>::element;
  static std::string name() { return "array<" + Codec<E>::name() + ">"; }
  static void read(T& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) {
      ctx.error(detail::kind_error("an array", j));
      return;
    }
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.field_path.push_back("[" + std::to_string(i) + "]");
      E e{};
      Codec<E>::read(e, j[i], ctx);
      v[i] = std::move(e);
      ctx.field_path.pop_back();
    }
  }
  static Json write(const T& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(Codec<E>::write(e, ctx));
    return a;
  }
  static void remap(T& v, const RemapTable& t) {
    if constexpr (requires(E& e) { Codec<E>::remap(e, t); })
      for (auto& e : v) Codec<E>::remap(e, t);
  }
  static bool equal(const T& a, const T& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!Codec<E>::equal(a[i], b[i])) return false;
    return true;
  }
};

template <class T>
  requires IsArray<T>::value
struct Codec<T> {
  using E = typename IsArray<T>::element;
  static std::string name() { return "array<" + Codec<E>::name() + ">"; }
  static void read(T& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) {
      ctx.error(detail::kind_error("an array", j));
      return;
    }
    if (j.size() > v.size()) ctx.error("at most " + std::to_string(v.size()) + " entries");
    for (size_t i = 0; i < j.size() && i < v.size(); ++i) {
      ctx.field_path.push_back("[" + std::to_string(i) + "]");
      Codec<E>::read(v[i], j[i], ctx);
      ctx.field_path.pop_back();
    }
  }
  static Json write(const T& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(Codec<E>::write(e, ctx));
    return a;
  }
  static void remap(T& v, const RemapTable& t) {
    if constexpr (requires(E& e) { Codec<E>::remap(e, t); })
      for (auto& e : v) Codec<E>::remap(e, t);
  }
  static bool equal(const T& a, const T& b) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!Codec<E>::equal(a[i], b[i])) return false;
    return true;
  }
};

// References.
namespace detail {
Object* read_object_ref(const Json& j, ReadContext& ctx);
Json write_object_ref(const Object* o, WriteContext& ctx);
template <class T> void remap_ref(Ref<T>& r, const RemapTable& t) {
  if (!r.assigned()) return;
  auto it = t.find(static_cast<const Referable*>(r.raw_unchecked()));
  if (it != t.end()) r = Ref<T>(static_cast<T*>(it->second));
}
}  // namespace detail

template <class T>
  requires IsRef<T>::value
struct Codec<T> {
  using Target = typename IsRef<T>::target;
  static std::string name() {
    if constexpr (std::is_same_v<Target, Object>)
      return "Ref<Object>";
    else if constexpr (std::is_base_of_v<Asset, Target>)
      return "Ref<asset>";
    else
      return "Ref<component>";
  }
  static void read(T& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if constexpr (std::is_base_of_v<Asset, Target>) {
      if (!j.is_string()) {
        ctx.error(detail::kind_error("an asset name", j));
        return;
      }
      Asset* a = ctx.resolve_asset(std::type_index(typeid(Target)), j.get<std::string>());
      if (!a) {
        ctx.error("no asset named \"" + j.get<std::string>() + "\"");
        return;
      }
      v = Ref<Target>(static_cast<Target*>(a));
    } else {
      Object* o = detail::read_object_ref(j, ctx);
      if (!o) return;
      if constexpr (std::is_same_v<Target, Object>) {
        v = Ref<Object>(o);
      } else {
        Target* c = o->get_component<Target>();
        if (!c) {
          ctx.error("object \"" + o->path() + "\" has no component of the referenced type");
          return;
        }
        v = Ref<Target>(c);
      }
    }
  }
  static Json write(const T& v, WriteContext& ctx) {
    auto* p = v.get();
    if (!p) return nullptr;
    if constexpr (std::is_base_of_v<Asset, Target>)
      return p->name();
    else if constexpr (std::is_same_v<Target, Object>)
      return detail::write_object_ref(p, ctx);
    else
      return detail::write_object_ref(&p->object(), ctx);
  }
  static void remap(T& v, const RemapTable& t) {
    if constexpr (!std::is_base_of_v<Asset, Target>) detail::remap_ref(v, t);
  }
  static bool equal(const T& a, const T& b) { return a.get() == b.get(); }
};

// ---- component registration ---------------------------------------------------------------------

template <class T> class TypeBuilder : public RecordBuilder<T> {
 public:
  explicit TypeBuilder(std::vector<OperationInfo>& ops) : ops_(ops) {}
  using RecordBuilder<T>::field;

  template <class C> TypeBuilder& operation(std::string name, void (C::*fn)()) {
    ops_.push_back({std::move(name), ArgKind::None, [fn](Component& c, const BoundArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C> TypeBuilder& operation(std::string name, void (C::*fn)(bool)) {
    ops_.push_back({std::move(name), ArgKind::Bool, [fn](Component& c, const BoundArg& a) {
                      (static_cast<T&>(c).*fn)(std::holds_alternative<bool>(a) ? std::get<bool>(a) : false);
                    }});
    return *this;
  }
  template <class C> TypeBuilder& operation(std::string name, void (C::*fn)(int)) {
    ops_.push_back({std::move(name), ArgKind::Int, [fn](Component& c, const BoundArg& a) {
                      int v = std::holds_alternative<int>(a) ? std::get<int>(a)
                              : std::holds_alternative<float>(a) ? int(std::get<float>(a)) : 0;
                      (static_cast<T&>(c).*fn)(v);
                    }});
    return *this;
  }
  template <class C> TypeBuilder& operation(std::string name, void (C::*fn)(float)) {
    ops_.push_back({std::move(name), ArgKind::Float, [fn](Component& c, const BoundArg& a) {
                      float v = std::holds_alternative<float>(a) ? std::get<float>(a)
                                : std::holds_alternative<int>(a) ? float(std::get<int>(a)) : 0.0f;
                      (static_cast<T&>(c).*fn)(v);
                    }});
    return *this;
  }
  template <class C, class S>
    requires std::is_convertible_v<std::string, S>
  TypeBuilder& operation(std::string name, void (C::*fn)(S)) {
    ops_.push_back({std::move(name), ArgKind::String, [fn](Component& c, const BoundArg& a) {
                      std::string v = std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string();
                      (static_cast<T&>(c).*fn)(v);
                    }});
    return *this;
  }
  template <class C> TypeBuilder& operation(std::string name, void (C::*fn)(Object*)) {
    ops_.push_back({std::move(name), ArgKind::Object, [fn](Component& c, const BoundArg& a) {
                      Object* o = std::holds_alternative<Ref<Object>>(a) ? std::get<Ref<Object>>(a).get() : nullptr;
                      (static_cast<T&>(c).*fn)(o);
                    }});
    return *this;
  }

 private:
  std::vector<OperationInfo>& ops_;
};

// Registers T (which must have `static void reflect(TypeBuilder<T>&)` or none) under `name`.
// Registering twice keeps the first.
template <class T> const TypeInfo& register_component(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  if (const TypeInfo* existing = TypeRegistry::instance().find(std::type_index(typeid(T)))) return *existing;
  TypeInfo info;
  info.name = std::move(name);
  info.type = std::type_index(typeid(T));
  if constexpr (std::is_default_constructible_v<T>) info.create = [] { return std::unique_ptr<Component>(new T()); };
  if constexpr (std::is_copy_constructible_v<T>)
    info.clone = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
  info.downcast = [](Component* c) -> void* { return static_cast<T*>(c); };
  TypeBuilder<T> b(info.operations);
  if constexpr (requires { T::reflect(b); }) T::reflect(b);
  info.fields = std::move(b.fields);
  return TypeRegistry::instance().add(std::move(info));
}

// Reads one field of a component from JSON by name (tests and bindings use it).
bool read_field(Component& c, std::string_view field, const Json& value, ReadContext& ctx);
Json write_field(const Component& c, std::string_view field, WriteContext& ctx);

}  // namespace engine
