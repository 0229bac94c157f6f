/*
 * Finds template objects by name and loads their documents on demand. Adding a source parses it
 * only to learn its names, which map to the source; the first request for one of them loads the
 * document into the store. A stack of the documents being loaded lets nested requests detect
 * cycles. Lookups prefer real root names and fall back on aliases for document names and file
 * stems.
 */
#include "engine/data/Templates.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/Loader.h"
#include "engine/data/ObjectPaths.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace engine::data {

namespace {

// What a parsed document is known by besides its file: its own "name" (stored in `doc_name`) and
// the names of its top-level objects (returned). Anything not shaped like a scene gives nothing.
std::vector<std::string> document_names(const Json& doc, std::string& doc_name) {
  std::vector<std::string> objects;
  if (!doc.is_object()) return objects;
  if (auto n = doc.find("name"); n != doc.end() && n->is_string()) doc_name = n->get<std::string>();
  if (auto objs = doc.find("objects"); objs != doc.end() && objs->is_array())
    for (const Json& o : *objs)
      if (o.is_object())
        if (auto n = o.find("name"); n != o.end() && n->is_string()) objects.push_back(n->get<std::string>());
  return objects;
}

}  // namespace

TemplateLibrary& TemplateLibrary::of(Runtime& runtime) { return runtime.templates().service<TemplateLibrary>(); }

// The first source to claim a name keeps it. The same source may offer a name repeatedly without a
// warning, as when file stem, document name and root are all "Car".
void TemplateLibrary::index(size_t source, const std::string& name) {
  if (name.empty()) return;
  auto [it, inserted] = by_name_.emplace(name, source);
  if (!inserted && it->second != source)
    log::warning("templates: \"" + name + "\" in " + sources_[source].label + " is already defined by " +
                 sources_[it->second].label + "; the first is used");
}

void TemplateLibrary::add_directory(const std::string& dir) {
  // Filesystem errors end the listing quietly, so a missing directory adds nothing.
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path());
  // Directory order is unspecified; sorting makes it predictable which file wins a shared name.
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    Source s;
    s.path = (fs::path(dir) / p.filename()).string();
    // Adding the same directory again skips the files already listed.
    if (std::any_of(sources_.begin(), sources_.end(), [&](const Source& o) { return o.path == s.path; })) continue;
    s.label = s.path;
    s.stem = p.stem().string();
    sources_.push_back(std::move(s));
    size_t idx = sources_.size() - 1;
    std::string text;
    Json doc;
    // Errors are dropped here on purpose: the parsed document is only used for its names, and
    // load() reads and parses again and reports any fault.
    if (read_text_file(sources_[idx].path, text, nullptr) && parse_document(text, sources_[idx].label, doc, nullptr))
      for (const std::string& n : document_names(doc, sources_[idx].doc_name)) index(idx, n);
    index(idx, sources_[idx].doc_name);
    index(idx, sources_[idx].stem);
  }
}

// Leaves `path` empty, which is how load() tells text from a file.
void TemplateLibrary::add_text(const std::string& name, std::string json_text) {
  Source s;
  s.label = name + ".json";
  s.stem = name;
  s.text = std::move(json_text);
  sources_.push_back(std::move(s));
  size_t idx = sources_.size() - 1;
  Json doc;
  if (parse_document(sources_[idx].text, sources_[idx].label, doc, nullptr))
    for (const std::string& n : document_names(doc, sources_[idx].doc_name)) index(idx, n);
  index(idx, sources_[idx].doc_name);
  index(idx, name);
}

// Checks only the part before the first slash and loads nothing, so "Car/NoSuch" counts as known
// when "Car" is.
bool TemplateLibrary::knows(const std::string& name) const {
  std::string root = name.substr(0, name.find('/'));
  return by_name_.count(root) != 0 || find_loaded(root) != nullptr;
}

Object* TemplateLibrary::find_loaded(const std::string& root_name) const {
  if (Object* o = find_segment(store_.roots(), root_name)) return o;
  auto a = aliases_.find(root_name);
  return a == aliases_.end() ? nullptr : a->second.get();
}

bool TemplateLibrary::load(size_t source, const std::string& requested, std::string* error) {
  Source& s = sources_[source];
  std::string text;
  if (s.path.empty())
    text = s.text;
  else if (!read_text_file(s.path, text, error))
    return false;
  // Pushed before loading so that find(), called again by references inside this document, can see
  // it; popped on success and failure alike.
  loading_.emplace_back(source, requested);
  std::vector<Object*> roots;
  std::string why;
  bool ok = load_document_into(store_, text, s.label, &why, &roots);
  loading_.pop_back();
  if (!ok) {
    if (error) *error = why;
    return false;
  }
  // The vector may have grown while nested templates were indexed; look the source up again.
  Source& done = sources_[source];
  // Stays false after a failure, so the next request tries again and gets the reason again.
  done.loaded = true;
  // A root called "Car" in cars.json with the document name "Fleet" is also reachable as "Fleet"
  // and "cars". Names that a root already has need no alias.
  if (!roots.empty())
    for (const std::string& n : {done.doc_name, done.stem})
      if (!n.empty() && !find_segment(roots, n)) aliases_.emplace(n, Ref<Object>(roots.front()));
  return true;
}

Object* TemplateLibrary::find(const std::string& name, std::string* error) {
  const size_t slash = name.find('/');
  const std::string root_name = name.substr(0, slash);
  auto fail = [&](const std::string& why) -> Object* {
    if (error) *error = why;
    return nullptr;
  };
  auto src = by_name_.find(root_name);
  if (src != by_name_.end()) {
    // Must come before find_loaded, because the store may already hold roots of the half-built
    // document.
    for (auto& [loading, requested] : loading_)
      if (loading == src->second) {
        std::string chain;
        bool in_cycle = false;
        // The chain starts at the repeated document, not the outermost one: with A, B and C
        // loading and C asking for B, it reads "B -> C -> B".
        for (auto& [l, r] : loading_) {
          in_cycle = in_cycle || l == src->second;
          if (in_cycle) chain += r + " -> ";
        }
        return fail("template cycle: " + chain + root_name);
      }
  }
  Object* root = find_loaded(root_name);
  if (!root && src != by_name_.end() && !sources_[src->second].loaded) {
    if (!load(src->second, root_name, error)) return nullptr;
    root = find_loaded(root_name);
  }
  if (!root) return fail("no template named \"" + root_name + "\"");
  if (slash == std::string::npos) return root;
  // The root is already found, so the rest of the path starts among its children.
  Object* o = find_path(root->children(), name.substr(slash + 1));
  if (!o) return fail("template \"" + root_name + "\" has no object \"" + name.substr(slash + 1) + "\"");
  return o;
}

Object* find_template(Runtime& runtime, const std::string& name, std::string* error) {
  return TemplateLibrary::of(runtime).find(name, error);
}

}  // namespace engine::data
