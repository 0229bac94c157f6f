/*
 * Checks that a world written as a document loads back as the same data, and that the written form
 * is minimal and stable. Scratch worlds hold the copies; they share one Runtime, so asset and
 * template references resolve alike in each. first_difference is the judge of equality, and is
 * itself tested by making one change at a time to a loaded copy. The last test builds objects in
 * code and compares the output with a hand-written document.
 */
#include "engine/data/Writer.h"

#include "engine/data/Compare.h"
#include "engine/data/Content.h"
#include "engine/data/Loader.h"
#include "engine/data/ObjectPaths.h"
#include "engine/data/Templates.h"
#include "tests/engine/data/DataTestTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace engine;
using namespace datatest;

namespace {

// Two siblings are named W, so "Rig/W" means the first and "Rig/W[1]" the second, counting from
// zero. The document also leans on the fixture: mesh "M" and template "Car" must be registered
// before it loads.
const char* const kRich = R"({"name": "Rich", "objects": [
  {"name": "Rig", "tag": "Player", "layer": 7, "transform": {"position": [1, 2, 3], "rotation": [10, 20, 30], "scale": [1, 2, 1]},
   "components": [
     {"type": "Kitchen", "enabled": false, "flag": true, "count": -4, "speed": 0.1, "precise": 0.1, "text": "x\ty",
      "drive": "Front", "offset": [1e-7, -2.5, 3], "tilt": [0, 45, 0], "tint": [2, 0.5, 0.25, 1], "paint": "#0a0b0c0d",
      "key": "f", "mask": ["Water"], "curve": [[0, 1, 0, 0], [1, 0, -1, -1]], "gears": [], "slots": [4, 5, 6],
      "spring": {"stiffness": 1e6}, "springs": [{"damper": 1}], "target": "Rig/W[1]", "anchor": "Rig/W",
      "buddy": "Other", "spawns": ["Other", "Rig/W[1]", "Rig"], "car": {"template": "Car/Body"}, "mesh": "M"},
     {"type": "Probe", "label": "second", "other": "Rig"}],
   "children": [{"name": "W"}, {"name": "W", "active": false, "children": [{"name": "Deep", "layer": "Water"}]}]},
  {"name": "Other", "components": [{"type": "Probe", "number": 2}]}]})";

class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    register_types();
    rt = std::make_unique<Runtime>();
    rt->assets().add(std::make_shared<TestMesh>(), "M");
    data::register_template_text(*rt, "Car", R"({"objects": [{"name": "Car", "children": [{"name": "Body"}]}]})");
  }
  // A second world of the same runtime (same templates and assets) that never runs.
  std::unique_ptr<World> scratch() { return std::make_unique<World>(*rt, "scratch", World::Kind::TemplateStore); }
  // A failed ASSERT_TRUE leaves this helper only; the calling test carries on with whatever the
  // world then holds.
  void load(World& w, const std::string& text) {
    std::string error;
    ASSERT_TRUE(data::load_document_into(w, text, "doc.json", &error)) << error;
  }
  std::unique_ptr<Runtime> rt;
};

TEST_F(Writer, LoadWriteLoadGivesEqualData) {
  auto first = scratch();
  load(*first, kRich);
  const std::string written = data::write_document_text(*first, "Rich");
  auto second = scratch();
  load(*second, written);
  EXPECT_EQ(data::first_difference(*first, *second), "") << written;
  // Writing again changes nothing: the written form is a fixed point.
  EXPECT_EQ(data::write_document_text(*second, "Rich"), written);
  // Writing every field gives the same data too.
  auto third = scratch();
  // Fields left out of the short form get their values from defaults on load; here they are
  // spelled out, and the result must still match.
  load(*third, data::write_document_text(*first, "Rich", {.all_fields = true}));
  EXPECT_EQ(data::first_difference(*first, *third), "");
}

