/*
 * Turns JSON text into live objects of a World. Text passes a nesting scan and the parser, then a
 * loader made for that one document builds the object tree and queues each component with its
 * JSON. Once the tree stands, the queue is walked and the type registry's codecs fill the fields,
 * calling back into the loader to resolve references and report faults. All steps share one
 * failure flag: the first fault writes the message, the steps after it return early, and the roots
 * are destroyed before the load is closed.
 */
#include "engine/data/Loader.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/data/ObjectPaths.h"
#include "engine/data/Templates.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace engine::data {

namespace {

// Counts brackets of both kinds, not objects. The document and its "objects" array take two
// levels, and an object at depth d opens level 1 + 2d, so the deepest permitted object (200) opens
// level 401 and leaves room for its components and their values.
constexpr int kMaxJsonDepth = 512;

// The byte offset where nesting first exceeds the limit, or -1. Scanned before parsing because
// deeply nested values would later be walked recursively (copies, dumps in messages).
long long too_deep_at(const std::string& text) {
  int depth = 0;
  // Brackets inside strings are text and must not count. `escaped` covers exactly one character,
  // so \" keeps the string open, while in \\" the second backslash clears the flag and the quote
  // closes it.
  bool in_string = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      // Level 512 still passes; the 513th open bracket is the one whose offset is returned.
      if (++depth > kMaxJsonDepth) return (long long)i;
    } else if (c == ']' || c == '}') --depth;
  }
  return -1;
}

std::string kind_of(const Json& j) { return j.is_null() ? "null" : j.type_name(); }

// Joins a scope ("Race_Manager", "transform") and a field path ("spawnPositions", "[3]") into
// "Race_Manager.spawnPositions[3]".
std::string field_location(const std::string& scope, const std::vector<std::string>& path) {
  std::string s = scope;
  for (const std::string& p : path) {
    if (!p.empty() && p[0] == '[') s += p;
    else {
      // Without a scope the first name gets no leading dot.
      if (!s.empty()) s += '.';
      s += p;
    }
  }
  return s;
}

// Serves a single load: neither the failure flag nor the queue is ever reset, so each document
// needs a loader of its own. A template loaded on the way gets another one.
class DocumentLoader final : public ReadContext {
 public:
  DocumentLoader(World& world, std::string label) : world_(world), label_(std::move(label)) {}

  // `error` is written only on failure and `roots_out` only on success, so a caller's values stay
  // as they were in the other case.
  bool load(const Json& doc, std::string* error, std::vector<Object*>* roots_out) {
    world_.begin_load();
    try {
      build_document(doc);
      read_fields();
    } catch (const std::exception& e) {
      // The codecs guard every access they make; this is the last line against a fault in one.
      fail_at("", "", std::string("internal error while loading: ") + e.what());
    }
    // roots_ lists the top-level objects alone; the rest of the tree hangs below them. The cleanup
    // has to come before end_load, or creation callbacks could run on a half-built document.
    if (failed_) {
      for (Object* r : roots_) world_.destroy(r);
      roots_.clear();
      // A template store never reaches the end of a frame, so free the remains now.
      if (world_.kind() == World::Kind::TemplateStore) world_.flush_destroyed();
    }
    world_.end_load();
    if (failed_ && error) *error = first_error_;
    if (!failed_ && roots_out) *roots_out = roots_;
    return !failed_;
  }

  // ReadContext.
  Object* resolve_object(const std::string& path) override { return find_path(roots_, path); }
  // May start a whole nested load in the template store. Its reason is reported at the field being
  // read, so the message carries both places: this document's label, object and field, then the
  // template's own error line.
  Object* resolve_template(const std::string& name) override {
    std::string why;
    Object* o = TemplateLibrary::of(world_.runtime()).find(name, &why);
    if (!o) error(why);
    return o;
  }
  // Unlike resolve_template, a miss is not reported here; the result goes back to the codec as it
  // is.
  Asset* resolve_asset(std::type_index type, const std::string& name) override {
    return world_.runtime().assets().find(type, name);
  }
  // Places the fault by object_path_, scope_ and field_path, so these must be set before a codec
  // is called.
  void error(const std::string& message) override { fail_at(object_path_, field_location(scope_, field_path), message); }

