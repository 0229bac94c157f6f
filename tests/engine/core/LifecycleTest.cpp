/*
 * Drives a Runtime by hand, one frame at a time, and checks the order of component callbacks, the
 * fixed step count, routine waits, lookups, instantiation and transform math. Probe components
 * append to one shared event list, which the callback tests compare with the exact sequence they
 * expect. The fixture empties the list and builds a fresh Runtime for each test. Tests clear the
 * list again where only the callbacks of the next step matter.
 */
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Shared by all probes. It outlives the Runtime of a single test, so SetUp has to empty it or the
// exact comparisons would see older entries.
std::vector<std::string> g_events;

// Records every callback with its object name.
class Probe : public Component {
 public:
  Probe() = default;
  explicit Probe(std::string n) : tag_name(std::move(n)) {}
  std::string tag_name;
  Ref<Object> other;
  void awake() override { g_events.push_back("awake " + tag_name); }
  void on_enable() override { g_events.push_back("enable " + tag_name); }
  void on_disable() override { g_events.push_back("disable " + tag_name); }
  void start() override { g_events.push_back("start " + tag_name); }
  void fixed_update() override { g_events.push_back("fixed " + tag_name); }
  void update() override { g_events.push_back("update " + tag_name); }
  void late_update() override { g_events.push_back("late " + tag_name); }
  void on_destroy() override { g_events.push_back("destroy " + tag_name); }
  static void reflect(TypeBuilder<Probe>& t) {
    t.field("tag_name", &Probe::tag_name);
    t.field("other", &Probe::other);
  }
};

Probe* probe(Object* o, const std::string& n) { return o->add_component<Probe>(n); }

class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    register_component<Probe>("Probe");
    g_events.clear();
    rt = std::make_unique<Runtime>();
  }
  std::unique_ptr<Runtime> rt;
};

TEST_F(Core, CallbackOrderOverFirstFrames) {
  World& w = rt->world();
  w.begin_load();
  Object* a = w.create_object("a");
  probe(a, "a");
  Object* b = w.create_object("b");
  // Disabled while loading is still open, so end_load runs awake for b but not on_enable: awake
  // needs an active object, on_enable also an enabled component.
  probe(b, "b")->set_enabled(false);
  w.end_load();
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake a", "enable a", "awake b"}));
  g_events.clear();
  rt->frame(0.02f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"start a", "fixed a", "update a", "late a"}));
  g_events.clear();
  // The enable callback comes first; start waits for the frame and runs there before the first
  // fixed step.
  b->get_component<Probe>()->set_enabled(true);
  rt->frame(0.02f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"enable b", "start b", "fixed a", "fixed b", "update a", "update b",
                                                "late a", "late b"}));
}

TEST_F(Core, InactiveObjectAwakesOnFirstActivation) {
  World& w = rt->world();
  Object* a = w.create_object("a");
  a->set_active(false);
  g_events.clear();
  // Adding a component to an inactive object runs no callback, and the frame after it runs none
  // either. Awake and enable run inside the later set_active(true) call.
  probe(a, "a");
  EXPECT_TRUE(g_events.empty());
  rt->frame(0.02f);
  EXPECT_TRUE(g_events.empty());
  a->set_active(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake a", "enable a"}));
  a->set_active(false);
  EXPECT_EQ(g_events.back(), "disable a");
}

TEST_F(Core, ObjectsMadeDuringStartStartInTheSameFrame) {
  struct Spawner : Component {
    void start() override {
      // The child's awake and enable run inside these two calls. Its start joins the start phase
      // already under way, so the child takes part in the fixed step and updates of this same
      // frame.
      Object* o = world().create_object("child");
      probe(o, "spawned");
    }
  };
  Object* s = rt->world().create_object("spawner");
  s->add_component<Spawner>();
  g_events.clear();
  rt->frame(0.02f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake spawned", "enable spawned", "start spawned", "fixed spawned",
                                                "update spawned", "late spawned"}));
}

TEST_F(Core, FixedStepsFollowScaledTime) {
  struct Counter : Component {
    int steps = 0;
    void fixed_update() override { ++steps; }
  };
  auto* c = rt->world().create_object("c")->add_component<Counter>();
  struct Case {
    float dt, scale;
    int expected;
  };
  // Steps over two frames of dt each; the cases run in sequence, so leftovers carry over.
  for (Case k : {Case{0.02f, 1, 2}, Case{0.05f, 1, 5}, Case{0.01f, 1, 1}, Case{0.02f, 0, 0}, Case{0.02f, 2, 4}}) {
    // The counts fit a fixed step of 0.02 s of scaled time. The first frame of 0.05 gives 2 steps
    // with 0.01 left, the second then has 0.06 and gives 3, in all 5. At scale 2, two frames of
    // 0.02 add 0.08, so 4 steps.
    rt->time().set_time_scale(k.scale);
    int before = c->steps;
    rt->frame(k.dt);
    rt->frame(k.dt);
    EXPECT_EQ(c->steps - before, k.expected) << "dt " << k.dt << " scale " << k.scale;
  }
}

