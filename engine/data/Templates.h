#pragma once
// Templates: documents whose root objects are instantiated at run time (cars, effects). They load
// into the runtime's template store (`Runtime::templates()`, a World that never runs), so their
// fields can be read without instancing them, and they are found by the name of a root object.
//
// A document is indexed when its source is added (a directory of files or a text), and loaded on
// the first request for one of its names: the name of a root object, the document's "name" or
// its file stem (the last two find the document's first root when no root has that name).
// "Car/Wheels/FrontRight" finds an object below the template root "Car".
//
// While a template document loads, it may reference other templates, which load in turn. A
// reference back to a document that is still loading (itself included) is a template cycle and
// fails the load: "template cycle: Car_A -> Trailer -> Car_A".

#include "engine/core/World.h"

#include <map>
#include <string>
#include <vector>

namespace engine::data {

class TemplateLibrary final : public WorldService {
 public:
  explicit TemplateLibrary(World& store) : store_(store) {}

  // The library of a runtime (kept as a service of its template store).
  static TemplateLibrary& of(Runtime& runtime);

  // Indexes every <dir>/*.json (in name order). Files that do not parse are indexed by their
  // stem, so a request for them reports the parse error.
  void add_directory(const std::string& dir);
  // Indexes a document given as text, found also by `name`; errors call it "<name>.json".
  void add_text(const std::string& name, std::string json_text);

  // The template object with this name (or "Root/child/path"), loading its document on demand.
  // Null with the reason in `error` when there is none or its document fails to load.
  Object* find(const std::string& name, std::string* error = nullptr);
  // Whether a name is known, loaded or not.
  bool knows(const std::string& name) const;

 private:
  struct Source {
    std::string label;  // file path or text label, for errors
    std::string path;   // empty for a text source
    std::string text;   // the text of a text source
    std::string doc_name, stem;
    bool loaded = false;
  };
  void index(size_t source, const std::string& name);
  bool load(size_t source, const std::string& requested, std::string* error);
  Object* find_loaded(const std::string& root_name) const;

  World& store_;
  std::vector<Source> sources_;
  std::map<std::string, size_t, std::less<>> by_name_;   // every indexed name -> source
  std::map<std::string, Ref<Object>, std::less<>> aliases_;  // document names -> first root
  std::vector<std::pair<size_t, std::string>> loading_;  // documents being loaded, outermost first
};

// Shorthand for TemplateLibrary::of(runtime).find(name, error).
Object* find_template(Runtime& runtime, const std::string& name, std::string* error = nullptr);

}  // namespace engine::data
