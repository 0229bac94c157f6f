/*
 * Checks where rectangles end up on screen, starting from an 800 x 600 canvas. Tests set anchors,
 * pivot, offset, size, rotation or canvas scale, then read corners back or convert screen points,
 * and compare with positions worked out by hand. No frame is run between a change and a reading,
 * so the getters have to reflect new values at once.
 */
#include "UiTestUtil.h"

#include "engine/ui/UiLayout.h"

using namespace engine;
using ui_test::UiFixture;

namespace {

class UiLayout : public UiFixture {};

// Compares each axis within 0.001, which leaves room for float rounding; the label tells which
// case and corner failed.
void expect_near(Vec2 a, Vec2 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

TEST_F(UiLayout, AnchorsPivotAndSizePlaceTheRectangle) {
  struct Case {
    const char* name;
    Vec2 anchor_min, anchor_max, pivot, pos, size;
    Vec2 bl, tr;
  };
  // The last two columns are the expected bottom-left and top-right corners. For the stretched
  // case the anchors span 800 x 600, and a size of -20 leaves 780 x 580 centred, so 10..790 by
  // 10..590. For the offset pivot, (0, 1) is the rectangle's top-left, which sits on the centre
  // (400, 300), so it runs right to 500 and down to 250.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275}, {450, 325}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {745, 545}, {795, 595}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10}, {790, 590}},
      {"horizontal band", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40}, {0, 280}, {800, 320}},
      {"offset pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}, {400, 250}, {500, 300}},
  };
  for (const Case& c : cases) {
    auto* r = element(c.name, c.pos, c.size)->get_component<RectTransform>();
    r->anchor_min = c.anchor_min;
    r->anchor_max = c.anchor_max;
    r->pivot = c.pivot;
    // Corners come in the order bottom-left, top-left, top-right, bottom-right.
    const auto w = r->get_world_corners();
    expect_near(Vec2(w[0]), c.bl, std::string(c.name) + " bottom-left");
    expect_near(Vec2(w[1]), {c.bl.x, c.tr.y}, std::string(c.name) + " top-left");
    expect_near(Vec2(w[2]), c.tr, std::string(c.name) + " top-right");
    expect_near(Vec2(w[3]), {c.tr.x, c.bl.y}, std::string(c.name) + " bottom-right");
    expect_near(r->rect().size(), c.tr - c.bl, std::string(c.name) + " size");
  }
}

TEST_F(UiLayout, CanvasScalesTheReferenceResolutionToTheScreen) {
  rt->app().set_screen_size(1600, 900);  // width ratio 2, height ratio 1.5
  struct Case {
    CanvasScaleMode mode;
    float match, constant, expected;
  };
  // A match of 0 takes the width ratio and 1 the height ratio. At 0.5 the blend is 2^0.5 *
  // 1.5^0.5, the square root of 3 or about 1.732, not the plain average 1.75.
  const Case cases[] = {
      {CanvasScaleMode::ScaleWithScreenSize, 0.0f, 1.0f, 2.0f},
      {CanvasScaleMode::ScaleWithScreenSize, 1.0f, 1.0f, 1.5f},
      {CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1.0f, std::sqrt(3.0f)},  // log-space blend
      {CanvasScaleMode::ConstantPixelSize, 0.0f, 1.25f, 1.25f},
  };
  Object* box = element("box", {0, 0}, {100, 50});
  for (const Case& c : cases) {
    canvas->scale_mode = c.mode;
    canvas->match_width_or_height = c.match;
    canvas->scale_factor = c.constant;
    EXPECT_NEAR(canvas->scale_for({1600, 900}), c.expected, 1e-5f);
    const auto w = box->get_component<RectTransform>()->get_world_corners();
    expect_near(Vec2(w[2]) - Vec2(w[0]), Vec2(100, 50) * c.expected, "scaled size");
    expect_near((Vec2(w[0]) + Vec2(w[2])) * 0.5f, {800, 450}, "stays centred");
  }
}

TEST_F(UiLayout, NeedleRotatesAroundItsPivot) {
  Object* gauge = element("gauge", {0, 0}, {200, 200});
  Object* needle = element("needle", {0, 0}, {10, 100}, gauge);
  auto* r = needle->get_component<RectTransform>();
  // With the pivot at the middle of the bottom edge, the unrotated needle stands on the gauge's
  // centre (400, 300) and reaches up to y 400.
  r->pivot = {0.5f, 0.0f};
  r->set_local_euler_angles({0, 0, -90});  // clockwise a quarter turn: the needle points right
  const auto w = r->get_world_corners();
  // Corners 1 and 2 are the ends of the top edge, so their midpoint is the tip; corners 0 and 3
  // give the bottom edge, where the pivot lies.
  expect_near((Vec2(w[1]) + Vec2(w[2])) * 0.5f, {500, 300}, "tip");
  expect_near((Vec2(w[0]) + Vec2(w[3])) * 0.5f, {400, 300}, "pivot stays");
  EXPECT_NEAR(r->rect().width, 10.0f, 1e-4f);  // the rect is local: rotation does not change it
  EXPECT_NEAR(r->rect().height, 100.0f, 1e-4f);
}

TEST_F(UiLayout, ScreenPointToLocalPointIsPivotRelative) {
  Object* panel = element("panel", {0, 0}, {400, 300});
  Object* box = element("box", {-100, -50}, {200, 100}, panel);
  auto* r = box->get_component<RectTransform>();
  r->pivot = {0, 0};  // pivot at screen (300, 250)
  Vec2 local;
  // The result is measured from the pivot: (350, 270) minus (300, 250) is (50, 20).
  ASSERT_TRUE(ui::screen_point_to_local_point_in_rectangle(*r, {350, 270}, nullptr, local));
  EXPECT_NEAR(local.x, 50.0f, 1e-4f);
  EXPECT_NEAR(local.y, 20.0f, 1e-4f);
  EXPECT_TRUE(ui::rectangle_contains_screen_point(*r, {350, 270}, nullptr));
  EXPECT_FALSE(ui::rectangle_contains_screen_point(*r, {299, 270}, nullptr));

  // On a canvas at scale 2 the same element is twice as big on screen; local units do not change.
  rt->app().set_screen_size(1600, 1200);
  // At scale 2 the pivot is at (600, 500). The point is (100, 40) pixels away from it, which is
  // (50, 20) in local units.
  ASSERT_TRUE(ui::screen_point_to_local_point_in_rectangle(*r, {700, 540}, nullptr, local));
  EXPECT_NEAR(local.x, 50.0f, 1e-4f);
  EXPECT_NEAR(local.y, 20.0f, 1e-4f);

  // Seen edge-on there is no answer.
  r->set_local_euler_angles({0, 90, 0});
  EXPECT_FALSE(ui::screen_point_to_local_point_in_rectangle(*r, {700, 540}, nullptr, local));
}

TEST_F(UiLayout, WorldToScreenWithoutCameraIsTheIdentity) {
  EXPECT_EQ(ui::world_to_screen_point(nullptr, {12.5f, -3.0f, 7.0f}), Vec3(12.5f, -3.0f, 7.0f));
}

TEST_F(UiLayout, SetSizeKeepsTheAnchors) {
  Object* box = element("box", {0, 0}, {0, 0});
  auto* r = box->get_component<RectTransform>();
  r->anchor_min = {0.25f, 0.0f};
  r->anchor_max = {0.75f, 1.0f};  // spans 400 x 600
  r->set_size({300, 500});
  // size_delta is the size beyond the anchor span: 300 - 400 and 500 - 600 both give -100.
  EXPECT_EQ(r->size_delta, Vec2(-100, -100));
  EXPECT_NEAR(r->rect().width, 300.0f, 1e-4f);
}

}  // namespace
