/*
 * Supplies the building blocks for scene documents held as JSON trees: checked reads of input,
 * constructors for objects and components, and lookups that return pointers into a tree. The
 * constructors return new values that the caller nests and extends, while the checked reads report
 * a bad field by throwing through fail(). The lookups work on the same name, components and
 * children keys that object() writes, so those keys must change together.
 */
#include "content/tools/scene/DocParts.h"

#include <cmath>
#include <stdexcept>

namespace content::scene::doc {

[[noreturn]] void fail(const std::string& file, const std::string& field, const std::string& what) {
  throw std::runtime_error(file + ": " + field + ": " + what);
}

// Returns a reference into j, so j must outlive its use. Only absence is an error here: a key
// holding null passes, and the type is left to the caller. With where "a" and key "b" the error
// names "a.b".
const json& need(const json& j, const char* key, const std::string& file, const std::string& where) {
  const std::string field = where.empty() ? key : where + "." + key;
  if (!j.is_object() || !j.contains(key)) fail(file, field, "missing");
  return j.at(key);
}

float number(const json& j, const char* key, const std::string& file, const std::string& where) {
  const json& v = need(j, key, file, where);
  if (!v.is_number()) fail(file, where.empty() ? key : where + "." + key, "expected a number");
  const float f = v.get<float>();
  // Checked after the conversion to float, because a number such as 1e39 is finite as a double but
  // becomes infinite as a float.
  if (!std::isfinite(f)) fail(file, where.empty() ? key : where + "." + key, "not finite");
  return f;
}

json vec3(const json& j, const char* key, const std::string& file, const std::string& where) {
  const json& v = need(j, key, file, where);
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    fail(file, where.empty() ? key : where + "." + key, "expected [x, y, z]");
  // A copy of the array as it was read, with its numbers not narrowed to float.
  return v;
}

// components and children are present from the start, even when empty, so callers can push_back to
// them directly.
json object(const std::string& name, const json& position, const json& rotation) {
  return json{{"name", name}, {"transform", {{"position", position}, {"rotation", rotation}}},
              {"components", json::array()}, {"children", json::array()}};
}

json mesh_components(const std::string& mesh, const json& materials) {
  return json::array({json{{"type", "MeshFilter"}, {"shared_mesh", mesh}},
                      json{{"type", "MeshRenderer"}, {"materials", materials}}});
}

// Builds a new array and leaves a unchanged: [1, 2, 3] with dy 0.5 gives [1, 2.5, 3].
json sub(const json& a, float dy) { return json::array({a[0].get<float>(), a[1].get<float>() + dy, a[2].get<float>()}); }

json track_piece(const std::string& name, const std::string& mesh, const std::string& material) {
  json o = object(name);
  o["components"] = mesh_components(mesh, json::array({material}));
  return o;
}

json collision_piece(const std::string& name, const std::string& mesh, const std::string& tag) {
  json o = object(name);
  if (!tag.empty()) o["tag"] = tag;
  // The filter carries the triangles for the collider; there is no renderer, so it is not drawn.
  o["components"] = json::array({json{{"type", "MeshFilter"}, {"shared_mesh", mesh}}, json{{"type", "MeshCollider"}}});
  return o;
}

// Both anchors are the same point, so size_delta is the rectangle's full size. No pivot is
// written; a caller that needs one adds it.
json ui_rect(const json& anchor, const json& position, const json& size) {
  return json{{"type", "RectTransform"},
              {"anchor_min", anchor},
              {"anchor_max", anchor},
              {"anchored_position", position},
              {"size_delta", size}};
}

// A see-through dark panel: the controls must not hide the road.
json panel(float alpha) { return json{{"type", "Image"}, {"color", {0.08, 0.09, 0.1, alpha}}}; }

json call(const std::string& target, const std::string& method, const json& arg) {
  json c{{"target", target}, {"method", method}};
  // Only null means "no argument"; 0, false and an empty string are kept.
  if (!arg.is_null()) c["arg"] = arg;
  return c;
}

json button(const std::string& name, const json& anchor, const json& position, const json& down, const json& up,
            bool repeat) {
  json o = object(name);
  json trigger{{"type", "EventTrigger"},
               {"entries",
                json::array({json{{"event_id", "PointerDown"}, {"callback", json::array({down})}},
                             json{{"event_id", "PointerUp"}, {"callback", json::array({up})}}})}};
  // Entry 0 is PointerDown, so the order of the entries above matters to this line.
  if (repeat) trigger["entries"][0]["repeat_while_held"] = true;
  o["components"] = json::array({ui_rect(anchor, position, {110, 110}), panel(), trigger});
  return o;
}

json ui_fill() {
  return json{{"type", "RectTransform"}, {"anchor_min", {0, 0}}, {"anchor_max", {1, 1}}, {"size_delta", {0, 0}}};
}

json text(const std::string& value, int font_size, const json& color, const std::string& alignment) {
  return json{{"type", "Text"}, {"text", value}, {"font_size", font_size}, {"color", color}, {"alignment", alignment}};
}

namespace {

// Takes one name off the path per level: "Race UI/Pause Panel" matches "Race UI" here, then
// searches its children for "Pause Panel". The first object with a matching name decides the
// result; if the rest of the path is not below it, later siblings of the same name are not tried.
json* find_in(json& list, const std::string& path) {
  if (!list.is_array()) return nullptr;
  const size_t slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (json& o : list) {
    if (!o.is_object() || o.value("name", std::string()) != head) continue;
    if (slash == std::string::npos) return &o;
    if (o.contains("children")) return find_in(o["children"], path.substr(slash + 1));
    return nullptr;
  }
  return nullptr;
}

}  // namespace

// The path starts below the node passed in and does not include that node's own name. The pointer
// refers into the tree, so adding to an array that holds the object or one of its parents can
// invalidate it.
json* find_path(json& scene, const std::string& path) {
  if (scene.contains("objects")) return find_in(scene["objects"], path);
  if (scene.contains("children")) return find_in(scene["children"], path);
  return nullptr;
}

// The result can be used to edit the component in place, until the components array grows. The
// parameter hides the object() function inside this body.
json* find_component(json& object, const std::string& type) {
  if (!object.contains("components")) return nullptr;
  for (json& c : object["components"])
    if (c.value("type", std::string()) == type) return &c;
  return nullptr;
}

}  // namespace content::scene::doc
