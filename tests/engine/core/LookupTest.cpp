// Scene lookups (their order and what they see), instantiation and destruction.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using namespace coretest;

namespace {

Lines labels(const std::vector<Recorder*>& rs) {
  Lines out;
  for (Recorder* r : rs) out.push_back(r->label);
  return out;
}
Lines names(const std::vector<Object*>& os) {
  Lines out;
  for (Object* o : os) out.push_back(o->name());
  return out;
}

// The scene: loaded as r1 > (r1a > r1a1, r1b), r2, with r1's children made after r2, so creation
// order and scene order differ; then t1 (with child t1c) and t2 instantiated in that order, and
// `late` made at the top level. Every object carries a recorder named after it; tags below.
class Lookups : public ::testing::Test {
 protected:
  void SetUp() override {
    register_types();
    rt = std::make_unique<Runtime>();
    World& w = rt->world();
    w.begin_load();
    Object* r1 = add(w.create_object("r1"));
    add(w.create_object("r2"))->set_tag("Racer");
    Object* r1a = add(w.create_object("r1a", r1));
    add(w.create_object("r1a1", r1a))->set_tag("Racer");
    add(w.create_object("r1b", r1));
    w.end_load();
    Object* tpl = add(rt->templates().create_object("t"));
    tpl->set_tag("Racer");
    add(rt->templates().create_object("tc", tpl));
    Object* t1 = w.instantiate(*tpl);
    t1->set_name("t1");
    t1->children()[0]->set_name("t1c");
    t1->get_component<Recorder>()->label = "t1";
    t1->children()[0]->get_component<Recorder>()->label = "t1c";
    Object* t2 = w.instantiate(*tpl);
    t2->set_name("t2");
    t2->get_component<Recorder>()->label = "t2";
    t2->children()[0]->get_component<Recorder>()->label = "t2c";
    add(w.create_object("late"));
  }

