#include "game/ai/RaceProgress.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace Quenlar::progress {

namespace {

// Decimal text of `v` with leading zeros up to `digits` digits (a minus sign goes in front).
void append_padded(std::string& out, int v, int digits) {
  char buf[16];
  const long long magnitude = std::llabs(static_cast<long long>(v));
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
  (void)ec;  // 16 bytes hold any int
  if (v < 0) out += '-';
  for (int n = int(end - buf); n < digits; ++n) out += '0';
  out.append(buf, end);
}

}  // namespace

std::string text(int lap, int checkpoint, float distance) {
  std::string out;
  append_padded(out, lap, 2);
  append_padded(out, checkpoint, 3);
  float part = 100000.0f - distance;  // single precision, as the distance is kept
  if (!std::isnan(part)) part = part < kDistancePartMin ? kDistancePartMin : (part > kDistancePartMax ? kDistancePartMax : part);
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, part, std::chars_format::general, 7);
  if (ec == std::errc()) out.append(buf, end);
  return out;
}

std::optional<float> value(std::string_view text) {
  float v = 0.0f;
  const char* first = text.data();
  const char* last = first + text.size();
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
  if (ec != std::errc() || ptr != last || text.empty()) return std::nullopt;
  return v;
}

}  // namespace Quenlar::progress
