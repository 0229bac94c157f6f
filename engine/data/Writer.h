#pragma once
// Writing objects as a document in the format the loader reads (content tools use it). Only what
// differs from a fresh object or component is written, because fields not present keep their
// defaults; loading what was written gives equal data (see Compare.h).
//
// References are written as the loader reads them: an object inside the written trees by its
// document path, an object of the template store as {"template": "Car"} or
// {"template": "Car/Wheels/FrontRight"}, an asset by its name. A reference to anything else (an
// object of another scene) cannot be expressed and is written as null.

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

#include <string>
#include <vector>

namespace engine::data {

struct WriteOptions {
  bool all_fields = false;  // also write fields that hold their default value
};

// The document of these root objects (each with its whole subtree, inactive parts included).
Json write_document(const std::vector<Object*>& roots, const std::string& name, WriteOptions options = {});
// The document of every root object of a world, in scene order.
Json write_document(const World& world, const std::string& name, WriteOptions options = {});

// The same as text, two-space indented, keys in reading order (name, tag, layer, active,
// transform, components, children; a component's type first, then its fields as declared).
std::string write_document_text(const std::vector<Object*>& roots, const std::string& name, WriteOptions options = {});
std::string write_document_text(const World& world, const std::string& name, WriteOptions options = {});

// Writes text to a file through a temporary file and a rename, so a reader never sees half a
// document. False with "<path>: ..." in `error`.
bool save_text_file(const std::string& path, const std::string& text, std::string* error);

}  // namespace engine::data
