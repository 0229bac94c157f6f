/*
 * Writes objects back as document text that the loader can read. A writer walks the roots and
 * builds ordered JSON, leaving out values equal to their defaults, while field codecs call back
 * into it to name referenced objects and templates. A printer then lays out the text, and the Json
 * form is obtained by parsing that text again. Saving goes through a temporary file that replaces
 * the target.
 */
#include "engine/data/Writer.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/data/ObjectPaths.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <unordered_map>

namespace engine::data {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Rebuilds a codec's value in the order-keeping type. Signed, unsigned and floating numbers are
// copied separately so that none changes its kind; null ends in the default branch.
OrderedJson to_ordered(const Json& j) {
  if (j.is_object()) {
    OrderedJson o = OrderedJson::object();
    for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = to_ordered(it.value());
    return o;
  }
  if (j.is_array()) {
    OrderedJson a = OrderedJson::array();
    for (const Json& e : j) a.push_back(to_ordered(e));
    return a;
  }
  switch (j.type()) {
    case Json::value_t::boolean: return j.get<bool>();
    case Json::value_t::number_integer: return j.get<int64_t>();
    case Json::value_t::number_unsigned: return j.get<uint64_t>();
    case Json::value_t::number_float: return j.get<double>();
    case Json::value_t::string: return j.get<std::string>();
    default: return nullptr;
  }
}

// Keeps a reference to the caller's root list, which must outlive the writer.
class DocumentWriter final : public WriteContext {
 public:
  DocumentWriter(const std::vector<Object*>& roots, WriteOptions options) : roots_(roots), options_(options) {}

  OrderedJson document(const std::string& name) {
    OrderedJson doc = OrderedJson::object();
    doc["name"] = name;
    OrderedJson objects = OrderedJson::array();
    for (Object* r : roots_)
      if (r && !r->destroyed()) objects.push_back(object(*r));
    doc["objects"] = std::move(objects);
    return doc;
  }

  std::string object_path(const Object* o) override { return o ? document_path(*o, roots_) : std::string(); }

  // Gives a name only for a live object of the template store that lies outside the document being
  // written; otherwise "", so that the two kinds of reference stay distinct.
  std::string template_name(const Object* o) override {
    if (!o || o->destroyed() || o->world().kind() != World::Kind::TemplateStore) return "";
    if (!object_path(o).empty()) return "";  // inside the document being written: a path
    const Object* root = o;
    while (root->parent()) root = root->parent();
    const std::string root_segment = path_segment(*root, o->world().roots());
    if (root == o) return root_segment;
    // With the root as sole entry this path starts with its plain name, which is swapped for the
    // segment numbered in the store: "Car/Wheels/FrontRight" below a second "Car" becomes
    // "Car[1]/Wheels/FrontRight".
    std::string below = document_path(*o, {const_cast<Object*>(root)});
    return root_segment + below.substr(below.find('/'));
  }

 private:
  // Tag, layer, active state, transform, components and children appear only when they differ from
  // a plain new object or are not empty.
  OrderedJson object(const Object& o) {
    OrderedJson j = OrderedJson::object();
    j["name"] = o.name();
    if (o.tag() != "Untagged") j["tag"] = o.tag();
    if (o.layer() != 0) {
      const std::string& layer_name = layers::name(o.layer());
      // A layer without a name is written as its number; the loader accepts both forms.
      j["layer"] = layer_name.empty() ? OrderedJson(o.layer()) : OrderedJson(layer_name);
    }
    if (!o.active_self()) j["active"] = false;
    OrderedJson t = transform(o.transform());
    if (!t.empty()) j["transform"] = std::move(t);

    OrderedJson components = OrderedJson::array();
    for (const auto& c : o.components()) {
      // The transform has its own key, and the loader refuses it in the component list.
      if (c->destroyed() || dynamic_cast<const Transform*>(c.get())) continue;
      const TypeInfo* info = TypeRegistry::instance().of(*c);
      if (!info) {
        const Component& unregistered = *c;
        // The key contains the type's name, so the warning comes once per type and not once per
        // component.
        log::once(std::string("write-unregistered:") + typeid(unregistered).name(), LogLevel::Warning,
                  "write_document: a component on \"" + o.path() + "\" has an unregistered type; left out");
        continue;
      }
      components.push_back(component(*c, *info));
    }
    if (!components.empty()) j["components"] = std::move(components);

    OrderedJson children = OrderedJson::array();
    for (const Object* child : o.children())
      if (!child->destroyed()) children.push_back(object(*child));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
  }

  OrderedJson transform(const Transform& t) {
    OrderedJson j = OrderedJson::object();
    if (t.local_position() != Vec3(0.0f)) j["position"] = to_ordered(value_type<Vec3>().write(&t.local_position(), *this));
    // Compared after conversion, so a rotation whose written form is three zeros is left out.
    Json euler = value_type<Quat>().write(&t.local_rotation(), *this);
    if (euler != Json::array({0.0f, 0.0f, 0.0f})) j["rotation"] = to_ordered(euler);
    if (t.local_scale() != Vec3(1.0f)) j["scale"] = to_ordered(value_type<Vec3>().write(&t.local_scale(), *this));
    return j;
  }

