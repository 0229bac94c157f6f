#include "UiTestUtil.h"

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"

using namespace engine;
using ui_test::UiFixture;

namespace {

// The stick of the touch HUD: its knob follows the finger within the background and returns to
// the centre on release.
class TestJoystick : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
 public:
  Ref<RectTransform> background, handle;
  Vec2 position{0};
  void on_pointer_down(PointerEventData& e) override { on_drag(e); }
  void on_drag(PointerEventData& e) override {
    Vec2 local;
    if (!ui::screen_point_to_local_point_in_rectangle(*background, e.position, e.press_event_camera, local)) return;
    const Rect r = background->rect();
    position = local / r.size();
    if (glm::length(position) > 1.0f) position = glm::normalize(position);
    handle->anchored_position = {position.x * r.width / 4, position.y * r.height / 4};
  }
  void on_pointer_up(PointerEventData&) override {
    position = Vec2(0.0f);
    handle->anchored_position = Vec2(0.0f);
  }
};

// Operations the HUD's buttons and the settings widgets are bound to.
class TestControls : public Component {
 public:
  float motor = 0, steer = 0, volume = -1;
  int steps = 0, quality = -1;
  void Throttle() { motor = 1; }
  void ThrottleRelease() { motor = 0; }
  void Steer(bool right) {
    ++steps;
    steer += right ? 0.25f : -0.25f;
  }
  void SteerRelease() { steer = 0; }
  void Update_MusicVolume(float v) { volume = v; }
  void Set_Quality(int q) { quality = q; }
  static void reflect(TypeBuilder<TestControls>& t) {
    t.operation("Throttle", &TestControls::Throttle);
    t.operation("ThrottleRelease", &TestControls::ThrottleRelease);
    t.operation("Steer", &TestControls::Steer);
    t.operation("SteerRelease", &TestControls::SteerRelease);
    t.operation("Update_MusicVolume", &TestControls::Update_MusicVolume);
    t.operation("Set_Quality", &TestControls::Set_Quality);
  }
};

class EventSystemTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    register_component<TestControls>("TestControls");
    controls = world().create_object("Manager")->add_component<TestControls>();
  }
  // A trigger entry bound to an operation of the controls.
  void bind(EventTrigger* t, EventTriggerType type, const char* op, BoundArg arg = {}, bool repeat = false) {
    EventTriggerEntry& e = t->add(type, nullptr, repeat);
    ASSERT_TRUE(e.callback.add_persistent_call(controls, op, std::move(arg)));
  }
  TestControls* controls = nullptr;
};

TEST_F(EventSystemTest, JoystickKnobFollowsTheDragAndReturnsOnRelease) {
  Object* bg = image("Joystick", {-250, -150}, {200, 200});  // centre at screen (150, 150)
  Object* knob = image("Knob", {0, 0}, {50, 50}, bg);        // a target too: presses bubble to bg
  auto* stick = bg->add_component<TestJoystick>();
  stick->background = bg->get_component<RectTransform>();
  stick->handle = knob->get_component<RectTransform>();
  auto* knob_rt = knob->get_component<RectTransform>();

  down(0, {150, 150});
  frame();
  EXPECT_EQ(stick->position, Vec2(0, 0));
  move(0, {200, 150});
  frame();
  EXPECT_NEAR(stick->position.x, 0.25f, 1e-5f);
  EXPECT_NEAR(knob_rt->anchored_position.x, 12.5f, 1e-4f);
  // Far outside the background the drag still goes to the stick; the deflection stays within 1.
  move(0, {450, 450});
  frame();
  EXPECT_NEAR(glm::length(stick->position), 1.0f, 1e-5f);
  EXPECT_NEAR(stick->position.x, stick->position.y, 1e-5f);
  up(0, {450, 450});
  frame();
  EXPECT_EQ(stick->position, Vec2(0, 0));
  EXPECT_EQ(knob_rt->anchored_position, Vec2(0, 0));
}

TEST_F(EventSystemTest, TwoFingersHoldThrottleAndArrowTogether) {
  Object* pedal = image("Throttle", {300, -200}, {100, 100});  // screen (700, 100)
  Object* arrow = image("Right", {-200, -200}, {100, 100});    // screen (200, 100)
  auto* pt = pedal->add_component<EventTrigger>();
  bind(pt, EventTriggerType::PointerDown, "Throttle");
  bind(pt, EventTriggerType::PointerUp, "ThrottleRelease");
  auto* at = arrow->add_component<EventTrigger>();
  bind(at, EventTriggerType::PointerDown, "Steer", true, /*repeat=*/true);
  bind(at, EventTriggerType::PointerUp, "SteerRelease");

  down(0, {700, 100});
  down(1, {200, 100});
  frame();
  EXPECT_EQ(controls->motor, 1.0f);
  EXPECT_EQ(controls->steps, 1);  // the press frame
  frame(3);
  EXPECT_EQ(controls->motor, 1.0f);
  EXPECT_EQ(controls->steps, 4);  // then once every frame while held
  EXPECT_EQ(EventSystem::pressed_pointers(world()), (std::vector<int>{0, 1}));

  up(0, {700, 100});  // lifting the throttle finger leaves the arrow held
  frame();
  EXPECT_EQ(controls->motor, 0.0f);
  EXPECT_EQ(controls->steps, 5);
  EXPECT_EQ(EventSystem::pressed_object(world(), 1), arrow);

  up(1, {200, 100});
  frame(2);
  EXPECT_EQ(controls->steps, 5);
  EXPECT_EQ(controls->steer, 0.0f);
  EXPECT_TRUE(EventSystem::pressed_pointers(world()).empty());
}

