/*
 * Drives the slider, toggle, toggle group and dropdown through the shared fixture and checks the
 * value each ends up with and the listener calls made on the way. Setters are called directly,
 * while clicks are injected as pointer events and take effect when frames run. The canvas is 800 x
 * 600 at scale 1 and elements are placed from its centre, so one at offset (x, 0) is pressed at
 * (400 + x, 300).
 */
#include "UiTestUtil.h"

#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using namespace engine;
using ui_test::TestReadContext;
using ui_test::UiFixture;

namespace {

class Widgets : public UiFixture {};

TEST_F(Widgets, SliderSetClampsRoundsAndNotifiesOnChange) {
  auto* s = image("Slider", {0, 0}, {200, 20})->add_component<Slider>();
  s->set_min_value(10);
  s->set_max_value(100);
  std::vector<float> seen;
  s->on_value_changed.add_listener([&](float v) { seen.push_back(v); });
  struct Case {
    bool whole;
    float set;
    float expected;
    bool notified;
  };
  // The rows share one slider, so each starts from the value the row before left: 44.2 rounds to
  // the 44 already held and nothing is reported.
  const Case cases[] = {
      {false, 55.5f, 55.5f, true}, {false, 55.5f, 55.5f, false},  // same value: no notification
      {false, 500, 100, true},     {false, -3, 10, true},
      {true, 42.5f, 42, true},     {true, 43.5f, 44, true},       // halves to even
      {true, 44.2f, 44, false},
  };
  for (const Case& c : cases) {
    // Set before the list is cleared, so that anything reported by switching the mode is not
    // counted against set_value.
    s->set_whole_numbers(c.whole);
    seen.clear();
    s->set_value(c.set);
    EXPECT_EQ(s->value(), c.expected) << c.set;
    EXPECT_EQ(seen.size(), c.notified ? 1u : 0u) << c.set;
  }
  seen.clear();
  s->set_value_without_notify(70);
  EXPECT_EQ(s->value(), 70.0f);
  EXPECT_TRUE(seen.empty());
  s->set_max_value(50);  // shrinking the range re-clamps, notifying
  EXPECT_EQ(s->value(), 50.0f);
  EXPECT_EQ(seen, (std::vector<float>{50.0f}));
}

TEST_F(Widgets, SliderLoadedOutOfRangeIsClampedQuietly) {
  Object* o = image("Slider", {0, 0}, {200, 20});
  o->set_active(false);
  auto* s = o->add_component<Slider>();
  TestReadContext ctx(world());
  ASSERT_TRUE(read_field(*s, "max_value", 100, ctx));
  ASSERT_TRUE(read_field(*s, "value", 250, ctx));
  int notified = 0;
  s->on_value_changed.add_listener([&](float) { ++notified; });
  // The listener is already attached here, so a notification sent by the activation itself would
  // be counted.
  o->set_active(true);
  EXPECT_EQ(s->value(), 100.0f);
  EXPECT_EQ(notified, 0);
}

TEST_F(Widgets, ToggleShowsItsCheckMarkAndNotifiesOnlyOnChange) {
  Object* o = image("Markers", {0, 0}, {30, 30});
  Object* check = image("Checkmark", {0, 0}, {20, 20}, o);
  auto* t = o->add_component<Toggle>();
  t->graphic = check->get_component<Image>();
  std::vector<bool> seen;
  t->on_value_changed.add_listener([&](bool v) { seen.push_back(v); });
  // The toggle starts on, so the first call reports false and the second changes nothing. The
  // silent set turns it on again and the tap reports the second false.
  t->set_is_on(false);
  t->set_is_on(false);
  EXPECT_FALSE(check->get_component<Image>()->enabled());
  t->set_is_on_without_notify(true);
  EXPECT_TRUE(check->get_component<Image>()->enabled());
  tap(0, {400, 300});
  EXPECT_FALSE(t->is_on());
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST_F(Widgets, ToggleGroupKeepsOneOn) {
  auto* group = world().create_object("Group")->add_component<ToggleGroup>();
  std::vector<Toggle*> t;
  for (int i = 0; i < 3; ++i) {
    t.push_back(image("T" + std::to_string(i), {-100.0f + 100.0f * float(i), 0}, {50, 50})->add_component<Toggle>());
    // Set before the toggle joins the group, so the group has no part in the starting state: T0
    // on, T1 and T2 off.
    t.back()->set_is_on_without_notify(i == 0);
    t.back()->group = group;
  }
  int offs = 0;
  // Counts T0's reports of being off; it is never clicked, so the one report expected comes from
  // the group switching it off.
  t[0]->on_value_changed.add_listener([&](bool v) { offs += v ? 0 : 1; });
  tap(0, {500, 300});  // the third
  EXPECT_EQ((std::vector<bool>{t[0]->is_on(), t[1]->is_on(), t[2]->is_on()}), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(offs, 1);
  tap(0, {500, 300});  // clicking the one that is on leaves it on
  EXPECT_TRUE(t[2]->is_on());
  group->allow_switch_off = true;
  tap(0, {500, 300});
  EXPECT_FALSE(group->any_toggles_on());
}

TEST_F(Widgets, DropdownValueIsClampedToItsOptions) {
  auto* d = image("Dropdown", {0, 0}, {160, 30})->add_component<Dropdown>();
  std::vector<int> seen;
  d->on_value_changed.add_listener([&](int v) { seen.push_back(v); });
  d->set_value(4);  // no options: 0, unchanged
  EXPECT_EQ(d->value(), 0);
  d->add_options({"Off", "On"});
  struct Case {
    int set, expected;
  };
  for (Case c : {Case{1, 1}, Case{7, 1}, Case{-2, 0}, Case{0, 0}}) {
    d->set_value(c.set);
    EXPECT_EQ(d->value(), c.expected) << c.set;
  }
  // From 0: 1 is reported, 7 clamps to the 1 already held, -2 clamps to 0 and is reported, and 0
  // changes nothing.
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
  d->set_value_without_notify(1);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(d->value(), 1);
}

TEST_F(Widgets, InteractableFlagAndPressTint) {
  Object* o = image("Button", {0, 0}, {100, 100});
  auto* s = o->add_component<Toggle>();
  auto* img = o->get_component<Image>();
  down(0, {400, 300});
  frame();
  EXPECT_EQ(img->tint, s->pressed_color);
  up(0, {400, 300});
  frame();
  EXPECT_EQ(img->tint, s->normal_color);
  // Read after the first click, which has itself flipped the toggle; the later tap must leave this
  // state alone.
  const bool before = s->is_on();
  s->set_interactable(false);
  EXPECT_EQ(img->tint, s->disabled_color);
  tap(0, {400, 300});
  EXPECT_EQ(s->is_on(), before);
}

}  // namespace