 public:
  Object* add(Object* o) {
    recorder(o, o->name());
    return o;
  }
  Object* at(const char* path) { return rt->world().find_by_path(path); }
  std::unique_ptr<Runtime> rt;
};

struct LookupCase {
  const char* name;
  std::function<void(Lookups&)> change;
  Lines all;       // find_all<Recorder>, by label
  Lines racers;    // find_all_with_tag("Racer")
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class LookupOrder : public Lookups, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupOrder, DepthFirstInSceneOrderThenInstantiatedInCreationOrder) {
  GetParam().change(*this);
  World& w = rt->world();
  EXPECT_EQ(labels(w.find_all<Recorder>()), GetParam().all);
  Recorder* first = w.find_first<Recorder>();
  EXPECT_EQ(first ? first->label : "none", GetParam().all.empty() ? "none" : GetParam().all.front());
  EXPECT_EQ(names(w.find_all_with_tag("Racer")), GetParam().racers);
  Object* tagged = w.find_with_tag("Racer");
  EXPECT_EQ(tagged ? tagged->name() : "none", GetParam().racers.empty() ? "none" : GetParam().racers.front());
  // Lookups are the same after the frame frees what was destroyed.
  rt->frame(0.02f);
  EXPECT_EQ(labels(w.find_all<Recorder>()), GetParam().all);
}

const LookupCase kLookups[] = {
    {"as_built", [](Lookups&) {},
     {"r1", "r1a", "r1a1", "r1b", "r2", "t1", "t1c", "t2", "t2c", "late"}, {"r1a1", "r2", "t1", "t2"}},
    {"disabled_components_count",
     [](Lookups& l) { l.at("r1")->get_component<Recorder>()->set_enabled(false); },
     {"r1", "r1a", "r1a1", "r1b", "r2", "t1", "t1c", "t2", "t2c", "late"}, {"r1a1", "r2", "t1", "t2"}},
    {"inactive_objects_and_their_subtrees_are_skipped",
     [](Lookups& l) {
       l.at("r1/r1a")->set_active(false);
       l.at("t1")->set_active(false);
     },
     {"r1", "r1b", "r2", "t2", "t2c", "late"}, {"r2", "t2"}},
    {"destroyed_objects_leave_at_once",
     [](Lookups& l) {
       l.rt->world().destroy(l.at("r1"));
       l.rt->world().destroy(l.at("t2"));
     },
     {"r2", "t1", "t1c", "late"}, {"r2", "t1"}},
    {"a_delayed_destroy_leaves_when_it_happens",
     [](Lookups& l) { l.rt->world().destroy(l.at("r2"), 10.0f); },
     {"r1", "r1a", "r1a1", "r1b", "r2", "t1", "t1c", "t2", "t2c", "late"}, {"r1a1", "r2", "t1", "t2"}},
    {"a_destroyed_component_leaves_at_once",
     [](Lookups& l) { l.rt->world().destroy(l.at("r1")->get_component<Recorder>()); },
     {"r1a", "r1a1", "r1b", "r2", "t1", "t1c", "t2", "t2c", "late"}, {"r1a1", "r2", "t1", "t2"}},
    {"reparenting_moves_an_object_in_the_order",
     [](Lookups& l) { l.at("late")->transform().set_parent(&l.at("r1")->transform()); },
     {"r1", "r1a", "r1a1", "r1b", "late", "r2", "t1", "t1c", "t2", "t2c"}, {"r1a1", "r2", "t1", "t2"}},
};

INSTANTIATE_TEST_SUITE_P(Table, LookupOrder, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lookups, ObjectLevelLookups) {
  Object* r1 = at("r1");
  Object* r1a = at("r1/r1a");
  Object* r1a1 = at("r1/r1a/r1a1");
  auto label = [](Recorder* r) { return r ? r->label : std::string("none"); };
  // In children: self first, then active descendants depth first.
  EXPECT_EQ(label(r1->get_component_in_children<Recorder>()), "r1");
  EXPECT_EQ(labels(r1->get_components_in_children<Recorder>()), (Lines{"r1", "r1a", "r1a1", "r1b"}));
  r1a->set_active(false);
  EXPECT_EQ(labels(r1->get_components_in_children<Recorder>()), (Lines{"r1", "r1b"}));
  EXPECT_EQ(labels(r1->get_components_in_children<Recorder>(true)), (Lines{"r1", "r1a", "r1a1", "r1b"}));
  // On the object itself, also when it is inactive; in parent: self, then ancestors.
  EXPECT_EQ(label(r1a1->get_component<Recorder>()), "r1a1");
  EXPECT_EQ(label(r1a->get_component_in_children<Recorder>()), "none");  // an inactive self is not searched
  EXPECT_EQ(label(r1a->get_component_in_children<Recorder>(true)), "r1a");
  r1a1->get_component<Recorder>()->set_enabled(false);
  EXPECT_EQ(label(r1a1->get_component_in_parent<Recorder>()), "r1a1");
  rt->world().destroy(r1a1->get_component<Recorder>());
  EXPECT_EQ(label(r1a1->get_component_in_parent<Recorder>()), "r1a");
  EXPECT_EQ(r1a1->root(), r1);
  // By name: active objects only.
  EXPECT_EQ(rt->world().find("r1b"), at("r1/r1b"));
  EXPECT_EQ(rt->world().find("r1a"), nullptr);
  EXPECT_EQ(rt->world().find_by_path("r1/r1a"), r1a);
}

TEST_F(Lookups, InstantiateCopiesStateNotProgress) {
  World& w = rt->world();
  rt->frame(0.02f);
  Object* running = at("r2");
  ASSERT_TRUE(running->get_component<Recorder>()->started());
  running->get_component<Recorder>()->value = 4;
  Object* tpl_inactive_child = rt->templates().create_object("off", rt->templates().roots()[0]);
  recorder(tpl_inactive_child, "off");
  tpl_inactive_child->set_active(false);

  journal().clear();
  Object* copy = w.instantiate(*running, Vec3(1, 0, 0));
  Recorder* c = copy->get_component<Recorder>();
  EXPECT_EQ(c->value, 4);                 // field values are copied
  EXPECT_TRUE(c->awoken());               // creation ran inside the call
  EXPECT_FALSE(c->started());             // but the copy starts on its own
  Object* car = w.instantiate(*rt->templates().roots()[0]);
  Object* off_copy = car->find_child("off");
  ASSERT_NE(off_copy, nullptr);
  EXPECT_FALSE(off_copy->get_component<Recorder>()->awoken());  // inactive in the copy as in the template
  EXPECT_EQ(journal(), (Lines{"awake r2", "enable r2", "awake t", "enable t", "awake tc", "enable tc"}));
  journal().clear();
  rt->frame(0.02f);
  EXPECT_EQ(only({"start"}), (Lines{"start r2", "start t", "start tc"}));
  off_copy->set_active(true);
  EXPECT_EQ(only({"awake"}), Lines{"awake off"});
}

TEST_F(Lookups, DestroyTakesDescendantsAndStopsTheirCallbacksAtOnce) {
  World& w = rt->world();
  rt->frame(0.02f);
  Object* r1 = at("r1");
  Ref<Object> child(at("r1/r1a/r1a1"));
  // r2's update destroys r1 (updated earlier) and t1 (updated later this phase).
  at("r2")->get_component<Recorder>()->hook = on("update", [&](Recorder&) {
    w.destroy(r1);
    w.destroy(at("t1"));
  });
  journal().clear();
  rt->frame(0.02f);
  EXPECT_EQ(only({"update", "destroy"}),
            (Lines{"update r1", "update r2", "destroy r1", "destroy r1a", "destroy r1a1", "destroy r1b", "destroy t1",
                   "destroy t1c", "update t2", "update t2c", "update late"}));
  EXPECT_FALSE(child);
  EXPECT_EQ(names(w.roots()), (Lines{"r2", "t2", "late"}));  // freed at the end of the frame
}

struct DelayCase {
  const char* name;
  float delay;
  std::vector<float> scales;  // per frame of 0.02 s
  int gone_after;             // the frame at whose end it is destroyed; 0: not within the frames
};
void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class DelayedDestroy : public Lookups, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedDestroy, HappensAtTheEndOfTheFrameThatReachesTheDelayInGameTime) {
  Ref<Object> target(at("r2"));
  rt->world().destroy(target.get(), GetParam().delay);
  int gone_after = target ? 0 : -1;  // -1: at the call
  for (int frame = 1; frame <= int(GetParam().scales.size()); ++frame) {
    rt->time().set_time_scale(GetParam().scales[size_t(frame - 1)]);
    journal().clear();
    rt->frame(0.02f);
    if (gone_after == 0 && !target) {
      gone_after = frame;
      // It still ran its last frame, and went at the end of it.
      EXPECT_EQ(only({"update r2", "destroy r2", "late r2"}), (Lines{"update r2", "late r2", "destroy r2"}));
    }
  }
  EXPECT_EQ(gone_after, GetParam().gone_after);
}

const DelayCase kDelays[] = {
    {"zero_is_now", 0.0f, {1}, -1},
    {"between_frames", 0.05f, {1, 1, 1, 1}, 3},
    {"exactly_on_a_frame", 0.04f, {1, 1, 1}, 2},
    {"paused_time_does_not_count", 0.03f, {1, 0, 0, 1, 1}, 4},
    {"scaled_time_counts", 0.07f, {2, 2, 2}, 2},
    {"not_yet", 1.0f, {1, 1, 1}, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, DelayedDestroy, ::testing::ValuesIn(kDelays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
