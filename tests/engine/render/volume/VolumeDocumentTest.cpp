/*
 * Checks how volume profiles travel between JSON documents, assets and volumes. The first tests go
 * straight through Codec<VolumeProfile>, later ones through the field registry and finally through
 * a whole scene that is blended by a stack. Problems are reported in two ways: a document error is
 * collected in the context, while a value outside its limits is corrected and only logged. The
 * context keeps its errors and named assets between reads within a test, so a test that expects
 * several failures clears the errors itself.
 */
#include "engine/render/volume/VolumeProfile.h"

#include "VolumeTestUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/Loader.h"
#include "engine/render/volume/DepthOfField.h"
#include "engine/render/volume/Volume.h"
#include "engine/render/volume/VolumeManager.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace volume_test;

namespace {

class VolumeDocumentTest : public ::testing::Test {
 protected:
  // The reader finds component types by name, so they must be registered before any document is
  // read. This runs before every test in the process, so both calls have to put up with being
  // repeated.
  void SetUp() override {
    register_volume_types();
    register_test_types();
  }
  // The profile is returned even when reading failed, holding whatever could be read; callers look
  // at ctx.errors to tell the difference.
  VolumeProfile read(const Json& j) {
    VolumeProfile p;
    Codec<VolumeProfile>::read(p, j, ctx);
    return p;
  }
  TestReadContext ctx;
};

}  // namespace

// The document mixes three ways to write a parameter: an object with value and override, an object
// with the value alone, and a bare value. The flag differs between them, which the checks below
// tell apart.
TEST_F(VolumeDocumentTest, ReadsComponentsParametersAndOverrideFlags) {
  TestTexture tex;
  // The texture must be known under its name before the read, because the reference is resolved
  // while reading.
  ctx.add_asset(tex, "Stars");
  VolumeProfile p = read(Json::parse(R"([
    {"type": "TestSettings", "active": false,
     "f": {"override": true, "value": 4.5},
     "min_f": {"value": 3},
     "clamped_i": 32,
     "color": [1, 2, 3],
     "v3": [1, 2, 3],
     "mode": "C",
     "resolution": "High1024",
     "texture": "Stars",
     "curve": [[0, 1], [1, 2, 0.5, 0.5]]},
    {"type": "DepthOfField", "mode": {"override": true, "value": "Bokeh"}}
  ])"));
  ASSERT_TRUE(ctx.errors.empty()) << ctx.errors.front();
  ASSERT_EQ(p.size(), 2u);
  const TestSettings* s = p.try_get<TestSettings>();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->active);
  EXPECT_EQ(s->f.value(), 4.5f);
  EXPECT_TRUE(s->f.override_state());
  EXPECT_EQ(s->min_f.value(), 3.0f);
  EXPECT_FALSE(s->min_f.override_state());  // only the value was given
  EXPECT_EQ(s->clamped_i.value(), 32);
  EXPECT_TRUE(s->clamped_i.override_state());  // a bare value overrides
  // Three numbers are enough for a colour; alpha is then 1.
  EXPECT_EQ(s->color.value(), Color(1, 2, 3, 1));
  EXPECT_EQ(s->v3.value(), Vec3(1, 2, 3));
  EXPECT_EQ(s->mode.value(), Mode::C);
  EXPECT_EQ(s->resolution.value(), Resolution::High1024);
  EXPECT_EQ(s->texture.get(), &tex);
  // A curve key may have two or four numbers, and the two left out of the first key become 0.
  EXPECT_EQ(s->curve.value().keys(), (std::vector<Keyframe>{{0, 1, 0, 0}, {1, 2, 0.5f, 0.5f}}));
  EXPECT_EQ(s->clamped_f.value(), 0.5f);  // not given: the default
  EXPECT_EQ(p.try_get<DepthOfField>()->mode.value(), DepthOfFieldMode::Bokeh);

  // Written and read back, the profile is the same.
  TestWriteContext wctx;
  // The same read context is used again, so "Stars" can be resolved a second time and the texture
  // compares equal.
  VolumeProfile again = read(Codec<VolumeProfile>::write(p, wctx));
  EXPECT_TRUE(ctx.errors.empty());
  EXPECT_TRUE(again.equals(p));
}

