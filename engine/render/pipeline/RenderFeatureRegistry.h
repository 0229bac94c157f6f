#pragma once
// Render feature types by name, so a pipeline settings document can list a renderer's features
// ("type": "PhysicallyBasedSkyQorv") without the engine knowing the features' code. Each feature
// library registers its type once, at start-up, with the settings a document may set:
//
//   register_render_feature<TintFeature>("TintFeature")        // the type's own reflect, if any
//       .field("strength", &TintFeature::strength);             // and settings named here
//
// A type with `static void reflect(RecordBuilder<T>&)` contributes those fields first; `field()`
// adds more without touching the feature's class (settings of features written before this
// registry). Values are read through the field registry's codecs, so every value kind it knows
// works, plus shader settings written as the shader's name (the codec below). A factory may set
// what a feature needs before the document's values apply, such as its shaders found by name.
//
// Registering a name or type twice keeps the first entry; the builder of a repeated registration
// adds no fields.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/render/Shader.h"
#include "engine/render/pipeline/RenderFeature.h"

namespace engine {

// A shader setting: the shader's name in documents ("Hidden/Skybox/PhysicallyBasedSky"), found
// in the shader library when read; null writes as null.
template <> struct Codec<std::shared_ptr<render::Shader>> {
  static std::string name() { return "Shader"; }
  static void read(std::shared_ptr<render::Shader>& v, const Json& j, ReadContext& ctx);
  static Json write(const std::shared_ptr<render::Shader>& v, WriteContext& ctx);
  static bool equal(const std::shared_ptr<render::Shader>& a, const std::shared_ptr<render::Shader>& b) {
    return a == b;
  }
};

}  // namespace engine

namespace engine::render {

struct RenderFeatureType {
  std::string name;  // the "type" key in documents
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<RenderFeature>()> create;  // a new feature with the factory's set-up
  std::function<void*(RenderFeature*)> downcast;           // to the most-derived object, for fields
  std::vector<FieldInfo> fields;                           // settings a document may set
  const FieldInfo* field(std::string_view n) const;
};

class RenderFeatureRegistry {
 public:
  static RenderFeatureRegistry& instance();
  const RenderFeatureType* find(std::string_view name) const;
  const RenderFeatureType* find(std::type_index type) const;
  // In registration order.
  std::vector<const RenderFeatureType*> all() const;
  // Adds the entry, or returns the existing one of that name or type (then `added` is false).
  RenderFeatureType& add(RenderFeatureType entry, bool* added = nullptr);

 private:
  std::vector<std::unique_ptr<RenderFeatureType>> entries_;
};

// Returned by register_render_feature: adds settings to a newly registered type.
template <class T> class RenderFeatureFields {
 public:
  RenderFeatureFields(RenderFeatureType& entry, bool fresh) : entry_(entry), fresh_(fresh) {}
  template <class M, class C> RenderFeatureFields& field(std::string name, M C::*member) {
    if (!fresh_) return *this;
    RecordBuilder<T> b;
    b.field(std::move(name), member);
    for (auto& f : b.fields) entry_.fields.push_back(std::move(f));
    return *this;
  }
  const RenderFeatureType& entry() const { return entry_; }

 private:
  RenderFeatureType& entry_;
  bool fresh_;
};

// Registers T under `name`. `make` builds a new feature (default: T's default constructor); the
// document's values are read onto what it returns.
template <class T>
RenderFeatureFields<T> register_render_feature(std::string name, std::function<std::unique_ptr<T>()> make = {}) {
  static_assert(std::is_base_of_v<RenderFeature, T>);
  RenderFeatureType entry;
  entry.name = std::move(name);
  entry.type = std::type_index(typeid(T));
  if (make) {
    entry.create = [make] { return std::unique_ptr<RenderFeature>(make()); };
  } else {
    static_assert(std::is_default_constructible_v<T>, "a feature without a default constructor needs a factory");
    entry.create = [] { return std::unique_ptr<RenderFeature>(new T()); };
  }
  entry.downcast = [](RenderFeature* f) -> void* { return static_cast<T*>(f); };
  RecordBuilder<T> b;
  if constexpr (requires { T::reflect(b); }) T::reflect(b);
  entry.fields = std::move(b.fields);
  bool added = false;
  RenderFeatureType& stored = RenderFeatureRegistry::instance().add(std::move(entry), &added);
  return RenderFeatureFields<T>(stored, added);
}

}  // namespace engine::render
