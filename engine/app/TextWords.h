#pragma once
// Small text helpers shared by the command line and the input-script reader, so that both read
// whole numbers the same way and quote what they could not read the same way in their messages.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// A whole non-negative decimal number filling all of `s` (no sign, no spaces); false otherwise,
// leaving `out` unspecified.
bool parse_uint(std::string_view s, uint64_t& out);

// `s` between double quotes, for error messages.
std::string in_quotes(std::string_view s);

}  // namespace engine
