#pragma once
// The small pieces every scene document is made of: input checks that name the file and the
// field, objects, mesh and UI components, bound calls, and lookups of objects by path. Shared by
// the builders of the free-drive, race and front-end scenes so that they write one format.

#include <nlohmann/json.hpp>

#include <string>

namespace content::scene::doc {

using nlohmann::json;

// Throws std::runtime_error "<file>: <field>: <what>".
[[noreturn]] void fail(const std::string& file, const std::string& field, const std::string& what);
// j[key], or throws naming `where.key` as missing.
const json& need(const json& j, const char* key, const std::string& file, const std::string& where = "");
// A finite number at j[key].
float number(const json& j, const char* key, const std::string& file, const std::string& where = "");
// An [x, y, z] array at j[key].
json vec3(const json& j, const char* key, const std::string& file, const std::string& where = "");
// `a` raised by dy metres.
json sub(const json& a, float dy);

// An object with a transform (position in metres, rotation as Euler degrees), no components and
// no children.
json object(const std::string& name, const json& position = json::array({0, 0, 0}),
            const json& rotation = json::array({0, 0, 0}));
// MeshFilter and MeshRenderer with one material per submesh.
json mesh_components(const std::string& mesh, const json& materials);
// A drawn part of a track.
json track_piece(const std::string& name, const std::string& mesh, const std::string& material);
// An undrawn mesh collider; tag "" leaves the object untagged.
json collision_piece(const std::string& name, const std::string& mesh, const std::string& tag);

// A RectTransform anchored at one point (anchor in 0..1 of the parent, position and size in
// reference pixels).
json ui_rect(const json& anchor, const json& position, const json& size);
// A RectTransform stretched over its whole parent.
json ui_fill();
// A see-through dark panel image.
json panel(float alpha = 0.35f);
// A Text component.
json text(const std::string& value, int font_size = 28, const json& color = json::array({1, 1, 1, 1}),
          const std::string& alignment = "MiddleCenter");
// A bound call: target object path, method, optional argument.
json call(const std::string& target, const std::string& method, const json& arg = nullptr);
// A square pad that calls `down` on press and `up` on release (optionally every frame held).
json button(const std::string& name, const json& anchor, const json& position, const json& down, const json& up,
            bool repeat = false);

// The object at a path of names ("Race UI/Pause Panel") among a scene's or an object's
// "objects"/"children", or null.
json* find_path(json& scene, const std::string& path);
// The first component of `type` on an object, or null.
json* find_component(json& object, const std::string& type);

}  // namespace content::scene::doc
