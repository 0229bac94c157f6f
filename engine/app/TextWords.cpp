#include "engine/app/TextWords.h"

#include <charconv>

namespace engine {

bool parse_uint(std::string_view s, uint64_t& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string in_quotes(std::string_view s) {
  // Appended piecewise: `"\"" + std::string(s)` trips a false -Wrestrict in GCC 12 at -O2.
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  out += s;
  out += '"';
  return out;
}

}  // namespace engine
