// When creation, enable, start and the per-frame callbacks run, for objects made at load, by
// instantiate, during a phase, or activated and enabled later.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using namespace coretest;

namespace {

// Each table row holds a script that builds objects in a fresh Runtime and usually runs frames,
// while Recorder components write their callbacks to the shared journal. One parameterised test
// runs the script and compares the journal, filtered by prefix, with the expected lines. Scripts
// change the world in the middle of a phase through hooks, which run just after the callback's own
// entry is written, so the effects of a hook follow that entry. Hooks may capture a script's
// locals by reference, so the frames that fire them must run inside the script.
struct LifecycleCase {
  // Also becomes the test's name suffix, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  // Builds the scene and runs frames; the runtime has no frames yet.
  std::function<void(Runtime&)> script;
  Lines expected;                  // the journal, filtered by `kinds`
  // A prefix may include a label: "awake made" keeps that one object's awake and drops the others.
  std::vector<std::string> kinds;  // journal prefixes kept; empty keeps all
};
// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, CallbacksRunInOrder) {
  register_types();
  journal().clear();
  // No recording subsystem is added, so even an unfiltered journal holds only component callbacks
  // and notes. The comparison is made while rt is alive, so entries written by its teardown cannot
  // affect it.
  Runtime rt;
  GetParam().script(rt);
  EXPECT_EQ(GetParam().kinds.empty() ? journal() : only(GetParam().kinds), GetParam().expected);
}

// Everything except "fixed". It must stay above the table, which copies it during static
// initialisation in order of definition.
const std::vector<std::string> kNoSteps{"awake", "enable", "disable", "start", "update", "late", "destroy", "note"};

// A template with a child, in the runtime's template store.
Object* car_template(Runtime& rt) {
  // The template itself never appears in the expected journals; the car and wheel lines come from
  // its copies, so instantiate has to carry the label and the hook across. Copies of the hook
  // share on()'s fired flag, so the car's note is written once per template, however many copies
  // start.
  Object* car = rt.templates().create_object("car");
  recorder(car, "car", on("start", [](Recorder& r) { journal().push_back("note car starts with value " + std::to_string(r.value)); }));
  recorder(rt.templates().create_object("wheel", car), "wheel");
  return car;
}

