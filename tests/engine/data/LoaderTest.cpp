/*
 * Loads JSON documents into the world of a fresh Runtime and compares the objects, or the error
 * text, with what is expected. The fixture supplies what the documents refer to: the component
 * types, one mesh asset and one template. Good documents are checked by their fields and the order
 * of their callbacks. Broken ones come from a table and must give the exact message and leave the
 * world as it was. The last test covers the nesting limits.
 */
#include "engine/data/Loader.h"

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/Templates.h"
#include "tests/engine/data/DataTestTypes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using namespace datatest;

namespace {

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    register_types();
    events().clear();
    rt = std::make_unique<Runtime>();
    // Documents below name this asset and the Car template. Both must exist before the load,
    // because references to them are resolved during it and an unknown name is an error.
    rt->assets().add(std::make_shared<TestMesh>(), "Wheel_Mesh");
    data::register_template_text(*rt, "Car", R"({"name": "Car", "objects": [
      {"name": "Car", "tag": "Racer", "components": [{"type": "Probe", "label": "tpl", "number": 7}],
       "children": [{"name": "Body"}]}]})");
  }
  // Without an error pointer the load is expected to succeed, and a failure is reported with its
  // message. With one, the caller gets the text and judges the result itself. The path given here
  // is the prefix of the expected messages.
  bool load(const std::string& json, std::string* error = nullptr) {
    std::string e;
    bool ok = data::load_document_into(rt->world(), json, "scenes/t.json", &e);
    if (error) *error = e;
    else EXPECT_TRUE(ok) << e;
    return ok;
  }
  std::unique_ptr<Runtime> rt;
};

