#include "engine/data/Content.h"

#include "engine/core/Log.h"
#include "engine/data/Loader.h"
#include "engine/data/Templates.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace engine::data {

namespace {

// One scene document: where it comes from and, once prepared, its checked form.
struct SceneDocument {
  std::string label;  // the file path as given, or "<name>.json" for a text
  std::string path;   // empty for a text
  std::string text;   // the text of a text scene
  Json prepared;      // the parsed document after a successful prepare
  bool ready = false;
};

SceneSource make_source(Runtime& runtime, std::shared_ptr<SceneDocument> doc, const std::string& scene) {
  SceneSource s;
  s.prepare = [&runtime, doc, scene](std::string& error) {
    doc->ready = false;
    std::string text;
    if (doc->path.empty())
      text = doc->text;
    else if (!read_text_file(doc->path, text, &error))
      return false;
    Json parsed;
    if (!parse_document(text, doc->label, parsed, &error)) return false;
    // A world that never runs: no callbacks, so checking has no effect on the game.
    World scratch(runtime, "<checking " + scene + ">", World::Kind::TemplateStore);
    if (!load_document(scratch, parsed, doc->label, &error)) return false;
    doc->prepared = std::move(parsed);
    doc->ready = true;
    return true;
  };
  s.build = [doc](World& world) {
    if (!doc->ready) {
      log::error("scene " + doc->label + " was built without being prepared; left empty");
      return;
    }
    std::string error;
    if (!load_document(world, doc->prepared, doc->label, &error)) log::error(error);
    doc->ready = false;
    doc->prepared = Json();
  };
  return s;
}

}  // namespace

std::vector<std::string> register_content(Runtime& runtime, const std::string& content_dir) {
  std::vector<std::string> names;
  const fs::path scenes = fs::path(content_dir) / "scenes";
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(scenes, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    auto doc = std::make_shared<SceneDocument>();
    doc->path = (scenes / f.filename()).string();
    doc->label = doc->path;
    std::string name = f.stem().string();
    std::string text;
    Json parsed;
    if (read_text_file(doc->path, text, nullptr) && parse_document(text, doc->label, parsed, nullptr) &&
        parsed.is_object())
      if (auto n = parsed.find("name"); n != parsed.end() && n->is_string() && !n->get<std::string>().empty())
        name = n->get<std::string>();
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      log::warning("content: scene \"" + name + "\" of " + doc->path + " is already registered; skipped");
      continue;
    }
    runtime.register_scene(name, make_source(runtime, doc, name));
    names.push_back(name);
  }
  TemplateLibrary::of(runtime).add_directory((fs::path(content_dir) / "templates").string());
  return names;
}

void register_scene_text(Runtime& runtime, const std::string& name, std::string json_text) {
  auto doc = std::make_shared<SceneDocument>();
  doc->label = name + ".json";
  doc->text = std::move(json_text);
  runtime.register_scene(name, make_source(runtime, doc, name));
}

void register_template_text(Runtime& runtime, const std::string& name, std::string json_text) {
  TemplateLibrary::of(runtime).add_text(name, std::move(json_text));
}

}  // namespace engine::data
