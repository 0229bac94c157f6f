/*
 * Gives each distinct property name an id, which is its index in a deque, with a map from name
 * back to id and one mutex over both.
 */
#include "engine/render/ShaderProperty.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace engine::render {

namespace {

struct Table {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::deque<std::string> names;  // deque: references handed out stay valid as it grows
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

int shader_property_id(std::string_view name) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) return it->second;
  // Names are never removed, so the size is the next free index: 0 for the first name, then 1.
  const int id = static_cast<int>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return id;
}

const std::string& shader_property_name(int id) {
  // Static, so the returned reference outlives the call.
  static const std::string empty;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (id < 0 || static_cast<std::size_t>(id) >= t.names.size()) return empty;
  return t.names[static_cast<std::size_t>(id)];
}

}  // namespace engine::render
