// The UI drawn on llvmpipe through the renderer: a settings-style panel with a title, a rev
// gauge with a radial fill at 0.25 and a slider, read back from the offscreen output and written
// to ui_panel.png in the test's working directory for a look.

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuContext.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUiTypes.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/gpu/UiGpuRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

namespace {

constexpr int kW = 320, kH = 240;

class UiGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context = render::create_headless_context({kW, kH, true}, &error);
    if (context) device = render::GpuDevice::create(&error);
    if (!device) {
      if (std::getenv("CI")) FAIL() << "no GL context in CI: " << error;
      GTEST_SKIP() << "no GL context: " << error;
    }
    register_ui_types();
    rt = std::make_unique<Runtime>();
    rt->app().set_screen_size(kW, kH);
    rt->add_subsystem(std::make_unique<EventSystem>());
    system = rt->add_subsystem(std::make_unique<render::RenderSystem>(*context, *device));
    system->set_output_size(kW, kH);
    ui = std::make_unique<UiGpuRenderer>(*device);
    ui->attach(system->renderer());

    Object* cam = rt->world().create_object("Camera");
    auto* c = cam->add_component<render::Camera>();
    c->clear_flags = render::CameraClearFlags::SolidColor;
    c->background_color = {0.05f, 0.05f, 0.05f, 1.0f};
    canvas = rt->world().create_object("Canvas");
    canvas->add_component<Canvas>()->reference_resolution = {float(kW), float(kH)};
  }
  void TearDown() override {
    if (system) UiGpuRenderer::detach(system->renderer());
    rt.reset();
    ui.reset();
    device.reset();
    context.reset();
  }

  RectTransform* element(const std::string& name, Object* parent, Vec2 amin, Vec2 amax, Vec2 pos, Vec2 size) {
    Object* o = rt->world().create_object(name, parent);
    auto* r = o->add_component<RectTransform>();
    r->anchor_min = amin;
    r->anchor_max = amax;
    r->anchored_position = pos;
    r->size_delta = size;
    return r;
  }
  // RGBA of an output pixel (origin bottom-left).
  glm::ivec4 pixel(const std::vector<std::uint8_t>& px, int x, int y) {
    const std::size_t i = (std::size_t(y) * kW + std::size_t(x)) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }

  std::unique_ptr<render::GpuContext> context;
  std::unique_ptr<render::GpuDevice> device;
  std::unique_ptr<Runtime> rt;
  render::RenderSystem* system = nullptr;
  std::unique_ptr<UiGpuRenderer> ui;
  Object* canvas = nullptr;
};