const LifecycleCase kLifecycle[] = {
    {"load_runs_creation_in_scene_order_after_the_whole_load",
     [](Runtime& rt) {
       World& w = rt.world();
       // Between begin_load and end_load creation callbacks are held back; otherwise each recorder
       // would awake as it is added, before "note load ends".
       w.begin_load();
       Object* r1 = w.create_object("r1");
       recorder(r1, "r1");
       recorder(w.create_object("r2"), "r2");
       recorder(w.create_object("r1a", r1), "r1a");  // made last, but sits under r1
       journal().push_back("note load ends");
       w.end_load();
       // Two orders show here: awake, enable and start follow the tree (r1, r1a, r2), while fixed,
       // update and late follow creation (r1, r2, r1a).
       rt.frame(0.02f);
     },
     {"note load ends", "awake r1", "enable r1", "awake r1a", "enable r1a", "awake r2", "enable r2", "start r1",
      "start r1a", "start r2", "fixed r1", "fixed r2", "fixed r1a", "update r1", "update r2", "update r1a", "late r1",
      "late r2", "late r1a"},
     {}},
    {"instantiate_creates_the_whole_tree_inside_the_call_and_starts_next_frame",
     [](Runtime& rt) {
       Object* car = car_template(rt);
       // The hook fires once, so the second frame makes no second car. The copy is awake and
       // enabled at once but gets no update or late callback in the frame that made it.
       recorder(rt.world().create_object("spawner"), "spawner", on("update", [car](Recorder& r) {
                  Object* copy = r.world().instantiate(*car);
                  journal().push_back("note instantiate returned");
                  copy->get_component<Recorder>()->value = 5;  // before the copy's start
                }));
       rt.frame(0.02f);
       rt.frame(0.02f);
     },
     {"awake spawner", "enable spawner", "start spawner", "update spawner", "awake car", "enable car", "awake wheel",
      "enable wheel", "note instantiate returned", "late spawner", "start car", "note car starts with value 5",
      "start wheel", "update spawner", "update car", "update wheel", "late spawner", "late car", "late wheel"},
     kNoSteps},
    {"objects_made_during_start_start_the_same_frame",
     [](Runtime& rt) {
       Object* car = car_template(rt);
       // The start phase must pick up components added while it runs: car, wheel and made all
       // start before the first fixed step and take part in it. Nobody writes value here, so the
       // note shows the default 0.
       recorder(rt.world().create_object("spawner"), "spawner", on("start", [car](Recorder& r) {
                  r.world().instantiate(*car);
                  recorder(r.world().create_object("made"), "made");
                }));
       rt.frame(0.02f);
     },
     {"awake spawner", "enable spawner", "start spawner", "awake car", "enable car", "awake wheel", "enable wheel",
      "awake made", "enable made", "start car", "note car starts with value 0", "start wheel", "start made",
      "fixed spawner", "fixed car", "fixed wheel", "fixed made", "update spawner", "update car", "update wheel",
      "update made"},
     {"awake", "enable", "start", "fixed", "update", "note"}},
    {"objects_made_during_update_start_next_frame_before_its_first_step",
     [](Runtime& rt) {
       recorder(rt.world().create_object("s"), "s",
                on("update", [](Recorder& r) { recorder(r.world().create_object("made"), "made"); }));
       // The new object gets only its awake in this frame, not even the late update that follows;
       // the next frame starts it ahead of the fixed step.
       rt.frame(0.02f);
       rt.frame(0.02f);
     },
     {"start s", "fixed s", "update s", "awake made", "late s", "start made", "fixed s", "fixed made", "update s",
      "update made", "late s", "late made"},
     {"start", "fixed", "update", "late", "awake made"}},
    {"objects_made_in_a_step_start_before_the_next_step",
     [](Runtime& rt) {
       recorder(rt.world().create_object("s"), "s",
                on("fixed", [](Recorder& r) { recorder(r.world().create_object("made"), "made"); }));
       // Pending starts are run before each step, not just once per frame: made misses the step
       // that creates it, starts, then joins the second.
       rt.frame(0.04f);  // two steps
     },
     {"start s", "fixed s", "awake made", "start made", "fixed s", "fixed made", "update s", "update made"},
     {"start", "fixed", "update", "awake made"}},
    {"inactive_at_load_is_created_at_first_activation_and_starts_next_frame",
     [](Runtime& rt) {
       World& w = rt.world();
       w.begin_load();
       Object* later = w.create_object("later");
       recorder(later, "later");
       // Switched off before end_load, so the load gives it no awake.
       later->set_active(false);
       recorder(w.create_object("switch"), "switch", on("update", [later](Recorder&) {
                  // The hook needs once = false: otherwise its flag would be spent on the first
                  // update and the check for frame 2 would never run. In frame 3 later updates
                  // ahead of switch, because it keeps its place in creation order.
                  if (engine::time().frame_count() == 2) later->set_active(true);
                }, false));
       w.end_load();
       rt.frame(0.02f);
       rt.frame(0.02f);
       rt.frame(0.02f);
     },
     {"awake switch", "enable switch", "start switch", "update switch", "update switch", "awake later", "enable later",
      "start later", "update later", "update switch"},
     {"awake", "enable", "start", "update"}},
    {"a_child_of_an_inactive_parent_waits_for_the_parent",
     [](Runtime& rt) {
       World& w = rt.world();
       Object* parent = w.create_object("parent");
       // Must come before the child gets its recorder, which would otherwise awake inside
       // add_component.
       parent->set_active(false);
       recorder(w.create_object("child", parent), "child");
       journal().push_back("note parent on");
       parent->set_active(true);
       parent->set_active(false);
       parent->set_active(true);  // creation runs once; enable each time
     },
     {"note parent on", "awake child", "enable child", "disable child", "enable child"},
     {}},
    {"start_is_withheld_while_disabled_and_runs_before_the_first_update",
     [](Runtime& rt) {
       World& w = rt.world();
       w.begin_load();
       Recorder* off = recorder(w.create_object("off"), "off");
       // Disabling the component, unlike deactivating its object, still lets awake run at
       // end_load; only enable and start are withheld.
       off->set_enabled(false);
       recorder(w.create_object("switch"), "switch", on("update", [off](Recorder&) {
                  // Enabling calls on_enable at once, inside this update, but start waits for
                  // frame 3, where it precedes the first update.
                  if (engine::time().frame_count() == 2) off->set_enabled(true);
                }, false));
       w.end_load();
       rt.frame(0.02f);
       rt.frame(0.02f);
       rt.frame(0.02f);
     },
     {"awake off", "awake switch", "enable switch", "start switch", "update switch", "update switch", "enable off",
      "start off", "update off", "update switch"},
     {"awake", "enable", "start", "update"}},
    {"a_component_disabled_during_another_creation_never_starts_on_its_own",
     [](Runtime& rt) {
       World& w = rt.world();
       w.begin_load();
       Object* garage = w.create_object("garage");
       Recorder* panel = nullptr;
       // Captured by reference because panel is still null here; it is assigned before end_load
       // runs this awake. Panel then gets its own awake but no enable, start or update.
       recorder(garage, "settings", on("awake", [&panel](Recorder&) { panel->set_enabled(false); }));
       panel = recorder(w.create_object("panel"), "panel");
       w.end_load();
       rt.frame(0.02f);
       rt.frame(0.02f);
     },
     {"awake settings", "enable settings", "awake panel", "start settings", "update settings", "update settings"},
     {"awake", "enable", "start", "update"}},
    {"disabling_inside_start_of_an_earlier_component_stops_the_later_start",
     [](Runtime& rt) {
       World& w = rt.world();
       Recorder* b = nullptr;
       // Outside a load b is already awake and enabled when a starts, so it is waiting for its
       // start. The enabled state must therefore be checked just before each start, not when the
       // list of starts is gathered.
       recorder(w.create_object("a"), "a", on("start", [&b](Recorder&) { b->set_enabled(false); }));
       b = recorder(w.create_object("b"), "b");
       rt.frame(0.02f);
     },
     {"start a", "disable b", "update a"},
     {"start", "disable", "update"}},
};

INSTANTIATE_TEST_SUITE_P(Table, Lifecycle, ::testing::ValuesIn(kLifecycle),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
