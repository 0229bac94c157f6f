/*
 * Checks text input scripts at two levels: how lines become events, and in which frame each event
 * reaches the game. The parse tests compare events with ones built by small helpers, or compare
 * the exact error text. The play tests run a script through the test runner while a probe
 * component copies what it reads from the input in each update, and those copies are then checked
 * frame by frame. Key states are first written out as a short trace, so that a whole run fits in
 * one string.
 */
#include "engine/app/InputScript.h"

#include "engine/app/TestRunner.h"
#include "engine/core/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

InputEvent at_frame(uint64_t f, InputAction a) {
  InputEvent e;
  e.when = InputEvent::When::Frame;
  e.frame = f;
  e.action = a;
  e.line = 1;
  return e;
}
// Starts as an event for frame 0 and switches it to game seconds; the frame number stays 0.
InputEvent at_seconds(double s, InputAction a) {
  InputEvent e = at_frame(0, a);
  e.when = InputEvent::When::Seconds;
  e.seconds = s;
  return e;
}
InputAction key(InputAction::Kind k, KeyCode code) {
  InputAction a;
  a.kind = k;
  a.key = code;
  return a;
}
InputAction tilt(float x, float y, float z) {
  InputAction a;
  a.kind = InputAction::Kind::Tilt;
  a.tilt = {x, y, z};
  return a;
}
InputAction pointer(InputAction::Kind k, int id, float x, float y, PointerPhase p = PointerPhase::Down) {
  InputAction a;
  a.kind = k;
  // Only a touch has an id of its own; a click keeps 0 whatever is passed in, and its phase stays
  // at the default Down.
  a.touch_id = k == InputAction::Kind::Touch ? id : 0;
  a.position = {x, y};
  a.phase = p;
  return a;
}

// A key is given by name or by number (27 is Escape), blanks and tabs may surround the words, and
// a # ends the line's content. The final s marks a time and is not part of the number, so "1e1s"
// is 10 seconds.
TEST(InputScriptParse, GoodLines) {
  using K = InputAction::Kind;
  struct Case {
    const char* line;
    InputEvent expected;
  } cases[] = {
      {"@120 press f", at_frame(120, key(K::Press, KeyCode::F))},
      {"@0 release up", at_frame(0, key(K::Release, KeyCode::UpArrow))},
      {"  @7\ttap   left_shift  ", at_frame(7, key(K::Tap, KeyCode::LeftShift))},
      {"@3 press 27", at_frame(3, key(K::Press, KeyCode::Escape))},
      {"@3 tap F12", at_frame(3, key(K::Tap, KeyCode::F12))},
      {"3.5s press space", at_seconds(3.5, key(K::Press, KeyCode::Space))},
      {"0s release escape # trailing comment", at_seconds(0.0, key(K::Release, KeyCode::Escape))},
      {"1e1s tap c", at_seconds(10.0, key(K::Tap, KeyCode::C))},
      {"@2 tilt 0.5 -1 +0.25", at_frame(2, tilt(0.5f, -1.0f, 0.25f))},
      {"@4 touch 0 100 200.5 down", at_frame(4, pointer(K::Touch, 0, 100, 200.5f, PointerPhase::Down))},
      {"@5 touch 3 1 2 move", at_frame(5, pointer(K::Touch, 3, 1, 2, PointerPhase::Move))},
      {"@6 touch 3 1 2 up", at_frame(6, pointer(K::Touch, 3, 1, 2, PointerPhase::Up))},
      {"2.25s click 640 360", at_seconds(2.25, pointer(K::Click, 0, 640, 360))},
  };
  for (const Case& c : cases) {
    std::string error;
    auto script = InputScript::parse(c.line, "t.txt", &error);
    ASSERT_TRUE(script) << c.line << ": " << error;
    // Must hold before the first event is read below.
    ASSERT_EQ(script->events.size(), 1u) << c.line;
    EXPECT_EQ(script->events[0], c.expected) << c.line;
  }
}

