/*
 * Turns numbers into text and fills "{index:format}" patterns. format walks the pattern once,
 * copying literal characters and cutting out the items. An item without a format goes to plain,
 * which picks integer or shortest by the argument's kind; one with a format is tried as a picture
 * first and as a "D" or "F" form second. Both of those get their decimals from round_away, which
 * rounds on digit strings. An item that nothing accepts is copied to the output as written.
 */
#include "engine/ui/TextFormat.h"

#include "engine/core/Log.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine::text {

namespace {

// to_chars without a precision gives the fewest digits that read back as the same F, so the type
// matters: 0.7f gives "0.7", while the same value widened to double would need many more digits.
template <class F> std::string shortest_impl(F v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[128];
  const F a = std::fabs(v);
  // Zero is tested apart because it lies below the lower bound. Negative zero passes too and comes
  // out as "-0".
  if (a == F(0) || (a >= F(1e-5) && a < F(1e15))) {
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
  }
  // Scientific, written the way the game's texts expect: "1E-06", "1.5E+15".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  // to_chars writes a lower-case e, a sign and at least two exponent digits. For 1.5e15 the text
  // "1.5e+15" splits into "1.5" and "+15" and is joined again as "1.5E+15".
  const size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e), exp = s.substr(e + 1);
  const char sign = exp[0] == '-' ? '-' : '+';
  if (exp[0] == '-' || exp[0] == '+') exp.erase(0, 1);
  while (exp.size() < 2) exp.insert(0, "0");
  return mant + "E" + sign + exp;
}

// |v| rounded half away from zero to `decimals` places, as digit strings.
void round_away(double v, int decimals, std::string& int_part, std::string& frac_part) {
  // The largest double has 309 integer digits; with the point and 40 decimals it still fits, so
  // the result code is not checked.
  char buf[512];
  // Forty decimals show the stored binary value rather than its short form, and rounding follows
  // that: 0.125 to two places gives 0.13, but 1.005 is stored slightly below its written value and
  // gives 1.00.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, 40);
  std::string s(buf, r.ptr);
  const size_t dot = s.find('.');
  int_part = s.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  // Keeps one digit beyond the wanted places, padded with '0' if there are fewer; that digit alone
  // decides the rounding.
  frac.resize(size_t(decimals) + 1, '0');
  const bool up = frac[size_t(decimals)] >= '5';
  frac.resize(size_t(decimals));
  std::string digits = int_part + frac;
  // Adds one to the last digit and carries leftwards across the joined integer and decimal digits.
  // For 9.996 to two places, "9" and "99" join as "999", turn into "000" and get a leading 1,
  // which gives "10" and "00".
  if (up) {
    int i = int(digits.size()) - 1;
    for (; i >= 0; --i) {
      if (digits[size_t(i)] == '9') {
        digits[size_t(i)] = '0';
      } else {
        ++digits[size_t(i)];
        break;
      }
    }
    if (i < 0) digits.insert(0, "1");
  }
  // The split counts from the right, because a carry may have made the integer part one digit
  // longer.
  int_part = digits.substr(0, digits.size() - size_t(decimals));
  frac_part = digits.substr(digits.size() - size_t(decimals));
  while (int_part.size() > 1 && int_part[0] == '0') int_part.erase(0, 1);
}

// Tells whether a rounded number shows only zeros, in which case the callers leave out the minus
// sign.
bool all_zero(const std::string& a, const std::string& b) {
  for (char c : a + b)
    if (c != '0') return false;
  return true;
}

double as_double(const FormatArg& a) { return a.kind == FormatArg::Kind::Integer ? double(a.i) : a.d; }

std::string plain(const FormatArg& a) {
  switch (a.kind) {
    case FormatArg::Kind::Integer: return integer(a.i);
    // The argument holds the float widened to double. Narrowing it back restores the exact float,
    // so its short form is found.
    case FormatArg::Kind::Float: return shortest(float(a.d));
    case FormatArg::Kind::Double: return shortest(a.d);
    case FormatArg::Kind::String: return a.s;
  }
  return {};
}

// Applies a picture ("00", "0.0", "#.##") to a number; false when the picture is not one.
bool picture(const FormatArg& a, std::string_view item_format, std::string& out) {
  int int_zeros = 0, frac_min = 0, frac_max = 0;
  bool seen_dot = false;
  for (char c : item_format) {
    if (c == '.') {
      if (seen_dot) return false;
      seen_dot = true;
    } else if (c == '0') {
      (seen_dot ? (++frac_min, ++frac_max) : ++int_zeros);
    } else if (c == '#') {
      // A '#' before the point adds nothing, since integer digits are written in full however
      // short the picture is: 1234 in "00" stays "1234".
      if (seen_dot) ++frac_max;
    } else {
      // Any other character means this is not a picture, which leaves forms such as "D2" to
      // standard.
      return false;
    }
  }
  // With no zeros after the point, or nothing but zeros, the order cannot matter, so only a
  // mixture is examined.
  if (frac_min < frac_max && frac_min > 0) {
    // "0.0#": the required zeros must come first; anything else is not supported.
    bool zeros_first = true, hash_seen = false;
    for (char c : item_format.substr(item_format.find('.') + 1)) {
      if (c == '#') hash_seen = true;
      if (c == '0' && hash_seen) zeros_first = false;
    }
    if (!zeros_first) return false;
  }
  const double v = as_double(a);
  if (!std::isfinite(v)) {
    out = plain(a);
    return true;
  }
  std::string ip, fp;
  // Rounds to the most decimals the picture allows, then drops trailing zeros down to the required
  // count. For 0.5 in "#.##" the parts are "0" and "50"; they shrink to an empty integer part and
  // "5", and the result is ".5".
  round_away(v, frac_max, ip, fp);
  while (int(fp.size()) > frac_min && !fp.empty() && fp.back() == '0') fp.pop_back();
  if (ip == "0" && int_zeros == 0) ip.clear();
  while (int(ip.size()) < int_zeros) ip.insert(0, "0");
  out.clear();
  // The sign is decided after rounding, so -0.001 in "0.00" gives "0.00" and not "-0.00".
  if (v < 0 && !all_zero(ip, fp)) out += '-';
  out += ip;
  if (!fp.empty()) out += "." + fp;
  // Zero in a picture without any '0', such as "#.##", has lost all its digits by now and still
  // has to show something.
  if (out.empty() || out == "-") out = "0";
  return true;
}

