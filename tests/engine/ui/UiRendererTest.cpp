/*
 * Checks the draw list built from a world, without a GPU. Tests set up graphics, call build, and
 * look at the commands, indices, vertices and textures it holds. Geometry is judged by total area
 * together with vertex positions and uv, so most checks do not depend on how a shape is cut into
 * triangles. The same renderer is used for repeated builds within a test, and a later build has to
 * show changes made since the one before.
 */
#include "UiTestUtil.h"

#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

#include <functional>

using namespace engine;
using ui_test::UiFixture;

namespace {

class UiDrawing : public UiFixture {
 protected:
  const UiDrawList& build() { return renderer.build(world()); }
  // Triangles of the commands made by one graphic.
  std::vector<std::array<UiVertex, 3>> triangles(const UiDrawList& l, const Graphic* g) {
    // Vertices are copied out through the index list, so the result stays usable after the next
    // build.
    std::vector<std::array<UiVertex, 3>> out;
    for (const UiDrawCommand& c : l.commands)
      if (c.graphic == g)
        for (std::uint32_t i = c.first_index; i + 2 < c.first_index + c.index_count; i += 3)
          out.push_back({l.vertices[l.indices[i]], l.vertices[l.indices[i + 1]], l.vertices[l.indices[i + 2]]});
    return out;
  }
  // Sums half the absolute cross product of two edges, so winding does not matter. A 200 x 200
  // image made of two triangles gives 20000 + 20000 = 40000.
  static float area(const std::vector<std::array<UiVertex, 3>>& tris) {
    float a = 0;
    for (const auto& t : tris) {
      const Vec2 u = t[1].position - t[0].position, v = t[2].position - t[0].position;
      a += 0.5f * std::fabs(u.x * v.y - u.y * v.x);
    }
    return a;
  }
  UiRenderer renderer;
};

TEST_F(UiDrawing, FilledImagesCoverTheRightPart) {
  auto* img = image("Gauge", {0, 0}, {200, 200})->get_component<Image>();  // screen 300..500 x 200..400
  img->type = ImageType::Filled;
  using P = std::function<bool(Vec2)>;
  // area_fraction is the share of the full 200 x 200 expected to be covered, and inside tells
  // whether a screen position belongs to the filled part.
  struct Case {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area_fraction;
    P inside;
  };
  // The limits follow from the screen rectangle: 0.3 from the left ends at 300 + 60 = 360, from
  // the right at 500 - 60 = 440. A clockwise turn from the bottom goes to the left first, so a
  // quarter fills the lower left. The radial 90 cases split along the diagonal from the corner
  // (300, 200). The extra 0.01 allows for float rounding.
  const Case cases[] = {
      {"horizontal from left", FillMethod::Horizontal, fill_origin::Left, true, 0.3f, 0.3f, [](Vec2 p) { return p.x <= 360.01f; }},
      {"horizontal from right", FillMethod::Horizontal, fill_origin::Right, true, 0.3f, 0.3f, [](Vec2 p) { return p.x >= 439.99f; }},
      {"vertical from bottom", FillMethod::Vertical, fill_origin::Bottom, true, 0.5f, 0.5f, [](Vec2 p) { return p.y <= 300.01f; }},
      {"radial 360 bottom clockwise", FillMethod::Radial360, fill_origin::Bottom360, true, 0.25f, 0.25f,
       [](Vec2 p) { return p.x <= 400.01f && p.y <= 300.01f; }},
      {"radial 360 bottom counter-clockwise", FillMethod::Radial360, fill_origin::Bottom360, false, 0.25f, 0.25f,
       [](Vec2 p) { return p.x >= 399.99f && p.y <= 300.01f; }},
      {"radial 360 top clockwise half", FillMethod::Radial360, fill_origin::Top360, true, 0.5f, 0.5f,
       [](Vec2 p) { return p.x >= 399.99f; }},
      {"radial 360 full", FillMethod::Radial360, fill_origin::Left360, true, 1.0f, 1.0f, [](Vec2) { return true; }},
      {"radial 180 bottom clockwise half", FillMethod::Radial180, fill_origin::Bottom180, true, 0.5f, 0.5f,
       [](Vec2 p) { return p.x <= 400.01f; }},
      {"radial 90 bottom-left clockwise half", FillMethod::Radial90, fill_origin::BottomLeft, true, 0.5f, 0.5f,
       [](Vec2 p) { return p.y - 200.0f >= p.x - 300.0f - 0.01f; }},
      {"radial 90 bottom-left counter-clockwise half", FillMethod::Radial90, fill_origin::BottomLeft, false, 0.5f, 0.5f,
       [](Vec2 p) { return p.y - 200.0f <= p.x - 300.0f + 0.01f; }},
  };
  for (const Case& c : cases) {
    img->fill_method = c.method;
    img->fill_origin = c.origin;
    img->fill_clockwise = c.clockwise;
    img->set_fill_amount(c.amount);
    const auto tris = triangles(build(), img);
    // Area and position work together: the area alone would accept the wrong side, and the
    // positions alone would accept a part that is missing. The regions are convex, so a triangle
    // with its three corners inside lies wholly inside.
    EXPECT_NEAR(area(tris), c.area_fraction * 200 * 200, 1.0f) << c.name;
    for (const auto& t : tris)
      for (const UiVertex& v : t) {
        EXPECT_TRUE(c.inside(v.position)) << c.name << " at " << v.position.x << ", " << v.position.y;
        // Without a sprite the uv runs 0..1 over the rectangle: a partial fill shows that part.
        EXPECT_NEAR(v.uv.x, (v.position.x - 300) / 200, 1e-4f) << c.name;
        EXPECT_NEAR(v.uv.y, (v.position.y - 200) / 200, 1e-4f) << c.name;
      }
  }
  img->set_fill_amount(-0.5f);  // set clamps
  EXPECT_EQ(img->fill_amount(), 0.0f);
  // At amount 0 the image adds no triangles at all.
  EXPECT_TRUE(triangles(build(), img).empty());
}

TEST_F(UiDrawing, SlicedKeepsTheBorderAndTiledRepeats) {
  auto sliced = Sprite::solid(30, 30, {255, 255, 255, 255});
  sliced->border = {10, 10, 10, 10};
  rt->assets().add(sliced, "panel");
  auto* img = image("Panel", {0, 0}, {200, 100})->get_component<Image>();
  img->sprite = sliced.get();
  img->type = ImageType::Sliced;
  auto tris = triangles(build(), img);
  ASSERT_EQ(tris.size(), 18u);  // nine quads
  // This relies on the order of the output: the bottom-left quad comes first, and its first
  // triangle has the bottom-left corner at index 0 and the top-right at index 2.
  const UiVertex& corner = tris[0][2];  // bottom-left quad's top-right corner
  EXPECT_NEAR(corner.position.x - 300, 10.0f, 1e-4f);
  EXPECT_NEAR(corner.uv.x, 10.0f / 30.0f, 1e-5f);
  // Leaving out the middle quad removes two of the 18 triangles.
  img->fill_center = false;
  EXPECT_EQ(triangles(build(), img).size(), 16u);
  img->get_component<RectTransform>()->size_delta = {15, 15};  // smaller than both borders
  img->fill_center = true;
  tris = triangles(build(), img);
  // The two borders need 10 + 10 = 20 but have 15, so they shrink in proportion: 10 * 15 / 20 =
  // 7.5.
  EXPECT_NEAR(tris[0][2].position.x - tris[0][0].position.x, 7.5f, 1e-4f);

  auto tile = Sprite::solid(64, 64, {255, 0, 0, 255});
  img->sprite = tile.get();
  img->type = ImageType::Tiled;
  img->get_component<RectTransform>()->size_delta = {200, 100};
  tris = triangles(build(), img);
  // 200 / 64 is a little over 3 and 100 / 64 a little over 1, so partial tiles bring it to 4
  // columns and 2 rows: 8 quads, 16 triangles.
  ASSERT_EQ(tris.size(), 16u);  // 4 x 2 tiles
  float max_u = 0;
  for (const auto& t : tris)
    for (const UiVertex& v : t)
      if (v.position.x > 499.0f) max_u = std::max(max_u, v.uv.x);
  EXPECT_NEAR(max_u, 8.0f / 64.0f, 1e-5f);  // the last column shows the first 8 texels
  EXPECT_NEAR(area(tris), 200 * 100, 1e-2f);
}

TEST_F(UiDrawing, DrawOrderFollowsCanvasesAndSiblings) {
  auto* a = image("A", {0, 0}, {10, 10})->get_component<Image>();
  Object* panel = image("Panel", {0, 0}, {100, 100});
  auto* b = image("B", {0, 0}, {10, 10}, panel)->get_component<Image>();
  auto* hidden = image("Hidden", {0, 0}, {10, 10}, panel);
  image("UnderHidden", {0, 0}, {5, 5}, hidden);
  // Deactivating the parent must also keep UnderHidden out, although that object itself was never
  // switched off.
  hidden->set_active(false);
  auto* off = image("Off", {0, 0}, {10, 10}, panel)->get_component<Image>();
  // Here the object stays active and only its Image component is disabled, which must drop it from
  // the list as well.
  off->set_enabled(false);
  Object* top_canvas = world().create_object("Overlay");
  top_canvas->add_component<Canvas>()->sort_order = -1;  // drawn first although made later
  auto* first = top_canvas->add_component<Image>();

  const UiDrawList& l = build();
  std::vector<const Graphic*> order;
  for (const UiDrawCommand& c : l.commands) order.push_back(c.graphic);
  // Within a canvas, siblings come in order of creation and a parent before its children, so a
  // later command paints over an earlier one.
  EXPECT_EQ(order, (std::vector<const Graphic*>{first, a, panel->get_component<Image>(), b}));
}

TEST_F(UiDrawing, VertexColoursCarryColourTintAndSprite) {
  Sprite* sprite = rt->assets().add(Sprite::solid(4, 4, {255, 255, 255, 255}), "mud");
  auto* img = image("Mud", {0, 0}, {100, 100})->get_component<Image>();
  img->sprite = sprite;
  img->color = {0.5f, 0.4f, 0.3f, 0.25f};
  // Colour and tint multiply per channel: red becomes 0.5 * 0.5 = 0.25, while the ones leave the
  // other channels as they were.
  img->tint = {0.5f, 1, 1, 1};
  const UiDrawList& l = build();
  ASSERT_EQ(l.commands.size(), 1u);
  EXPECT_EQ(l.vertices[0].color, Color(0.25f, 0.4f, 0.3f, 0.25f));
  // Taken before the sprite is removed below, and used just for comparing addresses.
  const UiTextureData* texture = sprite->texture.get();
  EXPECT_EQ(l.commands[0].texture, texture);
  rt->assets().remove<Sprite>("mud");  // a removed sprite reads as none: plain colour
  EXPECT_EQ(build().commands[0].texture, nullptr);
}

TEST_F(UiDrawing, TextDrawsGlyphsFromTheAtlasAtScreenResolution) {
  Object* o = element("Speed", {0, 0}, {200, 40});
  auto* t = o->add_component<Text>();
  t->text = "85 km";
  t->font_size = 20;
  t->alignment = TextAnchor::MiddleCenter;
  t->color = {1, 1, 1, 1};
  // Builds the list, checks glyph count and centring, and returns the height of the box around all
  // glyph vertices in screen units, so two canvas scales can be compared.
  auto glyph_height = [&] {
    const UiDrawList& l = build();
    float y0 = 1e9f, y1 = -1e9f, x0 = 1e9f, x1 = -1e9f;
    size_t glyphs = 0;
    for (const UiDrawCommand& c : l.commands) {
      EXPECT_NE(c.texture, nullptr);
      // A glyph is one quad, two triangles, so six indices.
      glyphs += c.index_count / 6;
      for (std::uint32_t i = c.first_index; i < c.first_index + c.index_count; ++i) {
        const Vec2 p = l.vertices[l.indices[i]].position;
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y), x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      }
    }
    EXPECT_EQ(glyphs, 4u);  // the space draws nothing
    // Read on every call, because the screen size changes between the two measurements and the
    // expected centre moves with it.
    const Vec2 screen = ui::screen_size();
    EXPECT_NEAR((x0 + x1) / 2, screen.x / 2, 2.0f);  // centred
    EXPECT_NEAR((y0 + y1) / 2, screen.y / 2, 4.0f);
    return y1 - y0;
  };
  const float at_1 = glyph_height();
  rt->app().set_screen_size(1600, 1200);  // canvas scale 2: glyphs rasterised twice as big
  const float at_2 = glyph_height();
  EXPECT_NEAR(at_2, 2 * at_1, 2.0f);
  t->text.clear();
  // Empty text leaves no command behind, not even one with zero indices.
  EXPECT_TRUE(build().commands.empty());
}

}  // namespace