TEST_F(Loader, ReadsEveryFieldKindAndObjectKey) {
  // The values differ from the defaults, count -4 against 3 for example, so a field that was not
  // read would show. Two siblings are named Wheel, so a path needs an index to reach the second.
  load(R"({"name": "t", "objects": [
    {"name": "Rig", "tag": "Player", "layer": "Ignore Raycast", "active": true,
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [{"type": "Kitchen", "enabled": false,
       "flag": true, "count": -4, "speed": 0.1, "precise": 0.125, "text": "hi", "drive": "All",
       "offset": [1, 2, 3], "tilt": [0, 0, 90], "tint": "#ff000080", "paint": [1, 2, 3, 4],
       "key": "left_shift", "mask": ["Default", "Water"], "curve": [[0, 1], [2, 3, 0.5, 0.5]],
       "gears": [4, 3, 2], "slots": [9], "spring": {"damper": 8}, "springs": [{}, {"stiffness": 50}],
       "target": "Rig/Wheels/Wheel[1]", "anchor": "Spawn", "buddy": "Spawn", "spawns": ["Spawn", "Rig"],
       "car": {"template": "Car"}, "mesh": "Wheel_Mesh"}],
     "children": [{"name": "Wheels", "children": [{"name": "Wheel"}, {"name": "Wheel", "layer": 7}]}]},
    {"name": "Spawn", "active": false, "components": [{"type": "Probe"}]}]})");
  World& w = rt->world();
  Object* rig = w.find_by_path("Rig");
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->tag(), "Player");
  EXPECT_EQ(rig->layer(), 2);
  EXPECT_NEAR(rig->transform().local_position().z, 3.0f, 1e-6);
  EXPECT_NEAR(rig->transform().forward().x, 1.0f, 1e-5);
  EXPECT_EQ(rig->transform().local_scale(), Vec3(2.0f));
  // A path lookup also finds inactive objects, which Spawn is.
  Object* spawn = w.find_by_path("Spawn");
  ASSERT_NE(spawn, nullptr);
  EXPECT_FALSE(spawn->active_self());

  auto* k = rig->get_component<Kitchen>();
  ASSERT_NE(k, nullptr);
  EXPECT_FALSE(k->enabled());
  EXPECT_TRUE(k->flag);
  EXPECT_EQ(k->count, -4);
  // Exact comparison: the decimal 0.1 has to end up as the nearest float, the same value as the
  // literal.
  EXPECT_EQ(k->speed, 0.1f);
  EXPECT_EQ(k->precise, 0.125);
  EXPECT_EQ(k->text, "hi");
  EXPECT_EQ(k->drive, Drive::All);
  EXPECT_EQ(k->offset, Vec3(1, 2, 3));
  EXPECT_NEAR((k->tilt * Vec3(1, 0, 0)).y, 1.0f, 1e-5);  // 90 degrees about z turns +x to +y
  // The last hex pair is alpha: 0x80 is 128, so 128/255. The Color32 after it is given as four
  // whole numbers and is not scaled.
  EXPECT_EQ(k->tint, Color(1, 0, 0, 128 / 255.0f));
  EXPECT_EQ(k->paint, (Color32{1, 2, 3, 4}));
  EXPECT_EQ(k->key, KeyCode::LeftShift);
  // Layer names become bits: Default is layer 0 and Water layer 4, so the mask is 1 + 16 = 17.
  EXPECT_EQ(k->mask.bits, (1u << 0) | (1u << 4));
  EXPECT_EQ(k->curve.keys().size(), 2u);
  EXPECT_EQ(k->curve.keys()[1], (Keyframe{2, 3, 0.5f, 0.5f}));
  EXPECT_EQ(k->gears, (std::vector<float>{4, 3, 2}));
  EXPECT_EQ(k->slots, (std::array<int, 3>{9, 2, 3}));  // entries not given keep their defaults
  // A record given in part keeps its other defaults: stiffness stays 100 while damper is read as
  // 8. The same holds for entries of a vector, so {} gives a Spring with its defaults.
  EXPECT_EQ(k->spring.stiffness, 100.0f);
  EXPECT_EQ(k->spring.damper, 8.0f);
  ASSERT_EQ(k->springs.size(), 2u);
  EXPECT_EQ(k->springs[0].stiffness, 100.0f);
  EXPECT_EQ(k->springs[1].stiffness, 50.0f);
  // Indices among siblings of the same name count from 0, so Wheel[1] is the second; its layer 7
  // confirms it.
  EXPECT_EQ(k->target.get(), rig->children()[0]->children()[1]);
  EXPECT_EQ(k->target->layer(), 7);
  // The same string "Spawn" gives the transform here, the probe next and the object itself in
  // spawns: the type of the Ref decides what is taken from the object.
  EXPECT_EQ(k->anchor.get(), &spawn->transform());
  EXPECT_EQ(k->buddy.get(), spawn->get_component<Probe>());  // a reference to a later object
  EXPECT_EQ(k->spawns, (std::vector<Ref<Object>>{spawn, rig}));
  ASSERT_NE(k->car.get(), nullptr);
  // A template reference points at the template itself, in the templates world, not at a copy in
  // the scene.
  EXPECT_EQ(&k->car->world(), &rt->templates());
  EXPECT_EQ(k->mesh.get(), rt->assets().find<TestMesh>("Wheel_Mesh"));
}

TEST_F(Loader, FieldsNotPresentKeepTheirDefaults) {
  load(R"({"objects": [{"name": "K", "components": [{"type": "Kitchen"}]}]})");
  auto* k = rt->world().find_by_path("K")->get_component<Kitchen>();
  Kitchen fresh;
  EXPECT_TRUE(k->enabled());
  EXPECT_EQ(k->count, fresh.count);
  EXPECT_EQ(k->offset, fresh.offset);
  EXPECT_EQ(k->gears, fresh.gears);
  EXPECT_EQ(k->mask, fresh.mask);
  EXPECT_EQ(k->curve, fresh.curve);
  EXPECT_FALSE(k->target.assigned());
}