TEST_F(UiGpu, PanelWithTextRadialFillAndSlider) {
  // A rounded-looking panel: a sliced sprite with a lighter 4-texel rim.
  auto frame_sprite = Sprite::solid(16, 16, {255, 255, 255, 255});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (x >= 4 && x < 12 && y >= 4 && y < 12)
        for (int k = 0; k < 3; ++k) frame_sprite->texture->rgba[(size_t(y) * 16 + size_t(x)) * 4 + size_t(k)] = 170;
  frame_sprite->border = {4, 4, 4, 4};
  rt->assets().add(frame_sprite, "panel");

  RectTransform* panel = element("Panel", canvas, {0, 0}, {1, 1}, {0, 0}, {-20, -20});
  auto* panel_img = panel->object().add_component<Image>();
  panel_img->sprite = frame_sprite.get();
  panel_img->type = ImageType::Sliced;
  panel_img->color = {0.25f, 0.35f, 0.6f, 1.0f};

  RectTransform* title = element("Title", &panel->object(), {0, 1}, {1, 1}, {0, -22}, {0, 36});
  auto* t = title->object().add_component<Text>();
  t->text = "Settings";
  t->font_size = 24;
  t->alignment = TextAnchor::MiddleCenter;
  t->color = {1, 1, 1, 1};

  // The rev gauge: a quarter of a full-circle fill, clockwise from the bottom.
  RectTransform* gauge = element("Gauge", &panel->object(), {0, 0.5f}, {0, 0.5f}, {70, -10}, {100, 100});
  auto* g = gauge->object().add_component<Image>();
  g->color = {1.0f, 0.55f, 0.1f, 1.0f};
  g->type = ImageType::Filled;
  g->fill_method = FillMethod::Radial360;
  g->fill_origin = fill_origin::Bottom360;
  g->set_fill_amount(0.25f);

  // A slider at 0.6 with its value label.
  RectTransform* track = element("Music", &panel->object(), {1, 0.5f}, {1, 0.5f}, {-90, -10}, {140, 16});
  track->object().add_component<Image>()->color = {0.15f, 0.15f, 0.15f, 1.0f};
  RectTransform* fill_area = element("Fill Area", &track->object(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  RectTransform* fill = element("Fill", &fill_area->object(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  fill->object().add_component<Image>()->color = {0.2f, 0.85f, 0.3f, 1.0f};
  RectTransform* handle_area = element("Handle Slide Area", &track->object(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  RectTransform* handle = element("Handle", &handle_area->object(), {0, 0}, {0, 1}, {0, 0}, {12, 12});
  handle->object().add_component<Image>()->color = {0.95f, 0.95f, 0.95f, 1.0f};
  auto* slider = track->object().add_component<Slider>();
  slider->fill_rect = fill;
  slider->handle_rect = handle;
  slider->set_value(0.6f);
  RectTransform* value = element("Value", &panel->object(), {1, 0.5f}, {1, 0.5f}, {-90, 20}, {140, 24});
  auto* vt = value->object().add_component<Text>();
  vt->text = "Music 0.6";
  vt->font_size = 16;
  vt->alignment = TextAnchor::MiddleCenter;
  vt->color = {1, 1, 0.6f, 1};

  rt->frame(0.02f);
  std::string error;
  ASSERT_TRUE(system->write_screenshot("ui_panel.png", &error)) << error;
  const std::vector<std::uint8_t> px = system->read_output();
  ASSERT_EQ(px.size(), std::size_t(kW) * kH * 4);

  const glm::ivec4 orange(255, 140, 26, 255), green(51, 217, 77, 255);
  auto near = [](glm::ivec4 a, glm::ivec4 b) {
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
  };
  // Gauge centre at (80, 110): filled bottom-left quadrant, empty elsewhere.
  EXPECT_TRUE(near(pixel(px, 55, 85), orange)) << "bottom-left of the gauge";
  EXPECT_FALSE(near(pixel(px, 105, 85), orange)) << "bottom-right of the gauge";
  EXPECT_FALSE(near(pixel(px, 55, 135), orange)) << "top-left of the gauge";
  EXPECT_FALSE(near(pixel(px, 105, 135), orange)) << "top-right of the gauge";
  // Track from x 150 to 290 at y 110: green up to 60 % (x 234), dark after, the handle at the split.
  EXPECT_TRUE(near(pixel(px, 160, 110), green));
  EXPECT_TRUE(near(pixel(px, 225, 110), green));
  EXPECT_FALSE(near(pixel(px, 250, 110), green));
  EXPECT_LT(pixel(px, 250, 110).g, 60);
  EXPECT_GT(pixel(px, 234, 110).r, 200) << "the white handle at 0.6";
  // The panel's rim is lighter than its middle (the sliced sprite's border survives scaling).
  EXPECT_GT(pixel(px, 12, 120).b, pixel(px, 30, 120).b + 20);
  // The title: white glyph pixels inside its band, none of them outside the panel.
  int white = 0;
  for (int y = 190; y < 226; ++y)
    for (int x = 100; x < 220; ++x) white += pixel(px, x, y).r > 230 && pixel(px, x, y).b > 230;
  EXPECT_GT(white, 100);
  int yellow = 0;
  for (int y = 120; y < 144; ++y)
    for (int x = 150; x < 290; ++x) yellow += pixel(px, x, y).r > 200 && pixel(px, x, y).b < 190;
  EXPECT_GT(yellow, 40);
  EXPECT_GE(ui->texture_count(), 2u);  // the sprite and a glyph page
}

}  // namespace
