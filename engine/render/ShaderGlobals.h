#pragma once
// Process-wide shader state: global property values and global keywords. A material's own value
// wins over a global of the same name; a keyword is on for a draw when it is on globally or on
// the material. Writes take effect at the next material bind.

#include <set>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Handle.h"
#include "engine/render/ShaderValue.h"

namespace engine::render {

class ShaderGlobals {
 public:
  static void set_float(int id, float v);
  static void set_int(int id, int v);
  static void set_vector(int id, glm::vec4 v);
  static void set_color(int id, glm::vec4 v) { set_vector(id, v); }
  static void set_matrix(int id, const glm::mat4& m);
  // none removes the global texture (the sampler then gets its default).
  static void set_texture(int id, TextureHandle t);
  static void set_float_array(int id, std::vector<float> v);
  static void set_vector_array(int id, std::vector<glm::vec4> v);
  static void set_matrix_array(int id, std::vector<glm::mat4> v);
  static void set_float(std::string_view name, float v);
  static void set_int(std::string_view name, int v);
  static void set_vector(std::string_view name, glm::vec4 v);
  static void set_color(std::string_view name, glm::vec4 v) { set_vector(name, v); }
  static void set_matrix(std::string_view name, const glm::mat4& m);
  static void set_texture(std::string_view name, TextureHandle t);
  static void set_value(int id, ShaderValue v);
  static void remove(int id);

  static float get_float(int id, float fallback = 0.0f);
  static int get_int(int id, int fallback = 0);
  static glm::vec4 get_vector(int id, glm::vec4 fallback = {0, 0, 0, 0});
  static glm::mat4 get_matrix(int id, const glm::mat4& fallback = glm::mat4(1.0f));
  static TextureHandle get_texture(int id);
  static const ShaderValue* get(int id);
  static const PropertySheet& properties();

  static void enable_keyword(std::string_view k);
  static void disable_keyword(std::string_view k);
  static void set_keyword(std::string_view k, bool on);
  static bool is_keyword_enabled(std::string_view k);
  static const std::set<std::string, std::less<>>& keywords();

  // Drops every global value and keyword (tests, and a full engine reset).
  static void clear();
};

}  // namespace engine::render
