/*
 * Checks how a stack turns the volumes of a world into one set of blended settings for a camera.
 * The fixture makes a fresh world for each test, and a helper adds volumes that override the
 * single parameter f, whose default is 1. An update starts from the defaults, visits the volumes
 * by priority and blends in the overridden parameters by weight. Most expectations are therefore 1
 * + (f - 1) x weight. A stack has to be created before the fixture's blending helper is called.
 */
#include "engine/render/volume/VolumeStack.h"

#include "VolumeTestUtil.h"
#include "engine/core/Runtime.h"
#include "engine/render/volume/ColorAdjustments.h"
#include "engine/render/volume/DepthOfField.h"
#include "engine/render/volume/MotionBlur.h"
#include "engine/render/volume/Volume.h"
#include "engine/render/volume/VolumeManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using namespace volume_test;

namespace {

class VolumeStackTest : public ::testing::Test {
 protected:
  // Types are registered first, so that the new runtime finds them all. A new runtime for each
  // test means that no volume is left over from another.
  void SetUp() override {
    register_volume_types();
    register_test_types();
    rt = std::make_unique<Runtime>();
  }

  World& world() { return rt->world(); }
  VolumeManager& manager() { return world().service<VolumeManager>(); }

  // A volume whose profile overrides TestSettings.f with `f`.
  Volume* volume(float f, float priority = 0.0f, float weight = 1.0f) {
    Object* o = world().create_object("volume");
    Volume* v = o->add_component<Volume>();
    v->priority = priority;
    v->weight = weight;
    // A component added this way starts with its override flags off, so f is the one parameter
    // that takes part in blending.
    TestSettings* s = v->profile.add<TestSettings>();
    s->f.set_value(f);
    s->f.set_override_state(true);
    return v;
  }
  // The result belongs to the last update, so the helper runs one for every reading. It uses the
  // default layer mask.
  float blended_f(const Vec3& camera = Vec3(0)) {
    stack->update(camera);
    return stack->get<TestSettings>()->f.value();
  }

  std::unique_ptr<Runtime> rt;
  // Declared after the runtime and so destroyed before it. The order matters because the end of a
  // stack changes which stack the world's manager treats as current.
  std::unique_ptr<VolumeStack> stack;
};

}  // namespace

TEST_F(VolumeStackTest, GlobalVolumeBlendsOverriddenParametersByWeight) {
  stack = manager().create_stack();
  Volume* v = volume(10.0f);
  EXPECT_FLOAT_EQ(blended_f(), 10.0f);
  // This reference is to the stack's own instance, which later updates rewrite.
  const TestSettings& s = *stack->get<TestSettings>();
  EXPECT_TRUE(s.f.override_state());
  EXPECT_FALSE(s.clamped_f.override_state());  // not overridden by the profile: default, flag off
  EXPECT_EQ(s.clamped_f.value(), 0.5f);

  v->weight = 0.5f;
  EXPECT_FLOAT_EQ(blended_f(), 5.5f);  // 1 + (10 - 1) x 0.5
  v->weight = 3.0f;                    // clamped to 1
  EXPECT_FLOAT_EQ(blended_f(), 10.0f);
  v->weight = 0.0f;
  EXPECT_FLOAT_EQ(blended_f(), 1.0f);
  // At weight 0 the flag is off again as well: an update starts afresh and keeps nothing of the
  // one before.
  EXPECT_FALSE(stack->get<TestSettings>()->f.override_state());
}

TEST_F(VolumeStackTest, PriorityOrdersTheBlendAndEqualPrioritiesKeepCreationOrder) {
  stack = manager().create_stack();
  // The volume with the higher priority is created first, so creation order alone would give 20
  // and not the expected 10.
  Volume* high = volume(10.0f, 1.0f);
  Volume* low = volume(20.0f, 0.0f);
  EXPECT_FLOAT_EQ(blended_f(), 10.0f);  // the higher priority is blended last and wins
  high->weight = 0.5f;
  EXPECT_FLOAT_EQ(blended_f(), 15.0f);  // 20 + (10 - 20) x 0.5
  high->weight = 1.0f;
  high->priority = 0.0f;
  EXPECT_FLOAT_EQ(blended_f(), 20.0f);  // equal: creation order, the later one wins
  // NaN is neither less than nor greater than any number, so sorting by it directly would break
  // the ordering that std::sort requires. Counted as 0, it ties with the other volume and creation
  // order decides.
  low->priority = NAN;                  // sorts as 0, never breaks the order
  EXPECT_FLOAT_EQ(blended_f(), 20.0f);
}

