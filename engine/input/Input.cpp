/*
 * Turns queued key and pointer events into one consistent state per frame, and key state into
 * smoothed axis values. The inject calls and reset append to the pending lists; begin_frame drains
 * them into the held, down and up tables and the pointer lists, then moves each axis towards what
 * its held keys ask for. The getters only read that result, so begin_frame must run once per frame
 * before them. axis_state_ runs parallel to axes_ by index, and the free functions at the top
 * translate between key names and codes.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

struct KeyNameEntry {
  const char* name;
  KeyCode key;
};
// Several names may share a key. key_name returns the first match, so the preferred spelling must
// come first: Return gives "return", not "enter".
const KeyNameEntry kNames[] = {
    {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab},         {"return", KeyCode::Return},
    {"enter", KeyCode::Return},        {"escape", KeyCode::Escape},   {"esc", KeyCode::Escape},
    {"space", KeyCode::Space},         {"delete", KeyCode::Delete},   {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},      {"right", KeyCode::RightArrow}, {"left", KeyCode::LeftArrow},
    {"left_shift", KeyCode::LeftShift}, {"right_shift", KeyCode::RightShift},
    {"left_ctrl", KeyCode::LeftControl}, {"right_ctrl", KeyCode::RightControl},
    {"left_alt", KeyCode::LeftAlt},    {"right_alt", KeyCode::RightAlt},
};

// Out-of-range codes fall back to slot 0 (None). begin_frame never sets that slot, so such keys
// read as not held instead of indexing outside the arrays.
int idx(KeyCode k) {
  int i = static_cast<int>(k);
  return (i >= 0 && i < kKeyCodeCount) ? i : 0;
}

}  // namespace

std::optional<KeyCode> key_from_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // Single characters are settled before numbers, so "5" means the digit key (code 53), not key
  // code 5.
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return KeyCode(int(c));
  }
  for (const auto& e : kNames)
    if (name == e.name) return e.key;
  if ((name[0] == 'f' || name[0] == 'F') && name.size() <= 3) {
    int n = 0;
    auto r = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    // The whole rest must be a number in 1..12: "f12" gives 282 + 12 - 1 = 293, while "f13" falls
    // through and ends as no key.
    if (r.ec == std::errc() && r.ptr == name.data() + name.size() && n >= 1 && n <= 12)
      return KeyCode(int(KeyCode::F1) + n - 1);
  }
  int code = 0;
  auto r = std::from_chars(name.data(), name.data() + name.size(), code);
  if (r.ec == std::errc() && r.ptr == name.data() + name.size() && code > 0 && code < kKeyCodeCount)
    return KeyCode(code);
  return std::nullopt;
}

std::string key_name(KeyCode key) {
  int i = static_cast<int>(key);
  if ((i >= 'a' && i <= 'z') || (i >= '0' && i <= '9')) return std::string(1, char(i));
  for (const auto& e : kNames)
    if (e.key == key) return e.name;
  if (i >= int(KeyCode::F1) && i <= int(KeyCode::F12)) return "f" + std::to_string(i - int(KeyCode::F1) + 1);
  // Keys without a name become their decimal code, which key_from_name can parse: 300 gives "300"
  // and back.
  return std::to_string(i);
}

Input::Input() {
  axes_.push_back({"Vertical", {KeyCode::UpArrow, KeyCode::W}, {KeyCode::DownArrow, KeyCode::S}});
  axes_.push_back({"Horizontal", {KeyCode::RightArrow, KeyCode::D}, {KeyCode::LeftArrow, KeyCode::A}});
  axis_state_.resize(axes_.size());
}

bool Input::get_key(KeyCode k) const { return held_[idx(k)]; }
bool Input::get_key_down(KeyCode k) const { return down_[idx(k)]; }
bool Input::get_key_up(KeyCode k) const { return up_[idx(k)]; }
bool Input::any_key() const { return std::find(held_.begin() + 1, held_.end(), true) != held_.end(); }
bool Input::any_key_down() const { return std::find(down_.begin() + 1, down_.end(), true) != down_.end(); }

const AxisSetup* Input::find_axis(std::string_view name, size_t* index) const {
  for (size_t i = 0; i < axes_.size(); ++i)
    if (axes_[i].name == name) {
      if (index) *index = i;
      return &axes_[i];
    }
  return nullptr;
}

float Input::raw_from_keys(const AxisSetup& a) const {
  bool pos = std::any_of(a.positive.begin(), a.positive.end(), [&](KeyCode k) { return held_[idx(k)]; });
  bool neg = std::any_of(a.negative.begin(), a.negative.end(), [&](KeyCode k) { return held_[idx(k)]; });
  // Opposite directions held together cancel to 0, which begin_frame treats like no key held.
  return float(pos) - float(neg);
}

float Input::get_axis(std::string_view name) const {
  size_t i = 0;
  // axes() lets callers add axes, so one added since the last resize has no state yet and reads 0.
  if (!find_axis(name, &i) || i >= axis_state_.size()) return 0.0f;
  const AxisState& s = axis_state_[i];
  // The larger magnitude wins and a tie goes to the keys: analog -0.8 beats a key value of 0.5.
  return std::fabs(s.analog) > std::fabs(s.value) ? s.analog : s.value;
}

float Input::get_axis_raw(std::string_view name) const {
  size_t i = 0;
  const AxisSetup* a = find_axis(name, &i);
  if (!a || i >= axis_state_.size()) return 0.0f;
  float k = raw_from_keys(*a);
  float an = axis_state_[i].analog;
  return std::fabs(an) > std::fabs(k) ? an : k;
}

void Input::inject_key(KeyCode k, bool down) { pending_keys_.push_back({k, down}); }
void Input::inject_pointer(const PointerEvent& e) { pending_pointers_.push_back(e); }

void Input::inject_analog_axis(std::string_view name, float value) {
  size_t i = 0;
  if (!find_axis(name, &i)) return;
  if (axis_state_.size() < axes_.size()) axis_state_.resize(axes_.size());
  axis_state_[i].analog = std::clamp(value, -1.0f, 1.0f);
}

// Queues releases instead of clearing the tables, so the next begin_frame reports them as ordinary
// key-up and pointer Up events, the latter at each pointer's last position.
void Input::reset() {
  for (int i = 0; i < kKeyCodeCount; ++i)
    if (held_[i]) pending_keys_.push_back({KeyCode(i), false});
  for (const PointerEvent& p : held_pointers_) pending_pointers_.push_back({p.id, p.position, PointerPhase::Up});
}

void Input::begin_frame(float dt) {
  down_.fill(false);
  up_.fill(false);
  // A key pressed and released between two frames still reads as down in this frame and up in the
  // next; so only the first transition per key is applied now, the rest wait a frame.
  std::vector<KeyEvent> later;
  std::array<bool, kKeyCodeCount> touched{};
  for (const KeyEvent& e : pending_keys_) {
    int i = idx(e.key);
    if (i == 0) continue;
    // Once a key has changed this frame, its remaining events wait in order. Down, up, down takes
    // three frames to play out.
    if (touched[i]) {
      later.push_back(e);
      continue;
    }
    // A repeated down for a held key, or an up for a released one, matches neither branch and is
    // dropped without using up the key's one change.
    if (e.down && !held_[i]) {
      held_[i] = true;
      down_[i] = true;
      touched[i] = true;
    } else if (!e.down && held_[i]) {
      held_[i] = false;
      up_[i] = true;
      touched[i] = true;
    }
  }
  pending_keys_ = std::move(later);

  frame_pointers_ = std::move(pending_pointers_);
  // A moved-from vector has unspecified contents, so it is cleared before new events are queued.
  pending_pointers_.clear();
  for (const PointerEvent& e : frame_pointers_) {
    if (e.id < 0) mouse_position_ = e.position;
    auto it = std::find_if(held_pointers_.begin(), held_pointers_.end(), [&](const PointerEvent& p) { return p.id == e.id; });
    if (e.phase == PointerPhase::Up) {
      if (it != held_pointers_.end()) held_pointers_.erase(it);
    } else if (it != held_pointers_.end()) {
      // A Move, or a second Down, only updates a pointer already held; a Move of an unheld
      // pointer, such as a hovering mouse, adds no entry.
      it->position = e.position;
    } else if (e.phase == PointerPhase::Down) {
      held_pointers_.push_back(e);
    }
  }
  if (pending_acceleration_) {
    acceleration_ = *pending_acceleration_;
    pending_acceleration_.reset();
  }

  if (axis_state_.size() < axes_.size()) axis_state_.resize(axes_.size());
  for (size_t i = 0; i < axes_.size(); ++i) {
    const AxisSetup& a = axes_[i];
    AxisState& s = axis_state_[i];
    float target = raw_from_keys(a);
    if (target != 0.0f) {
      // With snap, sensitivity 3 and dt 0.1, reversing from 0.9 drops to 0 and ends the frame at
      // -0.3; without snap it would reach only 0.6.
      if (a.snap && s.value * target < 0.0f) s.value = 0.0f;
      s.value = math::move_towards(s.value, target, a.sensitivity * dt);
    } else {
      s.value = math::move_towards(s.value, 0.0f, a.gravity * dt);
    }
    if (std::fabs(s.value) < a.dead) s.value = 0.0f;
  }
}

}  // namespace engine
