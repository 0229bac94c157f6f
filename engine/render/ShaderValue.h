#pragma once
// Typed shader property values and a sheet of them keyed by property id. Materials, the global
// shader state and per-draw overrides all hold their values in a PropertySheet.

#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Handle.h"

namespace engine::render {

// A colour is stored as a vec4 (unclamped, HDR allowed); textures are weak handles, so a
// released texture reads as none and the sampler gets the default.
using ShaderValue = std::variant<float, int, glm::vec4, glm::mat4, TextureHandle,
                                 std::vector<float>, std::vector<glm::vec4>, std::vector<glm::mat4>>;

class PropertySheet {
 public:
  void set(int id, ShaderValue v) { values_[id] = std::move(v); }
  void remove(int id) { values_.erase(id); }
  void clear() { values_.clear(); }
  bool has(int id) const { return values_.count(id) != 0; }
  const ShaderValue* get(int id) const {
    auto it = values_.find(id);
    return it == values_.end() ? nullptr : &it->second;
  }
  template <class T>
  std::optional<T> get_as(int id) const {
    const ShaderValue* v = get(id);
    if (!v) return std::nullopt;
    if (const T* t = std::get_if<T>(v)) return *t;
    return std::nullopt;
  }
  std::size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  const std::unordered_map<int, ShaderValue>& values() const { return values_; }

 private:
  std::unordered_map<int, ShaderValue> values_;
};

}  // namespace engine::render