 private:
  // `json` points into the document given to load(), which must therefore stay alive and unchanged
  // until read_fields is done. The path is a copy because build_object holds it in a local.
  struct PendingComponent {
    Component* component;
    const TypeInfo* type;
    const Json* json;
    std::string object_path;
  };

  // Keeps the first error and ignores later ones, which may only follow from it. Empty parts are
  // skipped: label "a.json", no object, field "objects" and message "missing" give "a.json:
  // objects: missing".
  void fail_at(const std::string& object, const std::string& field, const std::string& message) {
    if (failed_) return;
    failed_ = true;
    first_error_ = label_;
    if (!object.empty()) first_error_ += ": " + object;
    if (!field.empty()) first_error_ += ": " + field;
    first_error_ += ": " + message;
  }

  void build_document(const Json& doc) {
    if (!doc.is_object()) return fail_at("", "", "expected a document object {\"name\", \"objects\"}, got " + kind_of(doc));
    // Unknown keys fail instead of being ignored, so a misspelt key cannot silently drop data.
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "name" && it.key() != "objects") return fail_at("", it.key(), "unknown key");
    if (doc.contains("name") && !doc["name"].is_string())
      return fail_at("", "name", "expected a string, got " + kind_of(doc["name"]));
    if (!doc.contains("objects")) return fail_at("", "objects", "missing");
    const Json& objects = doc["objects"];
    if (!objects.is_array()) return fail_at("", "objects", "expected an array, got " + kind_of(objects));
    // Until an object's name has been checked there is no path for it, so errors name it by
    // position, such as "objects[2]". Roots count as depth 1.
    for (size_t i = 0; i < objects.size() && !failed_; ++i)
      build_object(objects[i], nullptr, "", "objects[" + std::to_string(i) + "]", 1);
  }

  // Phase one: the object, its components with default fields, then its children.
  void build_object(const Json& j, Object* parent, const std::string& parent_path, const std::string& where, int depth) {
    // Checked before anything is created: depth 200 is built, depth 201 is refused.
    if (depth > kMaxObjectDepth)
      return fail_at(where, "", "objects nested deeper than " + std::to_string(kMaxObjectDepth));
    if (!j.is_object()) return fail_at(where, "", "expected an object, got " + kind_of(j));
    static const char* const kKeys[] = {"name", "tag", "layer", "active", "transform", "components", "children"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) return fail_at(where, it.key(), "unknown key");
    }
    auto name_it = j.find("name");
    if (name_it == j.end()) return fail_at(where, "name", "missing");
    if (!name_it->is_string()) return fail_at(where, "name", "expected a string, got " + kind_of(*name_it));
    const std::string name = name_it->get<std::string>();
    // find_path splits at '/', so an object with a slash in its name could not be reached by a
    // reference.
    if (name.empty() || name.find('/') != std::string::npos)
      return fail_at(where, "name", "\"" + name + "\" is not a valid object name (empty, or contains '/')");

    Object* o = world_.create_object(name, parent);
    // Must precede path_segment, which counts the same-named siblings ahead of `o`: a second root
    // called "Car" gets the path "Car[1]". From here on errors use this path instead of the
    // position.
    if (!parent) roots_.push_back(o);
    const std::string path = (parent_path.empty() ? "" : parent_path + "/") +
                             path_segment(*o, parent ? parent->children() : roots_);

    if (auto t = j.find("tag"); t != j.end()) {
      if (!t->is_string()) return fail_at(path, "tag", "expected a string, got " + kind_of(*t));
      o->set_tag(t->get<std::string>());
    }
    if (auto l = j.find("layer"); l != j.end()) {
      // -1 stands for "no valid layer" and is caught by the shared check below, for numbers out of
      // range and unknown names alike.
      int layer = -1;
      if (l->is_number_integer()) {
        // Read wide and range-checked before narrowing; cut straight to a 32-bit int, 4294967296
        // could pass as layer 0.
        long long v = l->get<long long>();
        if (v >= 0 && v <= 31) layer = int(v);
      } else if (l->is_string()) {
        layer = layers::index(l->get<std::string>());
      } else {
        return fail_at(path, "layer", "expected a layer number or name, got " + kind_of(*l));
      }
      if (layer < 0) return fail_at(path, "layer", "unknown layer " + l->dump() + " (0..31 or a layer name)");
      o->set_layer(layer);
    }
    if (auto a = j.find("active"); a != j.end()) {
      if (!a->is_boolean()) return fail_at(path, "active", "expected a boolean, got " + kind_of(*a));
      o->set_active(a->get<bool>());
    }
    if (auto t = j.find("transform"); t != j.end()) {
      read_transform(*o, *t, path);
      if (failed_) return;
    }
    if (auto cs = j.find("components"); cs != j.end()) {
      if (!cs->is_array()) return fail_at(path, "components", "expected an array, got " + kind_of(*cs));
      // Components are queued before the children are built, so the queue holds an object's own
      // components ahead of its descendants'.
      for (size_t i = 0; i < cs->size() && !failed_; ++i) build_component(*o, (*cs)[i], path, i);
      if (failed_) return;
    }
    if (auto ch = j.find("children"); ch != j.end()) {
      if (!ch->is_array()) return fail_at(path, "children", "expected an array, got " + kind_of(*ch));
      for (size_t i = 0; i < ch->size() && !failed_; ++i)
        build_object((*ch)[i], o, path, path + "/children[" + std::to_string(i) + "]", depth + 1);
    }
  }

  // Runs during the first phase, as these values refer to no other object. A key that is absent
  // keeps the object's current value.
  void read_transform(Object& o, const Json& t, const std::string& path) {
    if (!t.is_object()) return fail_at(path, "transform", "expected {\"position\", \"rotation\", \"scale\"}, got " + kind_of(t));
    for (auto it = t.begin(); it != t.end(); ++it)
      if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale")
        return fail_at(path, "transform." + it.key(), "unknown key");
    object_path_ = path;
    scope_ = "transform";
    Vec3 position = o.transform().local_position(), scale = o.transform().local_scale();
    Vec3 euler(0.0f);
    // Does nothing once a read has failed, so the three calls below can follow each other
    // unchecked. Infinite or NaN values are refused before they reach the transform.
    auto read_vec = [&](const char* key, Vec3& v) {
      auto it = t.find(key);
      if (it == t.end() || failed_) return;
      field_path = {key};
      value_type<Vec3>().read(&v, *it, *this);
      if (!failed_ && !(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))) error("values must be finite");
    };
    read_vec("position", position);
    read_vec("rotation", euler);
    read_vec("scale", scale);
    field_path.clear();
    // All three values are read before the first setter runs, so a bad scale does not leave a new
    // position behind.
    if (failed_) return;
    o.transform().set_local_position(position);
    // The document holds Euler angles. Without the key the present rotation is kept, not
    // overwritten by one built from zeros.
    if (t.contains("rotation")) o.transform().set_local_rotation(math::euler(euler));
    o.transform().set_local_scale(scale);
  }

  // Adds the component with its default fields and queues it; only "enabled" is applied now.
  // Fields wait because they may refer to objects further down the document.
  void build_component(Object& o, const Json& cj, const std::string& path, size_t index) {
    const std::string where = "components[" + std::to_string(index) + "]";
    if (!cj.is_object()) return fail_at(path, where, "expected {\"type\": name, ...fields}, got " + kind_of(cj));
    auto type_it = cj.find("type");
    if (type_it == cj.end()) return fail_at(path, where + ".type", "missing");
    if (!type_it->is_string()) return fail_at(path, where + ".type", "expected a type name, got " + kind_of(*type_it));
    const std::string type = type_it->get<std::string>();
    if (type == "Transform")
      return fail_at(path, where, "the Transform is written under the object's \"transform\" key");
    const TypeInfo* info = TypeRegistry::instance().find(type);
    if (!info) return fail_at(path, where, "unknown component type \"" + type + "\"");
    if (!info->create) return fail_at(path, where, "component type \"" + type + "\" cannot be made from data");
    std::unique_ptr<Component> made = info->create();
    if (!made) return fail_at(path, where, "component type \"" + type + "\" could not be made");
    // The object takes ownership; the raw pointer is kept for the queue.
    Component* c = o.add_component(std::move(made));
    if (auto e = cj.find("enabled"); e != cj.end()) {
      if (!e->is_boolean()) return fail_at(path, type + ".enabled", "expected a boolean, got " + kind_of(*e));
      c->set_enabled(e->get<bool>());
    }
    pending_.push_back({c, info, &cj, path});
  }

  // Phase two: every field of every component, now that every object of the document exists.
  void read_fields() {
    // Runs over the keys the document has, not over the type's fields, so a field left out keeps
    // the default it was created with.
    for (const PendingComponent& p : pending_) {
      if (failed_) return;
      object_path_ = p.object_path;
      scope_ = p.type->name;
      // Field addresses are computed from the registered type's own pointer, which need not equal
      // the Component pointer.
      void* owner = p.type->downcast(p.component);
      for (auto it = p.json->begin(); it != p.json->end() && !failed_; ++it) {
        // build_component has dealt with these two; looked up as fields they could be rejected as
        // unknown.
        if (it.key() == "type" || it.key() == "enabled") continue;
        // Starts the path afresh for each key, dropping whatever the previous field left in it.
        field_path = {it.key()};
        const FieldInfo* f = p.type->field(it.key());
        if (!f)
          error("unknown field");
        else
          f->type->read(f->address(owner), it.value(), *this);
      }
      field_path.clear();
    }
  }

  World& world_;
  std::string label_;
  // Top-level objects in document order: the starting point for references, the list to destroy on
  // failure and the result on success.
  std::vector<Object*> roots_;
  std::vector<PendingComponent> pending_;
  std::string object_path_, scope_;
  bool failed_ = false;
  std::string first_error_;
};

}  // namespace