// Outside a local volume the weight falls linearly to 0 over the blend distance. The box ends its
// reach 5 m from the origin and the sphere begins at z = 16, so no camera below is touched by
// both.
TEST_F(VolumeStackTest, LocalVolumesReachCamerasInsideAndWithinBlendDistance) {
  stack = manager().create_stack();
  Volume* box = volume(10.0f);
  box->is_global = false;
  box->size = Vec3(2.0f);  // half extent 1
  box->blend_distance = 4.0f;
  Volume* sphere = volume(101.0f);
  sphere->is_global = false;
  sphere->shape = VolumeShape::Sphere;
  sphere->radius = 1.0f;
  sphere->blend_distance = 2.0f;
  sphere->transform().set_position(Vec3(0, 0, 20));
  // The scale doubles the radius but not the blend distance: at z = 23 the camera is 3 m from the
  // centre, 1 m beyond the surface, and gets half of 100 plus the default 1.
  sphere->transform().set_local_scale(Vec3(2.0f));  // radius 2 in the world

  struct Case {
    Vec3 camera;
    float f;
  };
  // Distance is measured to the nearest point of the shape. For (1, 3, 1) x and z lie within the
  // box, so just the 2 m in y count: weight 0.5, f = 1 + 9 x 0.5.
  const Case cases[] = {
      {{0, 0, 0}, 10.0f},     // inside the box
      {{1, 0, 0}, 10.0f},     // on its surface
      {{3, 0, 0}, 5.5f},      // 2 m out of 4: half weight
      {{5, 0, 0}, 1.0f},      // at the blend distance: no influence
      {{1, 3, 1}, 5.5f},      // beyond an edge: distance 2 on the y axis alone
      {{0, 0, 21}, 101.0f},   // inside the scaled sphere
      {{0, 0, 23}, 51.0f},    // 1 m out of 2
      {{0, 0, 25}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.camera.x << "," << c.camera.y << "," << c.camera.z);
    EXPECT_FLOAT_EQ(blended_f(c.camera), c.f);
  }

  // The box turns with its object: a long box along x, turned 90 degrees about y, lies along z.
  box->size = Vec3(8, 2, 2);
  // With no blend distance the influence stops at the surface, so the two checks see either full
  // weight or none.
  box->blend_distance = 0.0f;
  // The half extent of 4 now lies along z and that of 1 along x. A box that ignored the rotation
  // would give these two results the other way round.
  box->transform().set_rotation(math::euler(0, 90, 0));
  EXPECT_FLOAT_EQ(blended_f(Vec3(0, 0, 3.5f)), 10.0f);
  EXPECT_FLOAT_EQ(blended_f(Vec3(3.5f, 0, 0)), 1.0f);
}

// Goes through the separate switches that take a volume out of the blend, and returns to the full
// value between some of them to show that each can be undone.
TEST_F(VolumeStackTest, SkipsDisabledVolumesInactiveComponentsAndMaskedLayers) {
  stack = manager().create_stack();
  Volume* v = volume(10.0f);
  v->set_enabled(false);
  EXPECT_FLOAT_EQ(blended_f(), 1.0f);
  v->set_enabled(true);
  v->object().set_active(false);
  EXPECT_FLOAT_EQ(blended_f(), 1.0f);
  v->object().set_active(true);
  EXPECT_FLOAT_EQ(blended_f(), 10.0f);

  v->profile.try_get<TestSettings>()->active = false;
  EXPECT_FLOAT_EQ(blended_f(), 1.0f);
  EXPECT_TRUE(stack->get<TestSettings>()->active);  // the stack's own instance stays on
  v->profile.try_get<TestSettings>()->active = true;

  v->object().set_layer(3);
  // All layers but number 3, the one the volume has just been moved to.
  stack->update(Vec3(0), LayerMask(~(1u << 3)));
  EXPECT_FLOAT_EQ(stack->get<TestSettings>()->f.value(), 1.0f);

  // The volume goes with its object, so v must not be used after this line.
  world().destroy(&v->object());
  EXPECT_FLOAT_EQ(blended_f(), 1.0f);
}

TEST_F(VolumeStackTest, SwitchingKindsTakeTheTargetAtAnyWeight) {
  stack = manager().create_stack();
  // At a weight of 0.01 an interpolated parameter hardly moves, f for example reaching 1.09, yet
  // the boolean and the enum switch over completely.
  Volume* v = volume(10.0f, 0.0f, 0.01f);
  TestSettings* s = v->profile.try_get<TestSettings>();
  s->b.set_value(true);
  s->b.set_override_state(true);
  s->mode.set_value(Mode::C);
  s->mode.set_override_state(true);
  stack->update(Vec3(0));
  EXPECT_TRUE(stack->get<TestSettings>()->b.value());
  EXPECT_EQ(stack->get<TestSettings>()->mode.value(), Mode::C);
}

