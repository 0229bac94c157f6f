/*
 * Turns a parsed shader source into GPU programs and sets one up for a draw. bind() is the main
 * path: select_keywords() settles the keyword list, variant() finds or builds the program for that
 * pass and list from the text assemble() puts together, and lookup() supplies values for render
 * state and uniforms. A value comes from the per-draw sheet, else the material, else the globals,
 * and failing those from the default the shader declares. Programs and failed builds alike stay in
 * variants_ for later draws.
 */
#include "engine/render/Shader.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderLibrary.h"

namespace engine::render {

namespace {

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& k : v) {
    if (!s.empty()) s += ' ';
    s += k;
  }
  return s;
}

// Flattens a value into floats for a non-sampler uniform; false when the kinds cannot convert.
bool to_floats(const ShaderValue& v, UniformType type, std::vector<float>* out) {
  // bind() reuses one vector for all its uniforms, so the previous one's floats must go first.
  out->clear();
  if (auto f = std::get_if<float>(&v)) {
    out->push_back(*f);
  } else if (auto i = std::get_if<int>(&v)) {
    out->push_back(static_cast<float>(*i));
  } else if (auto v4 = std::get_if<glm::vec4>(&v)) {
    out->assign(glm::value_ptr(*v4), glm::value_ptr(*v4) + 4);
  } else if (auto m = std::get_if<glm::mat4>(&v)) {
    // A Mat3 uniform takes the upper-left 3x3 of the stored matrix, 9 floats rather than 16.
    if (type == UniformType::Mat3) {
      const glm::mat3 m3(*m);
      out->assign(glm::value_ptr(m3), glm::value_ptr(m3) + 9);
    } else {
      out->assign(glm::value_ptr(*m), glm::value_ptr(*m) + 16);
    }
  } else if (auto fa = std::get_if<std::vector<float>>(&v)) {
    *out = *fa;
  } else if (auto va = std::get_if<std::vector<glm::vec4>>(&v)) {
    for (const auto& e : *va) out->insert(out->end(), glm::value_ptr(e), glm::value_ptr(e) + 4);
  } else if (auto ma = std::get_if<std::vector<glm::mat4>>(&v)) {
    for (const auto& e : *ma) {
      if (type == UniformType::Mat3) {
        const glm::mat3 m3(e);
        out->insert(out->end(), glm::value_ptr(m3), glm::value_ptr(m3) + 9);
      } else {
        out->insert(out->end(), glm::value_ptr(e), glm::value_ptr(e) + 16);
      }
    }
  } else {
    // What remains, such as a texture handle, has no float form.
    return false;
  }
  // An empty array counts as no value, which sends bind() on to the declared default.
  return !out->empty();
}

// Floats per array element, used by bind() to size its zero fill; scalars fall under the default.
int components(UniformType t) {
  switch (t) {
    case UniformType::Vec2:
    case UniformType::IVec2: return 2;
    case UniformType::Vec3:
    case UniformType::IVec3: return 3;
    case UniformType::Vec4:
    case UniformType::IVec4: return 4;
    case UniformType::Mat3: return 9;
    case UniformType::Mat4: return 16;
    default: return 1;
  }
}

}  // namespace

Shader::Shader(ShaderSourceFile source, IncludeResolver includes)
    : source_(std::move(source)), includes_(std::move(includes)) {
  set_name(source_.name);
}

std::shared_ptr<Shader> Shader::find(std::string_view name) { return ShaderLibrary::global().find(name); }

const ShaderPassSource* Shader::pass(int index) const {
  if (index < 0 || index >= pass_count()) return nullptr;
  return &source_.passes[static_cast<std::size_t>(index)];
}

// The first pass in file order with the tag wins. The result is the pass's own stored index, which
// has to equal its position in passes for pass() to find it again.
int Shader::find_pass(std::string_view tag) const {
  for (const auto& p : source_.passes)
    for (const auto& t : p.tags)
      if (t == tag) return p.index;
  return -1;
}

const ShaderPropertyDecl* Shader::find_property(int id) const {
  for (const auto& p : source_.properties)
    if (p.id == id) return &p;
  return nullptr;
}

// Shader-wide sets come before the pass's own. The pointers reach into source_, so they must not
// outlive the shader.
std::vector<const KeywordSet*> Shader::keyword_sets(int pass_index) const {
  std::vector<const KeywordSet*> sets;
  for (const auto& s : source_.keywords) sets.push_back(&s);
  if (const ShaderPassSource* p = pass(pass_index))
    for (const auto& s : p->keywords) sets.push_back(&s);
  return sets;
}