// The comparison notices every kind of change, so the round trip above proves something.
TEST_F(Writer, FirstDifferenceNamesWhatChanged) {
  struct Case {
    std::function<void(World&)> change;
    const char* difference;
  };
  auto at = [](World& w, const char* path) { return data::find_path(w.roots(), path); };
  auto kitchen = [&](World& w) { return at(w, "Rig")->get_component<Kitchen>(); };
  // Each change must alter a value kRich sets or leaves at its default: enabled starts false,
  // springs[0].damper starts at 1, Deep starts untagged. The target case moves from the second W
  // to the first, so a comparison by object name alone would miss it. Where both values are
  // printed, the original's comes first, as in "0 children against 1".
  const Case cases[] = {
      {[&](World& w) { kitchen(w)->count = 5; }, "Rig: Kitchen.count differs"},
      {[&](World& w) { kitchen(w)->target = at(w, "Rig")->children()[0]; }, "Rig: Kitchen.target differs"},
      {[&](World& w) { kitchen(w)->spawns.pop_back(); }, "Rig: Kitchen.spawns differs"},
      {[&](World& w) { kitchen(w)->springs[0].damper = 2; }, "Rig: Kitchen.springs differs"},
      {[&](World& w) { kitchen(w)->set_enabled(true); }, "Rig: Kitchen.enabled differs"},
      {[&](World& w) { at(w, "Rig/W[1]/Deep")->set_tag("Road"); }, "Rig/W[1]/Deep: tag \"Untagged\" against \"Road\""},
      {[&](World& w) { at(w, "Other")->transform().set_local_position(Vec3(0, 0.01f, 0)); },
       "Other: transform.position differs"},
      {[&](World& w) { at(w, "Rig/W")->set_active(false); }, "Rig/W: active flag differs"},
      {[&](World& w) { w.create_object("Extra", at(w, "Other")); }, "Other: 0 children against 1"},
  };
  auto original = scratch();
  load(*original, kRich);
  for (const Case& c : cases) {
    // A new copy per case keeps changes from adding up, which would let an earlier difference hide
    // the one under test.
    auto changed = scratch();
    load(*changed, kRich);
    c.change(*changed);
    EXPECT_EQ(data::first_difference(*original, *changed), c.difference);
  }
}

TEST_F(Writer, WritesOnlyWhatDiffersAndReferencesAsTheLoaderReadsThem) {
  World& w = rt->world();
  Object* rig = w.create_object("Rig");
  w.create_object("W", rig);
  Object* second_wheel = w.create_object("W", rig);
  // A root of its own, outside the list given to write_document, so the document has no path for
  // it. Its entry in spawns is written as null, which keeps the list's length.
  Object* elsewhere = w.create_object("Elsewhere");
  auto* k = rig->add_component<Kitchen>();
  k->count = 9;
  // Widened to double, 0.1f is about 0.10000000149; the expected 0.1 requires the writer to emit
  // the short decimal.
  k->speed = 0.1f;
  k->target = second_wheel;
  // The reference leads into the template store, so it is written as a template object and not as
  // a plain path like target.
  k->car = data::find_template(*rt, "Car/Body");
  k->spawns = {Ref<Object>(elsewhere)};

  Json doc = data::write_document({rig}, "Part");
  const Json expected = Json::parse(R"({"name": "Part", "objects": [{"name": "Rig",
    "components": [{"type": "Kitchen", "count": 9, "speed": 0.1, "spawns": [null], "target": "Rig/W[1]",
                    "car": {"template": "Car/Body"}}],
    "children": [{"name": "W"}, {"name": "W"}]}]})");
  EXPECT_EQ(doc, expected) << doc.dump(2);
  // Text keeps reading order: the name first, a component's type before its fields.
  const std::string text = data::write_document_text({rig}, "Part");
  EXPECT_LT(text.find("\"name\": \"Rig\""), text.find("\"components\""));
  EXPECT_LT(text.find("\"type\": \"Kitchen\""), text.find("\"count\""));
}

}  // namespace
