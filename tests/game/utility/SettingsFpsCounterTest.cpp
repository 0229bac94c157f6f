// The frame-rate counter: its panel follows "Display FPS" at start; the label shows the raw rate
// for the first 0.1 s of a scene and a smoothed one afterwards, on unscaled time (so also while
// paused); frames without a duration are skipped.

#include "game/utility/FPSCounter.h"

#include "../TestCar.h"
#include "engine/core/Object.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace engine;
using Quenlar::FPSCounter;

namespace {

class FpsCounterTest : public ::testing::Test {
 protected:
  // A scene with the panel and, beside it (not under it), the counter with its label.
  void build(float smooth_speed = 1.0f) {
    env.runtime().register_scene("Race", SceneSource{nullptr, [this, smooth_speed](World& w) {
                                   panel = w.create_object("FPS Panel");
                                   Object* o = w.create_object("FPS Counter");
                                   label = o->add_component<Text>();
                                   counter = o->add_component<FPSCounter>();
                                   counter->SmoothSpeed = smooth_speed;
                                   counter->text = label;
                                   counter->panel = panel;
                                 }});
    ASSERT_TRUE(env.runtime().load_scene_now("Race"));
  }

  // What one frame of `dt` seconds does to the shown value, written out from the rule.
  static float step(float shown, float dt, float smooth_speed, bool raw) {
    const float rate = 1.0f / dt;
    if (raw) shown = rate;
    return shown + (rate - shown) * std::clamp(dt * smooth_speed, 0.0f, 1.0f);
  }
  static std::string shown_text(float v) { return std::to_string(static_cast<long long>(std::trunc(v))) + " fps"; }

  testcar::CarRuntime env;
  Object* panel = nullptr;
  Text* label = nullptr;
  FPSCounter* counter = nullptr;
};

TEST_F(FpsCounterTest, PanelShownExactlyWhenTheSwitchIsOne) {
  for (const auto& [stored, shown] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}}) {
    SettingsStore::current().set_int("Display FPS", stored);
    build();
    env.frames(1);
    EXPECT_EQ(panel->active_self(), shown) << stored;
  }
}

TEST_F(FpsCounterTest, RawRateForTheFirstTenthOfASecondThenSmoothed) {
  build();
  float expected = 0.0f;
  // 1/64 s frames: clock values land on exact binary fractions, so the 0.1 s boundary falls
  // between frame 6 (0.09375 s) and frame 7 (0.109375 s).
  const float dt = 1.0f / 64.0f;
  for (int frame = 1; frame <= 6; ++frame) {
    env.frames(1, dt);
    expected = step(expected, dt, 1.0f, true);
    EXPECT_EQ(counter->smoothFps, 64.0f) << frame;
  }
  // From frame 7 on the rate changes to 32 per second, and the shown value creeps toward it.
  const float slow = 1.0f / 32.0f;
  for (int frame = 7; frame <= 40; ++frame) {
    env.frames(1, slow);
    expected = step(expected, slow, 1.0f, false);
    ASSERT_EQ(counter->fps, 32.0f);
    ASSERT_EQ(counter->smoothFps, expected) << frame;
    ASSERT_EQ(label->text, shown_text(expected)) << frame;
  }
  EXPECT_GT(counter->smoothFps, 32.0f);
  EXPECT_LT(counter->smoothFps, 64.0f);
  // The first smoothed frame moved the value by dt x SmoothSpeed = 1/32 of the gap.
  EXPECT_EQ(step(64.0f, slow, 1.0f, false), 63.0f);
}

TEST_F(FpsCounterTest, KeepsCountingWhilePausedAndWithThePanelHidden) {
  SettingsStore::current().set_int("Display FPS", 0);
  build();
  env.frames(10, 1.0f / 64.0f);
  env.runtime().time().set_time_scale(0.0f);
  const float before = counter->smoothFps;
  env.frames(1, 1.0f / 16.0f);
  EXPECT_FALSE(panel->active_self());
  EXPECT_EQ(counter->fps, 16.0f);
  EXPECT_EQ(counter->smoothFps, step(before, 1.0f / 16.0f, 1.0f, false));
  EXPECT_EQ(label->text, shown_text(counter->smoothFps));
}

TEST_F(FpsCounterTest, FramesWithoutADurationAreSkipped) {
  build();
  env.frames(3, 1.0f / 64.0f);
  const float fps = counter->fps, smooth = counter->smoothFps;
  const std::string text = label->text;
  env.frames(2, 0.0f);
  EXPECT_EQ(counter->fps, fps);
  EXPECT_EQ(counter->smoothFps, smooth);
  EXPECT_EQ(label->text, text);
}

TEST_F(FpsCounterTest, FastSmoothingJumpsToTheRateAndTheLabelDropsTheFraction) {
  build(1000.0f);  // dt x SmoothSpeed above 1 is clamped: the shown value is the rate
  env.frames(10, 1.0f / 64.0f);
  const float before = counter->smoothFps;
  env.frames(1, 0.3f);
  EXPECT_EQ(counter->smoothFps, before + (1.0f / 0.3f - before));
  EXPECT_EQ(label->text, "3 fps");
}

}  // namespace