TEST_F(EventSystemTest, RepeatingButtonRunsOncePerFrameAndNotAtRelease) {
  Object* b = image("Left", {0, 0}, {100, 100});
  auto* button = b->add_component<Button>();
  button->repeat_while_held = true;
  int calls = 0;
  button->on_click.add_listener([&] { ++calls; });
  // Two fingers on the same arrow still step once per frame.
  down(0, {400, 300});
  frame();
  down(1, {410, 310});
  frame(2);
  EXPECT_EQ(calls, 4);  // press, second press, then one per frame
  up(0, {400, 300});
  up(1, {410, 310});
  frame(2);
  EXPECT_EQ(calls, 4);
}

TEST_F(EventSystemTest, ClickNeedsDownAndUpOnTheSameTarget) {
  Object* b = image("Button", {0, 0}, {200, 100});       // screen x 300..500, y 250..350
  image("Label", {0, 0}, {100, 40}, b);                  // a child target: part of the button
  image("Other", {300, 0}, {100, 100});                  // screen (700, 300)
  int clicks = 0;
  b->add_component<Button>()->on_click.add_listener([&] { ++clicks; });
  struct Case {
    const char* name;
    Vec2 press, release;
    int expected;
  };
  const Case cases[] = {
      {"on the button", {400, 300}, {420, 310}, 1},
      {"released on its child", {320, 260}, {400, 300}, 1},
      {"dragged off", {400, 300}, {700, 300}, 0},
      {"dragged on", {700, 300}, {400, 300}, 0},
      {"released on nothing", {400, 300}, {100, 500}, 0},
  };
  for (const Case& c : cases) {
    clicks = 0;
    down(-1, c.press);
    frame();
    move(-1, c.release);
    up(-1, c.release);
    frame();
    EXPECT_EQ(clicks, c.expected) << c.name;
  }
}

TEST_F(EventSystemTest, LoadingImageBlocksClicksButANonTargetOverlayDoesNot) {
  Object* b = image("Start", {0, 0}, {200, 100});
  int clicks = 0;
  b->add_component<Button>()->on_click.add_listener([&] { ++clicks; });
  Object* overlay = element("Loading", {0, 0}, {0, 0});  // later sibling: drawn on top
  overlay->get_component<RectTransform>()->stretch_to_parent();
  auto* img = overlay->add_component<Image>();
  img->color = {0, 0, 0, 0};  // invisible still blocks while it is a target
  struct Case {
    const char* name;
    bool active, target, enabled;
    int expected;
  };
  const Case cases[] = {
      {"full-screen loading image", true, true, true, 0},
      {"mud overlay without pointer target", true, false, true, 1},
      {"loading image hidden", false, true, true, 1},
      {"loading image component disabled", true, true, false, 1},
  };
  for (const Case& c : cases) {
    overlay->set_active(c.active);
    img->raycast_target = c.target;
    img->set_enabled(c.enabled);
    clicks = 0;
    tap(0, {400, 300});
    EXPECT_EQ(clicks, c.expected) << c.name;
  }
}

TEST_F(EventSystemTest, DeactivatedElementLeavesInput) {
  Object* panel = element("Pause", {0, 0}, {400, 400});
  Object* b = image("Resume", {0, 0}, {200, 100}, panel);
  Object* cover = image("Cover", {0, 0}, {300, 300});  // a later sibling of the panel: on top
  int clicks = 0;
  b->add_component<Button>()->on_click.add_listener([&] { ++clicks; });
  tap(0, {400, 300});
  EXPECT_EQ(clicks, 0);
  cover->set_active(false);
  tap(0, {400, 300});
  EXPECT_EQ(clicks, 1);
  panel->set_active(false);
  tap(0, {400, 300});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(EventSystem::raycast(world(), {400, 300}), nullptr);
}

