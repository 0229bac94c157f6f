// When routine waits resume, and what ends a routine.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using namespace coretest;

namespace {

class Routines : public RecordedRuntimeTest {};

// Writes the frame number once, after the wait. The caller's int starts at 0, so a 0 at the end
// means the routine never resumed. The int must outlive the routine.
Routine wait_then_note(float seconds, int* resumed_in) {
  co_await wait_seconds(seconds);
  *resumed_in = int(engine::time().frame_count());
}

struct SecondsCase {
  const char* name;
  float seconds;
  int start_in;               // 0: before the first frame; k: in the update of frame k
  std::vector<float> scales;  // time scale of each frame (frame time 0.02 s)
  int resumes_in;             // frame of the routine phase that resumes it; 0: never
};
// gtest prints the parameter through this overload, so a failure shows the case name and not the
// raw bytes of the struct.
void PrintTo(const SecondsCase& c, std::ostream* os) { *os << c.name; }

class SecondsWaits : public Routines, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SecondsWaits, ResumeInTheFirstFrameAtOrPastExpiry) {
  const SecondsCase& c = GetParam();
  int resumed_in = 0;
  // Used from two places: directly before the first frame, or from the host's update. Frames count
  // from 1, so with start_in 0 the check in the hook is never true and the routine cannot start
  // twice.
  auto begin = [&](Recorder& r) { r.start_routine(wait_then_note(c.seconds, &resumed_in)); };
  Recorder* host = recorder(rt->world().create_object("host"), "host", on("update", [&](Recorder& r) {
                              if (int(engine::time().frame_count()) == c.start_in) begin(r);
                            }, false));
  if (c.start_in == 0) begin(*host);
  for (float scale : c.scales) {
    rt->time().set_time_scale(scale);
    rt->frame(0.02f);
  }
  EXPECT_EQ(resumed_in, c.resumes_in);
}

