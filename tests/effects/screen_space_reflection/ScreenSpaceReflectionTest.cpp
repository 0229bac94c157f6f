/*
 * Checks the reflection volume component from its single parameters up to blending and reading
 * from documents. Whether the effect is active depends on its state and on a render-target count,
 * which tests inject through a static override instead of a real device. The fixture clears that
 * override around each test and registers the volume types that the registry, stack and document
 * tests look up. Blending tests set values on a profile, update a stack and then read the result
 * from the stack's own component, so override flags matter as much as values.
 */
#include "effects/screen_space_reflection/ScreenSpaceReflection.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/volume/Volume.h"
#include "engine/render/volume/VolumeComponentRegistry.h"
#include "engine/render/volume/VolumeManager.h"
#include "engine/render/volume/VolumeProfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace engine;
using effects::ScreenSpaceReflection;
using State = ScreenSpaceReflection::State;

namespace {

// Every test starts and ends without an injected render-target count.
class ScreenSpaceReflectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenSpaceReflection::override_supported_render_target_count(std::nullopt);
    register_volume_types();
    effects::register_screen_space_reflection_settings();
  }
  // The override is static and would otherwise outlive the fixture and reach the next test.
  // TearDown also runs after a failed ASSERT, so the reset still happens then.
  void TearDown() override { ScreenSpaceReflection::override_supported_render_target_count(std::nullopt); }
};

// `min` and `max` are compared only for float parameters; the integer row has its limits written
// out in the loop. `kind` is a pointer because std::type_info cannot be copied.
struct ParameterRow {
  const char* name;
  const std::type_info* kind;
  float value;  // enums as their number
  float min, max;
  bool override_at_start;
  const char* label;  // "" when the inspector shows the name
};

}  // namespace