bool Shader::declares_keyword(int pass_index, std::string_view keyword) const {
  // "_" stands for "no keyword" within a set, so it does not count as declared.
  if (keyword == "_") return false;
  for (const KeywordSet* s : keyword_sets(pass_index))
    if (std::find(s->entries.begin(), s->entries.end(), keyword) != s->entries.end()) return true;
  return false;
}

std::vector<std::string> Shader::select_keywords(int pass_index,
                                                 const std::function<bool(std::string_view)>& is_on) const {
  std::vector<std::string> out;
  for (const KeywordSet* s : keyword_sets(pass_index)) {
    const std::string* pick = nullptr;
    // The first enabled entry wins, else the set's first entry. For {A, B}, both on gives A and
    // neither on gives A too; for {_, A} with A off the pick is "_", which adds nothing.
    for (const auto& e : s->entries)
      if (e != "_" && is_on(e)) {
        pick = &e;
        break;
      }
    if (!pick && !s->entries.empty()) pick = &s->entries.front();
    // Two sets may pick the same keyword; it is listed, and later defined, once.
    if (pick && *pick != "_" && std::find(out.begin(), out.end(), *pick) == out.end()) out.push_back(*pick);
  }
  // Sorting gives each combination a single spelling, which variant() uses as its cache key.
  std::sort(out.begin(), out.end());
  return out;
}

bool Shader::assemble(int pass_index, const std::vector<std::string>& keywords, ProgramSources* out,
                      std::string* error) const {
  const ShaderPassSource* p = pass(pass_index);
  if (!p) {
    if (error) *error = source_.origin + ": shader '" + source_.name + "' has no pass " + std::to_string(pass_index);
    return false;
  }
  auto stage = [&](const char* define, const GlslSection& body, std::string* dst) {
    // GLSL wants #version ahead of everything else, and the defines must precede the shared code
    // that may test them.
    std::string s = "#version 450 core\n#define " + std::string(define) + " 1\n";
    for (const auto& k : keywords) s += "#define " + k + " 1\n";
    // One list serves all three sections of a stage, but each stage starts with an empty one
    // because the two are compiled as separate sources.
    std::vector<std::string> included;
    if (!expand_includes(source_.common, 0, source_.origin, includes_, included, &s, error)) return false;
    if (!expand_includes(p->common, 0, source_.origin, includes_, included, &s, error)) return false;
    if (!expand_includes(body, 0, source_.origin, includes_, included, &s, error)) return false;
    *dst = std::move(s);
    return true;
  };
  // Built in a local first, so *out is untouched when either stage fails.
  ProgramSources src;
  if (!stage("SHADER_STAGE_VERTEX", p->vertex, &src.vertex)) return false;
  if (!stage("SHADER_STAGE_FRAGMENT", p->fragment, &src.fragment)) return false;
  src.label = source_.name + " pass " + std::to_string(pass_index) + " (" + p->name + ") [" + join(keywords) + "]";
  *out = std::move(src);
  return true;
}

// Null means that the pass does not exist; a build that failed comes back as a variant with failed
// set and the reason in info_log.
const Shader::Variant* Shader::variant(GpuDevice& device, int pass_index, const std::vector<std::string>& keywords) {
  if (!pass(pass_index)) return nullptr;
  // The key follows the order of the keywords: "A B" and "B A" would be built as two programs, so
  // pass the sorted list from select_keywords().
  const auto key = std::make_pair(pass_index, join(keywords));
  auto it = variants_.find(key);
  // Failures are found here too, so a broken shader is built and logged once rather than at every
  // draw.
  if (it != variants_.end()) {
    // A cached program from a device that has since been replaced is rebuilt.
    if (it->second.failed || device.is_alive(it->second.program)) return &it->second;
    variants_.erase(it);
  }
  Variant v;
  v.keywords = keywords;
  ProgramSources src;
  std::string error;
  if (!assemble(pass_index, keywords, &src, &error)) {
    v.failed = true;
    v.info_log = error;
    log::error("Shader '" + source_.name + "': " + error);
  } else {
    ProgramInfo info;
    v.program = device.create_program(src, &info);
    v.info_log = info.info_log;
    if (!v.program.is_set()) {
      v.failed = true;
      log::error("Shader '" + source_.name + "' (" + source_.origin + ") pass " + std::to_string(pass_index) +
                 " keywords [" + key.second + "] failed to build (source 0 is the shader file):\n" + info.info_log);
    } else {
      v.uniforms = info.uniforms;
    }
  }
  return &variants_.emplace(key, std::move(v)).first->second;
}