// Handles "D" and "F" in either case, optionally followed by a count. "D" takes integers only,
// while "F" takes any number. A false return makes format treat the item as malformed.
bool standard(const FormatArg& a, std::string_view item_format, std::string& out) {
  if (item_format.size() < 1 || item_format.size() > 3) return false;
  const char k = item_format[0];
  int n = 0;
  if (item_format.size() > 1) {
    auto r = std::from_chars(item_format.data() + 1, item_format.data() + item_format.size(), n);
    // from_chars stops at the first character it cannot use, so it must have reached the end;
    // otherwise "F2x" would pass as "F2".
    if (r.ec != std::errc() || r.ptr != item_format.data() + item_format.size()) return false;
  } else {
    // A bare "F" means two decimals, a bare "D" no padding.
    n = k == 'F' || k == 'f' ? 2 : 0;
  }
  if (k == 'D' || k == 'd') {
    if (a.kind != FormatArg::Kind::Integer) return false;
    // The subtraction is done unsigned because the smallest long long has no positive counterpart,
    // and negating it as signed would overflow.
    const unsigned long long magnitude = a.i < 0 ? 0ull - static_cast<unsigned long long>(a.i)
                                                 : static_cast<unsigned long long>(a.i);
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    std::string digits(buf, r.ptr);
    while (int(digits.size()) < n) digits.insert(0, "0");
    // The sign goes on after padding and does not count as a digit: -5 with "D3" gives "-005".
    out = (a.i < 0 ? "-" : "") + digits;
    return true;
  }
  if (k == 'F' || k == 'f') {
    const double v = as_double(a);
    if (!std::isfinite(v)) {
      out = plain(a);
      return true;
    }
    std::string ip, fp;
    round_away(v, n, ip, fp);
    out = (v < 0 && !all_zero(ip, fp) ? "-" : "") + ip + (n > 0 ? "." + fp : "");
    return true;
  }
  return false;
}

}  // namespace

std::string integer(long long v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string shortest(float v) { return shortest_impl(v); }
std::string shortest(double v) { return shortest_impl(v); }

std::string format(std::string_view pattern, std::initializer_list<FormatArg> args) {
  return format(pattern, std::vector<FormatArg>(args));
}

std::string format(std::string_view p, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(p.size() + 16);
  // The log key is built from the whole pattern, so several bad items in one pattern share a
  // single key.
  auto bad = [&](std::string_view item) {
    log::once("text-format:" + std::string(p), LogLevel::Warning,
              "text format \"" + std::string(p) + "\": cannot format \"" + std::string(item) + "\"");
    out += item;
  };
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    // The '}' that closes an item is skipped together with the item, so one met here is literal. A
    // single '}' is copied just as "}}" is.
    if (c == '}') {
      out += '}';
      i += (i + 1 < p.size() && p[i + 1] == '}') ? 2 : 1;
      continue;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < p.size() && p[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    const size_t close = p.find('}', i);
    // Without a closing brace the rest of the pattern is copied as it stands and the scan ends.
    if (close == std::string_view::npos) {
      bad(p.substr(i));
      break;
    }
    const std::string_view item = p.substr(i, close - i + 1);
    const std::string_view body = p.substr(i + 1, close - i - 1);
    i = close + 1;
    const size_t colon = body.find(':');
    const std::string_view index_text = body.substr(0, colon);
    size_t index = 0;
    // The index must be digits only, right up to the colon or the brace; "{-1}" and "{0 }" are
    // both refused.
    auto r = std::from_chars(index_text.data(), index_text.data() + index_text.size(), index);
    if (index_text.empty() || r.ec != std::errc() || r.ptr != index_text.data() + index_text.size() ||
        index >= args.size()) {
      bad(item);
      continue;
    }
    const FormatArg& a = args[index];
    if (colon == std::string_view::npos) {
      out += plain(a);
      continue;
    }
    const std::string_view item_format = body.substr(colon + 1);
    std::string piece;
    // A string argument takes no format, so "{0:00}" with a string is a bad item.
    if (a.kind != FormatArg::Kind::String && (picture(a, item_format, piece) || standard(a, item_format, piece)))
      out += piece;
    else
      bad(item);
  }
  return out;
}

}  // namespace engine::text
