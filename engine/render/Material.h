#pragma once
// A material: a shader plus property values and local keywords. Materials are assets shared by
// reference (std::shared_ptr, or Ref<Material> from components): a write shows on every renderer that uses the material. Renderers
// that need their own copy make one with Material::clone().
//
// Property lookup for a draw: the material's value, else the global of the same name, else the
// shader's declared default. Colours are unclamped floats (HDR emission values are normal).

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Asset.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/ShaderValue.h"

namespace engine::render {

class Shader;

class Material : public engine::Asset {
 public:
  explicit Material(std::shared_ptr<Shader> shader, std::string name = {});
  static std::shared_ptr<Material> create(std::shared_ptr<Shader> shader, std::string name = {});
  // A new material with the same shader, properties, keywords and queue (a per-renderer instance).
  std::shared_ptr<Material> clone() const;

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void set_shader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }
  // The material's queue, else the shader's (2000 when there is no shader).
  int render_queue() const;
  void set_render_queue(int q) { render_queue_ = q; }  // -1 = from the shader

  void set_float(int id, float v) { props_.set(id, v); }
  void set_int(int id, int v) { props_.set(id, v); }
  void set_vector(int id, glm::vec4 v) { props_.set(id, v); }
  void set_color(int id, glm::vec4 v) { props_.set(id, v); }
  void set_matrix(int id, const glm::mat4& m) { props_.set(id, m); }
  // none removes the material's value, so a global of the same name applies again.
  void set_texture(int id, TextureHandle t);
  void set_float_array(int id, std::vector<float> v) { props_.set(id, std::move(v)); }
  void set_vector_array(int id, std::vector<glm::vec4> v) { props_.set(id, std::move(v)); }
  void set_float(std::string_view name, float v);
  void set_int(std::string_view name, int v);
  void set_vector(std::string_view name, glm::vec4 v);
  void set_color(std::string_view name, glm::vec4 v);
  void set_matrix(std::string_view name, const glm::mat4& m);
  void set_texture(std::string_view name, TextureHandle t);

  // Getters read the material's own value, else the shader's declared default, else fallback.
  float get_float(int id, float fallback = 0.0f) const;
  int get_int(int id, int fallback = 0) const;
  glm::vec4 get_vector(int id, glm::vec4 fallback = {0, 0, 0, 0}) const;
  glm::vec4 get_color(int id) const { return get_vector(id, {1, 1, 1, 1}); }
  glm::mat4 get_matrix(int id) const;
  TextureHandle get_texture(int id) const;
  float get_float(std::string_view name, float fallback = 0.0f) const;
  glm::vec4 get_color(std::string_view name) const;
  TextureHandle get_texture(std::string_view name) const;
  bool has_property(int id) const;  // set on the material or declared by its shader
  void remove_property(int id) { props_.remove(id); }
  const PropertySheet& properties() const { return props_; }

  // Main colour "_Color", main texture "_MainTex" and its scale/offset "_MainTex_ST".
  glm::vec4 color() const;
  void set_color(glm::vec4 c);
  TextureHandle main_texture() const;
  void set_main_texture(TextureHandle t);
  glm::vec2 main_texture_offset() const;
  void set_main_texture_offset(glm::vec2 o);
  glm::vec2 main_texture_scale() const;
  void set_main_texture_scale(glm::vec2 s);

  void enable_keyword(std::string_view k);
  void disable_keyword(std::string_view k);
  void set_keyword(std::string_view k, bool on) { on ? enable_keyword(k) : disable_keyword(k); }
  bool is_keyword_enabled(std::string_view k) const;
  const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

  // Copies every property value and keyword of `other` (the shader and name stay).
  void copy_properties_from(const Material& other);

  // Binds the shader pass for drawing: variant from (material ∪ global keywords), the pass's render
  // state, and every uniform (per-draw values first, then the material, then globals, then the
  // shader's defaults). False, logged once per material, when there is no shader or no such pass.
  bool bind(GpuDevice& device, int pass, const PropertySheet* per_draw = nullptr,
            const RenderState* state_override = nullptr) const;
  // The first pass carrying the tag, or -1 (also when there is no shader).
  int find_pass(std::string_view tag) const;

 private:
  std::shared_ptr<Shader> shader_;
  int render_queue_ = -1;
  PropertySheet props_;
  std::set<std::string, std::less<>> keywords_;
};

}  // namespace engine::render
