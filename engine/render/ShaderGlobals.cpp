/*
 * Keeps one process-wide sheet of property values and one set of keyword names, both in the object
 * behind state(). Typed setters wrap their argument in a ShaderValue and go through set_value, and
 * the overloads taking a name first turn it into an id with shader_property_id. No lock is taken
 * here, so callers must keep a write from overlapping other calls on another thread.
 */
#include "engine/render/ShaderGlobals.h"

#include "engine/render/ShaderProperty.h"

namespace engine::render {

namespace {
struct State {
  PropertySheet values;
  std::set<std::string, std::less<>> keywords;
};
// A function-local static is built on the first call, so static initialisers elsewhere can set
// globals whatever order they run in.
State& state() {
  static State s;
  return s;
}
}  // namespace

void ShaderGlobals::set_value(int id, ShaderValue v) { state().values.set(id, std::move(v)); }
void ShaderGlobals::set_float(int id, float v) { set_value(id, v); }
void ShaderGlobals::set_int(int id, int v) { set_value(id, v); }
void ShaderGlobals::set_vector(int id, glm::vec4 v) { set_value(id, v); }
void ShaderGlobals::set_matrix(int id, const glm::mat4& m) { set_value(id, m); }
// An unset handle removes the entry instead of being stored. set_value makes no such check.
void ShaderGlobals::set_texture(int id, TextureHandle t) {
  if (t.is_set()) set_value(id, t); else remove(id);
}
void ShaderGlobals::set_float_array(int id, std::vector<float> v) { set_value(id, std::move(v)); }
void ShaderGlobals::set_vector_array(int id, std::vector<glm::vec4> v) { set_value(id, std::move(v)); }
void ShaderGlobals::set_matrix_array(int id, std::vector<glm::mat4> v) { set_value(id, std::move(v)); }
void ShaderGlobals::set_float(std::string_view n, float v) { set_float(shader_property_id(n), v); }
void ShaderGlobals::set_int(std::string_view n, int v) { set_int(shader_property_id(n), v); }
void ShaderGlobals::set_vector(std::string_view n, glm::vec4 v) { set_vector(shader_property_id(n), v); }
void ShaderGlobals::set_matrix(std::string_view n, const glm::mat4& m) { set_matrix(shader_property_id(n), m); }
void ShaderGlobals::set_texture(std::string_view n, TextureHandle t) { set_texture(shader_property_id(n), t); }
void ShaderGlobals::remove(int id) { state().values.remove(id); }

// A stored int is converted, so 3 reads as 3.0f. A missing id or another type gives the fallback.
float ShaderGlobals::get_float(int id, float fallback) {
  const ShaderValue* v = get(id);
  if (!v) return fallback;
  if (auto f = std::get_if<float>(v)) return *f;
  if (auto i = std::get_if<int>(v)) return static_cast<float>(*i);
  return fallback;
}
// A stored float loses its fraction: 2.9f reads as 2 and -2.9f as -2.
int ShaderGlobals::get_int(int id, int fallback) {
  const ShaderValue* v = get(id);
  if (!v) return fallback;
  if (auto i = std::get_if<int>(v)) return *i;
  if (auto f = std::get_if<float>(v)) return static_cast<int>(*f);
  return fallback;
}
glm::vec4 ShaderGlobals::get_vector(int id, glm::vec4 fallback) {
  return state().values.get_as<glm::vec4>(id).value_or(fallback);
}
glm::mat4 ShaderGlobals::get_matrix(int id, const glm::mat4& fallback) {
  return state().values.get_as<glm::mat4>(id).value_or(fallback);
}
TextureHandle ShaderGlobals::get_texture(int id) {
  return state().values.get_as<TextureHandle>(id).value_or(TextureHandle{});
}
const ShaderValue* ShaderGlobals::get(int id) { return state().values.get(id); }
const PropertySheet& ShaderGlobals::properties() { return state().values; }

// Enables are not counted: after two enables of the same keyword, one disable turns it off.
void ShaderGlobals::enable_keyword(std::string_view k) { state().keywords.emplace(k); }
void ShaderGlobals::disable_keyword(std::string_view k) {
  auto& ks = state().keywords;
  auto it = ks.find(k);
  if (it != ks.end()) ks.erase(it);
}
void ShaderGlobals::set_keyword(std::string_view k, bool on) {
  if (on) enable_keyword(k); else disable_keyword(k);
}
bool ShaderGlobals::is_keyword_enabled(std::string_view k) {
  return state().keywords.find(k) != state().keywords.end();
}
// This is the live set, so a loop over it must not disable the keyword it stands on.
const std::set<std::string, std::less<>>& ShaderGlobals::keywords() { return state().keywords; }

void ShaderGlobals::clear() {
  state().values.clear();
  state().keywords.clear();
}

}  // namespace engine::render
