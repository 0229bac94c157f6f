/*
 * Checks calls that are bound to an event as data: a target path, an optional component type, an
 * operation name and an argument. JSON goes through the event's Codec into persistent calls,
 * invoking the event runs them on components of a Manager object, and those components record what
 * arrived. The tests also cover rejected entries, writing back, instantiation, destroyed targets
 * and the events of real widgets. Both receiver types must be registered before any JSON naming
 * them is read.
 */
#include "UiTestUtil.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"

using namespace engine;
using ui_test::TestReadContext;
using ui_test::TestWriteContext;
using ui_test::UiFixture;

namespace {

// Records every bound call it receives.
class Recorder : public Component {
 public:
  // Holds name and argument as text in order of arrival. Floats go through std::to_string, which
  // prints six decimals, so 0.5 is expected as "0.500000".
  std::vector<std::string> calls;
  void StartRace() { calls.push_back("StartRace"); }
  void Hand_Brake(bool b) { calls.push_back(std::string("Hand_Brake ") + (b ? "true" : "false")); }
  void SelectLevel(int i) { calls.push_back("SelectLevel " + std::to_string(i)); }
  void Shake(float f) { calls.push_back("Shake " + std::to_string(f)); }
  void LoadLevel(std::string s) { calls.push_back("LoadLevel " + s); }
  // Records the object's name, or "null" when no object arrives, so a lost reference would show up
  // in the list instead of crashing the test.
  void SetTrue(Object* o) { calls.push_back("SetTrue " + (o ? o->name() : std::string("null"))); }
  static void reflect(TypeBuilder<Recorder>& t) {
    t.operation("StartRace", &Recorder::StartRace);
    t.operation("Hand_Brake", &Recorder::Hand_Brake);
    t.operation("SelectLevel", &Recorder::SelectLevel);
    t.operation("Shake", &Recorder::Shake);
    t.operation("LoadLevel", &Recorder::LoadLevel);
    t.operation("SetTrue", &Recorder::SetTrue);
  }
};
// A second registered type on the same object, to check that "type" picks the component.
class OtherRecorder : public Component {
 public:
  int starts = 0;
  void StartRace() { ++starts; }
  // Shares the name StartRace with Recorder and offers no other operation. The tests of component
  // choice rely on both facts.
  static void reflect(TypeBuilder<OtherRecorder>& t) { t.operation("StartRace", &OtherRecorder::StartRace); }
};

class BoundCalls : public UiFixture {
 protected:
  // Builds Canvas/Panel/Manager, the target path used throughout, and Canvas/Menu, an object to
  // pass as an argument.
  void SetUp() override {
    UiFixture::SetUp();
    register_component<Recorder>("Race_Manager");
    register_component<OtherRecorder>("Other_Manager");
    panel = element("Panel", {0, 0}, {400, 300});
    manager = world().create_object("Manager", panel);
    // OtherRecorder goes on before Recorder on purpose of order: a search through the components
    // meets it first, so a test can tell a choice by type or operation from simply taking the
    // first component.
    other = manager->add_component<OtherRecorder>();
    recorder = manager->add_component<Recorder>();
    world().create_object("Menu", canvas_object);
  }
  // Reads a JSON array of calls into the event and returns the errors collected. The context gets
  // the world because targets and object arguments are paths to be looked up in it. Each use has a
  // new context, so errors do not carry over between reads.
  template <class E> std::vector<std::string> read(E& event, const char* json) {
    TestReadContext ctx(world());
    Codec<E>::read(event, Json::parse(json), ctx);
    return ctx.errors;
  }
  Object* panel = nullptr;
  Object* manager = nullptr;
  Recorder* recorder = nullptr;
  OtherRecorder* other = nullptr;
};

TEST_F(BoundCalls, EveryArgumentKindReachesItsOperationInOrder) {
  UiEvent<> click;
  // The last entry gives no "arg" for a bool operation; it is still accepted and the operation
  // receives false.
  auto errors = read(click, R"([
    {"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "StartRace"},
    {"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "Hand_Brake", "arg": true},
    {"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "SelectLevel", "arg": 1},
    {"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "Shake", "arg": 0.5},
    {"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "LoadLevel", "arg": "Garage"},
    {"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "SetTrue", "arg": "Canvas/Menu"},
    {"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "Hand_Brake"}
  ])");
  EXPECT_TRUE(errors.empty()) << errors.front();
  click.invoke();
  EXPECT_EQ(recorder->calls,
            (std::vector<std::string>{"StartRace", "Hand_Brake true", "SelectLevel 1", "Shake 0.500000", "LoadLevel Garage",
                                      "SetTrue Menu", "Hand_Brake false"}));
  EXPECT_EQ(other->starts, 0);  // "type" chose the Race_Manager of the two
}

TEST_F(BoundCalls, DynamicCallsReceiveTheEventValue) {
  UiEvent<float> changed;
  // The first entry forwards the invoked value; the second keeps its stored argument, whatever the
  // event passes. The integer 2 is accepted for a float parameter and arrives as 2.0.
  auto errors = read(changed, R"([
    {"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "Shake", "dynamic": true},
    {"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "Shake", "arg": 2}
  ])");
  EXPECT_TRUE(errors.empty());
  changed.add_listener([&](float v) { recorder->calls.push_back("listener " + std::to_string(v)); });
  changed.invoke(0.25f);
  // Persistent calls run in the order they were read, and the listener added in code runs after
  // them.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Shake 0.250000", "Shake 2.000000", "listener 0.250000"}));
}

TEST_F(BoundCalls, WithoutATypeTheFirstComponentWithTheOperationIsTaken) {
  UiEvent<> click;
  // OtherRecorder comes first on the object but has no SelectLevel, so the lookup goes on to
  // Recorder.
  EXPECT_TRUE(read(click, R"([{"target": "Canvas/Panel/Manager", "method": "SelectLevel", "arg": 3}])").empty());
  click.invoke();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"SelectLevel 3"}));
}

TEST_F(BoundCalls, BadCallsAreReportedAndSkipped) {
  // One call object that must be rejected, and a piece of the message that must be reported for
  // it.
  struct Case {
    const char* json;
    const char* error;
  };
  // Covers the target, the type, the operation, the argument and the keys in turn. With no "type"
  // the message speaks of no component with the operation; with a type that exists it speaks of
  // the operation itself. The value 1.5 is refused for an int, not rounded.
  const Case cases[] = {
      {R"({"target": "Canvas/Nowhere", "method": "StartRace"})", "dangling reference \"Canvas/Nowhere\""},
      {R"({"target": "Canvas/Panel/Manager", "type": "Pause_Menu", "method": "StartRace"})", "no component \"Pause_Menu\""},
      {R"({"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "Start"})", "no bindable operation \"Start\""},
      {R"({"target": "Canvas/Panel/Manager", "method": "Fly"})", "no component with an operation \"Fly\""},
      {R"({"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "SelectLevel", "arg": "two"})", "expected an integer"},
      {R"({"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "SelectLevel", "arg": 1.5})", "expected an integer"},
      {R"({"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "StartRace", "arg": 1})", "takes no argument"},
      {R"({"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "Shake", "dynamic": true})", "the event passes no argument"},
      {R"({"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "StartRace", "argument": 1})", "unknown key \"argument\""},
      {R"({"method": "StartRace"})", "needs \"target\""},
  };
  for (const Case& c : cases) {
    UiEvent<> click;
    // The codec reads an array, so the single object is wrapped in brackets and becomes entry 0.
    auto errors = read(click, (std::string("[") + c.json + "]").c_str());
    ASSERT_EQ(errors.size(), 1u) << c.json;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    // rfind with start position 0 can match only at the beginning, so this tests for the prefix
    // "[0]".
    EXPECT_EQ(errors[0].rfind("[0]", 0), 0u) << "the error names the entry: " << errors[0];
    EXPECT_TRUE(click.persistent_calls().empty()) << c.json;
  }
  UiEvent<bool> toggled;  // a bool event cannot feed an int operation
  auto errors = read(toggled, R"([{"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "SelectLevel", "dynamic": true}])");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("takes an int but the event passes a bool"), std::string::npos) << errors[0];
}