void Shader::release_variants(GpuDevice& device) {
  for (auto& [k, v] : variants_) device.release(v.program);
  // This forgets failed builds as well, so the next draw tries them again.
  variants_.clear();
}

const ShaderValue* Shader::lookup(int id, const PropertySheet* per_draw, const PropertySheet* material) const {
  if (per_draw)
    if (const ShaderValue* v = per_draw->get(id)) return v;
  if (material)
    if (const ShaderValue* v = material->get(id)) return v;
  return ShaderGlobals::get(id);
}

RenderState Shader::resolve_state(int pass_index, const PropertySheet* per_draw, const PropertySheet* material) const {
  const ShaderPassSource* p = pass(pass_index);
  if (!p) return RenderState{};
  // Supplies the numbers for state that refers to properties by id. The declared default steps in
  // only when no sheet or global has the property; a value of another kind, such as a vector,
  // yields nullopt without trying it.
  return p->state.resolve([&](int id) -> std::optional<float> {
    const ShaderValue* v = lookup(id, per_draw, material);
    if (!v) {
      const ShaderPropertyDecl* d = find_property(id);
      if (d) v = &d->value;
    }
    if (!v) return std::nullopt;
    if (auto f = std::get_if<float>(v)) return *f;
    if (auto i = std::get_if<int>(v)) return static_cast<float>(*i);
    return std::nullopt;
  });
}

bool Shader::bind(GpuDevice& device, int pass_index, const BindOptions& o) {
  if (!pass(pass_index)) {
    log::once("shader-missing-pass-" + source_.name + "-" + std::to_string(pass_index), LogLevel::Warning,
              "Shader '" + source_.name + "' has no pass " + std::to_string(pass_index) + "; draw skipped");
    return false;
  }
  // Either source can switch a keyword on, and neither can switch off what the other enabled.
  const auto keywords = select_keywords(pass_index, [&](std::string_view k) {
    return (o.material_keywords && o.material_keywords->find(k) != o.material_keywords->end()) ||
           ShaderGlobals::is_keyword_enabled(k);
  });
  const Variant* v = variant(device, pass_index, keywords);
  if (!v || v->failed) return false;
  // A state given by the caller replaces the pass's own entirely; the two are not merged.
  device.set_render_state(o.state ? *o.state : resolve_state(pass_index, o.per_draw, o.material));
  if (!device.use_program(v->program)) return false;

  std::vector<float> floats;
  // A uniform without a value still gets a default or zeros, because GL programs keep their
  // uniforms between draws and would otherwise show an earlier draw's value.
  for (const UniformInfo& u : v->uniforms) {
    const ShaderValue* value = lookup(u.property_id, o.per_draw, o.material);
    const ShaderPropertyDecl* decl = nullptr;
    if (is_sampler(u.type)) {
      const TextureDimension dim = sampler_dimension(u.type);
      TextureHandle tex;
      if (value)
        if (auto t = std::get_if<TextureHandle>(value)) tex = *t;
      if (!device.is_alive(tex)) {
        tex = device.default_texture(dim);
        if (dim == TextureDimension::Tex2D && (decl = find_property(u.property_id)) && decl->is_texture) {
          if (decl->texture_default == "white") tex = device.white_texture();
          else if (decl->texture_default == "gray" || decl->texture_default == "grey") tex = device.gray_texture();
          else if (decl->texture_default == "bump") tex = device.bump_texture();
        }
      }
      // Only element 0 gets the property's texture. An array of 4 starting at unit 3 has it on
      // unit 3 and the default texture on units 4 to 6, so every unit holds a texture of the right
      // dimension.
      for (int k = 0; k < u.array_size; ++k)
        device.bind_texture(u.texture_unit + k, k == 0 ? tex : device.default_texture(dim), dim);
      for (int k = 0; k < u.array_size; ++k) device.bind_sampler(u.texture_unit + k, {});
      continue;
    }
    if (u.type == UniformType::Other) continue;
    // A value that cannot convert is treated like an absent one and falls through to the declared
    // default.
    bool have = value && to_floats(*value, u.type, &floats);
    if (!have && (decl = find_property(u.property_id)) && !decl->is_texture)
      have = to_floats(decl->value, u.type, &floats);
    // The zeros cover the whole array: a Vec3 array of 4 gets 12 floats.
    if (!have) floats.assign(static_cast<std::size_t>(components(u.type) * u.array_size), 0.0f);
    device.set_uniform(v->program, u, floats);
  }
  return true;
}

}  // namespace engine::render
