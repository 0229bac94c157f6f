#pragma once
// Finds shaders by name. The global library loads every "*.shader" file under the shader
// directory (recursively); GLSL include files resolve against that directory. An unknown name
// reads as null. A file that fails to parse is logged with its path and line and skipped.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Shader.h"

namespace engine::render {

class ShaderLibrary {
 public:
  ShaderLibrary();
  ~ShaderLibrary();

  // The process-wide library; on first use it loads default_directory().
  static ShaderLibrary& global();
  // $OFFROAD_SHADERS, else $OFFROAD_ROOT/shaders, else the source tree's shaders/ directory.
  static std::filesystem::path default_directory();

  // Loads every shader file under root and makes root the include directory. Returns the number
  // of shaders added; files whose name is already known are skipped with a warning.
  int load_directory(const std::filesystem::path& root);
  std::shared_ptr<Shader> load_file(const std::filesystem::path& file);
  // Adds a shader from text (tests, generated shaders); origin names it in messages.
  std::shared_ptr<Shader> add_source(std::string_view text, std::string_view origin);

  std::shared_ptr<Shader> find(std::string_view name) const;
  std::vector<std::shared_ptr<Shader>> shaders() const;
  // The shader files loaded, in load order.
  const std::vector<std::filesystem::path>& files() const { return files_; }
  void set_include_directory(const std::filesystem::path& dir);
  // Forgets every shader and include (shaders held elsewhere keep working).
  void clear();

  struct Includes;

 private:
  std::shared_ptr<Shader> add_parsed(ShaderSourceFile file);

  std::shared_ptr<Includes> includes_;
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders_;
  std::vector<std::filesystem::path> files_;
  bool loaded_default_ = false;
};

}  // namespace engine::render