TEST_F(BoundCalls, WrittenCallsReadBackTheSame) {
  UiEvent<float> e;
  ASSERT_TRUE(e.add_persistent_call(recorder, "LoadLevel", std::string("Level 2")));
  ASSERT_TRUE(e.add_persistent_call(recorder, "SetTrue", Ref<Object>(panel)));
  // The empty argument together with true makes this a dynamic call: Shake takes the float the
  // event passes.
  ASSERT_TRUE(e.add_persistent_call(recorder, "Shake", {}, true));
  ASSERT_TRUE(e.add_persistent_call(other, "StartRace"));
  TestWriteContext wctx;
  const Json j = Codec<UiEvent<float>>::write(e, wctx);
  // A call with a stored argument is written without a "dynamic" key; an extra key would make this
  // comparison fail.
  EXPECT_EQ(j[0], Json::parse(R"({"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "LoadLevel", "arg": "Level 2"})"));
  EXPECT_EQ(j[3]["type"], "Other_Manager");
  UiEvent<float> back;
  TestReadContext rctx(world());
  Codec<UiEvent<float>>::read(back, j, rctx);
  EXPECT_TRUE(rctx.errors.empty());
  EXPECT_TRUE(Codec<UiEvent<float>>::equal(e, back));
}

// The Manager and the Start button are both children of the panel, so copying the panel copies the
// button, the call's target and the call's argument together.
TEST_F(BoundCalls, InstantiateRemapsTargetsAndDropsCodeListeners) {
  Object* b = image("Start", {0, 0}, {100, 40}, panel);
  auto* button = b->add_component<Button>();
  ASSERT_TRUE(button->on_click.add_persistent_call(recorder, "SetTrue", Ref<Object>(b)));
  int listened = 0;
  button->on_click.add_listener([&] { ++listened; });

  Object* copy = world().instantiate(*panel, std::nullopt, std::nullopt, canvas_object);
  auto* copied_button = copy->find_child("Start")->get_component<Button>();
  auto* copied_recorder = copy->find_child("Manager")->get_component<Recorder>();
  ASSERT_NE(copied_button, nullptr);
  EXPECT_EQ(copied_button->on_click.listener_count(), 0u);
  // click() fires the event directly, with no pointer input or frame. One recorded call on the
  // copied recorder and none on the original shows where the copied binding leads.
  copied_button->click();
  EXPECT_TRUE(recorder->calls.empty());  // the copy's call points into the copy
  EXPECT_EQ(copied_recorder->calls, (std::vector<std::string>{"SetTrue Start"}));
  EXPECT_EQ(listened, 0);
}