// The shape of the first word picks the message: "-1s" and "nans" end in s and fail as times,
// while "12" has neither @ nor s and gets the message that names both forms. "600" reads as a
// number but matches no key. The count of arguments is reported with the form the action expects.
TEST(InputScriptParse, BadLinesNameFileAndLine) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"@1 press foo", "input.txt:1: unknown key \"foo\""},
      {"@1 press 600", "input.txt:1: unknown key \"600\""},
      {"@x press f", "input.txt:1: bad frame \"@x\" (expected @N with N a whole number)"},
      {"@-1 press f", "input.txt:1: bad frame \"@-1\" (expected @N with N a whole number)"},
      {"-1s press f", "input.txt:1: bad time \"-1s\" (expected game seconds such as 3.5s)"},
      {"nans press f", "input.txt:1: bad time \"nans\" (expected game seconds such as 3.5s)"},
      {"12 press f", "input.txt:1: bad time \"12\" (expected @FRAME or SECONDSs)"},
      {"@1", "input.txt:1: missing action after \"@1\""},
      {"@1 jump", "input.txt:1: unknown action \"jump\" (expected press, release, tap, tilt, touch or click)"},
      {"@1 press", "input.txt:1: press takes 1 argument (KEY), got 0"},
      {"@1 tap f g", "input.txt:1: tap takes 1 argument (KEY), got 2"},
      {"@1 tilt 1 2", "input.txt:1: tilt takes 3 arguments (X Y Z), got 2"},
      {"@1 tilt 1 inf 0", "input.txt:1: bad tilt \"inf\" (expected a number)"},
      {"@1 touch -1 0 0 down", "input.txt:1: bad touch id \"-1\" (expected a whole number)"},
      {"@1 touch 0 0 0 hold", "input.txt:1: bad touch phase \"hold\" (expected down, move or up)"},
      {"@1 touch 0 1,5 0 up", "input.txt:1: bad x \"1,5\" (expected a number)"},
      {"@1 click 10", "input.txt:1: click takes 2 arguments (X Y), got 1"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::parse(c.line, "input.txt", &error)) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
  }
}

TEST(InputScriptParse, CommentsAndBlankLinesKeepLineNumbers) {
  std::string error;
  auto script = InputScript::parse("# a script\n\n@1 press f   # hold\r\n   \n@9 release f\n", "s.txt", &error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->events.size(), 2u);
  EXPECT_EQ(script->events[0].line, 3);
  EXPECT_EQ(script->events[1].line, 5);
  EXPECT_EQ(script->events[1].frame, 9u);

  EXPECT_FALSE(InputScript::parse("# ok\n@1 press f\n\n@2 press nope\n", "s.txt", &error));
  EXPECT_EQ(error, "s.txt:4: unknown key \"nope\"");
}

TEST(InputScriptParse, MissingFileIsNamed) {
  std::string error;
  EXPECT_FALSE(InputScript::load("/nonexistent/dir/input.txt", &error));
  EXPECT_EQ(error, "/nonexistent/dir/input.txt: cannot read the input script");
}

// Records, per frame, what the game's code reads from Input.
class InputProbe : public Component {
 public:
  // Held lasts as long as the key is pressed, while down and up are true only in the frame of the
  // change.
  struct Seen {
    bool down, held, up;
    Vec3 accel;
    std::vector<PointerEvent> pointers;
  };
  std::vector<Seen> frames;
  void update() override {
    Input& in = input();
    // The pointer list is stored by value, so each frame keeps its own events after the input has
    // moved on.
    frames.push_back({in.get_key_down(KeyCode::F), in.get_key(KeyCode::F), in.get_key_up(KeyCode::F),
                      in.acceleration(), in.pointer_events()});
  }
};

struct Played {
  std::vector<InputProbe::Seen> frames;
};

// Plays the script on a fresh runner from its first frame, so script frame N is index N in the
// result.
Played play(const std::string& text, int frames, float dt = 0.02f) {
  TestRunner t(dt);
  auto* probe = t.world().create_object("probe")->add_component<InputProbe>();
  std::string error;
  auto script = InputScript::parse(text, "t.txt", &error);
  // An ASSERT cannot be used in a function that returns a value. A script that does not parse is
  // therefore recorded as a failure, and the frames run without input.
  EXPECT_TRUE(script) << error;
  if (script) t.play(*script);
  t.step(frames);
  // The frames are copied out because the probe goes away with the runner when this function
  // returns.
  return {probe->frames};
}

// "DHU" per frame: D down this frame, H held, U up this frame, '.' for none of them.
std::string key_trace(const Played& p) {
  std::string s;
  for (const auto& f : p.frames) {
    std::string one;
    if (f.down) one += 'D';
    if (f.held) one += 'H';
    if (f.up) one += 'U';
    // Each frame ends with a space, the last one too, so the expected traces need it as well.
    s += (one.empty() ? "." : one) + " ";
  }
  return s;
}