// `out` is assigned only when parsing succeeds; on failure it keeps its former value.
bool parse_document(const std::string& text, const std::string& file_label, Json& out, std::string* error) {
  if (long long at = too_deep_at(text); at >= 0) {
    if (error) *error = file_label + ": JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at byte " + std::to_string(at);
    return false;
  }
  try {
    out = Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    return true;
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " prefix; keep its line and column.
    if (size_t close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    // The library counts bytes from 1, whereas too_deep_at gives an offset from 0.
    if (error) *error = file_label + ": malformed JSON at byte " + std::to_string(e.byte) + ": " + what;
  } catch (const std::exception& e) {
    if (error) *error = file_label + ": malformed JSON: " + e.what();
  }
  return false;
}

bool load_document(World& world, const Json& document, const std::string& file_label, std::string* error,
                   std::vector<Object*>* roots) {
  DocumentLoader loader(world, file_label);
  return loader.load(document, error, roots);
}

bool load_document_into(World& world, const std::string& json_text, const std::string& file_label,
                        std::string* error, std::vector<Object*>* roots) {
  // Has to outlive the load, since queued components point into it.
  Json doc;
  if (!parse_document(json_text, file_label, doc, error)) return false;
  return load_document(world, doc, file_label, error, roots);
}

bool read_text_file(const std::string& path, std::string& out, std::string* error) {
  // Binary mode keeps the bytes as stored, so offsets in parse errors match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot read file";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // Tests the input stream, not `ss`: inserting an empty buffer sets the fail bit on `ss`, yet an
  // empty file is a valid read giving "".
  if (in.bad()) {
    if (error) *error = path + ": cannot read file";
    return false;
  }
  out = ss.str();
  return true;
}

}  // namespace engine::data