TEST_F(BoundCalls, CallsToADestroyedTargetAreSkipped) {
  UiEvent<> click;
  ASSERT_TRUE(click.add_persistent_call(recorder, "StartRace"));
  ASSERT_TRUE(click.add_persistent_call(other, "StartRace"));
  // An unknown operation is refused when it is added, so the event still holds just the two calls
  // above.
  EXPECT_FALSE(click.add_persistent_call(recorder, "NoSuchOperation"));
  // Destroys the one component, not its object, so OtherRecorder on the same Manager lives on and
  // its call must still run.
  world().destroy(recorder);
  // The capture has to exist before the first invoke, or the message about the lost target would
  // be missed.
  log::Capture capture;
  click.invoke();
  click.invoke();
  EXPECT_EQ(other->starts, 2);
  EXPECT_TRUE(capture.contains("target component is gone"));
}

TEST_F(BoundCalls, TriggerEntriesAndWidgetEventsLoadAsFields) {
  // An offset of (0, 0) from the panel's centre puts the arrow at screen (400, 300), where the
  // presses below land.
  Object* arrow = image("Right", {0, 0}, {50, 50}, panel);
  auto* trigger = arrow->add_component<EventTrigger>();
  TestReadContext ctx(world());
  ASSERT_TRUE(read_field(*trigger, "entries", Json::parse(R"([
    {"event_id": "PointerDown", "repeat_while_held": true,
     "callback": [{"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "Hand_Brake", "arg": true}]},
    {"event_id": "PointerUp",
     "callback": [{"target": "Canvas/Panel/Manager", "type": "Race_Manager", "method": "Hand_Brake", "arg": false}]}
  ])"), ctx));
  EXPECT_TRUE(ctx.errors.empty());
  ASSERT_EQ(trigger->entries.size(), 2u);
  EXPECT_TRUE(trigger->entries[0].repeat_while_held);

  down(0, {400, 300});
  // Two frames with the pointer held repeat the PointerDown callback twice; the release is
  // recorded once.
  frame(2);
  up(0, {400, 300});
  frame();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Hand_Brake true", "Hand_Brake true", "Hand_Brake false"}));

  auto* slider = image("Volume", {0, 100}, {100, 20}, panel)->add_component<Slider>();
  ASSERT_TRUE(read_field(*slider, "on_value_changed",
                         Json::parse(R"([{"target": "Canvas/Panel/Manager", "method": "Shake", "dynamic": true}])"), ctx));
  // Setting the value from code notifies, so the dynamic call gets 0.75. The earlier entries stay
  // in the list, which is why just the last one is compared.
  slider->set_value(0.75f);
  EXPECT_EQ(recorder->calls.back(), "Shake 0.750000");
}

}  // namespace