// A timed event fires in the first frame whose game time reaches it, and frame n has the time (n +
// 1) x 0.02 s: 0s fires in frame 0, 0.05s in frame 2. The frame of a press shows both D and H, the
// frame of a release only U.
TEST(InputPlayer, KeyEventsLandInTheirFrames) {
  struct Case {
    const char* script;
    const char* trace;  // frames 0..5
  } cases[] = {
      {"@2 press f\n@4 release f", ". . DH H U . "},
      {"@1 tap f", ". DH U . . . "},
      {"@0 tap f\n@1 tap f", "DH U DH U . . "},  // a re-tap waits for its release frame
      // 0.02f summed five times falls short of 0.1: the event must still fire in frame 4.
      {"0.1s press f", ". . . . DH H "},
      {"0s press f\n0.05s release f", "DH H U . . . "},  // 0.05 is reached in frame 2 (0.06)
      {"@5 release f\n@1 press f", ". DH H H H U "},   // unsorted lines
  };
  for (const Case& c : cases) EXPECT_EQ(key_trace(play(c.script, 6)), c.trace) << c.script;
}

TEST(InputPlayer, TiltTouchAndClick) {
  Played p = play("@1 tilt 0.5 -0.5 0\n@2 touch 4 10 20 down\n@3 touch 4 11 21 move\n@3 click 5 6\n", 6);
  ASSERT_EQ(p.frames.size(), 6u);
  // The value before any tilt. A tilt then holds until another replaces it, so the one set in
  // frame 1 is still read in frame 5.
  EXPECT_EQ(p.frames[0].accel, Vec3(0, -1, 0));
  EXPECT_EQ(p.frames[1].accel, Vec3(0.5f, -0.5f, 0));
  EXPECT_EQ(p.frames[5].accel, Vec3(0.5f, -0.5f, 0));

  ASSERT_EQ(p.frames[2].pointers.size(), 1u);
  EXPECT_EQ(p.frames[2].pointers[0].id, 4);
  EXPECT_EQ(p.frames[2].pointers[0].phase, PointerPhase::Down);
  EXPECT_EQ(p.frames[2].pointers[0].position, Vec2(10, 20));

  // Frame 3: the touch moves and the mouse goes down, in file order; frame 4: the mouse goes up.
  ASSERT_EQ(p.frames[3].pointers.size(), 2u);
  EXPECT_EQ(p.frames[3].pointers[0].phase, PointerPhase::Move);
  // The mouse reports as pointer -1, which cannot clash with a touch, since the parser refuses
  // negative touch ids.
  EXPECT_EQ(p.frames[3].pointers[1].id, -1);
  EXPECT_EQ(p.frames[3].pointers[1].phase, PointerPhase::Down);
  // One click line yields two events, the release coming a frame after the press at the same
  // position.
  ASSERT_EQ(p.frames[4].pointers.size(), 1u);
  EXPECT_EQ(p.frames[4].pointers[0].id, -1);
  EXPECT_EQ(p.frames[4].pointers[0].phase, PointerPhase::Up);
  EXPECT_EQ(p.frames[4].pointers[0].position, Vec2(5, 6));
  EXPECT_TRUE(p.frames[5].pointers.empty());
}

TEST(InputPlayer, ScriptsCountFromWhenTheyArePlayed) {
  TestRunner t;
  auto* probe = t.world().create_object("probe")->add_component<InputProbe>();
  t.step(10);
  auto script = InputScript::parse("@1 press f\n0.1s release f", "t.txt");
  ASSERT_TRUE(script);
  t.play(*script);
  // Adds indexes 10 to 16, which are frames 0 to 6 of the script.
  t.step(7);
  ASSERT_EQ(probe->frames.size(), 17u);
  // Frame 0 of the script, one before the press is due.
  EXPECT_FALSE(probe->frames[10].held);
  EXPECT_TRUE(probe->frames[11].down);   // @1 after the 10 frames already run
  EXPECT_TRUE(probe->frames[13].held);
  EXPECT_TRUE(probe->frames[14].up);     // 0.1 s after the script began: the fifth frame, index 14
}

}  // namespace
