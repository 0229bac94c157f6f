/*
 * Loads shader files into a table keyed by shader name and serves their include files from a
 * shared cache. load_file and add_source both parse their text and hand the result to add_parsed,
 * which refuses a name already present and gives the new shader a resolver bound to the current
 * Includes object. load_directory sets the include root first, then loads what it finds.
 */
#include "engine/render/ShaderLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

#ifndef OFFROAD_SHADER_DIR
#define OFFROAD_SHADER_DIR "shaders"
#endif

namespace engine::render {

namespace fs = std::filesystem;

namespace {

bool read_file(const fs::path& p, std::string* out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

}  // namespace

// Include files, read once and numbered for #line; shared with every shader that uses them, so
// a shader keeps resolving its includes after the library forgot it.
struct ShaderLibrary::Includes {
  // Guards root and cache. resolve returns copies, so no caller holds a reference into the cache
  // once the lock is released.
  std::mutex mutex;
  fs::path root;
  std::map<std::string, IncludeFile, std::less<>> cache;

  std::optional<IncludeFile> resolve(std::string_view name) {
    std::lock_guard lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    // Names are relative to the shader directory; never let one climb out of it.
    const fs::path rel = fs::path(std::string(name)).lexically_normal();
    // Normalising leaves an unmatched ".." at the front: "a/../b" becomes "b" and passes,
    // "a/../../b" becomes "../b" and is refused.
    if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") return std::nullopt;
    IncludeFile f;
    const fs::path full = root / rel;
    // A failed read is not cached, so the file is tried again on the next request.
    if (root.empty() || !read_file(full, &f.text)) return std::nullopt;
    f.path = full.string();
    // The first file gets 1, the second 2. Entries leave the cache only all together, so an id is
    // not given twice between clears.
    f.source_id = static_cast<int>(cache.size()) + 1;
    cache.emplace(std::string(name), f);
    return f;
  }
};

ShaderLibrary::ShaderLibrary() : includes_(std::make_shared<Includes>()) {}
ShaderLibrary::~ShaderLibrary() = default;

ShaderLibrary& ShaderLibrary::global() {
  static ShaderLibrary lib;
  if (!lib.loaded_default_) {
    // Set before loading, so a missing directory is reported once and not looked for again on each
    // call.
    lib.loaded_default_ = true;
    const fs::path dir = default_directory();
    std::error_code ec;
    if (fs::is_directory(dir, ec)) lib.load_directory(dir);
    else log::warning("ShaderLibrary: shader directory '" + dir.string() + "' not found");
  }
  return lib;
}

fs::path ShaderLibrary::default_directory() {
  if (const char* d = std::getenv("OFFROAD_SHADERS"); d && *d) return fs::path(d);
  if (const char* r = std::getenv("OFFROAD_ROOT"); r && *r) return fs::path(r) / "shaders";
  return fs::path(OFFROAD_SHADER_DIR);
}

// Shaders already added share this object, so their later include requests use the new root too.
// Source ids start again from 1.
void ShaderLibrary::set_include_directory(const fs::path& dir) {
  std::lock_guard lock(includes_->mutex);
  includes_->root = dir;
  includes_->cache.clear();
}

int ShaderLibrary::load_directory(const fs::path& root) {
  set_include_directory(root);
  std::vector<fs::path> found;
  std::error_code ec;
  // The iterator reports through ec instead of throwing. An error ends the walk, but the files
  // found up to then are still loaded.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".shader") found.push_back(it->path());
  if (ec) log::error("ShaderLibrary: cannot list '" + root.string() + "': " + ec.message());
  // Sorted, so load order (and which duplicate wins) does not depend on the file system.
  std::sort(found.begin(), found.end());
  int added = 0;
  for (const auto& f : found)
    if (load_file(f)) ++added;
  return added;
}

std::shared_ptr<Shader> ShaderLibrary::load_file(const fs::path& file) {
  std::string text;
  if (!read_file(file, &text)) {
    log::error("ShaderLibrary: cannot read '" + file.string() + "'");
    return nullptr;
  }
  std::string error;
  auto parsed = parse_shader_source(text, file.string(), &error);
  if (!parsed) {
    log::error("ShaderLibrary: " + error);
    return nullptr;
  }
  auto s = add_parsed(std::move(*parsed));
  // Only a file whose shader was added is recorded, not one that is a duplicate or fails to parse.
  if (s) files_.push_back(file);
  return s;
}

std::shared_ptr<Shader> ShaderLibrary::add_source(std::string_view text, std::string_view origin) {
  std::string error;
  auto parsed = parse_shader_source(text, origin, &error);
  if (!parsed) {
    log::error("ShaderLibrary: " + error);
    return nullptr;
  }
  return add_parsed(std::move(*parsed));
}

std::shared_ptr<Shader> ShaderLibrary::add_parsed(ShaderSourceFile file) {
  if (shaders_.count(file.name)) {
    log::warning("ShaderLibrary: '" + file.origin + "' declares shader '" + file.name +
                 "', which is already known; the file is skipped");
    return nullptr;
  }
  auto shader = std::make_shared<Shader>(std::move(file), [keep = includes_](std::string_view n) {
    return keep->resolve(n);
  });
  // file has been moved into the shader by now, so the key is taken from the shader.
  shaders_.emplace(shader->name(), shader);
  return shader;
}

std::shared_ptr<Shader> ShaderLibrary::find(std::string_view name) const {
  auto it = shaders_.find(name);
  return it == shaders_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Shader>> ShaderLibrary::shaders() const {
  std::vector<std::shared_ptr<Shader>> out;
  for (const auto& [n, s] : shaders_) out.push_back(s);
  return out;
}

// The new Includes has no root, so shaders added afterwards resolve no includes until a directory
// is set. loaded_default_ stays true, so global() does not load the default directory again.
void ShaderLibrary::clear() {
  shaders_.clear();
  files_.clear();
  includes_ = std::make_shared<Includes>();
}

}  // namespace engine::render