// A value beyond its limits is not a document error: the list of errors stays empty, the nearest
// allowed value is stored and a warning is logged.
TEST_F(VolumeDocumentTest, ClampsToLimitsAndValidEnumValues) {
  log::Capture capture;
  VolumeProfile p = read(Json::parse(R"([{"type": "TestSettings",
    "clamped_f": 7, "min_f": -3, "clamped_i": 1000, "mode": 9, "resolution": 300}])"));
  EXPECT_TRUE(ctx.errors.empty());
  const TestSettings& s = *p.try_get<TestSettings>();
  EXPECT_EQ(s.clamped_f.value(), 1.0f);
  // The lower limit of this parameter is 1, so -3 becomes 1 and not 0.
  EXPECT_EQ(s.min_f.value(), 1.0f);
  EXPECT_EQ(s.clamped_i.value(), 128);
  EXPECT_EQ(s.mode.value(), Mode::C);                  // nearest value
  EXPECT_EQ(s.resolution.value(), Resolution::Mid256);  // 300 is nearest to 256
  // The message gives the path, the rejected value and the value used instead; an enum's
  // replacement is named and not given as a number.
  EXPECT_TRUE(capture.contains("[0].TestSettings.clamped_f: 7 is outside its limits; 1.0 is used"));
  EXPECT_TRUE(capture.contains("TestSettings.resolution: 300 is outside its limits; \"Mid256\" is used"));
}

// Each row is a small document with one fault and a part of the message it must produce. The
// message has to lead the author to the component and the parameter.
TEST_F(VolumeDocumentTest, BadDocumentsReportTheFieldAndKeepTheRest) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"([{"type": "Nope"}])", "[0].type: unknown volume component type \"Nope\""},
      {R"([{"f": 1}])", "[0]: a volume component needs \"type\""},
      {R"([{"type": "TestSettings", "nope": 1}])", "[0].TestSettings.nope: unknown parameter of TestSettings"},
      {R"([{"type": "TestSettings", "mode": "D"}])", "[0].TestSettings.mode: unknown value \"D\" (expected one of A, B, C)"},
      {R"([{"type": "TestSettings", "f": "x"}])", "[0].TestSettings.f: expected a number"},
      {R"([{"type": "TestSettings", "f": {"override": 1}}])", "TestSettings.f.override: expected a boolean"},
      {R"([{"type": "TestSettings", "texture": "Missing"}])", "TestSettings.texture: no asset named \"Missing\""},
      {R"([{"type": "TestSettings"}, {"type": "TestSettings"}])", "[1]: a second TestSettings in one profile"},
      {R"("NoSuchProfile")", ": no volume profile named \"NoSuchProfile\""},
      {R"(12)", ": expected a list of volume components or a profile name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Errors pile up in the shared context, so without this the check would look at the first
    // row's message every time.
    ctx.errors.clear();
    VolumeProfile p = read(Json::parse(c.json));
    ASSERT_FALSE(ctx.errors.empty());
    // A substring is compared, so a row may leave out the start of the path.
    EXPECT_NE(ctx.errors.front().find(c.error), std::string::npos) << ctx.errors.front();
  }
  // The good parts of a document with a bad one still load.
  ctx.errors.clear();
  VolumeProfile p = read(Json::parse(R"([{"type": "TestSettings", "f": "x", "b": true}, {"type": "OtherSettings"}])"));
  // Exactly one error: the text given for f. The parameter after it and the component after that
  // are still read.
  EXPECT_EQ(ctx.errors.size(), 1u);
  EXPECT_TRUE(p.try_get<TestSettings>()->b.value());
  EXPECT_TRUE(p.has<OtherSettings>());
}