TEST_F(ScreenSpaceReflectionTest, ParametersInDeclarationOrderWithDefaultsRangesOverridesAndLabels) {
  const std::vector<ParameterRow> rows{
      {"state", &typeid(effects::SSRStateParameter), 0, 0, 0, true, "State (Opaque)"},
      {"algorithm", &typeid(effects::SSRAlgorithmParameter), 0, 0, 0, true, ""},
      {"Intensity", &typeid(ClampedFloatParameter), 1, 0, 30, true, "Intensity"},
      {"minSmoothness", &typeid(ClampedFloatParameter), 0, 0, 1, true, "Minimum Smoothness"},
      {"fadeSmoothness", &typeid(ClampedFloatParameter), 1, 0, 1, true, "Smoothness Fade Start"},
      {"edgeFade", &typeid(ClampedFloatParameter), 0, 0, 1, true, "Screen Edge Fade Distance"},
      {"thicknessMode", &typeid(effects::SSRThicknessParameter), 0, 0, 0, false, ""},
      {"thickness", &typeid(ClampedFloatParameter), 0.25f, 0, 1, true, "Object Thickness"},
      {"quality", &typeid(effects::SSRQualityParameter), 0, 0, 0, false, ""},
      {"maxStep", &typeid(ClampedIntParameter), 16, 4, 128, false, "Max Ray Steps"},
      {"accumFactor", &typeid(ClampedFloatParameter), 0.75f, 0, 1, false, "Accumulation Factor"},
  };
  ScreenSpaceReflection ssr;
  // Has to hold before the loop, which uses the row index to fetch parameters.
  ASSERT_EQ(ssr.parameter_count(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const ParameterRow& r = rows[i];
    SCOPED_TRACE(r.name);
    VolumeParameterBase& p = ssr.parameter(i);
    EXPECT_EQ(ssr.parameter_name(i), r.name);
    // typeid on the reference gives the exact runtime class, so a plain float parameter or a
    // further derived class would fail, where the casts below might still accept it.
    ASSERT_EQ(typeid(p), *r.kind);
    EXPECT_EQ(p.override_state(), r.override_at_start);
    EXPECT_EQ(ssr.parameter_meta(i).label, r.label);
    if (auto* f = dynamic_cast<ClampedFloatParameter*>(&p)) {
      EXPECT_EQ(f->value(), r.value);
      EXPECT_EQ(f->min(), r.min);
      EXPECT_EQ(f->max(), r.max);
      // Steps one past each end to show clamping: for Intensity, 31 becomes 30 and -1 becomes 0.
      // The default is compared first because these calls overwrite it.
      f->set_value(r.max + 1.0f);
      EXPECT_EQ(f->value(), r.max);
      f->set_value(r.min - 1.0f);
      EXPECT_EQ(f->value(), r.min);
    } else if (auto* n = dynamic_cast<ClampedIntParameter*>(&p)) {
      EXPECT_EQ(n->value(), static_cast<int>(r.value));
      // maxStep is the one integer row, with a range of 4 to 128, so 129 and 3 are the nearest
      // values outside it.
      n->set_value(129);
      EXPECT_EQ(n->value(), 128);
      n->set_value(3);
      EXPECT_EQ(n->value(), 4);
    }
  }
  // The loop checks class, override flag and label for the enum rows but not their value, so their
  // defaults are compared here on an untouched component.
  const ScreenSpaceReflection fresh;
  EXPECT_EQ(fresh.state.value(), State::Disabled);
  EXPECT_EQ(fresh.algorithm.value(), ScreenSpaceReflection::Algorithm::Approximation);
  EXPECT_EQ(fresh.thicknessMode.value(), ScreenSpaceReflection::ThicknessMode::Constant);
  EXPECT_EQ(fresh.quality.value(), ScreenSpaceReflection::Quality::Low);
}

TEST_F(ScreenSpaceReflectionTest, EnumValuesAndTheirParameterClasses) {
  using S = ScreenSpaceReflection;
  // Pins the numbers behind the names, so that inserting or reordering enum members is noticed.
  EXPECT_EQ(static_cast<int>(S::State::Enabled), 1);
  EXPECT_EQ(static_cast<int>(S::Algorithm::PBRAccumulation), 1);
  EXPECT_EQ(static_cast<int>(S::ThicknessMode::ComputeBackface), 1);
  EXPECT_EQ(static_cast<int>(S::Quality::Custom), 3);
  // Made from (value, override flag) alone.
  const effects::SSRQualityParameter q{S::Quality::High, true};
  EXPECT_EQ(q.value(), S::Quality::High);
  EXPECT_TRUE(q.override_state());
}

TEST_F(ScreenSpaceReflectionTest, IsActiveNeedsEnabledAndMoreThanTwoRenderTargets) {
  struct Case {
    State state;
    std::optional<int> targets;  // nullopt: ask the device (none exists in this test)
    bool active_switch;
    bool expected;
  };
  // The limit lies between 2 and 3 targets: with the state Enabled, 2 gives false and 3 gives
  // true. Zero and negative counts are accepted as input and mean off.
  const std::vector<Case> cases{
      {State::Disabled, 8, true, false},   {State::Enabled, 8, true, true},   {State::Enabled, 3, true, true},
      {State::Enabled, 2, true, false},    {State::Enabled, 0, true, false},  {State::Enabled, -4, true, false},
      {State::Enabled, 8, false, true},    // the active switch is not consulted
      {State::Enabled, std::nullopt, true, false},  // no device: off
  };
  for (const Case& c : cases) {
    ScreenSpaceReflection::override_supported_render_target_count(c.targets);
    ScreenSpaceReflection ssr;
    ssr.state.set_value(c.state);
    ssr.active = c.active_switch;
    // -99 stands for nullopt in the failure message; no case uses it as a real count.
    EXPECT_EQ(ssr.IsActive(), c.expected) << static_cast<int>(c.state) << " " << c.targets.value_or(-99);
    EXPECT_EQ(ssr.is_active(), c.expected);
    // Stays false in every case, including those where the effect is active.
    EXPECT_FALSE(ssr.IsTileCompatible());
    EXPECT_FALSE(ssr.is_tile_compatible());
  }
}

TEST_F(ScreenSpaceReflectionTest, MissingDeviceIsLoggedOnce) {
  // An earlier test may already have used up the once-only message, for example through the
  // nullopt case above. Without this reset the line count could be 0.
  log::reset_once();
  log::Capture capture;
  ScreenSpaceReflection ssr;
  ssr.state.set_value(State::Enabled);
  // SetUp cleared the override, so this asks for a device, finds none and returns 0. Together with
  // the two IsActive() calls below, that makes three queries for one log line.
  EXPECT_EQ(ScreenSpaceReflection::supported_render_target_count(), 0);
  EXPECT_FALSE(ssr.IsActive());
  EXPECT_FALSE(ssr.IsActive());
  size_t lines = 0;
  for (const LogLine& l : capture.lines())
    if (l.text.find("render-target count") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1u);
}

TEST_F(ScreenSpaceReflectionTest, HashFollowsEveryValueAndOverride) {
  const uint32_t base = ScreenSpaceReflection().hash();
  // Two separate default components hash alike, so the hash depends on contents and not on the
  // instance.
  EXPECT_EQ(ScreenSpaceReflection().hash(), base);
  using S = ScreenSpaceReflection;
  using Edit = void (*)(S&);
  // Each edit must really change something: values differ from the defaults and lie within range
  // (maxStep goes from 16 to 100), and override edits flip the starting flag. A value equal to the
  // default would leave the hash at `base`.
  const std::vector<std::pair<const char*, Edit>> edits{
      {"state", [](S& s) { s.state.set_value(State::Enabled); }},
      {"state override", [](S& s) { s.state.set_override_state(false); }},
      {"algorithm", [](S& s) { s.algorithm.set_value(S::Algorithm::PBRAccumulation); }},
      {"intensity", [](S& s) { s.Intensity.set_value(2.0f); }},
      {"thickness mode", [](S& s) { s.thicknessMode.set_value(S::ThicknessMode::ComputeBackface); }},
      {"quality", [](S& s) { s.quality.set_value(S::Quality::Custom); }},
      {"max step", [](S& s) { s.maxStep.set_value(100); }},
      {"accumulation", [](S& s) { s.accumFactor.set_value(0.0f); }},
      {"accumulation override", [](S& s) { s.accumFactor.set_override_state(true); }},
  };
  for (const auto& [name, edit] : edits) {
    // A new component for each edit, so a changed hash can only come from that one edit.
    S s;
    edit(s);
    EXPECT_NE(s.hash(), base) << name;
  }
}

TEST_F(ScreenSpaceReflectionTest, RegisteredOnceAndBlendedInEveryStack) {
  // No device exists here, so without an injected count the IsActive() check after blending would
  // be false even with the state Enabled.
  ScreenSpaceReflection::override_supported_render_target_count(8);
  // Taken after SetUp has registered the component, so the repeated call below must leave the size
  // unchanged.
  const size_t count = VolumeComponentRegistry::instance().size();
  effects::register_screen_space_reflection_settings();
  EXPECT_EQ(VolumeComponentRegistry::instance().size(), count);
  const VolumeComponentType* type = VolumeComponentRegistry::instance().find("ScreenSpaceReflection");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->menu_path, "Lighting/Screen Space Reflection (Qorv)");

  Runtime rt;
  VolumeManager& manager = rt.world().service<VolumeManager>();
  EXPECT_NE(manager.stack().get<ScreenSpaceReflection>(), nullptr);  // before any update

  Volume* global = rt.world().create_object("global")->add_component<Volume>();
  ScreenSpaceReflection* on = global->profile.add<ScreenSpaceReflection>();
  on->state.set_value(State::Enabled);
  on->maxStep.set_value(100);  // not overridden at construction: does not blend
  auto stack = manager.create_stack();
  stack->update(Vec3(0.0f));
  const ScreenSpaceReflection* blended = stack->get<ScreenSpaceReflection>();
  EXPECT_TRUE(blended->IsActive());
  // The profile's 100 is ignored because its override flag is off, which leaves the default of 16.
  EXPECT_EQ(blended->maxStep.value(), 16);

  // A later profile that only adds the component overrides `state` back to Disabled.
  Volume* later = rt.world().create_object("later")->add_component<Volume>();
  // The higher priority makes this volume blend after the first. Its untouched `state` is Disabled
  // with the override flag on, so it replaces Enabled.
  later->priority = 1.0f;
  later->profile.add<ScreenSpaceReflection>();
  stack->update(Vec3(0.0f));
  // `blended` is not fetched again: the second update writes into the same component that the
  // stack handed out earlier.
  EXPECT_FALSE(blended->IsActive());
}

