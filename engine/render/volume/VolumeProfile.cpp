/*
 * Copies, edits and (de)serialises a volume profile held as two parallel vectors: components_ owns
 * the settings, and copiers_ holds at the same index the function that clones that one, or null to
 * clone through the type registry. Every change must touch both vectors, or a later copy would
 * pair a component with the wrong function. The codec at the end builds a profile from JSON
 * through add(), so documents obey the one-component-per-type rule too, and it writes the list
 * back in the same order.
 */
#include "engine/render/volume/VolumeProfile.h"

#include "engine/core/Log.h"
#include "engine/render/volume/VolumeComponentRegistry.h"

#include <typeindex>

namespace engine {

// The unique_ptr list rules out a member-wise copy, so only the base is copied here and the
// assignment does the deep copy.
VolumeProfile::VolumeProfile(const VolumeProfile& other) : Asset(other) { *this = other; }

VolumeProfile& VolumeProfile::operator=(const VolumeProfile& other) {
  // Without this test, self-assignment would clear the list it is about to read.
  if (this == &other) return *this;
  Asset::operator=(other);
  components_.clear();
  copiers_.clear();
  for (size_t i = 0; i < other.components_.size(); ++i) {
    const VolumeComponent& c = *other.components_[i];
    // The copier travels with its clone, so a copy of a copy still works for a type the registry
    // does not know.
    Copier copier = other.copiers_[i];
    std::unique_ptr<VolumeComponent> copy = copier ? copier(c) : VolumeComponentRegistry::instance().clone(c);
    // Skipping before both push_backs keeps the vectors aligned; the copy then ends up shorter
    // than its source.
    if (!copy) continue;  // an unregistered type without its own copier: logged by the registry
    components_.push_back(std::move(copy));
    copiers_.push_back(copier);
  }
  return *this;
}

VolumeProfile::~VolumeProfile() = default;

// Compares the dynamic type exactly, so a component of a class derived from the requested type
// does not match.
VolumeComponent* VolumeProfile::find(const std::type_info& type) const {
  for (const auto& c : components_)
    if (typeid(*c) == type) return c.get();
  return nullptr;
}

// Takes ownership even when it refuses: a null, duplicate or unregistered component yields null,
// and the object dies with the argument. The duplicate test comes first and logs nothing, so the
// caller has to report it.
VolumeComponent* VolumeProfile::add(std::unique_ptr<VolumeComponent> component) {
  if (!component) return nullptr;
  if (find(typeid(*component))) return nullptr;
  if (!VolumeComponentRegistry::instance().find(std::type_index(typeid(*component)))) {
    log::error("volume profile: a component of an unregistered type cannot be added this way");
    return nullptr;
  }
  components_.push_back(std::move(component));
  // A null copier is enough here because the type was just found in the registry, which can clone
  // it.
  copiers_.push_back(nullptr);
  return components_.back().get();
}

bool VolumeProfile::remove(const std::type_info& type) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (typeid(*components_[i]) == type) {
      components_.erase(components_.begin() + std::ptrdiff_t(i));
      copiers_.erase(copiers_.begin() + std::ptrdiff_t(i));
      return true;
    }
  return false;
}

void VolumeProfile::clear() {
  components_.clear();
  copiers_.clear();
}

// Compares position by position, and the size test keeps the index valid for both lists.
bool VolumeProfile::equals(const VolumeProfile& other) const {
  if (components_.size() != other.components_.size()) return false;
  for (size_t i = 0; i < components_.size(); ++i)
    if (!components_[i]->equals(*other.components_[i])) return false;
  return true;
}

// ---- documents ----------------------------------------------------------------------------------

