/*
 * Runs the game loop on a fake clock, so that pacing is checked without real waiting, and then the
 * test runner that steps frames by hand and loads scenes. A component spends fake time in its
 * update and records the frame time it reads, while the loop's sleeps push the same clock forward;
 * in real-time runs a recorded frame time is therefore the work plus the sleep of the frame
 * before. Hooks show how a run ends and which game time a frame is announced with. The scene
 * document tests are built only with OFFROAD_HAVE_DATA.
 */
#include "engine/app/Game.h"

#include "engine/app/TestRunner.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <vector>

using namespace engine;

namespace {

// Real time that passes only when the loop sleeps or a frame "works".
class FakeClock final : public Clock {
 public:
  double t = 100.0;
  int sleeps = 0;
  double now() override { return t; }
  void sleep_until(double deadline) override {
    // A deadline already behind the clock neither turns time back nor counts, so sleeps holds real
    // waits only.
    if (deadline > t) {
      t = deadline;
      ++sleeps;
    }
  }
};

// Costs `work` seconds of the fake clock per frame (one frame may cost more) and records the
// frame times the game reads.
class Worker : public Component {
 public:
  // Not owned. It may stay null, as in the test runner tests, and then an update costs no fake
  // time.
  FakeClock* clock = nullptr;
  double work = 0.0;
  // Frame indexes start at 0, so -1 here and in quit_at matches no frame and leaves the feature
  // off.
  int stall_at = -1;
  double stall = 0.0;
  std::vector<float> dts;
  int fixed_steps = 0;
  int quit_at = -1;
  void update() override {
    dts.push_back(time().unscaled_delta_time());
    // This frame's entry is already in dts, so size - 1 is the index of the current frame. The
    // stall replaces the normal work of that frame and is not added to it.
    if (clock) clock->t += (int(dts.size()) - 1 == stall_at) ? stall : work;
    if (int(dts.size()) - 1 == quit_at) app().quit();
  }
  void fixed_update() override { ++fixed_steps; }
};

// The game owns the clock and the world the worker lives in, so both raw pointers are good only as
// long as game is.
struct Loop {
  FakeClock* clock;
  std::unique_ptr<Game> game;
  Worker* worker;
};
Loop make_loop(int target_fps, double work) {
  auto clock = std::make_unique<FakeClock>();
  // Taken before the move below, after which clock is null.
  FakeClock* c = clock.get();
  auto game = std::make_unique<Game>(std::move(clock));
  game->runtime().time().set_target_frame_rate(target_fps);
  Worker* w = game->runtime().world().create_object("w")->add_component<Worker>();
  w->clock = c;
  w->work = work;
  return {c, std::move(game), w};
}

TEST(GameLoop, FixedFrameTimeRunsExactFramesUnthrottled) {
  // At 30 frames a second, 1 ms of work would leave about 32 ms to sleep in each frame, so a count
  // of zero sleeps shows that the target was ignored.
  Loop l = make_loop(30, 0.001);
  LoopOptions o;
  o.fixed_dt = 0.04f;
  o.frames = 25;
  EXPECT_EQ(l.game->run(o), 25u);
  EXPECT_EQ(l.game->frames_run(), 25u);
  EXPECT_EQ(l.clock->sleeps, 0);  // the frame-rate target does not apply
  for (float dt : l.worker->dts) EXPECT_EQ(dt, 0.04f);
  // 25 x 0.04 s = 1 s. The tolerance is there because 0.04f is not exactly 0.04.
  EXPECT_NEAR(l.game->runtime().time().time_as_double(), 1.0, 1e-6);
  EXPECT_EQ(l.worker->fixed_steps, 50);  // two 0.02 s physics steps per frame
}

TEST(GameLoop, RealTimeFollowsTheFrameRateTarget) {
  struct Case {
    int target;
    double work;
    float expected_dt;  // of every frame after the first
    // The first frame has no earlier one to measure. With a target it gets the target's period
    // (1/50 = 0.02, 1/100 = 0.01), without one the loop's constant.
    float first_dt;
  } cases[] = {
      {50, 0.005, 0.02f, 0.02f},                       // sleeps the rest of each 20 ms
      {-1, 0.005, 0.005f, Game::first_frame_dt},      // unthrottled: the work time
      {100, 0.025, 0.025f, 0.01f},                    // slower than the target: no sleep
  };
  for (const Case& c : cases) {
    Loop l = make_loop(c.target, c.work);
    LoopOptions o;
    o.frames = 10;
    EXPECT_EQ(l.game->run(o), 10u);
    ASSERT_EQ(l.worker->dts.size(), 10u);
    EXPECT_FLOAT_EQ(l.worker->dts[0], c.first_dt) << c.target;
    for (size_t i = 1; i < l.worker->dts.size(); ++i)
      EXPECT_NEAR(l.worker->dts[i], c.expected_dt, 1e-6) << "target " << c.target << " frame " << i;
  }
}

// The 0.2 s stall is as long as ten 0.02 s frames. A loop that held on to its old deadlines would
// run the next frames without sleep, at 0.005 s each, until it had caught up; here the deadline
// starts afresh and frames 5 to 7 are back at 0.02 s.
TEST(GameLoop, AStallIsNotMadeUpWithRushedFrames) {
  Loop l = make_loop(50, 0.005);
  l.worker->stall_at = 3;
  l.worker->stall = 0.2;
  LoopOptions o;
  o.frames = 8;
  l.game->run(o);
  ASSERT_EQ(l.worker->dts.size(), 8u);
  EXPECT_NEAR(l.worker->dts[4], 0.2, 1e-6);  // the frame after the stall measures it
  for (size_t i = 5; i < 8; ++i) EXPECT_NEAR(l.worker->dts[i], 0.02, 1e-6) << i;
}

TEST(GameLoop, EndsOnQuitHookOrStop) {
  {
    Loop l = make_loop(-1, 0.0);
    l.worker->quit_at = 3;
    LoopOptions o;
    o.fixed_dt = 0.02f;
    EXPECT_EQ(l.game->run(o), 4u);  // the quitting frame completes
  }
  {
    struct StopAt : LoopHook {
      uint64_t at;
      std::vector<uint64_t> after;
      // Returning false ends the run before that frame starts: with at = 5, frames 0 to 4 run, and
      // frame 5 is neither counted nor passed to after_frame.
      bool before_frame(Runtime&, const FrameInfo& f) override { return f.index < at; }
      void after_frame(Runtime&, const FrameInfo& f) override { after.push_back(f.index); }
    } hook;
    // The field has no initial value, so it must be set before the run reads it.
    hook.at = 5;
    Loop l = make_loop(-1, 0.0);
    l.game->add_hook(hook);
    LoopOptions o;
    o.fixed_dt = 0.02f;
    EXPECT_EQ(l.game->run(o), 5u);
    EXPECT_EQ(hook.after, (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    l.game->remove_hook(hook);
  }
  {
    struct Stopper : LoopHook {
      Game* game;
      void after_frame(Runtime&, const FrameInfo& f) override {
        // The frame that asks for the stop is already done and counts, so stopping after index 2
        // gives 3 frames. The request can still be read once run has returned.
        if (f.index == 2) game->request_stop();
      }
    } hook;
    Loop l = make_loop(-1, 0.0);
    hook.game = l.game.get();
    l.game->add_hook(hook);
    LoopOptions o;
    o.fixed_dt = 0.02f;
    EXPECT_EQ(l.game->run(o), 3u);
    EXPECT_TRUE(l.game->stop_requested());
    l.game->remove_hook(hook);
  }
}

TEST(GameLoop, HooksKnowTheGameTimeOfTheComingFrame) {
  struct Seen : LoopHook {
    std::vector<double> predicted, actual;
    bool before_frame(Runtime&, const FrameInfo& f) override {
      predicted.push_back(f.game_time);
      return true;
    }
    void after_frame(Runtime& rt, const FrameInfo&) override { actual.push_back(rt.time().time_as_double()); }
  } hook;
  Game game;
  game.add_hook(hook);
  game.run_frame(0.02f);
  game.runtime().time().set_time_scale(0.5f);
  game.run_frame(0.02f);
  game.run_frame(2.0f);  // beyond the runtime's frame-time cap
  game.runtime().time().set_time_scale(0.0f);
  game.run_frame(0.02f);
  // Compares doubles exactly, so the prediction must go through the same arithmetic and rounding
  // as the runtime; being merely close fails.
  EXPECT_EQ(hook.predicted, hook.actual);
  game.remove_hook(hook);
}

TEST(TestRunnerStep, FixedFrameTimeAndInputNextFrame) {
  TestRunner t(0.05f);
  Worker* w = t.world().create_object("w")->add_component<Worker>();
  t.step(4);
  EXPECT_EQ(t.frames(), 4u);
  EXPECT_NEAR(t.time(), 0.2, 1e-6);
  EXPECT_EQ(w->dts, (std::vector<float>{0.05f, 0.05f, 0.05f, 0.05f}));

  t.press(KeyCode::UpArrow);
  // A press waits for the next step, so nothing shows before it.
  EXPECT_FALSE(t.input().get_key(KeyCode::UpArrow));
  t.step();
  EXPECT_TRUE(t.input().get_key_down(KeyCode::UpArrow));
  // A tap covers two frames: down in the next one, up in the one after. The arrow key pressed
  // earlier stays held throughout.
  t.tap(KeyCode::Space);
  t.step();
  EXPECT_TRUE(t.input().get_key_down(KeyCode::Space));
  t.step();
  EXPECT_TRUE(t.input().get_key_up(KeyCode::Space));
  EXPECT_TRUE(t.input().get_key(KeyCode::UpArrow));
  EXPECT_GT(t.input().get_axis("Vertical"), 0.0f);

  int frames_before = int(t.frames());
  // The small allowance matters: summed float frame times can end just short of 1.0, which would
  // cost a fourteenth frame.
  EXPECT_TRUE(t.step_until([&] { return t.time() >= 1.0 - 1e-6; }, 100));
  EXPECT_EQ(int(t.frames()) - frames_before, 13);  // 0.35 s to 1.0 s in 0.05 s frames
  // Gives up after 3 frames and reports that the condition was not met.
  EXPECT_FALSE(t.step_until([] { return false; }, 3));
}

TEST(TestRunnerLoad, UnknownSceneAndMissingFile) {
  TestRunner t;
  EXPECT_FALSE(t.load("NoSuchScene"));
  EXPECT_EQ(t.error(), "no scene named \"NoSuchScene\"");
  EXPECT_FALSE(t.load_file("/nonexistent/scene.json"));
  EXPECT_EQ(t.error(), "/nonexistent/scene.json: cannot read file");

  bool built = false;
  t.runtime().register_scene("Built", {nullptr, [&](World& w) {
                                         built = true;
                                         w.create_object("thing");
                                       }});
  // The same call takes a registered name here, and document text or a file path in the tests
  // further down.
  EXPECT_TRUE(t.load("Built")) << t.error();
  EXPECT_TRUE(built);
  EXPECT_EQ(t.runtime().active_scene_name(), "Built");
  EXPECT_NE(t.find("thing"), nullptr);
}

}  // namespace

#ifdef OFFROAD_HAVE_DATA
namespace {

class Marker : public Component {
 public:
  int value = 0;
  // Ties the JSON key "value" to the member, which is how the 7 in the document below gets into
  // the component.
  static void reflect(TypeBuilder<Marker>& t) { t.field("value", &Marker::value); }
};

TEST(TestRunnerLoad, SceneDocumentsFromTextAndFile) {
  // Must come before the load: the document finds the component by this registered string, not by
  // the class name.
  register_component<Marker>("RunnerMarker");
  const char* doc = R"({"name": "Doc", "objects": [
      {"name": "Car", "tag": "Player", "components": [{"type": "RunnerMarker", "value": 7}]}]})";
  TestRunner t;
  ASSERT_TRUE(t.load(doc)) << t.error();
  EXPECT_EQ(t.runtime().active_scene_name(), "Doc");
  ASSERT_NE(t.find_first<Marker>(), nullptr);
  EXPECT_EQ(t.find_first<Marker>()->value, 7);
  EXPECT_EQ(t.report()["objects"][0]["name"], "Car");

