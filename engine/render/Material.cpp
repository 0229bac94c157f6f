/*
 * Holds one material's property values and keywords on top of a shared shader, and passes both to
 * that shader when a draw binds it. Setters write to the material's own sheet; the numeric, vector
 * and matrix getters look there first, then at the shader's declared default, then use a fallback.
 * Name-based overloads turn the name into an id and forward to the id versions. A material without
 * a shader can still be edited and read, but bind refuses it.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"

namespace engine::render {

namespace {
// The id is looked up on the first call and kept, which avoids repeated name lookups and any
// dependence on static initialisation order between source files.
const int& color_id() { static const int id = shader_property_id(property_names::kMainColor); return id; }
const int& tex_id() { static const int id = shader_property_id(property_names::kMainTexture); return id; }
const int& st_id() { static const int id = shader_property_id(property_names::kMainTextureST); return id; }
}  // namespace

Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : shader_(std::move(shader)) {
  set_name(std::move(name));
}

std::shared_ptr<Material> Material::create(std::shared_ptr<Shader> shader, std::string name) {
  return std::make_shared<Material>(std::move(shader), std::move(name));
}

// Copies the whole material, then renames the copy: "Rock" becomes "Rock (Instance)". Texture
// handles are copied as values, so both materials refer to the same GPU textures.
std::shared_ptr<Material> Material::clone() const {
  auto m = std::make_shared<Material>(*this);
  m->set_name(name() + " (Instance)");
  return m;
}

int Material::render_queue() const {
  // A negative value means no override; 0 is a valid queue of its own.
  if (render_queue_ >= 0) return render_queue_;
  return shader_ ? shader_->render_queue() : 2000;
}

void Material::set_texture(int id, TextureHandle t) {
  // Setting a none handle erases the entry, so has_property then depends on the shader alone. A
  // stale handle still counts as set and is stored.
  if (t.is_set()) props_.set(id, t); else props_.remove(id);
}
// These look the name up on every call; code that runs per draw can keep the id instead.
void Material::set_float(std::string_view n, float v) { set_float(shader_property_id(n), v); }
void Material::set_int(std::string_view n, int v) { set_int(shader_property_id(n), v); }
void Material::set_vector(std::string_view n, glm::vec4 v) { set_vector(shader_property_id(n), v); }
void Material::set_color(std::string_view n, glm::vec4 v) { set_color(shader_property_id(n), v); }
void Material::set_matrix(std::string_view n, const glm::mat4& m) { set_matrix(shader_property_id(n), m); }
void Material::set_texture(std::string_view n, TextureHandle t) { set_texture(shader_property_id(n), t); }

namespace {
// The result points into the sheet or the shader's declaration, so read it at once and do not keep
// it across a change to either.
const ShaderValue* own_or_default(const PropertySheet& p, const Shader* s, int id) {
  if (const ShaderValue* v = p.get(id)) return v;
  if (s)
    if (const ShaderPropertyDecl* d = s->find_property(id)) return &d->value;
  return nullptr;
}
}  // namespace

// Accepts a stored int as well. A value of another type gives the fallback, not the shader's
// default, because the material's own entry has already hidden it.
float Material::get_float(int id, float fallback) const {
  const ShaderValue* v = own_or_default(props_, shader_.get(), id);
  if (!v) return fallback;
  if (auto f = std::get_if<float>(v)) return *f;
  if (auto i = std::get_if<int>(v)) return static_cast<float>(*i);
  return fallback;
}
int Material::get_int(int id, int fallback) const {
  const ShaderValue* v = own_or_default(props_, shader_.get(), id);
  if (!v) return fallback;
  if (auto i = std::get_if<int>(v)) return *i;
  // The cast drops the fraction towards zero: 2.7 reads as 2 and -2.7 as -2.
  if (auto f = std::get_if<float>(v)) return static_cast<int>(*f);
  return fallback;
}
glm::vec4 Material::get_vector(int id, glm::vec4 fallback) const {
  const ShaderValue* v = own_or_default(props_, shader_.get(), id);
  if (auto p = v ? std::get_if<glm::vec4>(v) : nullptr) return *p;
  return fallback;
}
glm::mat4 Material::get_matrix(int id) const {
  const ShaderValue* v = own_or_default(props_, shader_.get(), id);
  if (auto p = v ? std::get_if<glm::mat4>(v) : nullptr) return *p;
  // Identity when the matrix is missing or the value has another type, so a transform by it
  // changes nothing.
  return glm::mat4(1.0f);
}
TextureHandle Material::get_texture(int id) const {
  // Reads the material's own sheet only; a default declared by the shader is not consulted, and
  // the caller gets a none handle.
  return props_.get_as<TextureHandle>(id).value_or(TextureHandle{});
}
float Material::get_float(std::string_view n, float fallback) const { return get_float(shader_property_id(n), fallback); }
glm::vec4 Material::get_color(std::string_view n) const { return get_color(shader_property_id(n)); }
TextureHandle Material::get_texture(std::string_view n) const { return get_texture(shader_property_id(n)); }

bool Material::has_property(int id) const {
  return props_.has(id) || (shader_ && shader_->find_property(id) != nullptr);
}

glm::vec4 Material::color() const { return get_color(color_id()); }
void Material::set_color(glm::vec4 c) { set_color(color_id(), c); }
TextureHandle Material::main_texture() const { return get_texture(tex_id()); }
void Material::set_main_texture(TextureHandle t) { set_texture(tex_id(), t); }
glm::vec2 Material::main_texture_offset() const {
  // One vector packs scale in xy and offset in zw; the fallback is scale 1 with no offset.
  const glm::vec4 st = get_vector(st_id(), {1, 1, 0, 0});
  return {st.z, st.w};
}
void Material::set_main_texture_offset(glm::vec2 o) {
  // Reads the current vector first so the scale survives: (2, 2, 0, 0) with offset (0.5, 0)
  // becomes (2, 2, 0.5, 0). If the scale came from the shader's default, it is now stored in the
  // material too.
  glm::vec4 st = get_vector(st_id(), {1, 1, 0, 0});
  set_vector(st_id(), {st.x, st.y, o.x, o.y});
}
glm::vec2 Material::main_texture_scale() const {
  const glm::vec4 st = get_vector(st_id(), {1, 1, 0, 0});
  return {st.x, st.y};
}
void Material::set_main_texture_scale(glm::vec2 s) {
  glm::vec4 st = get_vector(st_id(), {1, 1, 0, 0});
  set_vector(st_id(), {s.x, s.y, st.z, st.w});
}

void Material::enable_keyword(std::string_view k) { keywords_.emplace(k); }
// Disabling a keyword that is not enabled does nothing.
void Material::disable_keyword(std::string_view k) {
  auto it = keywords_.find(k);
  if (it != keywords_.end()) keywords_.erase(it);
}
bool Material::is_keyword_enabled(std::string_view k) const { return keywords_.find(k) != keywords_.end(); }

// Replaces both sets outright, so entries missing from the other material disappear here. Shader,
// name and render queue override stay as they were.
void Material::copy_properties_from(const Material& other) {
  if (&other == this) return;
  props_ = other.props_;
  keywords_ = other.keywords_;
}

// Without a shader the answer is -1.
int Material::find_pass(std::string_view tag) const { return shader_ ? shader_->find_pass(tag) : -1; }

bool Material::bind(GpuDevice& device, int pass, const PropertySheet* per_draw,
                    const RenderState* state_override) const {
  if (!shader_) {
    // The key includes the name, so materials sharing a name also share one warning.
    log::once("material-no-shader-" + name(), LogLevel::Warning,
              "Material '" + name() + "' has no shader; draw skipped");
    return false;
  }
  Shader::BindOptions o;
  o.per_draw = per_draw;
  // Sheet and keywords go by pointer, not by copy, so the shader sees their state at the moment of
  // this call.
  o.material = &props_;
  o.material_keywords = &keywords_;
  o.state = state_override;
  return shader_->bind(device, pass, o);
}

}  // namespace engine::render