namespace {

// One component: {"type": name, "active": bool, <parameter>: value, ...}.
std::unique_ptr<VolumeComponent> read_component(const Json& j, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.error(detail::kind_error("a volume component {\"type\": ..., parameters}", j));
    return nullptr;
  }
  auto type_it = j.find("type");
  if (type_it == j.end() || !type_it->is_string()) {
    ctx.error("a volume component needs \"type\": the name of a registered volume component type");
    return nullptr;
  }
  const std::string type_name = type_it->get<std::string>();
  const VolumeComponentType* type = VolumeComponentRegistry::instance().find(std::string_view(type_name));
  if (!type) {
    ctx.field_path.push_back("type");
    ctx.error("unknown volume component type \"" + type_name + "\"");
    ctx.field_path.pop_back();
    return nullptr;
  }
  std::unique_ptr<VolumeComponent> c = type->create();
  ctx.field_path.push_back(type_name);
  const auto read_parameter = [&](const std::string& name, const Json& value) {
    if (VolumeParameterBase* p = c->find_parameter(name))
      p->read(value, ctx);
    else
      ctx.error("unknown parameter of " + type_name);
  };
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    ctx.field_path.push_back(it.key());
    // At this level "active" is the component's switch; inside "parameters" the same word goes to
    // read_parameter() and means a parameter of that name.
    if (it.key() == "active") {
      Codec<bool>::read(c->active, it.value(), ctx);
    } else if (it.key() == "parameters") {
      if (!it.value().is_object()) {
        ctx.error(detail::kind_error("an object of parameters", it.value()));
      } else {
        for (auto p = it.value().begin(); p != it.value().end(); ++p) {
          ctx.field_path.push_back(p.key());
          read_parameter(p.key(), p.value());
          ctx.field_path.pop_back();
        }
      }
    } else {
      read_parameter(it.key(), it.value());
    }
    ctx.field_path.pop_back();
  }
  ctx.field_path.pop_back();
  return c;
}

// Names a parameter cannot take beside the component's own keys.
bool is_component_key(const std::string& name) { return name == "type" || name == "active" || name == "parameters"; }

}  // namespace

// Accepts a profile name, null or an array. Null empties the profile, while an unknown name or
// another kind of value reports an error and leaves v as it was.
void Codec<VolumeProfile>::read(VolumeProfile& v, const Json& j, ReadContext& ctx) {
  if (j.is_string()) {
    // A shared profile asset: this owner gets its own copy.
    const std::string name = j.get<std::string>();
    auto* shared = static_cast<VolumeProfile*>(ctx.resolve_asset(std::type_index(typeid(VolumeProfile)), name));
    if (!shared) {
      ctx.error("no volume profile named \"" + name + "\"");
      return;
    }
    v = *shared;
    return;
  }
  if (j.is_null()) {
    v.clear();
    return;
  }
  if (!j.is_array()) {
    ctx.error(detail::kind_error("a list of volume components or a profile name", j));
    return;
  }
  // Built aside and assigned at the end, so v keeps its old contents until the whole list has been
  // read.
  VolumeProfile read;
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.field_path.push_back("[" + std::to_string(i) + "]");
    if (std::unique_ptr<VolumeComponent> c = read_component(j[i], ctx)) {
      // Taken before the move, since c is empty by the time the message needs the name. With two
      // Fog entries the first stays and the second is reported.
      const std::string type_name = c->type_name();
      if (!read.add(std::move(c))) ctx.error("a second " + type_name + " in one profile");
    }
    ctx.field_path.pop_back();
  }
  // The assignment below also copies the Asset base, so v's own name is put into the temporary
  // first or it would be lost.
  read.set_name(v.name());
  v = read;
}

Json Codec<VolumeProfile>::write(const VolumeProfile& v, WriteContext& ctx) {
  Json out = Json::array();
  for (const auto& c : v.components()) {
    const std::string& type_name = c->type_name();
    if (type_name.empty()) {
      // Keyed by the C++ type name, so each such type warns once rather than at every save.
      log::once(std::string("volume-write:") + typeid(*c).name(), LogLevel::Warning,
                "volume profile: a component of an unregistered type is not written");
      continue;
    }
    Json o = Json::object();
    o["type"] = type_name;
    o["active"] = c->active;
    for (size_t i = 0; i < c->parameter_count(); ++i) {
      const std::string& name = c->parameter_name(i);
      if (is_component_key(name))
        o["parameters"][name] = c->parameter(i).write(ctx);
      else
        o[name] = c->parameter(i).write(ctx);
    }
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace engine
