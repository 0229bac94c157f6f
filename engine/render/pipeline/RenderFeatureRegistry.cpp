/*
 * Holds the registered feature types in a list searched by name or C++ type, and converts shader
 * settings to and from shader names. Each entry has its own allocation, so pointers handed out
 * stay valid as the list grows.
 */
#include "engine/render/pipeline/RenderFeatureRegistry.h"

namespace engine {

// Only null or a successful lookup changes v; after an error it keeps its earlier shader, such as
// one set by the feature's factory.
void Codec<std::shared_ptr<render::Shader>>::read(std::shared_ptr<render::Shader>& v, const Json& j,
                                                  ReadContext& ctx) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_string()) {
    ctx.error(detail::kind_error("a shader name", j));
    return;
  }
  std::shared_ptr<render::Shader> s = render::Shader::find(j.get<std::string>());
  if (!s) {
    ctx.error("no shader named \"" + j.get<std::string>() + "\"");
    return;
  }
  v = std::move(s);
}

Json Codec<std::shared_ptr<render::Shader>>::write(const std::shared_ptr<render::Shader>& v, WriteContext&) {
  if (!v) return nullptr;
  return v->name();
}

}  // namespace engine

namespace engine::render {

const FieldInfo* RenderFeatureType::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

RenderFeatureRegistry& RenderFeatureRegistry::instance() {
  static RenderFeatureRegistry r;
  return r;
}

const RenderFeatureType* RenderFeatureRegistry::find(std::string_view name) const {
  for (const auto& e : entries_)
    if (e->name == name) return e.get();
  return nullptr;
}

const RenderFeatureType* RenderFeatureRegistry::find(std::type_index type) const {
  for (const auto& e : entries_)
    if (e->type == type) return e.get();
  return nullptr;
}

std::vector<const RenderFeatureType*> RenderFeatureRegistry::all() const {
  std::vector<const RenderFeatureType*> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.get());
  return out;
}

// A match on either key is enough: with type X stored as "A", adding X as "B" returns the "A"
// entry and discards the new one.
RenderFeatureType& RenderFeatureRegistry::add(RenderFeatureType entry, bool* added) {
  for (const auto& e : entries_)
    if (e->name == entry.name || e->type == entry.type) {
      if (added) *added = false;
      return *e;
    }
  entries_.push_back(std::make_unique<RenderFeatureType>(std::move(entry)));
  if (added) *added = true;
  return *entries_.back();
}

}  // namespace engine::render
