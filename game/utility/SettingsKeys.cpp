/*
 * Passes typed keys to the settings store, the key's type choosing integer or float access. The
 * current store is asked for at each call and not kept.
 */
#include "game/utility/SettingsKeys.h"

#include "engine/prefs/SettingsStore.h"

#include <limits>

namespace Quenlar::settings {

std::int32_t read(const IntKey& key) { return engine::SettingsStore::current().get_int(key.text); }

float read(const FloatKey& key) { return engine::SettingsStore::current().get_float(key.text); }

void write(const IntKey& key, std::int32_t value) { engine::SettingsStore::current().set_int(key.text, value); }

void write(const FloatKey& key, float value) { engine::SettingsStore::current().set_float(key.text, value); }

std::int32_t add_clamped(const IntKey& key, std::int64_t delta) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  // delta itself may be anywhere in int64; clamp it first so the sum cannot overflow either.
  if (delta < lo - hi) delta = lo - hi;
  // The limit is the full width of the 32-bit range, so a delta can still carry the value from one
  // end to the other.
  if (delta > hi - lo) delta = hi - lo;
  std::int64_t sum = std::int64_t(read(key)) + delta;
  // A balance of 2147483000 plus 1000 is stored as 2147483647.
  auto value = std::int32_t(sum < lo ? lo : (sum > hi ? hi : sum));
  write(key, value);
  return value;
}

}  // namespace Quenlar::settings