// Walks a profile through its two copying points, asset to volume and volume to volume, and
// changes a value after each to show that nothing is shared.
TEST_F(VolumeDocumentTest, VolumeFieldsAndProfilesThroughTheFieldRegistry) {
  Runtime rt;
  const TypeInfo* info = TypeRegistry::instance().find("Volume");
  ASSERT_NE(info, nullptr);

  // A shared profile asset, named by a volume: the volume gets its own copy.
  VolumeProfile shared = read(Json::parse(R"([{"type": "OtherSettings", "g": 2}])"));
  ctx.add_asset(shared, "Race");
  Object* a = rt.world().create_object("a");
  Volume* va = a->add_component<Volume>();
  // The string is looked up as a profile asset in ctx, where "Race" was added just above; an
  // inline list would be read in place.
  ASSERT_TRUE(read_field(*va, "profile", "Race", ctx));
  ASSERT_TRUE(read_field(*va, "is_global", false, ctx));
  ASSERT_TRUE(read_field(*va, "shape", "Sphere", ctx));
  ASSERT_TRUE(ctx.errors.empty()) << ctx.errors.front();
  EXPECT_FALSE(va->is_global);
  EXPECT_EQ(va->shape, VolumeShape::Sphere);
  // The asset had 2. Writing 5 into the volume's profile must leave it at 2, or one volume could
  // change every other user of the asset.
  va->profile.try_get<OtherSettings>()->g.set_value(5);
  EXPECT_EQ(shared.try_get<OtherSettings>()->g.value(), 2.0f);

  // Instantiating a volume copies its profile too.
  Object* b = rt.world().instantiate(*a);
  Volume* vb = b->get_component<Volume>();
  ASSERT_NE(vb, nullptr);
  // The value is 5 and not the asset's 2, so the copy is made from the live volume and not from
  // the asset it was loaded from.
  EXPECT_EQ(vb->profile.try_get<OtherSettings>()->g.value(), 5.0f);
  vb->profile.try_get<OtherSettings>()->g.set_value(7);
  EXPECT_EQ(va->profile.try_get<OtherSettings>()->g.value(), 5.0f);
  EXPECT_FALSE(vb->is_global);
}

// Runs the whole path: the scene names a profile asset, the volumes get their profiles on loading,
// and a stack blends them for a camera position.
TEST_F(VolumeDocumentTest, SceneDocumentVolumeBlendsIntoTheStack) {
  Runtime rt;
  auto shared = std::make_shared<VolumeProfile>();
  // set_value leaves the override flag alone, so g holds 3 but doesn't yet take part in blending.
  shared->add<OtherSettings>()->g.set_value(3);
  // The asset goes in before the load, since the scene refers to it by name.
  rt.assets().add(shared, "Night");
  std::string error;
  ASSERT_TRUE(data::load_document_into(rt.world(), R"({"name": "s", "objects": [
    {"name": "Global", "components": [{"type": "Volume", "priority": 1,
      "profile": [{"type": "TestSettings", "f": {"override": true, "value": 6}},
                  {"type": "DepthOfField", "mode": "Gaussian"}]}]},
    {"name": "Local", "transform": {"position": [0, 0, 10]},
     "components": [{"type": "Volume", "is_global": false, "size": [2, 2, 2], "profile": "Night"}]}
  ]})", "s.json", &error)) << error;
  VolumeManager& manager = rt.world().service<VolumeManager>();
  auto stack = manager.create_stack();
  // The camera stands at the centre of the local volume, whose box reaches from 9 to 11 along z,
  // so both volumes apply.
  stack->update(Vec3(0, 0, 10));
  EXPECT_EQ(stack->get<TestSettings>()->f.value(), 6.0f);
  EXPECT_TRUE(stack->get<DepthOfField>()->is_active());
  EXPECT_EQ(stack->get<OtherSettings>()->g.value(), 0.0f);  // the shared profile's g is not overridden
  // This sets the flag in the volume's own copy. The next update picks up the 3, while the asset's
  // flag stays off.
  rt.world().find("Local")->get_component<Volume>()->profile.try_get<OtherSettings>()->g.set_override_state(true);
  stack->update(Vec3(0, 0, 10));
  EXPECT_EQ(stack->get<OtherSettings>()->g.value(), 3.0f);
  EXPECT_FALSE(shared->try_get<OtherSettings>()->g.override_state());
  // At the origin the camera is outside the local box, so g falls back to its default of 0.
  stack->update(Vec3(0));
  EXPECT_EQ(stack->get<OtherSettings>()->g.value(), 0.0f);

  // A bad profile fails the load with the file, the object and the field.
  EXPECT_FALSE(data::load_document_into(rt.world(), R"({"name": "t", "objects": [
    {"name": "V", "components": [{"type": "Volume", "profile": [{"type": "Nope"}]}]}]})", "t.json", &error));
  EXPECT_NE(error.find("t.json"), std::string::npos) << error;
  EXPECT_NE(error.find("unknown volume component type \"Nope\""), std::string::npos) << error;
}
