#pragma once
// Scripted input: a text file of timed input events, played into a run by an InputPlayer.
//
// One event a line; '#' starts a comment; blank lines are ignored:
//
//   AT ACTION ARGS
//
//   AT      @120   the frame with index 120 (the first frame of the run is @0)
//           3.5s   the first frame whose game time (scaled seconds) reaches 3.5
//   ACTION  press KEY            held until released
//           release KEY
//           tap KEY              down in that frame, up in the next
//           tilt X Y Z           accelerometer, in g
//           touch ID X Y PHASE   touch pointer ID (0 or more) at screen pixels X Y, origin
//                                bottom-left; PHASE is down, move or up
//           click X Y            mouse button down in that frame, up in the next
//   KEY     a key name as engine::key_from_name reads it ("f", "up", "space", "left_shift",
//           "f12", ...) or a key code
//
// Events due in the same frame are applied in file order. Lines need not be sorted.
//
// Errors name the file and the line: `input.txt:7: unknown key "foo"`.

#include "engine/app/Game.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct InputAction {
  enum class Kind { Press, Release, Tap, Tilt, Touch, Click };
  Kind kind = Kind::Press;
  KeyCode key = KeyCode::None;               // press, release, tap
  Vec3 tilt{0.0f};                           // tilt, in g
  int touch_id = 0;                          // touch
  Vec2 position{0.0f};                       // touch, click: screen pixels, origin bottom-left
  PointerPhase phase = PointerPhase::Down;   // touch

  bool operator==(const InputAction&) const = default;
};

struct InputEvent {
  enum class When { Frame, Seconds };
  When when = When::Frame;
  uint64_t frame = 0;     // When::Frame: frame index
  double seconds = 0.0;   // When::Seconds: game seconds
  InputAction action;
  int line = 0;           // 1-based line in the script, for messages

  bool operator==(const InputEvent&) const = default;
};

struct InputScript {
  std::vector<InputEvent> events;

  // Parses a whole script. On the first bad line returns nothing and sets *error to
  // "<origin>:<line>: <what is wrong>".
  static std::optional<InputScript> parse(std::string_view text, std::string_view origin,
                                          std::string* error = nullptr);
  // Reads and parses a file; the file name is the origin in messages.
  static std::optional<InputScript> load(const std::filesystem::path& file, std::string* error = nullptr);
};

// Applies input actions to a runtime's Input at the right frames. Scripts are timed from the
// frame and game time at which they are added; actions pushed with `now` go into the next frame
// that runs. The two-frame actions (tap, click) release in the frame after they pressed.
class InputPlayer final : public LoopHook {
 public:
  // Schedules `script` with frame @0 = `first_frame` and 0s = `start_time` game seconds.
  void add(const InputScript& script, uint64_t first_frame = 0, double start_time = 0.0);
  // Applies `action` in the next frame.
  void now(const InputAction& action);
  // True when nothing is left to apply.
  bool finished() const { return pending_.empty() && releases_.empty() && immediate_.empty(); }

  bool before_frame(Runtime& rt, const FrameInfo& frame) override;

  // The frame at or after which a seconds-timed event fires: its game time reaches the event's
  // time, with a tolerance for the rounding of summed float frame times (0.02f is a little less
  // than 0.02, so 150 of them fall short of 3 by about 1e-7).
  static bool time_reached(double game_time, double due);

 private:
  struct Pending {
    InputEvent event;
    uint64_t first_frame;
    double start_time;
  };
  void apply(Input& input, const InputAction& a);

  std::vector<Pending> pending_;
  std::vector<InputAction> immediate_;
  std::vector<InputAction> releases_;  // second halves of taps and clicks, for the next frame
};

}  // namespace engine