// Creation callbacks run after the whole document is built and read, in scene order, and only
// for active objects; start waits for the first frame.
TEST_F(Loader, CreationCallbacksSeeTheWholeDocument) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "label": "a", "other": "B"}]},
    {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "off"}]},
    {"name": "B", "components": [{"type": "Probe", "label": "b", "other": "A", "number": 5}],
     "children": [{"name": "C", "components": [{"type": "Probe", "label": "c", "other": "B"}]}]}]})");
  // a sees number 5 although B comes later in the document. b sees 0 because A gives no number.
  // Off is inactive and logs nothing, and c follows its parent's probe b.
  EXPECT_EQ(events(), (std::vector<std::string>{"awake a sees B:5", "awake b sees A:0", "awake c sees B:5"}));
  events().clear();
  rt->frame(0.02f);
  EXPECT_EQ(events(), (std::vector<std::string>{"start a", "start b", "start c"}));
}

struct BrokenCase {
  const char* label;
  const char* document;
  const char* error;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

// Each broken document fails with exactly one message naming the file, the object and the field,
// and leaves nothing behind: no objects, no callbacks.
class BrokenDocuments : public Loader, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenDocuments, FailWithOnePreciseMessage) {
  log::Capture capture;
  std::string error;
  // This object must be the only one left after the failed load, which also shows that a failure
  // does not remove objects the document did not create.
  Object* before = rt->world().create_object("Existing");
  events().clear();
  EXPECT_FALSE(load(GetParam().document, &error));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(rt->world().all_objects(), std::vector<Object*>{before});
  EXPECT_TRUE(events().empty());
}

