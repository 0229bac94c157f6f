/*
 * Converts between objects and their textual paths. Writing climbs parent links up to a document
 * root and numbers repeated names; finding walks down one segment at a time. Both skip destroyed
 * siblings, so they agree on the numbering while the siblings stay the same.
 */
#include "engine/data/ObjectPaths.h"

#include <algorithm>
#include <charconv>

namespace engine::data {

std::string path_segment(const Object& o, const std::vector<Object*>& siblings) {
  int same_before = 0;
  for (const Object* s : siblings) {
    if (s == &o) break;
    if (!s->destroyed() && s->name() == o.name()) ++same_before;
  }
  return same_before == 0 ? o.name() : o.name() + "[" + std::to_string(same_before) + "]";
}

std::string document_path(const Object& o, const std::vector<Object*>& roots) {
  std::vector<const Object*> chain;
  const Object* top = &o;
  for (; top; top = top->parent()) {
    chain.push_back(top);
    if (std::find(roots.begin(), roots.end(), top) != roots.end()) break;
  }
  // The climb ran past the last parent without meeting a root.
  if (!top) return "";
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Object* obj = *it;
    // A document root is numbered among the roots, even if it has a parent in its world.
    const std::vector<Object*>& siblings = obj == top ? roots : obj->parent()->children();
    if (!path.empty()) path += '/';
    path += path_segment(*obj, siblings);
  }
  return path;
}

// The literal name is tried first, so an object really called "Wheel[1]" wins over the second
// "Wheel".
Object* find_segment(const std::vector<Object*>& siblings, std::string_view segment) {
  for (Object* s : siblings)
    if (!s->destroyed() && s->name() == segment) return s;
  // "Name[k]": the k-th sibling called Name.
  if (segment.size() < 4 || segment.back() != ']') return nullptr;
  size_t open = segment.rfind('[');
  if (open == std::string_view::npos || open == 0) return nullptr;
  std::string_view digits = segment.substr(open + 1, segment.size() - open - 2);
  int k = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
  // The whole bracket content must be a non-negative number; "[1x]" fails.
  if (ec != std::errc() || end != digits.data() + digits.size() || k < 0) return nullptr;
  std::string_view name = segment.substr(0, open);
  // For "Wheel[2]", k passes 2 and 1 and matches at 0.
  for (Object* s : siblings)
    if (!s->destroyed() && s->name() == name && k-- == 0) return s;
  return nullptr;
}

Object* find_path(const std::vector<Object*>& roots, std::string_view path) {
  const std::vector<Object*>* level = &roots;
  Object* found = nullptr;
  while (true) {
    size_t slash = path.find('/');
    found = find_segment(*level, path.substr(0, slash));
    if (!found || slash == std::string_view::npos) return found;
    path.remove_prefix(slash + 1);
    level = &found->children();
  }
}

}  // namespace engine::data