  // A broken document fails with the loader's message and leaves the running scene alone.
  EXPECT_FALSE(t.load_json(R"({"objects": [{"name": "X", "components": [{"type": "NoSuchType"}]}]})", "Broken"));
  EXPECT_EQ(t.error().rfind("<Broken>: ", 0), 0u) << t.error();
  EXPECT_NE(t.error().find("NoSuchType"), std::string::npos) << t.error();
  EXPECT_EQ(t.runtime().active_scene_name(), "Doc");
  EXPECT_NE(t.find("Car"), nullptr);

  // The process id keeps test processes running at the same time from sharing a file.
  auto file = std::filesystem::temp_directory_path() / ("runner-scene-" + std::to_string(::getpid()) + ".json");
  // The unnamed stream is closed at the end of this statement, so the text is on file before the
  // load reads it.
  std::ofstream(file) << R"({"objects": [{"name": "Filed"}]})";
  EXPECT_TRUE(t.load(file.string())) << t.error();
  EXPECT_EQ(t.runtime().active_scene_name(), file.stem().string());  // no document name: the file stem
  EXPECT_NE(t.find("Filed"), nullptr);
  // A load that succeeds replaces the running scene, unlike the broken one above.
  EXPECT_EQ(t.find("Car"), nullptr);
  std::filesystem::remove(file);
}

}  // namespace
#endif
