#pragma once
// Object paths inside a document: names from a document root down, separated by '/'
// ("Car/Wheels/FrontRight"). Among siblings that share a name the first is written plainly and
// the k-th (0-based, k >= 1) as "Name[k]", so every object of a document has a path of its own.
// A plain name always means the first sibling with it; "Name[0]" means the same one.

#include "engine/core/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::data {

// The segment of `o` among `siblings` (which must contain it): "Name" or "Name[k]".
std::string path_segment(const Object& o, const std::vector<Object*>& siblings);
// The path of `o` below the document roots `roots` ("" when `o` is not inside them).
std::string document_path(const Object& o, const std::vector<Object*>& roots);
// The sibling a segment names, or null. Destroyed objects are never found.
Object* find_segment(const std::vector<Object*>& siblings, std::string_view segment);
// The object a path names below the document roots `roots`, or null.
Object* find_path(const std::vector<Object*>& roots, std::string_view path);

}  // namespace engine::data