TEST_F(EventSystemTest, TriggerEntriesAddedFromCodeSeeTheWholeGesture) {
  Object* wheel = image("Wheel", {0, 0}, {200, 200});
  std::vector<std::string> log;
  struct Wheel : Component {
    std::vector<std::string>* log = nullptr;
    void start() override {
      auto* t = object().get_component<EventTrigger>();
      if (!t) t = object().add_component<EventTrigger>();
      t->add(EventTriggerType::PointerDown, [this](PointerEventData& e) { log->push_back("down " + std::to_string(e.pointer_id)); });
      t->add(EventTriggerType::Drag, [this](PointerEventData& e) { log->push_back("drag " + std::to_string(int(e.delta.x))); });
      t->add(EventTriggerType::PointerUp, [this](PointerEventData& e) { log->push_back("up " + std::to_string(int(e.position.x))); });
    }
  };
  wheel->add_component<Wheel>()->log = &log;
  frame();  // start adds the entries
  down(3, {400, 300});
  frame();
  move(3, {410, 300});
  frame();
  move(3, {430, 300});
  up(3, {435, 300});  // moved again on release: a last drag, then the up
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"down 3", "drag 10", "drag 20", "drag 5", "up 435"}));
}

TEST_F(EventSystemTest, SliderDragChangesTheValueAndCallsItsBoundOperation) {
  Object* s = element("Music", {0, 0}, {200, 20});  // track x 300..500
  Object* fill_area = element("Fill Area", {0, 0}, {0, 0}, s);
  fill_area->get_component<RectTransform>()->stretch_to_parent();
  Object* fill = image("Fill", {0, 0}, {0, 0}, fill_area);
  Object* handle_area = element("Handle Slide Area", {0, 0}, {0, 0}, s);
  handle_area->get_component<RectTransform>()->stretch_to_parent();
  Object* handle = image("Handle", {0, 0}, {20, 20}, handle_area);
  s->add_component<Image>();
  auto* slider = s->add_component<Slider>();
  slider->fill_rect = fill->get_component<RectTransform>();
  slider->handle_rect = handle->get_component<RectTransform>();
  slider->set_max_value(100);
  slider->set_whole_numbers(true);
  slider->set_value_without_notify(0);
  ASSERT_TRUE(slider->on_value_changed.add_persistent_call(controls, "Update_MusicVolume", {}, /*dynamic=*/true));

  down(0, {400, 310});  // middle of the track
  frame();
  EXPECT_EQ(slider->value(), 50.0f);
  EXPECT_EQ(controls->volume, 50.0f);
  move(0, {451, 290});  // 75.5 rounds to even
  frame();
  EXPECT_EQ(slider->value(), 76.0f);
  EXPECT_EQ(controls->volume, 76.0f);
  move(0, {900, 300});  // past the end: clamped
  frame();
  EXPECT_EQ(slider->value(), 100.0f);
  EXPECT_EQ(fill->get_component<RectTransform>()->anchor_max.x, 1.0f);
  const auto hc = handle->get_component<RectTransform>()->get_world_corners();
  EXPECT_NEAR((hc[0].x + hc[2].x) * 0.5f, 500.0f, 1e-3f);  // the handle sits at the end of the track

  // Grabbing the handle off-centre does not make the value jump.
  controls->volume = -1;
  up(0, {900, 300});
  frame();
  down(1, {495, 300});
  frame();
  EXPECT_EQ(slider->value(), 100.0f);
  EXPECT_EQ(controls->volume, -1.0f);  // unchanged value: no notification
  up(1, {495, 300});
  frame();

  slider->set_interactable(false);
  tap(0, {300, 300});
  EXPECT_EQ(slider->value(), 100.0f);
}

TEST_F(EventSystemTest, DropdownOpensAListAndSelects) {
  Object* d = image("Quality", {0, 100}, {160, 30});  // screen x 320..480, y 385..415
  Object* caption = element("Label", {0, 0}, {160, 30}, d);
  auto* caption_text = caption->add_component<Text>();
  caption_text->raycast_target = false;
  auto* dd = d->add_component<Dropdown>();
  dd->caption_text = caption_text;
  dd->add_options({"Low", "Medium", "High"});
  ASSERT_TRUE(dd->on_value_changed.add_persistent_call(controls, "Set_Quality", {}, true));
  EXPECT_EQ(caption_text->text, "Low");

  tap(0, {400, 400});
  ASSERT_TRUE(dd->is_expanded());
  Object* list = dd->list();
  ASSERT_EQ(list->children().size(), 3u);
  const auto first = list->children()[0]->get_component<RectTransform>()->get_world_corners();
  EXPECT_NEAR(first[1].y, 385.0f, 1e-3f);  // the list hangs from the dropdown's bottom edge
  EXPECT_NEAR(first[0].x, 320.0f, 1e-3f);
  EXPECT_NEAR(first[2].x, 480.0f, 1e-3f);

  tap(0, {400, 385 - 75});  // the third row
  EXPECT_FALSE(dd->is_expanded());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(controls->quality, 2);
  EXPECT_EQ(caption_text->text, "High");

  // Clicking beside the open list closes it and changes nothing; the dropdown does not see it.
  tap(0, {400, 400});
  ASSERT_TRUE(dd->is_expanded());
  controls->quality = -1;
  tap(0, {100, 100});
  EXPECT_FALSE(dd->is_expanded());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(controls->quality, -1);
  frame();  // the popup's objects are gone at the end of the frame
  EXPECT_EQ(world().find_by_path("Canvas/Dropdown List"), nullptr);
}

}  // namespace
