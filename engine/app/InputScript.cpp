/*
 * Reads timed input events from text and plays them into a runtime's Input. Parsing goes line by
 * line: the comment is cut off, the rest is split into words, and parse_line fills one event or
 * returns the problem as text, which ends the parse. InputPlayer keeps three queues: scripted
 * events waiting for their time, immediate actions, and the releases owed by taps and clicks. Each
 * before_frame call drains them in a fixed order, and apply may queue a release for the frame
 * after.
 */
#include "engine/app/InputScript.h"

#include "engine/app/TextWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// The words are views into the line, so the text must outlive them. Treating '\r' as a blank lets
// files with Windows line ends parse the same way.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Blanks at the end of a line leave i equal to start, and no empty word is added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Locale-free, whole-word numbers.
bool parse_double(std::string_view s, double& out) {
  if (s.empty()) return false;
  const char* begin = s.data();
  if (*begin == '+') ++begin;  // from_chars refuses a leading '+'
  auto r = std::from_chars(begin, s.data() + s.size(), out);
  // The whole word must be used up, so "3.5x" fails. from_chars also reads "inf" and "nan", which
  // the last test refuses.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool parse_float(std::string_view s, float& out) {
  double d = 0;
  // The limit lies just under the largest float, about 3.4e38, so the cast below cannot overflow.
  if (!parse_double(s, d) || std::fabs(d) > 3.0e38) return false;
  out = float(d);
  return true;
}

// Parses one non-empty line (comment already removed) into `ev`; returns "" or the problem.
std::string parse_line(const std::vector<std::string_view>& w, InputEvent& ev) {
  // Needs at least one word, and words are never empty; parse skips blank lines, so indexing the
  // first and last character is valid.
  std::string_view at = w[0];
  if (at[0] == '@') {
    if (!parse_uint(at.substr(1), ev.frame)) return "bad frame " + in_quotes(at) + " (expected @N with N a whole number)";
    ev.when = InputEvent::When::Frame;
  } else if (at.back() == 's') {
    // The trailing 's' is dropped first: "3.5s" gives 3.5, and a lone "s" leaves an empty word
    // that parse_double refuses.
    if (!parse_double(at.substr(0, at.size() - 1), ev.seconds) || ev.seconds < 0.0)
      return "bad time " + in_quotes(at) + " (expected game seconds such as 3.5s)";
    ev.when = InputEvent::When::Seconds;
  } else {
    return "bad time " + in_quotes(at) + " (expected @FRAME or SECONDSs)";
  }
  if (w.size() < 2) return "missing action after " + in_quotes(at);

  std::string_view action = w[1];
  // Counts the words after the time and the action: "@120 tap f" has one argument.
  const size_t nargs = w.size() - 2;
  // Does no bounds check, so each action calls expect before it reads an argument.
  auto arg = [&](size_t i) { return w[2 + i]; };
  auto expect = [&](size_t n, const char* usage) -> std::string {
    if (nargs == n) return "";
    return std::string(action) + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") +
           " (" + usage + "), got " + std::to_string(nargs);
  };
  auto number = [&](size_t i, const char* what, float& out) -> std::string {
    if (parse_float(arg(i), out)) return "";
    return std::string("bad ") + what + " " + in_quotes(arg(i)) + " (expected a number)";
  };
  InputAction& a = ev.action;

  if (action == "press" || action == "release" || action == "tap") {
    if (auto e = expect(1, "KEY"); !e.empty()) return e;
    a.kind = action == "press" ? InputAction::Kind::Press
             : action == "release" ? InputAction::Kind::Release
                                   : InputAction::Kind::Tap;
    auto key = key_from_name(arg(0));
    if (!key) return "unknown key " + in_quotes(arg(0));
    a.key = *key;
    return "";
  }
  if (action == "tilt") {
    if (auto e = expect(3, "X Y Z"); !e.empty()) return e;
    a.kind = InputAction::Kind::Tilt;
    for (int i = 0; i < 3; ++i)
      if (auto e = number(size_t(i), "tilt", a.tilt[i]); !e.empty()) return e;
    return "";
  }
  if (action == "touch") {
    if (auto e = expect(4, "ID X Y down|move|up"); !e.empty()) return e;
    a.kind = InputAction::Kind::Touch;
    uint64_t id = 0;
    // The upper bound keeps the cast to int exact. The value is unsigned, so a script cannot name
    // pointer -1, which click uses for the mouse.
    if (!parse_uint(arg(0), id) || id > 1000000) return "bad touch id " + in_quotes(arg(0)) + " (expected a whole number)";
    a.touch_id = int(id);
    if (auto e = number(1, "x", a.position.x); !e.empty()) return e;
    if (auto e = number(2, "y", a.position.y); !e.empty()) return e;
    std::string_view p = arg(3);
    if (p == "down") a.phase = PointerPhase::Down;
    else if (p == "move") a.phase = PointerPhase::Move;
    else if (p == "up") a.phase = PointerPhase::Up;
    else return "bad touch phase " + in_quotes(p) + " (expected down, move or up)";
    return "";
  }
  if (action == "click") {
    if (auto e = expect(2, "X Y"); !e.empty()) return e;
    a.kind = InputAction::Kind::Click;
    if (auto e = number(0, "x", a.position.x); !e.empty()) return e;
    if (auto e = number(1, "y", a.position.y); !e.empty()) return e;
    return "";
  }
  return "unknown action " + in_quotes(action) + " (expected press, release, tap, tilt, touch or click)";
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string_view origin, std::string* error) {
  InputScript script;
  int line_no = 0;
  size_t pos = 0;
  // With <=, a text that ends in a newline gives one more, empty line, which is skipped. An empty
  // text gives a script with no events.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    // A '#' starts a comment even inside a word, so "tap f#jump" is read as "tap f".
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto words = split_words(line);
    if (words.empty()) continue;
    InputEvent ev;
    ev.line = line_no;
    std::string problem = parse_line(words, ev);
    if (!problem.empty()) {
      if (error) *error = std::string(origin) + ":" + std::to_string(line_no) + ": " + problem;
      return std::nullopt;
    }
    script.events.push_back(ev);
  }
  return script;
}