  OrderedJson component(const Component& c, const TypeInfo& info) {
    OrderedJson j = OrderedJson::object();
    j["type"] = info.name;
    if (!c.enabled()) j["enabled"] = false;
    // The casts only satisfy the registry's signatures; values are read, not changed.
    const void* owner = info.downcast(const_cast<Component*>(&c));
    // Null means there is nothing to compare with, and then every field is written.
    const void* defaults = options_.all_fields ? nullptr : default_of(info);
    for (const FieldInfo& f : info.fields) {
      const void* value = f.address(const_cast<void*>(owner));
      if (defaults && f.type->equal(value, f.address(const_cast<void*>(defaults)))) continue;
      j[f.name] = to_ordered(f.type->write(value, *this));
    }
    return j;
  }

  // A fresh component of the type, whose field values are the defaults; null when the type
  // cannot be made (then every field is written).
  const void* default_of(const TypeInfo& info) {
    auto it = defaults_.find(&info);
    // One default component per type is made and kept for the writer's lifetime. A null is cached
    // too, so a type that cannot be made is not tried again.
    if (it == defaults_.end()) it = defaults_.emplace(&info, info.create ? info.create() : nullptr).first;
    return it->second ? info.downcast(it->second.get()) : nullptr;
  }

  const std::vector<Object*>& roots_;
  WriteOptions options_;
  std::unordered_map<const TypeInfo*, std::unique_ptr<Component>> defaults_;
};

std::vector<Object*> live_roots(const World& world) {
  std::vector<Object*> out;
  for (Object* r : world.roots())
    if (!r->destroyed()) out.push_back(r);
  return out;
}

// An empty array counts as flat.
bool is_flat(const OrderedJson& j) {
  if (!j.is_array()) return false;
  for (const OrderedJson& e : j)
    if (e.is_structured()) return false;
  return true;
}

// Two-space indentation, but arrays of plain values (vectors, colours, keys of a curve) stay on
// one line, so a hand reader sees "position": [1.0, 2.0, 3.0] rather than five lines.
void print(const OrderedJson& j, int indent, std::string& out) {
  // `pad` aligns the closing bracket and `inner` the entries: two and four spaces at indent 1.
  const std::string pad(size_t(indent) * 2, ' '), inner(size_t(indent + 1) * 2, ' ');
  if (j.is_object() && !j.empty()) {
    out += "{\n";
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
      // Dumping the key as a JSON string escapes it. The replace handler substitutes invalid
      // UTF-8, where the default would throw.
      out += inner + OrderedJson(it.key()).dump(-1, ' ', false, OrderedJson::error_handler_t::replace) + ": ";
      print(it.value(), indent + 1, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += pad + "}";
  } else if (j.is_array() && !j.empty() && !is_flat(j)) {
    out += "[\n";
    for (size_t i = 0; i < j.size(); ++i) {
      out += inner;
      print(j[i], indent + 1, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += pad + "]";
  } else if (j.is_array()) {
    // Empty arrays end up here as "[]"; empty objects fall to the last branch, which dumps "{}".
    out += "[";
    for (size_t i = 0; i < j.size(); ++i) {
      if (i) out += ", ";
      out += j[i].dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    }
    out += "]";
  } else {
    out += j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  }
}

std::string text_of(const OrderedJson& doc) {
  std::string out;
  print(doc, 0, out);
  return out + "\n";
}

}  // namespace

Json write_document(const std::vector<Object*>& roots, const std::string& name, WriteOptions options) {
  // Going through the text gives exactly what a reader of the saved file would parse.
  return Json::parse(write_document_text(roots, name, options));
}

Json write_document(const World& world, const std::string& name, WriteOptions options) {
  return write_document(live_roots(world), name, options);
}

std::string write_document_text(const std::vector<Object*>& roots, const std::string& name, WriteOptions options) {
  DocumentWriter writer(roots, options);
  return text_of(writer.document(name));
}

std::string write_document_text(const World& world, const std::string& name, WriteOptions options) {
  // The temporary list lives until the call returns, which covers the writer's reference to it.
  return write_document_text(live_roots(world), name, options);
}

bool save_text_file(const std::string& path, const std::string& text, std::string* error) {
  // Next to the target, so the rename stays within one directory; the process id keeps two
  // processes from sharing a temporary file.
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the check, or a full disk could go unnoticed until the stream closes.
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      if (error) *error = path + ": cannot write file";
      return false;
    }
  }
  // The stream is closed by now. The target changes only in this step, so a failure up to here
  // leaves the old file as it was.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    if (error) *error = path + ": cannot replace file";
    return false;
  }
  return true;
}

}  // namespace engine::data
