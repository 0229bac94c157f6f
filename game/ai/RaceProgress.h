#pragma once
// The race progress value: one number per car, higher means further ahead. It is built as text
// from the lap, the checkpoint index and the distance to the next checkpoint, and read back as a
// single-precision float, so it ranks lap first, then checkpoint, then closeness:
//
//   progress::text(1, 3, 12.3456f)   "0100399987.66"   (lap "01", checkpoint "003", 100000 - d)
//   progress::value("0100399987.66") 100399984.0f      (the nearest float)
//
// Resolution: neighbouring floats lie 8 apart at lap 1, 16 at lap 2, 32 at laps 3 to 5, so two
// cars at the same lap and checkpoint a few metres apart can read back equal.
//
// Conversions are locale-free ('.' always). The distance part is clamped to [10000, 99999.99]
// before it is written: it always takes exactly five integer digits, so a car within millimetres
// of its checkpoint (100000 would add a digit) or tens of kilometres from it (a digit fewer, or a
// minus sign) cannot shift its lap and checkpoint digits and rank ten times too high or low.

#include <optional>
#include <string>
#include <string_view>

namespace Quenlar::progress {

// Lowest and highest value of the distance part (100000 - distance, in metres).
inline constexpr float kDistancePartMin = 10000.0f;
inline constexpr float kDistancePartMax = 99999.99f;

// The progress text: `lap` padded to at least two digits, `checkpoint` to at least three, then
// the clamped single-precision value 100000 - `distance` (metres) with 7 significant digits and
// trailing zeros dropped. A NaN distance gives a text that does not parse.
std::string text(int lap, int checkpoint, float distance);

// The text read back as the nearest single-precision float; nothing when the whole text is not
// one decimal number.
std::optional<float> value(std::string_view text);

}  // namespace Quenlar::progress