// The constant curve goes into the profile and from there into the stack. Each of the two is then
// changed, and neither change may reach the constant.
TEST_F(VolumeStackTest, CurvesAreCopiedNeverShared) {
  static const AnimationCurve kClassWide({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
  stack = manager().create_stack();
  Volume* v = volume(1.0f);
  TestSettings* s = v->profile.try_get<TestSettings>();
  s->curve.set_value(kClassWide);
  s->curve.set_override_state(true);
  stack->update(Vec3(0));
  TestSettings& blended = *stack->get<TestSettings>();
  EXPECT_EQ(blended.curve.value(), kClassWide);

  blended.curve.set_value(AnimationCurve({{0, 7, 0, 0}}));
  s->curve.set_value(AnimationCurve({{0, 8, 0, 0}}));
  EXPECT_EQ(kClassWide.length(), 3u);
  EXPECT_EQ(kClassWide.evaluate(0.5f), 1.0f);
  // The reset writes the defaults into the existing component, so the reference taken above stays
  // valid.
  stack->reset();
  EXPECT_EQ(blended.curve.value(), VolumeComponentRegistry::instance().defaults<TestSettings>()->curve.value());
  EXPECT_EQ(kClassWide.length(), 3u);
}

// Follows which stack is current: the default one at first, then the one last updated, then the
// default again once that one is destroyed.
TEST_F(VolumeStackTest, StackHoldsEveryRegisteredTypeFromTheStart) {
  // The current stack can be read before any update and holds the defaults.
  VolumeStack& current = manager().stack();
  EXPECT_EQ(&current, &manager().default_stack());
  const VolumeComponentRegistry& registry = VolumeComponentRegistry::instance();
  ASSERT_EQ(current.components().size(), registry.size());
  for (size_t i = 0; i < registry.size(); ++i) {
    SCOPED_TRACE(registry.at(i).name);
    const VolumeComponent* c = current.get(registry.at(i).type);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, current.components()[i].get());  // registration order is stack order
    // Equal hashes stand for equal values and override flags, so the stack starts out as a copy of
    // the registered defaults.
    EXPECT_EQ(c->hash(), registry.at(i).defaults->hash());
  }
  EXPECT_NE(current.get<DepthOfField>(), nullptr);
  EXPECT_NE(current.get<MotionBlur>(), nullptr);
  EXPECT_NE(current.get<ColorAdjustments>(), nullptr);
  EXPECT_EQ(current.get<UnregisteredSettings>(), nullptr);

  // A component of an unregistered type in a profile is ignored, not a fault.
  Volume* v = volume(10.0f);
  v->profile.add<UnregisteredSettings>(true);
  stack = manager().create_stack();
  EXPECT_FLOAT_EQ(blended_f(), 10.0f);
  EXPECT_EQ(&manager().stack(), stack.get());  // updating makes a stack current
  // The stack is destroyed while it is current. The manager has to drop its pointer, or the next
  // call would return a dead stack.
  stack.reset();
  EXPECT_EQ(&manager().stack(), &manager().default_stack());
}

// The registry serves the whole process, so this type stays registered for tests that run later.
// That is why sizes are compared with an earlier count and never with a fixed number.
TEST_F(VolumeStackTest, TypesRegisteredLaterJoinExistingStacks) {
  class LateSettings : public VolumeComponent {
   public:
    FloatParameter x{3.0f};
    // Each instance adds its own member to its list, which is how the stack's copy gets a
    // parameter of its own.
    LateSettings() { add_parameter("x", x); }
  };
  stack = manager().create_stack();
  const size_t before = stack->components().size();
  // The stack exists already at this point and must gain the new component without being rebuilt
  // or updated.
  register_volume_component<LateSettings>("LateSettings", "Tests/Late");
  ASSERT_NE(stack->get<LateSettings>(), nullptr);
  EXPECT_EQ(stack->components().size(), before + 1);
  EXPECT_EQ(stack->get<LateSettings>()->x.value(), 3.0f);
}

TEST_F(VolumeStackTest, PostEffectsSwitchThroughTheProfileComponentsActiveFlag) {
  stack = manager().create_stack();
  Object* o = world().create_object("global");
  Volume* v = o->add_component<Volume>();
  DepthOfField* dof = v->profile.add<DepthOfField>();
  dof->mode.set_value(DepthOfFieldMode::Bokeh);
  dof->mode.set_override_state(true);
  MotionBlur* blur = v->profile.add<MotionBlur>();
  blur->intensity.set_value(0.5f);
  blur->intensity.set_override_state(true);

  stack->update(Vec3(0));
  EXPECT_TRUE(stack->get<DepthOfField>()->is_active());
  EXPECT_TRUE(stack->get<MotionBlur>()->is_active());
  EXPECT_TRUE(stack->get<ColorAdjustments>()->is_active());  // on the stack, always

  // The flag is changed on the volume's profile, not on the stack. The stack skips the component
  // at its next update, so the mode falls back to its default and the effect reads as off.
  world().find_first<Volume>()->profile.try_get<DepthOfField>()->active = false;
  stack->update(Vec3(0));
  EXPECT_FALSE(stack->get<DepthOfField>()->is_active());
  EXPECT_TRUE(stack->get<MotionBlur>()->is_active());
  // The pointer kept from add() refers to the component inside the profile, so this has the same
  // effect as going through the world.
  blur->active = false;
  stack->update(Vec3(0));
  EXPECT_FALSE(stack->get<MotionBlur>()->is_active());
}