TEST_F(ScreenSpaceReflectionTest, DocumentsNameEnumValues) {
  // Collects error messages for the checks below. The resolvers can return null because these
  // documents refer to no objects, templates or assets.
  class Ctx : public ReadContext {
   public:
    std::vector<std::string> errors;
    Object* resolve_object(const std::string&) override { return nullptr; }
    Object* resolve_template(const std::string&) override { return nullptr; }
    Asset* resolve_asset(std::type_index, const std::string&) override { return nullptr; }
    void error(const std::string& m) override { errors.push_back(m); }
  } ctx;
  VolumeProfile profile;
  Codec<VolumeProfile>::read(profile, Json::parse(R"([{"type": "ScreenSpaceReflection",
      "state": "Enabled", "algorithm": "PBRAccumulation", "thicknessMode": "ComputeBackface",
      "quality": "Custom", "maxStep": 200, "Intensity": 12}])"), ctx);
  // Out-of-range numbers are not errors: maxStep 200 is clamped to 128 without a message, while
  // Intensity 12 lies within 0 to 30 and is kept.
  EXPECT_TRUE(ctx.errors.empty());
  const ScreenSpaceReflection* s = profile.try_get<ScreenSpaceReflection>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->state.value(), State::Enabled);
  EXPECT_EQ(s->algorithm.value(), ScreenSpaceReflection::Algorithm::PBRAccumulation);
  EXPECT_EQ(s->thicknessMode.value(), ScreenSpaceReflection::ThicknessMode::ComputeBackface);
  EXPECT_EQ(s->quality.value(), ScreenSpaceReflection::Quality::Custom);
  EXPECT_EQ(s->maxStep.value(), 128);
  EXPECT_EQ(s->Intensity.value(), 12.0f);

  // `ctx.errors` was empty after the first read, so whatever it holds now comes from this one.
  Codec<VolumeProfile>::read(profile, Json::parse(R"([{"type": "ScreenSpaceReflection", "algorithm": "Fancy"}])"),
                             ctx);
  ASSERT_FALSE(ctx.errors.empty());
  // The message has to quote the unknown name, so that a user can find it in the document.
  EXPECT_NE(ctx.errors.back().find("Fancy"), std::string::npos);
}