// Messages name an object by its path once its name is known, and by its index in the list before
// that, as in A/children[0]. An unknown key is reported by index even where a name is given, so
// keys are checked before the name. Two objects named W are W[0] and W[1], which makes W[2]
// dangling. In dangling_reference both Spawn3 and Spawn4 are missing, but only the first is
// reported.
const BrokenCase kBroken[] = {
    {"malformed", R"({"objects": [})",
     "scenes/t.json: malformed JSON at byte 14: parse error at line 1, column 14: syntax error while parsing value - "
     "unexpected '}'; expected '[', '{', or a literal"},
    {"not_a_document", R"([1, 2])", "scenes/t.json: expected a document object {\"name\", \"objects\"}, got array"},
    {"unknown_document_key", R"({"objects": [], "extra": 1})", "scenes/t.json: extra: unknown key"},
    {"unknown_object_key", R"({"objects": [{"name": "A", "colour": 1}]})", "scenes/t.json: objects[0]: colour: unknown key"},
    {"missing_name", R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})",
     "scenes/t.json: A/children[0]: name: missing"},
    {"slash_in_name", R"({"objects": [{"name": "A/B"}]})",
     "scenes/t.json: objects[0]: name: \"A/B\" is not a valid object name (empty, or contains '/')"},
    {"unknown_layer", R"({"objects": [{"name": "A", "layer": "Nope"}]})",
     "scenes/t.json: A: layer: unknown layer \"Nope\" (0..31 or a layer name)"},
    {"layer_out_of_range", R"({"objects": [{"name": "A", "layer": 32}]})",
     "scenes/t.json: A: layer: unknown layer 32 (0..31 or a layer name)"},
    {"bad_transform", R"({"objects": [{"name": "A", "transform": {"position": [1, "2", 3]}}]})",
     "scenes/t.json: A: transform.position: expected [x, y, z], got array"},
    {"unknown_type", R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "Rocket"}]}]})",
     "scenes/t.json: A: components[1]: unknown component type \"Rocket\""},
    {"transform_as_component", R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
     "scenes/t.json: A: components[0]: the Transform is written under the object's \"transform\" key"},
    {"unknown_field", R"({"objects": [{"name": "A", "components": [{"type": "Kitchen", "sped": 1}]}]})",
     "scenes/t.json: A: Kitchen.sped: unknown field"},
    {"wrong_kind", R"({"objects": [{"name": "A", "components": [{"type": "Kitchen", "count": "three"}]}]})",
     "scenes/t.json: A: Kitchen.count: expected an integer, got string"},
    {"bad_enabled", R"({"objects": [{"name": "A", "components": [{"type": "Kitchen", "enabled": "no"}]}]})",
     "scenes/t.json: A: Kitchen.enabled: expected a boolean, got string"},
    {"unknown_enum", R"({"objects": [{"name": "A", "components": [{"type": "Kitchen", "drive": "Side"}]}]})",
     "scenes/t.json: A: Kitchen.drive: unknown value \"Side\" (expected one of Front, Rear, All)"},
    {"nested_record_field",
     R"({"objects": [{"name": "A", "components": [{"type": "Kitchen", "springs": [{}, {"stiffness": true}]}]}]})",
     "scenes/t.json: A: Kitchen.springs[1].stiffness: expected a number, got boolean"},
    {"dangling_reference", R"({"objects": [{"name": "Race Manager", "children": [{"name": "Spawns",
       "components": [{"type": "Kitchen", "spawns": ["Race Manager", "Race Manager/Spawns", "Spawn3", "Spawn4"]}]}]}]})",
     "scenes/t.json: Race Manager/Spawns: Kitchen.spawns[2]: dangling reference \"Spawn3\""},
    {"component_reference_without_component",
     R"({"objects": [{"name": "A", "components": [{"type": "Kitchen", "buddy": "A"}]}]})",
     "scenes/t.json: A: Kitchen.buddy: object \"A\" has no component of the referenced type"},
    {"unknown_template", R"({"objects": [{"name": "A", "components": [{"type": "Kitchen", "car": {"template": "Bus"}}]}]})",
     "scenes/t.json: A: Kitchen.car: no template named \"Bus\""},
    {"missing_asset", R"({"objects": [{"name": "A", "components": [{"type": "Kitchen", "mesh": "Tyre"}]}]})",
     "scenes/t.json: A: Kitchen.mesh: no asset named \"Tyre\""},
    {"too_many_entries", R"({"objects": [{"name": "A", "components": [{"type": "Kitchen", "slots": [1, 2, 3, 4]}]}]})",
     "scenes/t.json: A: Kitchen.slots: at most 3 entries"},
    {"duplicate_index_out_of_range",
     R"({"objects": [{"name": "W"}, {"name": "W"}, {"name": "A", "components": [{"type": "Kitchen", "target": "W[2]"}]}]})",
     "scenes/t.json: A: Kitchen.target: dangling reference \"W[2]\""},
    {"error_in_second_duplicate", R"({"objects": [{"name": "W"}, {"name": "W", "layer": -1}]})",
     "scenes/t.json: W[1]: layer: unknown layer -1 (0..31 or a layer name)"},
};

INSTANTIATE_TEST_SUITE_P(Table, BrokenDocuments, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Loader, HostileNestingIsRefusedNotRecursed) {
  // Each bracket is one level. The parser must stop at its limit of 512, since going one call
  // deeper per level for 100000 levels could exhaust the stack.
  std::string deep_json = std::string(100000, '[') + std::string(100000, ']');
  std::string error;
  EXPECT_FALSE(load(deep_json, &error));
  EXPECT_EQ(error, "scenes/t.json: JSON nested deeper than 512 levels at byte 512");

  std::string objects = R"({"objects": [)";
  // These wrappers reach the object limit of 200 and the leaf is one more. Each wrapper costs two
  // JSON levels, so the document is 2 + 400 + 1 = 403 levels deep. That is under the 512 of the
  // JSON check, so it is the object limit that refuses it.
  for (int i = 0; i < data::kMaxObjectDepth; ++i) objects += R"({"name": "n", "children": [)";
  objects += R"({"name": "leaf"})";
  for (int i = 0; i < data::kMaxObjectDepth; ++i) objects += "]}";
  objects += "]}";
  EXPECT_FALSE(load(objects, &error));
  EXPECT_NE(error.find("objects nested deeper than 200"), std::string::npos) << error;
  EXPECT_TRUE(rt->world().all_objects().empty());
}

}  // namespace
