#pragma once
// Input as the game reads it: keys held, pressed and released this frame, the named axes
// "Vertical" and "Horizontal", the accelerometer, and the pointers (mouse and touches) that the UI
// event system turns into pointer events. The window layer (SDL) and tests feed it through the
// `inject_*` calls; injected events take effect at the next `begin_frame`, so a frame sees one
// consistent state.

#include "engine/core/Math.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Key codes: a lower-case letter or digit is its ASCII code; the rest follow the classic table.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
};
inline constexpr int kKeyCodeCount = 512;

// Key names for scripts and data: "f", "space", "escape", "left_shift", "up", "f12", ... or a number.
std::optional<KeyCode> key_from_name(std::string_view name);
std::string key_name(KeyCode key);

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
  int id = 0;             // -1 for the mouse, 0.. for touches
  Vec2 position{0};       // screen pixels, origin bottom-left
  PointerPhase phase = PointerPhase::Down;
};

// One named axis driven by keys, with the classic smoothing: toward the pressed direction at
// `sensitivity` units per second, back to 0 at `gravity` per second, jumping to 0 first when the
// opposite direction is pressed (`snap`). An analog source (a stick) overrides when it is larger.
struct AxisSetup {
  std::string name;
  std::vector<KeyCode> positive, negative;
  float gravity = 3.0f;
  float sensitivity = 3.0f;
  float dead = 0.001f;
  bool snap = true;
};

class Input {
 public:
  Input();

  // State for the current frame.
  bool get_key(KeyCode k) const;
  bool get_key_down(KeyCode k) const;
  bool get_key_up(KeyCode k) const;
  bool any_key() const;
  bool any_key_down() const;
  // Smoothed value in -1..1; 0 for an unknown axis.
  float get_axis(std::string_view name) const;
  // -1, 0 or 1 from the keys (or the analog value), unsmoothed.
  float get_axis_raw(std::string_view name) const;
  // Device acceleration in g; (0, -1, 0) for a device lying flat, screen up.
  Vec3 acceleration() const { return acceleration_; }
  // Pointer events of this frame, in arrival order; the UI event system consumes them.
  const std::vector<PointerEvent>& pointer_events() const { return frame_pointers_; }
  // Where each held pointer is now.
  const std::vector<PointerEvent>& held_pointers() const { return held_pointers_; }
  Vec2 mouse_position() const { return mouse_position_; }

  // Feeding.
  void inject_key(KeyCode k, bool down);
  void inject_pointer(const PointerEvent& e);
  void inject_acceleration(const Vec3& g) { pending_acceleration_ = g; }
  // Analog axis value from a controller, -1..1; 0 releases it to the keys.
  void inject_analog_axis(std::string_view name, float value);
  // Releases every key and pointer (window focus lost, scene tests).
  void reset();

  // Advances one frame: applies the injected events and smooths the axes over dt (unscaled).
  void begin_frame(float unscaled_dt);

  std::vector<AxisSetup>& axes() { return axes_; }

 private:
  struct AxisState {
    float value = 0;
    float analog = 0;
  };
  struct KeyEvent {
    KeyCode key;
    bool down;
  };
  const AxisSetup* find_axis(std::string_view name, size_t* index = nullptr) const;
  float raw_from_keys(const AxisSetup& a) const;

  std::array<bool, kKeyCodeCount> held_{};
  std::array<bool, kKeyCodeCount> down_{};
  std::array<bool, kKeyCodeCount> up_{};
  std::vector<KeyEvent> pending_keys_;
  std::vector<PointerEvent> pending_pointers_;
  std::vector<PointerEvent> frame_pointers_;
  std::vector<PointerEvent> held_pointers_;
  Vec3 acceleration_{0, -1, 0};
  std::optional<Vec3> pending_acceleration_;
  Vec2 mouse_position_{0};
  std::vector<AxisSetup> axes_;
  std::vector<AxisState> axis_state_;
};

}  // namespace engine
