#pragma once
// Loading scene and template documents (the format is described in engine/data/README.md).
//
// A document loads in two phases: first the whole object tree is built, every component made with
// its default field values; then the fields are read. References between objects therefore
// resolve anywhere in the document, forwards as well as backwards. The load happens inside
// World::begin_load/end_load, so the creation callbacks of a scene run once the whole document is
// built, in scene order.
//
// A load either succeeds completely or leaves nothing behind: the first error (an unknown type or
// field, a value of the wrong kind, a dangling reference, a template cycle, malformed JSON) stops
// it, the objects made so far are destroyed before any callback ran, and the error is one line
// naming the file, the object path and the field:
//
//   content/scenes/Race_1.json: Race Manager/Spawns: Race_Manager.spawnPositions[3]: dangling reference "Spawn4"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

#include <string>
#include <vector>

namespace engine::data {

// Parses document text. Comments (// and /* */) are allowed. Malformed JSON fails with the byte
// offset of the fault: "scenes/a.json: malformed JSON at byte 17: ...".
bool parse_document(const std::string& text, const std::string& file_label, Json& out, std::string* error);

// Loads a parsed document into `world`; `roots` (when given) receives its top-level objects in
// document order. `file_label` is the name errors start with (the file path as given).
bool load_document(World& world, const Json& document, const std::string& file_label, std::string* error,
                   std::vector<Object*>* roots = nullptr);

// Parses and loads in one call.
bool load_document_into(World& world, const std::string& json_text, const std::string& file_label,
                        std::string* error, std::vector<Object*>* roots = nullptr);

// Reads a whole file; false with "<path>: cannot read file" in `error`.
bool read_text_file(const std::string& path, std::string& out, std::string* error);

// The deepest nesting of children a document may have; deeper documents are refused rather than
// risking the stack on hostile input.
inline constexpr int kMaxObjectDepth = 200;

}  // namespace engine::data