// The log is held by reference across the waits, so the vector must live at least as long as the
// routine.
Routine waiter(std::vector<std::string>& log, float seconds) {
  log.push_back("begin");
  co_await wait_seconds(seconds);
  log.push_back("after " + std::to_string(Runtime::current().time().frame_count()));
  co_await end_of_frame();
  log.push_back("eof");
}

TEST_F(Core, RoutinesWaitInScaledSecondsAndEndWithTheirObject) {
  Object* o = rt->world().create_object("o");
  auto* p = probe(o, "o");
  std::vector<std::string> log;
  p->start_routine(waiter(log, 0.05f));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));  // runs at once up to the first wait
  rt->frame(0.02f);
  rt->frame(0.02f);
  EXPECT_EQ(log.size(), 1u);
  rt->time().set_time_scale(0);
  rt->frame(0.02f);  // frozen
  EXPECT_EQ(log.size(), 1u);
  rt->time().set_time_scale(1);
  rt->frame(0.02f);  // time 0.06 >= 0.05
  // Game time goes 0.02, 0.04, 0.04, 0.06. The frozen frame adds no time but still counts as a
  // frame, hence 4 and not 3.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "after 4", "eof"}));

  std::vector<std::string> log2;
  p->start_routine(waiter(log2, 0.0f));
  o->set_active(false);
  o->set_active(true);
  rt->frame(0.02f);
  EXPECT_EQ(log2, (std::vector<std::string>{"begin"}));  // ended by the deactivation
  std::vector<std::string> log3;
  p->start_routine(waiter(log3, 0.0f));
  p->set_enabled(false);  // disabling the component does not end it
  rt->frame(0.02f);
  EXPECT_EQ(log3.size(), 3u);
}

TEST_F(Core, LookupsAreDepthFirstAndSkipInactiveAndDestroyed) {
  World& w = rt->world();
  Object* a = w.create_object("a");
  Object* a1 = w.create_object("a1", a);
  Object* b = w.create_object("b");
  auto* pa1 = probe(a1, "a1");
  auto* pb = probe(b, "b");
  pa1->set_enabled(false);
  EXPECT_EQ(w.find_first<Probe>(), pa1);  // disabled components count
  a1->set_active(false);
  EXPECT_EQ(w.find_first<Probe>(), pb);
  a1->set_active(true);
  EXPECT_EQ(w.find_all<Probe>().size(), 2u);
  a1->set_tag("Player");
  EXPECT_EQ(w.find_with_tag("Player"), a1);
  EXPECT_EQ(w.find("a/a1"), a1);
  w.destroy(a);
  EXPECT_EQ(w.find_first<Probe>(), pb);
  EXPECT_EQ(w.find_with_tag("Player"), nullptr);
  // Destroyed objects are not freed until the next frame; a reference made to one in between
  // already tests false.
  Ref<Object> r(a1);
  EXPECT_FALSE(r);
  rt->frame(0.02f);
  EXPECT_EQ(w.roots().size(), 1u);
}

TEST_F(Core, InstantiateCopiesAndRemapsInternalReferences) {
  World& tpl = rt->templates();
  Object* car = tpl.create_object("car");
  Object* wheel = tpl.create_object("wheel", car);
  Object* outside = rt->world().create_object("outside");
  auto* p = car->add_component<Probe>();
  p->tag_name = "car";
  // A reference inside the copied tree must end up at the copy's own wheel, while one to an object
  // outside the tree must stay as it is.
  p->other = wheel;
  auto* pw = wheel->add_component<Probe>();
  pw->tag_name = "wheel";
  pw->other = outside;
  g_events.clear();
  Object* copy = rt->world().instantiate(*car, Vec3(1, 2, 3));
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake car", "enable car", "awake wheel", "enable wheel"}));
  auto* cp = copy->get_component<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->other.get(), copy->children()[0]);
  EXPECT_EQ(copy->children()[0]->get_component<Probe>()->other.get(), outside);
  EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
  EXPECT_FALSE(p->started());
}

TEST_F(Core, TransformConventions) {
  Object* o = rt->world().create_object("o");
  o->transform().set_rotation(math::euler(0, 90, 0));
  // Without rotation forward is +z; 90 degrees about y turns it to +x. The child below, at local z
  // 2, therefore lands at world x 2.
  Vec3 f = o->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
  Quat q = math::euler(30, 40, 50);
  Vec3 e = math::euler_angles(q);
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 40, 1e-3);
  EXPECT_NEAR(e.z, 50, 1e-3);
  Object* c = rt->world().create_object("c", o);
  c->transform().set_local_position(Vec3(0, 0, 2));
  EXPECT_NEAR(c->transform().position().x, 2, 1e-5);
  EXPECT_NEAR(o->transform().inverse_transform_point(c->transform().position()).z, 2, 1e-5);
}

}  // namespace
