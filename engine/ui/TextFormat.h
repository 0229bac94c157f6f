#pragma once
// Number-to-text conversions the game's labels use, independent of the C locale ('.' always).
//
//   text::integer(1400)            "1400"
//   text::shortest(0.7f)           "0.7"   (the shortest text that reads back as the same float)
//   text::shortest(100.0f)         "100"
//   text::format("{0:00} : {1:00} : {2:00}", {1, 5, 37})   "01 : 05 : 37"
//
// Format items are {index} or {index:format}. A format is a picture of '0' (a digit, padded) and '#'
// (a digit when needed) with at most one '.', e.g. "00", "0.0", "#.##"; or "D<n>" (integer padded
// to n digits) or "F<n>" (n decimals). Rounding to a picture or "F" goes half away from zero.
// "{{" and "}}" are literal braces. A malformed item or a missing argument stays in the output as
// written and is logged once.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

struct FormatArg {
  enum class Kind { Integer, Float, Double, String };
  FormatArg(int v) : kind(Kind::Integer), i(v) {}
  FormatArg(long v) : kind(Kind::Integer), i(v) {}
  FormatArg(long long v) : kind(Kind::Integer), i(v) {}
  FormatArg(float v) : kind(Kind::Float), d(double(v)) {}
  FormatArg(double v) : kind(Kind::Double), d(v) {}
  FormatArg(const char* v) : kind(Kind::String), s(v ? v : "") {}
  FormatArg(std::string v) : kind(Kind::String), s(std::move(v)) {}
  Kind kind;
  long long i = 0;
  double d = 0;
  std::string s;
};

std::string integer(long long v);
// Fixed notation for 1e-5 <= |v| < 1e15 (and 0); outside that, "1E-06" / "1.5E+15" style.
// NaN is "NaN", infinities "Infinity" and "-Infinity".
std::string shortest(float v);
std::string shortest(double v);
std::string format(std::string_view pattern, std::initializer_list<FormatArg> args);
std::string format(std::string_view pattern, const std::vector<FormatArg>& args);

}  // namespace engine::text
