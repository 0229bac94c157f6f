/*
 * Looks up component types by name or by C++ type and moves their field values between live
 * objects and JSON. A read goes from a TypeInfo through a FieldInfo, whose address function yields
 * a pointer into the owner, to a ValueType that calls the Codec of the field's type. Records and
 * containers recurse along the same path, as do writing, remapping and comparing. Problems in the
 * input are not thrown by the codecs but reported through ReadContext::error, after which reading
 * goes on with the next value. Registration has to come first, because an unregistered component
 * has no field list to walk.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <charconv>
#include <cmath>
#include <mutex>

namespace engine {

// Linear search over the declared fields. The result points into the fields vector, so it lives
// only as long as that vector is left unchanged.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n) const {
  for (const auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

// Built on the first call, so a registration that runs during static initialisation still finds a
// constructed registry.
TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry r;
  return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  // The map compares with std::less<>, so a string_view is looked up without building a temporary
  // string.
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
  auto it = by_type_.find(t);
  return it == by_type_.end() ? nullptr : it->second;
}

const std::string& TypeRegistry::name_of(const Component& c) const {
  // The function returns a reference, so the unregistered case needs a string that outlives the
  // call.
  static const std::string empty;
  const TypeInfo* t = of(c);
  return t ? t->name : empty;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  // by_name_ is an ordered map, so the list comes out sorted by name, whatever the order of
  // registration.
  for (auto& [n, t] : by_name_) out.push_back(&t);
  return out;
}

TypeInfo& TypeRegistry::add(TypeInfo info) {
  std::string name = info.name;
  auto [it, inserted] = by_name_.emplace(name, std::move(info));
  // std::map nodes never move, so this pointer stays valid as more types are added. When the name
  // is already taken, the new info is dropped, by_type_ is untouched and the caller gets the
  // earlier entry.
  if (inserted) by_type_[it->second.type] = &it->second;
  return it->second;
}

std::unique_ptr<Component> TypeRegistry::clone(const Component& c) const {
  // Transform is copied before the lookup, so cloning one works without a registry entry.
  if (dynamic_cast<const Transform*>(&c)) return std::make_unique<Transform>(static_cast<const Transform&>(c));
  const TypeInfo* t = of(c);
  // The clone function is empty for a type that has no copy constructor, so null can also mean a
  // registered type that can't be copied.
  if (!t || !t->clone) return nullptr;
  return t->clone(c);
}

void TypeRegistry::remap(Component& c, const RemapTable& table) const {
  const TypeInfo* t = of(c);
  if (!t) return;
  // The field address functions cast this void* straight back to the concrete type. With several
  // base classes the Component part may sit at another address than the whole object, so &c can't
  // be passed directly.
  void* owner = t->downcast(&c);
  detail::remap_fields(owner, t->fields, table);
}

bool TypeRegistry::invoke(Component& target, std::string_view operation, const BoundArg& arg) const {
  const TypeInfo* t = of(target);
  const OperationInfo* op = t ? t->operation(operation) : nullptr;
  if (!op) {
    // The key holds the operation name but not the type, so misses of one name on different types
    // share a key.
    log::once("invoke:" + std::string(operation), LogLevel::Warning,
              "no bindable operation \"" + std::string(operation) + "\" on " + (t ? t->name : std::string("an unregistered type")));
    return false;
  }
  // The wrapper made by TypeBuilder converts or replaces an argument of the wrong kind: an int
  // operation given 2.7f receives 2, and given a string receives 0. True therefore means the
  // operation was found and called, not that the argument fitted.
  op->invoke(target, arg);
  return true;
}

namespace detail {

std::string kind_error(const char* expected, const Json& j) {
  return std::string("expected ") + expected + ", got " + (j.is_null() ? "null" : j.type_name());
}

const std::vector<FieldInfo>& record_fields_for(std::type_index t, const std::function<std::vector<FieldInfo>()>& make) {
  static std::mutex m;
  static std::unordered_map<std::type_index, std::unique_ptr<std::vector<FieldInfo>>> cache;
  // make() runs under this non-recursive lock, so a reflect function must not come back here.
  // Nested records don't, because their ValueType is built without asking for their fields; those
  // are fetched on first use.
  std::lock_guard lock(m);
  auto it = cache.find(t);
  if (it == cache.end()) it = cache.emplace(t, std::make_unique<std::vector<FieldInfo>>(make())).first;
  // Entries are never erased and each vector has its own heap allocation, so the reference stays
  // good after the lock is released.
  return *it->second;
}

void read_fields(void* owner, const std::vector<FieldInfo>& fields, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.error(kind_error("an object of fields", j));
    return;
  }
  // Walks the keys of the document, not the declared fields, so a field the document leaves out
  // keeps the value it already had.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = nullptr;
    for (const auto& fi : fields)
      if (fi.name == it.key()) f = &fi;
    // Pushed before the outcome is known, so that an unknown key is also named in the error path.
    // Each push needs its pop, or later errors would carry a stale prefix.
    ctx.field_path.push_back(it.key());
    if (!f)
      ctx.error("unknown field");
    else
      f->type->read(f->address(owner), it.value(), ctx);
    ctx.field_path.pop_back();
  }
}

Json write_fields(const void* owner, const std::vector<FieldInfo>& fields, WriteContext& ctx) {
  Json o = Json::object();
  // The address function takes only a mutable pointer because reading shares it. The value is
  // passed on as const, so writing changes nothing in the owner.
  for (const auto& f : fields) o[f.name] = f.type->write(f.address(const_cast<void*>(owner)), ctx);
  return o;
}

// Nested records and sequences get here again through their own remap, so references at any depth
// are replaced. Types that hold no references have an empty function, which must not be called.
void remap_fields(void* owner, const std::vector<FieldInfo>& fields, const RemapTable& table) {
  for (const auto& f : fields)
    if (f.type->remap) f.type->remap(f.address(owner), table);
}

// A value type without operator== counts as unequal, so a record that holds one doesn't even equal
// itself.
bool equal_fields(const void* a, const void* b, const std::vector<FieldInfo>& fields) {
  for (const auto& f : fields)
    if (!f.type->equal(f.address(const_cast<void*>(a)), f.address(const_cast<void*>(b)))) return false;
  return true;
}

// JSON null is handled by the reference codec before this call. A null result here means the error
// has been reported, and the caller then leaves its reference as it was.
Object* read_object_ref(const Json& j, ReadContext& ctx) {
  if (j.is_string()) {
    Object* o = ctx.resolve_object(j.get<std::string>());
    if (!o) ctx.error("dangling reference \"" + j.get<std::string>() + "\"");
    return o;
  }
  if (j.is_object() && j.contains("template") && j["template"].is_string()) {
    Object* o = ctx.resolve_template(j["template"].get<std::string>());
    if (!o) ctx.error("no template named \"" + j["template"].get<std::string>() + "\"");
    return o;
  }
  ctx.error(kind_error("an object path or {\"template\": name}", j));
  return nullptr;
}

Json write_object_ref(const Object* o, WriteContext& ctx) {
  std::string t = ctx.template_name(o);
  // Tried before the path, so the root of a template is written by template name. The double
  // braces matter: a list of string-first pairs becomes a JSON object, while a single pair would
  // become an array.
  if (!t.empty()) return Json{{"template", t}};
  std::string p = ctx.object_path(o);
  // An object outside the document has no path and is written as null, which reads back as an
  // unassigned reference.
  if (p.empty()) return nullptr;
  return p;
}

}  // namespace detail

// ---- simple codecs ------------------------------------------------------------------------------

using detail::kind_error;

namespace {
// Stores entries as it goes, so a bad third entry leaves the first two in out. Callers that want
// all or nothing pass a local array and copy it only on true.
bool read_floats(const Json& j, float* out, size_t n, ReadContext& ctx, const char* what) {
  if (!j.is_array() || j.size() != n) {
    ctx.error(kind_error(what, j));
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) {
      ctx.error(kind_error(what, j));
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}
// A float as the JSON number with the fewest digits that reads back as the same float, so files
// say 0.1 rather than the 0.10000000149011612 that widening it to double would print.
Json number(float v) {
  if (v == 0.0f) v = 0.0f;  // no "-0.0" in files
  double d = v;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  // For 0.1f the buffer holds "0.1", and parsing that text as a double gives the double that
  // prints as 0.1. Infinity and NaN skip this and keep the plainly widened value.
  if (ec == std::errc() && std::isfinite(v)) std::from_chars(buf, end, d);
  return d;
}
Json floats(const float* v, size_t n) {
  Json a = Json::array();
  for (size_t i = 0; i < n; ++i) a.push_back(number(v[i]));
  return a;
}
}  // namespace

void Codec<bool>::read(bool& v, const Json& j, ReadContext& ctx) {
  if (j.is_boolean())
    v = j.get<bool>();
  else if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1))
    v = j.get<long long>() != 0;
  else
    ctx.error(kind_error("a boolean", j));
}
Json Codec<bool>::write(const bool& v, WriteContext&) { return v; }

void Codec<int>::read(int& v, const Json& j, ReadContext& ctx) {
  if (j.is_number_integer()) {
    // Fetched as 64 bits so the range test sees the real value: 3000000000 is reported instead of
    // wrapping to a negative int.
    long long x = j.get<long long>();
    if (x < INT32_MIN || x > INT32_MAX)
      ctx.error("integer out of range");
    else
      v = int(x);
  } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() && std::fabs(j.get<double>()) < 2147483647.0) {
    // Takes whole numbers written as floats: 3.0 gives 3, while 3.5 goes to the error below. The
    // magnitude test comes first because converting a double outside the int range is undefined.
    v = int(j.get<double>());
  } else {
    ctx.error(kind_error("an integer", j));
  }
}
Json Codec<int>::write(const int& v, WriteContext&) { return v; }

void Codec<uint32_t>::read(uint32_t& v, const Json& j, ReadContext& ctx) {
  // Unlike int, this refuses 3.0. The sign test keeps -1 from turning into 4294967295.
  if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() <= UINT32_MAX)
    v = uint32_t(j.get<long long>());
  else
    ctx.error(kind_error("an unsigned integer", j));
}
Json Codec<uint32_t>::write(const uint32_t& v, WriteContext&) { return v; }

void Codec<float>::read(float& v, const Json& j, ReadContext& ctx) {
  if (j.is_number())
    v = j.get<float>();
  else if (j.is_string() && (j.get<std::string>() == "inf" || j.get<std::string>() == "Infinity"))
    v = INFINITY;
  else if (j.is_string() && (j.get<std::string>() == "-inf" || j.get<std::string>() == "-Infinity"))
    v = -INFINITY;
  else
    ctx.error(kind_error("a number", j));
}
Json Codec<float>::write(const float& v, WriteContext&) {
  // JSON has no infinity, so it is written as text that read turns back into the same value.
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (std::isnan(v)) return nullptr;
  return number(v);
}

void Codec<double>::read(double& v, const Json& j, ReadContext& ctx) {
  if (j.is_number())
    v = j.get<double>();
  else
    ctx.error(kind_error("a number", j));
}
Json Codec<double>::write(const double& v, WriteContext&) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

void Codec<std::string>::read(std::string& v, const Json& j, ReadContext& ctx) {
  if (j.is_string())
    v = j.get<std::string>();
  else
    ctx.error(kind_error("a string", j));
}
Json Codec<std::string>::write(const std::string& v, WriteContext&) { return v; }

// The vector codecs treat &v.x as the start of an array, so the components have to stay adjacent
// floats in x, y, z, w order.
void Codec<Vec2>::read(Vec2& v, const Json& j, ReadContext& ctx) { read_floats(j, &v.x, 2, ctx, "[x, y]"); }
Json Codec<Vec2>::write(const Vec2& v, WriteContext&) { return floats(&v.x, 2); }
void Codec<Vec3>::read(Vec3& v, const Json& j, ReadContext& ctx) { read_floats(j, &v.x, 3, ctx, "[x, y, z]"); }
Json Codec<Vec3>::write(const Vec3& v, WriteContext&) { return floats(&v.x, 3); }
void Codec<Vec4>::read(Vec4& v, const Json& j, ReadContext& ctx) { read_floats(j, &v.x, 4, ctx, "[x, y, z, w]"); }
Json Codec<Vec4>::write(const Vec4& v, WriteContext&) { return floats(&v.x, 4); }

// Rotations are Euler degrees in files.
void Codec<Quat>::read(Quat& v, const Json& j, ReadContext& ctx) {
  float e[3];
  if (read_floats(j, e, 3, ctx, "Euler degrees [x, y, z]")) v = math::euler(e[0], e[1], e[2]);
}
Json Codec<Quat>::write(const Quat& v, WriteContext&) {
  Vec3 e = math::euler_angles(v);
  auto tidy = [](float a) {
    float r = std::round(a * 1000.0f) / 1000.0f;
    // Rounding can reach a full turn: 359.9997 becomes 360.0, which is written as 0.
    return r >= 360.0f ? r - 360.0f : r;
  };
  return Json::array({number(tidy(e.x)), number(tidy(e.y)), number(tidy(e.z))});
}

// Colours: [r, g, b] or [r, g, b, a] floats, or "#rrggbb" / "#rrggbbaa".
static bool parse_hex(const std::string& s, unsigned char* out, size_t& n) {
  // The length test keeps every index below in range and fixes n: 7 characters give 3 bytes, 9
  // give 4.
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  n = (s.size() - 1) / 2;
  for (size_t i = 0; i < n; ++i) {
    unsigned v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = s[1 + i * 2 + size_t(k)];
      // Makes room for the next digit: for "80", v is 8 after the first pass and 8 * 16 + 0 = 128
      // after the second.
      v <<= 4;
      if (c >= '0' && c <= '9') v |= unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
      else return false;
    }
    out[i] = static_cast<unsigned char>(v);
  }
  return true;
}

void Codec<Color>::read(Color& v, const Json& j, ReadContext& ctx) {
  if (j.is_string()) {
    // Alpha starts at 255 and a six-digit colour doesn't overwrite it, so "#ff8000" gives 255,
    // 128, 0, 255.
    unsigned char b[4] = {0, 0, 0, 255};
    size_t n = 0;
    if (!parse_hex(j.get<std::string>(), b, n)) {
      ctx.error("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
      return;
    }
    v = Color32{b[0], b[1], b[2], b[3]}.to_color();
    return;
  }
  if (j.is_array() && j.size() == 3) {
    float f[3];
    if (read_floats(j, f, 3, ctx, "[r, g, b, a]")) v = {f[0], f[1], f[2], 1.0f};
    return;
  }
  // Everything that is neither a string nor a three-entry array ends here, and read_floats reports
  // the wrong kinds and lengths.
  float f[4];
  if (read_floats(j, f, 4, ctx, "[r, g, b, a]")) v = {f[0], f[1], f[2], f[3]};
}
Json Codec<Color>::write(const Color& v, WriteContext&) { return Json::array({number(v.r), number(v.g), number(v.b), number(v.a)}); }

void Codec<Color32>::read(Color32& v, const Json& j, ReadContext& ctx) {
  if (j.is_string()) {
    unsigned char b[4] = {0, 0, 0, 255};
    size_t n = 0;
    if (!parse_hex(j.get<std::string>(), b, n)) {
      ctx.error("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
      return;
    }
    v = {b[0], b[1], b[2], b[3]};
    return;
  }
  if (!j.is_array() || (j.size() != 4 && j.size() != 3)) {
    ctx.error(kind_error("[r, g, b, a] bytes", j));
    return;
  }
  // Filled separately so that v changes only when each entry has passed: [10, 20, 300] reports an
  // error and leaves the old colour. The preset 255 serves lists without alpha.
  unsigned char b[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number_integer() || j[i].get<int>() < 0 || j[i].get<int>() > 255) {
      ctx.error(kind_error("[r, g, b, a] bytes", j));
      return;
    }
    b[i] = static_cast<unsigned char>(j[i].get<int>());
  }
  v = {b[0], b[1], b[2], b[3]};
}
Json Codec<Color32>::write(const Color32& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }

void Codec<KeyCode>::read(KeyCode& v, const Json& j, ReadContext& ctx) {
  if (j.is_string()) {
    auto k = key_from_name(j.get<std::string>());
    if (!k)
      ctx.error("unknown key \"" + j.get<std::string>() + "\"");
    else
      v = *k;
  } else if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() < kKeyCodeCount) {
    v = KeyCode(j.get<int>());
  } else {
    ctx.error(kind_error("a key name or code", j));
  }
}
Json Codec<KeyCode>::write(const KeyCode& v, WriteContext&) { return key_name(v); }

// Layer masks: an integer bit mask, or a list of layer names or numbers.
void Codec<LayerMask>::read(LayerMask& v, const Json& j, ReadContext& ctx) {
  if (j.is_number_integer()) {
    long long x = j.get<long long>();
    // The conversion wraps modulo 2^32, so -1 sets all 32 bits and selects every layer.
    v.bits = uint32_t(x);
    return;
  }
  if (!j.is_array()) {
    ctx.error(kind_error("a bit mask or a list of layers", j));
    return;
  }
  uint32_t bits = 0;
  for (const Json& e : j) {
    // Stays -1 for entries that are neither integer nor string, so they fail the range test along
    // with other bad layers.
    int layer = -1;
    if (e.is_number_integer()) layer = e.get<int>();
    else if (e.is_string()) layer = layers::index(e.get<std::string>());
    if (layer < 0 || layer > 31) {
      ctx.error("unknown layer " + e.dump());
      return;
    }
    // The list [0, 3] gives 1 | 8 = 9, and an empty list gives 0, no layers. The unsigned 1u keeps
    // the shift for layer 31 well defined.
    bits |= 1u << layer;
  }
  v.bits = bits;
}
Json Codec<LayerMask>::write(const LayerMask& v, WriteContext&) { return v.bits; }

// Curves: [[time, value, in_tangent, out_tangent], ...].
void Codec<AnimationCurve>::read(AnimationCurve& v, const Json& j, ReadContext& ctx) {
  if (!j.is_array()) {
    ctx.error(kind_error("a list of keys [time, value, in, out]", j));
    return;
  }
  // Gathered apart from v, so one malformed key leaves the existing curve as it was.
  std::vector<Keyframe> keys;
  for (const Json& k : j) {
    if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
      ctx.error(kind_error("a key [time, value] or [time, value, in, out]", k));
      return;
    }
    Keyframe kf;
    // A two-entry key fills only time and value, which leaves both tangents at 0.
    float f[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < k.size(); ++i) {
      if (!k[i].is_number()) {
        ctx.error(kind_error("a number", k[i]));
        return;
      }
      f[i] = k[i].get<float>();
    }
    kf = {f[0], f[1], f[2], f[3]};
    keys.push_back(kf);
  }
  v.set_keys(std::move(keys));
}
Json Codec<AnimationCurve>::write(const AnimationCurve& v, WriteContext&) {
  Json a = Json::array();
  for (const Keyframe& k : v.keys()) a.push_back(Json::array({number(k.time), number(k.value), number(k.in_tangent), number(k.out_tangent)}));
  return a;
}

bool read_field(Component& c, std::string_view field, const Json& value, ReadContext& ctx) {
  const TypeInfo* t = TypeRegistry::instance().of(c);
  const FieldInfo* f = t ? t->field(field) : nullptr;
  if (!f) return false;
  // The return value says only that the field exists. A value of the wrong kind still returns true
  // and is reported through ctx, and the field's name is not added to field_path here.
  f->type->read(f->address(t->downcast(&c)), value, ctx);
  return true;
}

Json write_field(const Component& c, std::string_view field, WriteContext& ctx) {
  const TypeInfo* t = TypeRegistry::instance().of(c);
  const FieldInfo* f = t ? t->field(field) : nullptr;
  // Null is also what an unassigned reference writes, so the result alone doesn't tell a missing
  // field from an empty one.
  if (!f) return nullptr;
  return f->type->write(f->address(t->downcast(const_cast<Component*>(&c))), ctx);
}

}  // namespace engine
