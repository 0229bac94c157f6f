/*
 * Implements the shared checks: show_only relies on index_in_range to refuse a bad index and on
 * warn_once to report gaps in the set.
 */
#include "game/utility/customize/CustomizeParts.h"

#include "engine/core/Log.h"

#include <string>

namespace Quenlar::customize {

bool index_in_range(int index, std::size_t size, const engine::Object& owner, std::string_view operation,
                    std::string_view field) {
  // The sign is tested before the cast to an unsigned type; with size 0 every index is refused.
  if (index >= 0 && static_cast<std::size_t>(index) < size) return true;
  engine::log::warning(owner.path() + ": " + std::string(operation) + ": index " + std::to_string(index) + " outside " +
                       std::string(field) + " (" + std::to_string(size) + " entries); skipped");
  return false;
}

bool show_only(const std::vector<engine::Ref<engine::Object>>& set, int index, const engine::Object& owner,
               std::string_view operation, std::string_view field) {
  // Checked before the loop, so a refused index leaves the part now showing as it was.
  if (!index_in_range(index, set.size(), owner, operation, field)) return false;
  for (std::size_t i = 0; i < set.size(); ++i) {
    engine::Object* part = set[i].get();
    if (!part) {
      warn_once(owner, std::string(field) + "[" + std::to_string(i) + "]: none; skipped");
      continue;
    }
    part->set_active(false);
  }
  // An empty entry at a valid index leaves the whole set hidden and still returns true, so callers
  // save that choice.
  if (engine::Object* chosen = set[static_cast<std::size_t>(index)].get()) chosen->set_active(true);
  return true;
}

void warn_once(const engine::Object& owner, std::string_view what) {
  const std::string line = owner.path() + ": " + std::string(what);
  // The full line serves as both key and message, so different texts for one owner are each
  // logged.
  engine::log::once(line, engine::LogLevel::Warning, line);
}

}  // namespace Quenlar::customize