std::optional<InputScript> InputScript::load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot read the input script";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), file.string(), error);
}

// The tolerance is a millionth of the due time, but at least 1e-6: an event at 3 s fires from
// 2.999997, one at 0.5 s from 0.499999.
bool InputPlayer::time_reached(double game_time, double due) {
  return game_time >= due - 1e-6 * std::max(1.0, due);
}

// Adds to what is already waiting, so several scripts can play at once, each with its own offsets.
// Event @5 with first_frame 100 is due at frame 105.
void InputPlayer::add(const InputScript& script, uint64_t first_frame, double start_time) {
  for (const InputEvent& e : script.events) pending_.push_back({e, first_frame, start_time});
}

void InputPlayer::now(const InputAction& action) { immediate_.push_back(action); }

void InputPlayer::apply(Input& input, const InputAction& a) {
  switch (a.kind) {
    case InputAction::Kind::Press: input.inject_key(a.key, true); break;
    case InputAction::Kind::Release: input.inject_key(a.key, false); break;
    case InputAction::Kind::Tap:
      input.inject_key(a.key, true);
      releases_.push_back({InputAction::Kind::Release, a.key});
      break;
    case InputAction::Kind::Tilt: input.inject_acceleration(a.tilt); break;
    case InputAction::Kind::Touch: input.inject_pointer({a.touch_id, a.position, a.phase}); break;
    case InputAction::Kind::Click: {
      input.inject_pointer({-1, a.position, PointerPhase::Down});
      // The copy keeps the position, so the button goes up where it went down.
      InputAction up = a;
      up.kind = InputAction::Kind::Touch;  // the mouse is pointer -1
      up.touch_id = -1;
      up.phase = PointerPhase::Up;
      releases_.push_back(up);
      break;
    }
  }
}

// Never ends the loop. Within a frame the order is owed releases, immediate actions, then script
// events.
bool InputPlayer::before_frame(Runtime& rt, const FrameInfo& frame) {
  Input& input = rt.input();
  // Releases first: a tap in frame N releases in N+1 even when the script presses it again there
  // (that press then waits a frame inside Input, which keeps one transition per key per frame).
  std::vector<InputAction> releases = std::move(releases_);
  // The list is moved out and emptied before anything is applied, so releases queued by this
  // frame's taps and clicks wait for the next frame. clear is needed because a moved-from vector
  // has no guaranteed content.
  releases_.clear();
  for (const InputAction& a : releases) apply(input, a);

  std::vector<InputAction> immediate = std::move(immediate_);
  immediate_.clear();
  for (const InputAction& a : immediate) apply(input, a);

  // File order among the events due now.
  auto due = [&](const Pending& p) {
    // Uses >= so that an event whose frame has already passed, say in a script added late, fires
    // in the next frame and is not lost.
    if (p.event.when == InputEvent::When::Frame) return frame.index >= p.first_frame + p.event.frame;
    return time_reached(frame.game_time, p.start_time + p.event.seconds);
  };
  // Events not yet due are collected in their old order, which keeps file order for later frames.
  std::vector<Pending> later;
  for (const Pending& p : pending_) {
    if (due(p))
      apply(input, p.event.action);
    else
      later.push_back(p);
  }
  pending_ = std::move(later);
  return true;
}

}  // namespace engine