// Expiry is the game time at the start plus the wait, compared inclusively. With 0.03 s and scales
// 1, 0, 0, 0, 1 the time runs 0.02, 0.02, 0.02, 0.02, 0.04, so frame 5 resumes it. Begun in frame
// 2 at time 0.04, a 0.02 s wait expires at 0.06, which is frame 3. A zero wait begun in an update
// has expired already, yet resumes only in the next frame.
const SecondsCase kSeconds[] = {
    {"zero_means_next_frame", 0.0f, 0, {1, 1}, 1},
    {"zero_from_update_is_not_this_frame", 0.0f, 1, {1, 1, 1}, 2},
    {"shorter_than_a_frame_is_next_frame", 0.01f, 0, {1, 1}, 1},
    {"exact_expiry_resumes_that_frame", 0.04f, 0, {1, 1, 1}, 2},
    {"between_frames_resumes_after", 0.05f, 0, {1, 1, 1, 1}, 3},
    {"counted_from_the_time_it_began", 0.02f, 2, {1, 1, 1, 1}, 3},
    {"frozen_at_time_scale_zero", 0.03f, 0, {1, 0, 0, 0, 1, 1}, 5},
    {"zero_seconds_still_resumes_when_paused", 0.0f, 0, {0, 0}, 1},
    {"faster_at_time_scale_two", 0.07f, 0, {2, 2, 2}, 2},
    {"slower_at_half_speed", 0.025f, 0, {0.5f, 0.5f, 0.5f, 0.5f}, 3},
    {"not_before_it_expires", 1.0f, 0, {1, 1, 1, 1, 1}, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, SecondsWaits, ::testing::ValuesIn(kSeconds),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Wait { NextFrame, EndOfFrame, Seconds0, ChainedEndOfFrame };

// One routine for all the kinds, so the resume is logged the same way whichever wait ran. The
// chained case logs its first resume separately, to show that the second wait does not complete in
// the same frame.
Routine wait_kind(Wait w) {
  switch (w) {
    case Wait::NextFrame: co_await next_frame(); break;
    case Wait::EndOfFrame: co_await end_of_frame(); break;
    case Wait::Seconds0: co_await wait_seconds(0.0f); break;
    case Wait::ChainedEndOfFrame:
      co_await end_of_frame();
      journal().push_back("first resume");
      co_await end_of_frame();
      break;
  }
  journal().push_back("resumed in " + std::to_string(engine::time().frame_count()));
}

struct FrameWaitCase {
  const char* name;
  Wait wait;
  const char* started_in;  // "update" or "late" of frame 1
  float scale;
  Lines expected;
};
void PrintTo(const FrameWaitCase& c, std::ostream* os) { *os << c.name; }

class FrameWaits : public Routines, public ::testing::WithParamInterface<FrameWaitCase> {};

TEST_P(FrameWaits, ResumeAtTheirPointOfTheFrame) {
  const FrameWaitCase& c = GetParam();
  // The routine is started in frame 1 only; the expected lists hold a single final resume over the
  // two frames.
  recorder(rt->world().create_object("a"), "a", on(c.started_in, [&](Recorder& r) { r.start_routine(wait_kind(c.wait)); }));
  rt->time().set_time_scale(c.scale);
  journal().clear();
  rt->frame(0.02f);
  rt->frame(0.02f);
  EXPECT_EQ(only({"update", "late", "render", "end_frame", "resumed", "first"}), c.expected);
}

// The rows show two resume points: end_of_frame lies between render and end_frame, next_frame and
// a zero wait between update and late update. A next_frame wait from frame 1 resumes in frame 2
// whether it began in update, before that point, or in late update, after it. Time scale 0 moves
// neither point.
const FrameWaitCase kFrameWaits[] = {
    {"end_of_frame_after_render_of_this_frame", Wait::EndOfFrame, "update", 1,
     {"update a", "late a", "render", "resumed in 1", "end_frame", "update a", "late a", "render", "end_frame"}},
    {"end_of_frame_also_when_paused", Wait::EndOfFrame, "late", 0,
     {"update a", "late a", "render", "resumed in 1", "end_frame", "update a", "late a", "render", "end_frame"}},
    {"end_of_frame_twice_is_the_next_frame", Wait::ChainedEndOfFrame, "update", 1,
     {"update a", "late a", "render", "first resume", "end_frame", "update a", "late a", "render", "resumed in 2",
      "end_frame"}},
    {"next_frame_after_the_updates_of_the_next_frame", Wait::NextFrame, "update", 1,
     {"update a", "late a", "render", "end_frame", "update a", "resumed in 2", "late a", "render", "end_frame"}},
    {"next_frame_also_when_paused", Wait::NextFrame, "late", 0,
     {"update a", "late a", "render", "end_frame", "update a", "resumed in 2", "late a", "render", "end_frame"}},
    {"zero_seconds_from_late_update_is_next_frame", Wait::Seconds0, "late", 1,
     {"update a", "late a", "render", "end_frame", "update a", "resumed in 2", "late a", "render", "end_frame"}},
};

INSTANTIATE_TEST_SUITE_P(Table, FrameWaits, ::testing::ValuesIn(kFrameWaits),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs every frame until ended; holds `token` so the test sees when its frame is released.
Routine ticking(int* ticks, std::shared_ptr<int> token) {
  for (;;) {
    // Waits before counting, so the frame that starts the routine adds no tick.
    co_await next_frame();
    ++*ticks;
    (void)token;
  }
}

struct EndingCase {
  const char* name;
  // On the scene below: parent > host (with the host component), and a separate starter object
  // whose component started the routine on the host component.
  std::function<void(World&, Object* parent, Object* host, Object* starter)> action;
  bool ends;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class RoutineEnding : public Routines, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RoutineEnding, EndsWithItsObjectNotWithItsComponent) {
  World& w = rt->world();
  Object* parent = w.create_object("parent");
  Object* host = w.create_object("host", parent);
  Object* starter = w.create_object("starter");
  Recorder* on_host = recorder(host, "host");
  int ticks = 0;
  // One owner is the test, the other the routine's frame, which keeps its parameter until it is
  // destroyed. A count back at 1 thus proves the frame was freed and not merely left suspended.
  auto token = std::make_shared<int>(0);
  // The starter's code starts the routine on the host's component (an overlay effect, say).
  recorder(starter, "starter", on("start", [&](Recorder&) { on_host->start_routine(ticking(&ticks, token)); }));
  // The first frame runs the starter's start and so begins the routine; the second gives its first
  // tick. The two frames after the action bring ticks to 3 if the routine survives.
  rt->frame(0.02f);
  rt->frame(0.02f);
  ASSERT_EQ(ticks, 1);
  GetParam().action(w, parent, host, starter);
  rt->frame(0.02f);
  rt->frame(0.02f);
  EXPECT_EQ(ticks, GetParam().ends ? 1 : 3);
  // An ended routine's frame is gone, and with it what it held.
  EXPECT_EQ(token.use_count(), GetParam().ends ? 1 : 2);
}

const EndingCase kEndings[] = {
    {"host_deactivated", [](World&, Object*, Object* host, Object*) { host->set_active(false); }, true},
    {"host_deactivated_and_reactivated_at_once",
     [](World&, Object*, Object* host, Object*) {
       // No frame runs between the two calls, so this case would fail if a routine ended only when
       // a frame found its object inactive.
       host->set_active(false);
       host->set_active(true);
     },
     true},
    {"parent_deactivated", [](World&, Object* parent, Object*, Object*) { parent->set_active(false); }, true},
    {"host_destroyed", [](World& w, Object*, Object* host, Object*) { w.destroy(host); }, true},
    {"parent_destroyed", [](World& w, Object* parent, Object*, Object*) { w.destroy(parent); }, true},
    {"host_component_disabled",
     [](World&, Object*, Object* host, Object*) { host->get_component<Recorder>()->set_enabled(false); }, false},
    {"starter_deactivated", [](World&, Object*, Object*, Object* starter) { starter->set_active(false); }, false},
    {"starter_destroyed", [](World& w, Object*, Object*, Object* starter) { w.destroy(starter); }, false},
    {"sibling_deactivated",
     [](World& w, Object* parent, Object*, Object*) { w.create_object("sibling", parent)->set_active(false); }, false},
};

INSTANTIATE_TEST_SUITE_P(Table, RoutineEnding, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// After the destroy c is not used, and the counter belongs to the test, so the rest of the step
// touches nothing of the object. The first increment runs; the second never does, because the
// routine ends at the wait between them.
Routine destroy_own_object(Component& c, int* after) {
  co_await next_frame();
  c.world().destroy(&c.object());
  ++*after;  // the rest of this step still runs
  co_await next_frame();
  ++*after;
}

TEST_F(Routines, ARoutineThatDestroysItsOwnObjectEndsCleanly) {
  Recorder* r = recorder(rt->world().create_object("o"), "o");
  int after = 0;
  r->start_routine(destroy_own_object(*r, &after));
  rt->frame(0.02f);
  rt->frame(0.02f);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(rt->routines().live_count(), 0u);
  EXPECT_TRUE(rt->world().roots().empty());
}

TEST_F(Routines, StartRunsAtOnceUpToTheFirstWaitAndNotOnAnInactiveObject) {
  Object* o = rt->world().create_object("o");
  Recorder* r = recorder(o, "o");
  int resumed = 0;
  // Captures nothing and takes the pointer as a parameter: parameters are copied into the
  // coroutine frame, while captures stay in the closure object and would dangle if it died before
  // the routine.
  auto body = [](int* resumed_in) -> Routine {
    journal().push_back("ran to the wait");
    co_await next_frame();
    *resumed_in = int(engine::time().frame_count());
  };
  journal().clear();
  EXPECT_TRUE(static_cast<bool>(r->start_routine(body(&resumed))));
  EXPECT_EQ(journal(), Lines{"ran to the wait"});
  o->set_active(false);
  journal().clear();
  // Starting on an inactive object gives an empty handle, and not even the code before the first
  // wait runs.
  EXPECT_FALSE(static_cast<bool>(r->start_routine(body(&resumed))));
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(rt->routines().live_count(), 1u);  // the first, which the deactivation ends at its next check
  rt->frame(0.02f);
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(rt->routines().live_count(), 0u);
}

}  // namespace
