// The order of one frame's phases, and the clocks they see.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using namespace coretest;

namespace {

class FrameOrder : public RecordedRuntimeTest {};

Routine each(std::string tag, int kind) {
  for (;;) {
    if (kind == 0) co_await next_frame();
    if (kind == 1) co_await wait_seconds(0.01f);
    if (kind == 2) co_await end_of_frame();
    journal().push_back(tag);
  }
}

// start, fixed steps (components, then modules), update, routines, late update, render,
// end-of-frame routines, end of frame; over frames with zero, one and two fixed steps and a
// paused one.
TEST_F(FrameOrder, PhasesRunInTheDocumentedOrder) {
  recorder(rt->world().create_object("a"), "a", on("start", [](Recorder& r) {
             r.start_routine(each("next_frame", 0));
             r.start_routine(each("seconds", 1));
             r.start_routine(each("end_of_frame", 2));
           }));
  journal().clear();
  struct FrameCase {
    float dt, scale;
    Lines expected;
  };
  const FrameCase frames[] = {
      {0.02f, 1, {"begin_frame", "start a", "fixed a", "fixed_step", "update a", "late a", "render", "end_of_frame", "end_frame"}},
      {0.05f, 1, {"begin_frame", "fixed a", "fixed_step", "fixed a", "fixed_step", "update a", "next_frame", "seconds",
                  "late a", "render", "end_of_frame", "end_frame"}},
      // Paused: no steps, the seconds wait stands still, the frame waits do not.
      {0.02f, 0, {"begin_frame", "update a", "next_frame", "late a", "render", "end_of_frame", "end_frame"}},
      {0.02f, 1, {"begin_frame", "fixed a", "fixed_step", "update a", "next_frame", "seconds", "late a", "render",
                  "end_of_frame", "end_frame"}},
  };
  for (const FrameCase& f : frames) {
    rt->time().set_time_scale(f.scale);
    rt->frame(f.dt);
    EXPECT_EQ(journal(), f.expected) << "frame " << rt->time().frame_count();
    journal().clear();
  }
}

TEST_F(FrameOrder, ComponentsRunInCreationOrderWithinAPhase) {
  World& w = rt->world();
  Object* parent = w.create_object("p");
  Object* late_child = w.create_object("c", parent);
  recorder(w.create_object("first"), "first");
  recorder(late_child, "child");  // created after "first", though it sits earlier in the tree
  recorder(parent, "parent");
  journal().clear();
  rt->frame(0.02f);
  EXPECT_EQ(only({"update"}), (Lines{"update first", "update child", "update parent"}));
}

class Clock : public Component {
 public:
  struct Seen {
    float delta, unscaled, time;
  };
  std::vector<Seen> in_update, in_fixed;
  void update() override {
    const Time& t = engine::time();
    in_update.push_back({t.delta_time(), t.unscaled_delta_time(), t.time()});
  }
  void fixed_update() override {
    const Time& t = engine::time();
    in_fixed.push_back({t.delta_time(), t.unscaled_delta_time(), t.time()});
  }
};

// Scaled and unscaled frame time, game time, the fixed step and its clock, the frame-time cap.
TEST_F(FrameOrder, ClocksFollowTheTimeScale) {
  auto* clock = rt->world().create_object("clock")->add_component<Clock>();
  struct Case {
    float dt, scale;
    float delta, time;                 // seen in update
    std::vector<float> step_times;     // the game time each fixed step sees
  };
  const Case cases[] = {
      {0.02f, 1.0f, 0.02f, 0.02f, {0.02f}},
      {0.03f, 1.0f, 0.03f, 0.05f, {0.04f}},
      {0.02f, 0.0f, 0.0f, 0.05f, {}},  // paused: nothing scaled moves
      {0.02f, 2.0f, 0.04f, 0.09f, {0.06f, 0.08f}},
      {0.02f, 0.5f, 0.01f, 0.10f, {0.10f}},
      // A long frame is cut to the cap (1/3 s), which also bounds its steps.
      {1.0f, 1.0f, 1.0f / 3.0f, 0.10f + 1.0f / 3.0f,
       {0.12f, 0.14f, 0.16f, 0.18f, 0.20f, 0.22f, 0.24f, 0.26f, 0.28f, 0.30f, 0.32f, 0.34f, 0.36f, 0.38f, 0.40f, 0.42f}},
  };
  for (const Case& c : cases) {
    clock->in_update.clear();
    clock->in_fixed.clear();
    rt->time().set_time_scale(c.scale);
    rt->frame(c.dt);
    SCOPED_TRACE("dt " + std::to_string(c.dt) + " scale " + std::to_string(c.scale));
    ASSERT_EQ(clock->in_update.size(), 1u);
    EXPECT_NEAR(clock->in_update[0].delta, c.delta, 1e-6);
    EXPECT_NEAR(clock->in_update[0].unscaled, c.dt, 1e-6);
    EXPECT_NEAR(clock->in_update[0].time, c.time, 1e-5);
    ASSERT_EQ(clock->in_fixed.size(), c.step_times.size());
    for (size_t i = 0; i < c.step_times.size(); ++i) {
      EXPECT_EQ(clock->in_fixed[i].delta, 0.02f);  // the step, in game seconds, at any scale
      EXPECT_NEAR(clock->in_fixed[i].time, c.step_times[i], 1e-5);
    }
  }
}

TEST_F(FrameOrder, TimeScaleSurvivesASceneLoadAndLevelTimeRestarts) {
  rt->register_scene("Next", SceneSource{});
  rt->frame(0.5f);
  rt->time().set_time_scale(0.5f);
  ASSERT_TRUE(rt->load_scene_now("Next"));
  EXPECT_EQ(rt->time().time_scale(), 0.5f);
  EXPECT_EQ(rt->time().time_since_level_load(), 0.0f);
  rt->frame(0.1f);
  EXPECT_NEAR(rt->time().time_since_level_load(), 0.05f, 1e-6);
  EXPECT_NEAR(rt->time().realtime_since_startup(), 0.6f, 1e-6);
}

// A scene switch waits for the end of the frame that asked for it (or, asynchronously, for the
// end of the next one); the new scene is active before its objects' creation callbacks.
TEST_F(FrameOrder, SceneSwitchesHappenAtTheEndOfTheFrame) {
  auto scene = [](const char* label) {
    return SceneSource{nullptr, [label](World& w) {
                         recorder(w.create_object(label), label, on("awake", [](Recorder&) {
                                    journal().push_back("note active scene " + engine::runtime().active_scene_name());
                                  }));
                       }};
  };
  rt->register_scene("A", scene("a"));
  rt->register_scene("B", scene("b"));
  rt->register_scene("C", scene("c"));
  ASSERT_TRUE(rt->load_scene_now("A"));
  recorder(rt->world().find("a"), "asks", on("update", [](Recorder&) {
             if (engine::time().frame_count() == 1) engine::runtime().load_scene("B");
           }, false));
  journal().clear();
  rt->frame(0.02f);
  EXPECT_EQ(only({"update", "late", "end_frame", "destroy", "awake", "note"}),
            (Lines{"update a", "update asks", "late a", "late asks", "end_frame", "destroy a", "destroy asks", "awake b",
                   "note active scene B"}));

  std::shared_ptr<SceneLoad> first = rt->load_scene_async("C");
  std::shared_ptr<SceneLoad> second = rt->load_scene_async("A");  // ignored while one is pending
  EXPECT_EQ(second, first);
  rt->frame(0.02f);
  EXPECT_EQ(rt->active_scene_name(), "B");  // the old scene runs on for a frame
  EXPECT_FALSE(first->done);
  rt->frame(0.02f);
  EXPECT_EQ(rt->active_scene_name(), "C");
  EXPECT_TRUE(first->done);
}

}  // namespace
